// The audio I/O window of a slot holding our VST 2 test plug-in (4 input and
// 2 output pins), run modally in the null backend while a command posted to
// the run loop looks at its lists and answers it as a user would: pop-up
// choices through the menu script, button clicks and the Esc key. "Ok" after
// a change replaces the slot's value in one step and initialises the plug-in
// again with the edited pins; anything else leaves the slot alone.

#include <Omber/Audio/PluginHost/HostedBundles.h>
#include <Omber/Audio/PluginHostActions/AudioPluginIOWindow.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/PluginHostActions/tests/support/SlotBench.h>
#include <Omber/DataModel/GUIWidgets/SysParamControls.h>
#include <Omber/System/Module.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/CoreFoundation/CoreFoundation.h>
#include <Platform/TestPlugins/vst2/TestVst2Control.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Omber::Audio::PluginHost {
namespace {

namespace null = pf::appkit::null;
using Testing::CBench;

std::vector<std::string> ItemTitles(GUI::Widgets::CDropDownListWidgetBase& list) {
  std::vector<std::string> titles;
  const auto count = objc::Send<NSInteger>(list.GetOSRef(), sel_registerName("numberOfItems"));
  for (NSInteger i = 0; i < count; ++i) {
    id item = objc::Send<id, NSInteger>(list.GetOSRef(), sel_registerName("itemAtIndex:"), i);
    auto title = objc::Send<CFStringRef>(item, sel_registerName("title"));
    char buffer[128] = {};
    if (title != nullptr) CFStringGetCString(title, buffer, sizeof buffer, kCFStringEncodingUTF8);
    titles.emplace_back(buffer);
  }
  return titles;
}

// Picks the item as the user does: a click on the list, answered by the menu
// script.
void Choose(GUI::Widgets::CDropDownListWidgetBase& list, int item) {
  null::QueueMenuAnswer({item});
  objc::Send<void, id>(list.GetOSRef(), sel_registerName("performClick:"), nullptr);
}

void PressEsc(GUI::IWindow& window) {
  pf::appkit::EventDescription key;
  key.type = NSEventTypeKeyDown;
  key.window = window.GetOSRef();
  key.characters = key.charactersIgnoringModifiers = "\x1b";
  key.keyCode = 53;
  null::InjectEvent(key);
}

// The test plug-in with 4 inputs, loaded into a bench slot with 4 connected
// inputs and 2 connected outputs.
struct CFourInputs {
  CBench bench{true};
  CFBundleRef bundle = HostedBundles::Load(OMBER_TEST_VST2_PLUGIN);
  PfTestVst2ControlProc control = reinterpret_cast<PfTestVst2ControlProc>(
      bundle != nullptr ? System::Module::LoadBundleSymbol(bundle, "PfTestVst2Control") : nullptr);

  CFourInputs() {
    if (control != nullptr) control()->numInputs = 4;
    bench.params["dsp.connected_inputs_count"]->SetValue(4.0);
    bench.params["dsp.connected_outputs_count"]->SetValue(2.0);
  }
  ~CFourInputs() {
    if (bench.action) bench.Action().UnloadPlugin();
    if (control != nullptr) control()->numInputs = 2;
    HostedBundles::Unload(bundle);
  }
  // The bench's action with the test plug-in loaded.
  bool BuildAndLoad() {
    if (control == nullptr || !bench.BuildFull()) return false;
    bench.Action().LoadPluginFile(OMBER_TEST_VST2_PLUGIN);
    return bench.Param("loaded") == 1.0;
  }
  void Edit(std::function<void(CAudioPluginIOWindow&)> answer) {
    bench.window.GetThreadInvoker().InvokeLater(
        *new Testing::CIOWindowAnswer(bench.Action(), std::move(answer)), Core::kOwned);
    bench.Action().EditAudioIOMap();
  }
  const DSP::CProcessorIOMap& SlotMap() const {
    return dynamic_cast<const IAudioPluginPropertyValue&>(bench.slot->GetValue()).GetAudioIOMap();
  }
};

TEST(AudioPluginIOWindow, ListsOfferTheConnectedChannelsAndOkUnchangedChangesNothing) {
  CFourInputs f;
  ASSERT_TRUE(f.BuildAndLoad());
  f.bench.strings["custom"]->SetValue("Delay");
  const int steps = f.bench.undoSteps;
  bool answered = false;
  f.Edit([&](CAudioPluginIOWindow& window) {
    answered = true;
    EXPECT_STREQ(window.GetTitle(), "Delay Audio I/O");
    ASSERT_EQ(window.GetInputPinsCount(), 4);
    ASSERT_EQ(window.GetOutputPinsCount(), 2);
    const std::vector<std::string> channels{"None", "Channel 1", "Channel 2", "Channel 3", "Channel 4"};
    EXPECT_EQ(ItemTitles(window.GetInputPinList(3)), channels);
    EXPECT_EQ(ItemTitles(window.GetOutputPinList(1)), channels);
    // Automatic: the configuration in use; one pin in the singular.
    ASSERT_NE(window.GetInputsCountList(), nullptr);
    EXPECT_EQ(ItemTitles(*window.GetInputsCountList()),
              (std::vector<std::string>{"Automatic (4)", "0 Inputs", "1 Input", "2 Inputs", "3 Inputs",
                                        "4 Inputs"}));
    EXPECT_EQ(ItemTitles(*window.GetOutputsCountList()),
              (std::vector<std::string>{"Automatic (2)", "0 Outputs", "1 Output", "2 Outputs"}));
    EXPECT_FALSE(window.IsInputTitleDisplayed());
    window.GetOkButton().Click();
  });
  EXPECT_TRUE(answered);
  EXPECT_EQ(f.bench.Action().GetAudioIOWindow(), nullptr);
  EXPECT_EQ(f.bench.undoSteps, steps) << "no value set, no gesture";
  EXPECT_FALSE(f.SlotMap().HasMapping());
}

TEST(AudioPluginIOWindow, OkAppliesTheEditedPinsInOneStepAndEverythingElseDiscardsThem) {
  struct Case {
    const char* leave;
    bool applied;
  };
  for (const Case& c : {Case{"Cancel", false}, Case{"Esc", false}, Case{"Ok", true}}) {
    SCOPED_TRACE(c.leave);
    CFourInputs f;
    ASSERT_TRUE(f.BuildAndLoad());
    const int steps = f.bench.undoSteps;
    f.control()->inputArrangement[1] = -1;
    f.Edit([&](CAudioPluginIOWindow& window) {
      // Item 3 stands for 2 inputs: the title and the first two rows show.
      Choose(*window.GetInputsCountList(), 3);
      EXPECT_TRUE(window.IsInputTitleDisplayed());
      EXPECT_TRUE(window.IsInputRowDisplayed(1));
      EXPECT_FALSE(window.IsInputRowDisplayed(2));
      // The count's default wiring, then pin 2 from channel 4.
      EXPECT_EQ(window.GetInputPinList(1).GetSelectedItem(), 2);
      Choose(window.GetInputPinList(1), 4);
      if (std::string(c.leave) == "Ok") window.GetOkButton().Click();
      if (std::string(c.leave) == "Cancel") window.GetCancelButton().Click();
      if (std::string(c.leave) == "Esc") PressEsc(window);
    });
    if (c.applied) {
      EXPECT_EQ(f.bench.undoSteps, steps + 1);
      EXPECT_EQ(f.SlotMap().GetInputsCount(), 2);
      EXPECT_EQ(f.SlotMap().GetInputForPin(1), 3);
      EXPECT_EQ(f.control()->inputArrangement[1], 2) << "initialised again with 2 inputs";
      EXPECT_EQ(f.bench.Param("loaded"), 1.0);
    } else {
      EXPECT_EQ(f.bench.undoSteps, steps);
      EXPECT_FALSE(f.SlotMap().HasMapping());
      EXPECT_EQ(f.control()->inputArrangement[1], -1) << "not initialised again";
    }
  }
}

TEST(AudioPluginIOWindow, AnActionDroppedWhileTheWindowRunsIsLeftAlone) {
  CFourInputs f;
  ASSERT_TRUE(f.BuildAndLoad());
  const int steps = f.bench.undoSteps;
  f.control()->inputArrangement[1] = -1;
  CLoadAudioPluginAction* action = &f.bench.Action();
  f.bench.window.GetThreadInvoker().InvokeLater(
      *new Testing::CIOWindowAnswer(*action,
                                    [&f](CAudioPluginIOWindow& window) {
                                      Choose(*window.GetInputsCountList(), 3);
                                      // The skin reloads: it disconnects and deletes its actions.
                                      f.bench.action->Disconnect();
                                      f.bench.action.reset();
                                      window.GetOkButton().Click();
                                    }),
      Core::kOwned);
  action->EditAudioIOMap();
  EXPECT_EQ(f.bench.undoSteps, steps);
  EXPECT_FALSE(f.SlotMap().HasMapping());
  EXPECT_EQ(f.control()->inputArrangement[1], -1);
}

TEST(AudioPluginIOWindow, OpensOnlyForALoadedPlugin) {
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  // A slot naming a plug-in that is not loaded, then an empty slot: the
  // call returns at once, showing nothing.
  bench.Set(Testing::CTestSlot(nullptr));
  const int steps = bench.undoSteps;
  bench.Action().EditAudioIOMap();
  EXPECT_EQ(bench.undoSteps, steps);
  bench.Action().UnloadPlugin();
  bench.Action().EditAudioIOMap();
  EXPECT_EQ(bench.Action().GetAudioIOWindow(), nullptr);
}

}  // namespace
}  // namespace Omber::Audio::PluginHost
