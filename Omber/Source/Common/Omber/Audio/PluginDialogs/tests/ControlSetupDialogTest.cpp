// The control and trigger setup panels, opened over a window of the null
// backend: their columns, live editing, learning and gesture forwarding.

#include <Omber/Audio/PluginDialogs/ControlSetupDialog.h>
#include <Omber/Audio/PluginDialogs/tests/DialogTestSupport.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/GUI/tests/support/WidgetBench.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace Omber::Audio::Plugin {
namespace {

using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;
using DataModel::GUIWidgets::CGUISysParamTextEditBox;
using GUI::Testing::CWidgetBench;
using Testing::ItemText;
using Testing::LabelTexts;

// Opens the control and trigger setup panels and drives them from both sides: by clicking their
// check boxes and by sending MIDI controller messages through the shared message object. The
// results are read from the setting being edited, from the texts of the controls and from a
// capture that counts its gestures. ControlsOf picks the controls of one type in panel order, so
// the tests address them by index. Each test creates its panel in the bench's content before it
// looks up controls.
bool Contains(const std::vector<std::string>& texts, const char* text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Keeps the order of GetControls, which the fixed indices in the tests rest on. The pointers are
// borrowed: Destroy leaves the dialog with no controls, so they must not be used after it.
template <class T>
std::vector<T*> ControlsOf(CSetupDialogBase& dialog) {
  std::vector<T*> found;
  for (GUI::CWidget* widget : dialog.GetControls())
    if (auto* control = dynamic_cast<T*>(widget)) found.push_back(control);
  return found;
}

// A null text reads as empty, since a std::string must not be built from a null pointer.
std::string BoxText(CGUISysParamTextEditBox& box) {
  const char* text = box.GetText().GetValue();
  return text != nullptr ? text : "";
}

class ControlSetupDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bench.IsReady()); }

  // Declared first, so the bench is destroyed last. The dialogs are locals of the tests and are
  // gone before the setting, message and capture they were given.
  CWidgetBench bench;
  CMIDICCMessage message;
  CMIDICCSetting setting;
  DataModel::Objects::CParamInfo gain{DataModel::Objects::kParamTypeReal, -60, 12, 0, "Gain", "dB"};
  Testing::CCountingCapture capture;
};

TEST_F(ControlSetupDialogTest, InputAndOutputPanelsDifferInTitleColumnsChannelsAndCurveOrder) {
  struct Case {
    bool output;
    const char* title;
    bool automation;
    const char* hint;
    const char* firstCurve;
    double channelMin;
  } cases[] = {
      {false, "\"Gain\" - MIDI & Automation Input Settings", false, "(0-16)", "Fast 5", 0},
      {true, "\"Gain\" - MIDI & Automation Output Settings", true, "(1-16)", "Slow 5", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Set before the dialog is built, so the list has to pick up an existing value when it opens.
    setting.SetValueCurve(DataModel::Objects::EParamValueCurve(2));
    CGUIControlSetupDialog dialog(setting, message, gain, capture, c.output);
    ASSERT_TRUE(dialog.Create(bench.GetContent()));
    EXPECT_STREQ(dialog.GetTitle(), c.title);
    const auto labels = LabelTexts(dialog.GetRootAdapter().GetLightWidget());
    EXPECT_EQ(Contains(labels, "Autom."), c.automation);
    EXPECT_TRUE(Contains(labels, c.hint));
    EXPECT_TRUE(Contains(labels, "Response"));
    EXPECT_EQ(dialog.FindParam("automationEnabled") != nullptr, c.automation);
    EXPECT_EQ(dialog.FindParam("channel")->GetInfo().GetMin(), c.channelMin);
    // Automation, MIDI and "Learn" make 3 boxes for output; input has no automation box, which
    // leaves 2.
    EXPECT_EQ(ControlsOf<CGUISysParamCheckBox>(dialog).size(), c.automation ? 3u : 2u);  // with "Learn"

    auto lists = ControlsOf<CGUISysParamDropDownList>(dialog);
    ASSERT_EQ(lists.size(), 1u);
    // Thirteen curves put "Linear" at index 6, the middle, so it keeps its place when the output
    // panel lists the names in reverse.
    EXPECT_EQ(lists[0]->GetCount(), 13);
    EXPECT_EQ(ItemText(*lists[0], 0), c.firstCurve);
    EXPECT_EQ(ItemText(*lists[0], 6), "Linear");
    EXPECT_EQ(lists[0]->GetSelectedItem(), 2);  // the item index is the curve
    dialog.Destroy();
    EXPECT_TRUE(dialog.GetControls().empty());
  }
}

TEST_F(ControlSetupDialogTest, LearnTakesChannelAndControllerOfEachMessageAndLeavesMIDIAlone) {
  CGUIControlSetupDialog dialog(setting, message, gain, capture, false);
  ASSERT_TRUE(dialog.Create(bench.GetContent()));
  auto boxes = ControlsOf<CGUISysParamCheckBox>(dialog);
  auto edits = ControlsOf<CGUISysParamTextEditBox>(dialog);
  ASSERT_EQ(boxes.size(), 2u);
  ASSERT_EQ(edits.size(), 2u);
  CGUISysParamCheckBox& learn = *boxes[1];
  EXPECT_STREQ(learn.GetTitle(), "Learn");

  message.SetMessage(CMIDICCMessageData{2, 20, 5}, true);  // before learning: ignored
  EXPECT_EQ(setting.GetControlNumber(), 0);
  learn.Click();
  EXPECT_TRUE(dialog.GetLearner().IsEnabled());
  EXPECT_EQ(capture.begins, 1);  // the click is one gesture of the opener's capture
  EXPECT_EQ(capture.ends, 1);
  // Channel 3 and controller 74 reach both the edit boxes and the setting, while the MIDI switch
  // stays off: learning picks a controller but does not enable it.
  message.SetMessage(CMIDICCMessageData{3, 74, 100}, true);
  EXPECT_EQ(BoxText(*edits[0]), "3");
  EXPECT_EQ(BoxText(*edits[1]), "74");
  EXPECT_EQ(setting.GetChannel(), 3);
  EXPECT_EQ(setting.GetControlNumber(), 74);
  EXPECT_FALSE(setting.IsMIDIEnabled());

  // Closing the panel ends learning.
  dialog.Destroy();
  EXPECT_FALSE(dialog.GetLearner().IsEnabled());
  // Had learning stayed on, this would move the channel from 3 to 9.
  message.SetMessage(CMIDICCMessageData{9, 9, 9}, true);
  EXPECT_EQ(setting.GetChannel(), 3);
}

TEST_F(ControlSetupDialogTest, AChangeFromAnotherThreadShowsAfterThePostAndAGestureIsForwarded) {
  CGUIControlSetupDialog dialog(setting, message, gain, capture, true);
  ASSERT_TRUE(dialog.Create(bench.GetContent()));
  int userCaptures = 0;
  Core::Testing::CFunctionCommand counter([&] { ++userCaptures; });
  dialog.GetUserCaptureEvent().AddListener(counter);
  auto lists = ControlsOf<CGUISysParamDropDownList>(dialog);
  ASSERT_EQ(lists.size(), 1u);

  // The join completes the change before Serve runs, so what remains is to deliver the posted
  // update to the list on this thread.
  std::thread([&] { setting.SetValueCurve(DataModel::Objects::EParamValueCurve(9)); }).join();
  CWidgetBench::Serve();
  EXPECT_EQ(lists[0]->GetSelectedItem(), 9);
  EXPECT_EQ(ItemText(*lists[0], 9), "Fast 2");  // reversed names, same index

  auto boxes = ControlsOf<CGUISysParamCheckBox>(dialog);
  ASSERT_EQ(boxes.size(), 3u);
  // The automation box comes first in the output panel, which moves the MIDI box from index 0 to
  // 1.
  boxes[1]->Click();  // "midiEnabled"
  EXPECT_TRUE(setting.IsMIDIEnabled());
  EXPECT_EQ(userCaptures, 1);
  EXPECT_EQ(capture.begins, 1);
  EXPECT_EQ(capture.ends, 1);
  // The counter is declared after the dialog and so destroyed before it; it has to leave the event
  // while it still exists.
  dialog.GetUserCaptureEvent().RemoveListener(counter);
}

TEST_F(ControlSetupDialogTest, TriggerPanelEditsItsSettingAndLearns) {
  CMIDIActionTriggerSetting trigger;
  CGUIActionTriggerSetupDialog dialog(trigger, message, "Next Preset", capture);
  ASSERT_TRUE(dialog.Create(bench.GetContent()));
  EXPECT_STREQ(dialog.GetTitle(), "\"Next Preset\" - MIDI Control Settings");
  EXPECT_EQ(dialog.FindParam("channel")->GetInfo().GetMin(), 0);
  auto boxes = ControlsOf<CGUISysParamCheckBox>(dialog);
  ASSERT_EQ(boxes.size(), 2u);
  boxes[1]->Click();
  // Controller 12 is learned with channel 0, the panel's minimum, and MIDI stays off until box 0
  // is clicked below.
  message.SetMessage(CMIDICCMessageData{0, 12, 1}, true);
  EXPECT_EQ(trigger.GetControlNumber(), 12);
  EXPECT_FALSE(trigger.IsMIDIEnabled());
  boxes[0]->Click();
  EXPECT_TRUE(trigger.IsMIDIEnabled());
}

}  // namespace
}  // namespace Omber::Audio::Plugin
