// The MIDI learn pop-up commands over a real instance driven as a host
// would: the menu is scripted through the null backend, controller messages
// arrive with the audio blocks and reach the editor through the timer proxy.

#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Omber/Audio/PluginDialogs/MIDILearnCommands.h>
#include <Omber/Audio/PluginDialogs/tests/DialogTestSupport.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/GUI/tests/support/WidgetBench.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace Omber::Audio::Plugin {
namespace {

using GUI::Testing::CWidgetBench;
using pf::appkit::null::QueueMenuAnswer;
using Testing::CCountingCapture;

// Checks what each menu answer does to a MIDI setting, and that the setting then follows
// controller messages. A test builds a command on one setting, queues an answer by its zero-based
// index, executes the command and reads the menu shown last. Send only hands an event to one
// processing call, so the tests turn the run loop before they look for what was learned. The
// capture and the two function commands of the fixture count what the commands report back.
MIDI::CMIDIEvent Event(int status, int first, int second) {
  MIDI::CMIDIEvent event;
  event.SetSize(3);
  event.GetData()[0] = static_cast<std::uint8_t>(status);
  event.GetData()[1] = static_cast<std::uint8_t>(first);
  event.GetData()[2] = static_cast<std::uint8_t>(second);
  return event;
}

// Runs the main run loop (timers included) until `done`; past 30 s (a hang)
// it gives up.
bool RunUntil(const std::function<bool()>& done) {
  // The condition is tried before each 10 ms slice, so one that already holds costs no wait; 3000
  // slices make the 30 s.
  for (int i = 0; i < 3000 && !done(); ++i) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
  // Asked once more, so that a condition met during the last slice still counts.
  return done();
}

class MIDILearnCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bench.IsReady());
    // The block size and the two channels each way match the buffers that Send passes.
    host.Initialize(44100.0, 512, 2, 2);
    // The script and the list of shown menus live in the null backend, not in the fixture, so a
    // new fixture does not empty them.
    pf::appkit::null::ClearMenuScript();
    pf::appkit::null::ClearShownMenus();
  }
  // An answer left in the queue would otherwise be taken by the next test's first menu.
  void TearDown() override { pf::appkit::null::ClearMenuScript(); }

  // Processes one silent block of 512 samples with a single event in it; the output is thrown
  // away.
  void Send(int status, int controller, int value) {
    const std::vector<MIDI::CMIDIEvent> midi = {Event(status, controller, value)};
    std::vector<float> in0(512), in1(512), out0(512), out1(512);
    const float* inputs[] = {in0.data(), in1.data()};
    float* outputs[] = {out0.data(), out1.data()};
    host.Process(inputs, outputs, 512, &midi);
  }
  // Needs at least one menu shown since SetUp, because back() on an empty list is undefined.
  std::vector<std::string> ShownTitles() {
    std::vector<std::string> titles;
    for (const auto& item : pf::appkit::null::ShownMenus().back().items) titles.push_back(item.title);
    return titles;
  }

  // Declaration order matters from here on: host takes the address of settings, controller refers
  // into host, and lastMessage is built from controller and bench.
  CWidgetBench bench;
  Testing::CTestSettings settings;
  Testing::CHostDriver host{Testing::DataWithFilter(new Testing::CGainFilter()), "Test", &settings};
  IMIDIController& controller = host.Internals().GetMIDIController();
  CConstMIDICCMessageTimerProxy lastMessage{controller.GetLastCCMessage(), bench.GetFrameWindow().GetTimer()};
  CCountingCapture capture;
  // Starts true, so that a test can see a user's change switch it off.
  Core::TValue<bool> useDefault{true};
  int dirties = 0;
  Core::Testing::CFunctionCommand dirty{[this] { ++dirties; }};
  int allControls = 0;
  Core::Testing::CFunctionCommand openAll{[this] { ++allControls; }};
};

TEST_F(MIDILearnCommandsTest, LearnThenAHostControllerMovesTheParameterAndUnlearnStopsIt) {
  // Setting and parameter share index 1, so the controller learned here moves the parameter
  // checked below.
  IMIDICCSetting& setting = controller.GetInputCCSettings().Item(1);
  setting.SetMin(0.0);
  setting.SetMax(2.0);
  auto& gain = host.Inputs().Parameter(1);
  // The argument after useDefault is false for an input and true in the output test, where the
  // menu's wording differs too.
  CMIDIAutomSetupCommand command(bench.GetContent(), setting, lastMessage, gain.GetInfo(), capture,
                                 &useDefault, false, dirty, openAll);

  QueueMenuAnswer({0});
  command.Execute();
  EXPECT_EQ(ShownTitles(), (std::vector<std::string>{"MIDI Learn", "MIDI Unlearn", "Enable Automation",
                                                     "Control Settings...", "All Controls Settings..."}));
  EXPECT_FALSE(pf::appkit::null::ShownMenus().back().items[2].enabled);  // automation: outputs only
  EXPECT_TRUE(command.IsLearning());
  EXPECT_TRUE(setting.IsMIDIEnabled());
  EXPECT_FALSE(useDefault.GetValue());
  EXPECT_EQ(capture.begins, 1);
  EXPECT_EQ(capture.ends, 1);

  // The low four bits of the status count channels from zero and the setting counts from one, so 2
  // becomes 3. Value 0 is the bottom of the range, so the 2.0 expected later cannot come from this
  // message.
  Send(0xB2, 74, 0);  // channel 3, controller 74
  ASSERT_TRUE(RunUntil([&] { return setting.GetControlNumber() == 74; }));
  EXPECT_EQ(setting.GetChannel(), 3);
  EXPECT_GT(dirties, 0);
  Send(0xB2, 74, 127);
  EXPECT_TRUE(RunUntil([&] { return gain.GetValue() == 2.0; }));

  // The second "MIDI Learn" stops learning and leaves MIDI on.
  QueueMenuAnswer({0});
  command.Execute();
  // The menu was built before its answer took effect: it still shows the tick, although learning
  // is off once Execute returns.
  EXPECT_TRUE(pf::appkit::null::ShownMenus().back().items[0].checked);
  EXPECT_FALSE(command.IsLearning());
  EXPECT_TRUE(setting.IsMIDIEnabled());

  QueueMenuAnswer({1});  // "MIDI Unlearn"
  command.Execute();
  EXPECT_FALSE(setting.IsMIDIEnabled());
  // A setting that still listened would take the gain from 2.0 down to 0.0.
  Send(0xB2, 74, 0);
  // Nothing signals that a message was ignored, so the loop runs for a fixed time instead of until
  // a condition.
  for (int i = 0; i < 20; ++i) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);  // 200 ms of blocks
  EXPECT_EQ(gain.GetValue(), 2.0);

  // Dismissed: nothing changes, one gesture all the same.
  const int begins = capture.begins;
  // The queue is empty at this point, and the null backend then answers as if the menu had been
  // closed.
  command.Execute();
  EXPECT_EQ(capture.begins, begins + 1);
  EXPECT_EQ(capture.ends, begins + 1);
  QueueMenuAnswer({4});
  command.Execute();
  EXPECT_EQ(allControls, 1);
}

TEST_F(MIDILearnCommandsTest, SetupPanelIsReusedAndAGestureInItLeavesTheDefaults) {
  IMIDICCSetting& setting = controller.GetOutputCCSettings().Item(0);
  const auto& info = host.Outputs().Parameter(0).GetInfo();
  CMIDIAutomSetupCommand command(bench.GetContent(), setting, lastMessage, info, capture, &useDefault, true,
                                 dirty, openAll);
  QueueMenuAnswer({2});  // "Enable Automation Output"
  command.Execute();
  EXPECT_TRUE(setting.IsAutomationEnabled());
  EXPECT_FALSE(useDefault.GetValue());
  // Set back to true, or the check after opening the panel would prove nothing.
  useDefault.SetValue(true);

  QueueMenuAnswer({3});
  command.Execute();
  EXPECT_EQ(ShownTitles()[3], "Control Output Settings...");
  CGUIControlSetupDialog* dialog = command.GetDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsOpened());
  EXPECT_TRUE(useDefault.GetValue());  // opening alone keeps the defaults
  QueueMenuAnswer({3});
  command.Execute();
  // The same pointer shows that the second request did not build another panel.
  EXPECT_EQ(command.GetDialog(), dialog);

  // A gesture in the panel: the preset takes its own settings.
  for (GUI::CWidget* control : dialog->GetControls()) {
    if (auto* box = dynamic_cast<DataModel::GUIWidgets::CGUISysParamCheckBox*>(control)) {
      box->Click();
      break;
    }
  }
  EXPECT_FALSE(useDefault.GetValue());

  // Learning driven from the MIDI side while the panel is open.
  dialog->FindParam("learn")->SetValue(1);
  // Messages come from a second thread, as they would from a MIDI callback. The timer may skip
  // values in between, so only the last one, controller 49, can be waited for. The channel is
  // given as 5 directly, with no status byte to convert.
  std::thread midi([&] {
    for (int i = 0; i < 50; ++i) controller.GetLastCCMessage().SetMessage(CMIDICCMessageData{5, i, i}, true);
  });
  // Joined before waiting, so that all 50 messages are in and the last one can no longer be
  // replaced.
  midi.join();
  ASSERT_TRUE(RunUntil([&] { return setting.GetControlNumber() == 49; }));
  EXPECT_EQ(setting.GetChannel(), 5);
}

TEST_F(MIDILearnCommandsTest, TriggerCommandLearnsAndOpensItsPanel) {
  IMIDIActionTriggerSetting& next = controller.GetNextPresetCCSetting();
  CMIDITriggerSetupCommand command(bench.GetContent(), next, lastMessage, "Next Preset", capture, dirty);
  QueueMenuAnswer({0});
  command.Execute();
  // A trigger's menu has no automation entry, which puts its settings panel at index 2 instead of
  // 3.
  EXPECT_EQ(ShownTitles(), (std::vector<std::string>{"MIDI Learn", "MIDI Unlearn", "Control Settings..."}));
  EXPECT_TRUE(next.IsMIDIEnabled());
  // Low bits 9 give channel 10.
  Send(0xB9, 20, 127);
  ASSERT_TRUE(RunUntil([&] { return next.GetControlNumber() == 20; }));
  EXPECT_EQ(next.GetChannel(), 10);
  QueueMenuAnswer({2});
  command.Execute();
  ASSERT_NE(command.GetDialog(), nullptr);
  EXPECT_STREQ(command.GetDialog()->GetTitle(), "\"Next Preset\" - MIDI Control Settings");
}

}  // namespace
}  // namespace Omber::Audio::Plugin
