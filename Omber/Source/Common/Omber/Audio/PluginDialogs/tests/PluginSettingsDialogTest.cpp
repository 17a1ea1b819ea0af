// The settings dialog and its pages over the null backend: which tabs show,
// the "All Parameters " row, "Use global setting", exclusive learning, the
// modal result and the remembered tab.

#include <Omber/Audio/PluginDialogs/PluginSettingsDialog.h>
#include <Omber/Audio/PluginDialogs/tests/DialogTestSupport.h>
#include <Omber/Containers/Collection.h>
#include <Omber/DataModel/CaptureText.h>
#include <Omber/GUI/tests/support/WidgetBench.h>
#include <Omber/Serialization/MemDataObject.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace Omber::Audio::Plugin {
namespace {

using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;
using DataModel::GUIWidgets::CGUISysParamTextEditBox;
using GUI::Testing::CWidgetBench;
using Settings = CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting>;
using Testing::CParams;
using Testing::LabelTexts;

// Opens the dialog on values owned by the fixture, then checks both what the widgets show and what
// they write back. Open builds either the global or the preset form, and a test sets the fixture's
// values before calling it, since they decide how the dialog starts. Widgets are driven through
// Click and Choose, and learning through the shared message. Several checks index controls by
// position and so depend on the order in which a pane lists them.
bool Contains(const std::vector<std::string>& texts, const char* text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Keeps the pane's own order, which callers use as row order. The pointers belong to the pane's
// widgets, and nothing here deletes them.
template <class T>
std::vector<T*> ControlsOf(CMIDICCSettingsPane& pane) {
  std::vector<T*> found;
  for (GUI::CWidget* widget : pane.GetControls())
    if (auto* control = dynamic_cast<T*>(widget)) found.push_back(control);
  return found;
}

// Picks an item of a pop-up list as the user would.
void Choose(CGUISysParamDropDownList& list, int item) {
  // The list is moved first and its handler then told by hand, with the change between begin and
  // end as in one gesture.
  list.SetSelectedItem(item);
  auto& handler = list.GetDropDownListEventsHandler();
  handler.OnBeginSelectionChange();
  handler.OnSelectionChanged(item);
  handler.OnEndSelectionChange();
}

class PluginSettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bench.IsReady());
    // Channels 1, 2 and 3 differ from row to row, so a value written to the wrong row shows up.
    for (int i = 0; i < 3; ++i) inputSettings[i].SetChannel(i + 1);
  }

  // The global form gets the refresh rate and no flags; the preset form gets the three flags and
  // no rate. A null pointer means that the matching control is not offered.
  std::unique_ptr<CPluginSettingsDialog> Open(bool global) {
    auto dialog = std::make_unique<CPluginSettingsDialog>(
        message, skinPath, inputs, inputSettings, outputs, outputSettings, global ? &refreshRate : nullptr,
        global ? nullptr : &useGlobalSkin, global ? nullptr : &useDefaultInput,
        global ? nullptr : &useDefaultOutput);
    dialog->EnableSkinOptions(skins);
    // Created hidden; the modal test shows its dialog itself.
    dialog->Show(false);
    EXPECT_TRUE(dialog->Create(bench.GetContent()));
    return dialog;
  }

  CWidgetBench bench;
  CMIDICCMessage message;
  DataModel::CCaptureText skinPath{"/skins/default.xml"};
  CParams inputs{"Gain", "Drive", "Mix"};
  // One setting for each name in inputs, matched by index; the outputs pair up the same way.
  Settings inputSettings{3};
  CParams outputs{"Level"};
  Settings outputSettings{1};
  Core::TValue<double> refreshRate{30.0};
  Core::TValue<bool> useGlobalSkin{false};
  Core::TValue<bool> useDefaultInput{false};
  Core::TValue<bool> useDefaultOutput{false};
  // Read by Open, so it has to be set before that call.
  bool skins = true;
};

TEST_F(PluginSettingsDialogTest, TabsFollowWhatTheOpenerGives) {
  struct Case {
    const char* what;
    bool global;
    bool skins;
    int outputs;
    std::vector<std::string> tabs;
  } cases[] = {
      {"global", true, true, 1, {"General", "Control Input", "Control Output"}},
      {"global without skins: the rate still shows",
       true,
       false,
       1,
       {"General", "Control Input", "Control Output"}},
      {"preset", false, true, 1, {"General", "Control Input", "Control Output"}},
      {"preset without skins", false, false, 1, {"Control Input", "Control Output"}},
      {"no outputs", true, true, 0, {"General", "Control Input"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    skins = c.skins;
    // Only the number of settings changes; the list of names keeps "Level". With a count of 0 the
    // output tab must go.
    outputSettings.SetCount(c.outputs, true);
    auto dialog = Open(c.global);
    std::vector<std::string> tabs(dialog->GetTabLabels().begin(), dialog->GetTabLabels().end());
    EXPECT_EQ(tabs, c.tabs);
    EXPECT_EQ(dialog->GetTabWidget().GetCurrentIndex(), 0);
    // The index counts tabs that are not shown as well. For "preset without skins" the shown tabs
    // are "Control Input" and "Control Output", so index 1 must land on shown index 0.
    dialog->SetTabIndex(1);  // "Control Input" in the full list
    EXPECT_STREQ(dialog->GetTabLabels()[dialog->GetTabWidget().GetCurrentIndex()], "Control Input");
  }
}

TEST_F(PluginSettingsDialogTest, InputAndOutputPagesDifferAndTheAllRowWritesEveryRow) {
  auto dialog = Open(true);
  CMIDICCSettingsPane& input = dialog->GetInputPane();
  const auto inputLabels = LabelTexts(input.GetRootAdapter().GetLightWidget());
  EXPECT_FALSE(Contains(inputLabels, "Autom."));
  // The range text tells the pages apart: an input row may hold 0, while an output row starts at
  // 1.
  EXPECT_TRUE(Contains(inputLabels, "(0-16)"));
  // Whole strings are compared, so the space at the end of this label counts.
  EXPECT_TRUE(Contains(inputLabels, "All Parameters "));
  EXPECT_TRUE(Contains(inputLabels, "Drive"));
  EXPECT_FALSE(Contains(inputLabels, "Use global setting"));
  const auto outputLabels = LabelTexts(dialog->GetOutputPane().GetRootAdapter().GetLightWidget());
  EXPECT_TRUE(Contains(outputLabels, "Autom."));
  EXPECT_TRUE(Contains(outputLabels, "(1-16)"));

  // Opening changed nothing; the all row shows its defaults.
  auto lists = ControlsOf<CGUISysParamDropDownList>(input);
  // Fatal on a mismatch, because the lines below index up to lists[3].
  ASSERT_EQ(lists.size(), 4u);  // the all row, then one per parameter
  EXPECT_EQ(lists[0]->GetSelectedItem(), 6);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(inputSettings[i].GetChannel(), i + 1);
  EXPECT_EQ(Testing::ItemText(*lists[0], 9), "Slow 2");
  // One pick in the first list must reach all three settings and also move the lists that show
  // them.
  Choose(*lists[0], 9);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(inputSettings[i].GetValueCurve(), 9);
    // Shifted by one because index 0 is the all row: setting 2 is shown by lists[3].
    EXPECT_EQ(lists[i + 1]->GetSelectedItem(), 9);
  }
  // Every input row keeps its own channel.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(inputSettings[i].GetChannel(), i + 1);
}

TEST_F(PluginSettingsDialogTest, UseGlobalSettingGreysThePageOutAndKeepsItsValues) {
  // Set before Open, so the page has to come up greyed rather than turn grey after a click.
  useDefaultInput.SetValue(true);
  auto dialog = Open(false);
  CMIDICCSettingsPane& input = dialog->GetInputPane();
  EXPECT_TRUE(Contains(LabelTexts(input.GetRootAdapter().GetLightWidget()), "Use global setting"));
  auto boxes = ControlsOf<CGUISysParamCheckBox>(input);
  ASSERT_FALSE(boxes.empty());
  // The flag's box comes first among the pane's check boxes.
  CGUISysParamCheckBox& useGlobal = *boxes[0];
  // If this box were greyed with the rest, the user could not leave the global setting again.
  EXPECT_TRUE(useGlobal.IsEnabled());
  for (GUI::CWidget* control : input.GetControls()) {
    if (control != &useGlobal) {
      EXPECT_FALSE(control->IsEnabled());
    }
  }
  auto edits = ControlsOf<CGUISysParamTextEditBox>(input);
  EXPECT_STREQ(edits[1]->GetText().GetValue(), "1");  // row "Gain" still shows its own channel

  // The click clears the flag and wakes the controls; the channels stay at 1, 2 and 3 because the
  // page never replaced them with global values.
  useGlobal.Click();
  EXPECT_FALSE(useDefaultInput.GetValue());
  for (GUI::CWidget* control : input.GetControls()) EXPECT_TRUE(control->IsEnabled());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(inputSettings[i].GetChannel(), i + 1);
}

TEST_F(PluginSettingsDialogTest, OneRowLearnsAtATimeAndOnlyChannelAndControllerChange) {
  auto dialog = Open(true);
  CMIDICCSettingsPane& input = dialog->GetInputPane();
  std::vector<CGUISysParamCheckBox*> learns;
  // The title is tested for null first, since building a std::string from null is undefined.
  for (CGUISysParamCheckBox* box : ControlsOf<CGUISysParamCheckBox>(input))
    if (box->GetTitle() != nullptr && std::string(box->GetTitle()) == "Learn") learns.push_back(box);
  // One box for each parameter: the all row has none.
  ASSERT_EQ(learns.size(), 3u);
  learns[0]->Click();
  // Nothing has been sent yet, so the message still holds channel 0, and that replaces the 1 from
  // SetUp.
  EXPECT_EQ(inputSettings[0].GetChannel(), 0);  // takes the last message at once
  learns[1]->Click();
  EXPECT_FALSE(learns[0]->IsChecked());
  EXPECT_TRUE(learns[1]->IsChecked());
  // The dialog listens to this message object itself, with no timer between them, so the result
  // can be checked without turning the run loop.
  message.SetMessage(CMIDICCMessageData{3, 74, 1}, true);
  EXPECT_EQ(inputSettings[1].GetChannel(), 3);
  EXPECT_EQ(inputSettings[1].GetControlNumber(), 74);
  // Learning in a row does not switch MIDI on, unlike "MIDI Learn" in the pop-up menu.
  EXPECT_FALSE(inputSettings[1].IsMIDIEnabled());
  // Row 0 stopped listening when row 1 took over, so controller 74 passes it by.
  EXPECT_EQ(inputSettings[0].GetControlNumber(), 0);
  EXPECT_EQ(inputSettings[2].GetChannel(), 3);  // untouched row keeps its channel 3
  EXPECT_EQ(inputSettings[2].GetControlNumber(), 0);
}

TEST_F(PluginSettingsDialogTest, GeneralPageGreysTheSkinPathUnderTheGlobalSkinAndBrowsesForOne) {
  useGlobalSkin.SetValue(true);
  auto dialog = Open(false);
  CGeneralSettingsPane& general = dialog->GetGeneralPane();
  // Fatal on null, because the box is clicked below.
  ASSERT_NE(general.GetUseGlobalBox(), nullptr);
  EXPECT_EQ(general.GetRefreshBox(), nullptr);
  EXPECT_FALSE(general.GetPathBox().IsEnabled());
  EXPECT_FALSE(general.GetBrowseButton().IsEnabled());
  general.GetUseGlobalBox()->Click();
  EXPECT_FALSE(useGlobalSkin.GetValue());
  EXPECT_TRUE(general.GetPathBox().IsEnabled());
  EXPECT_TRUE(general.GetBrowseButton().IsEnabled());

  // The pick replaces the path; a cancelled panel changes nothing.
  pf::appkit::null::ClearShownPanels();
  pf::appkit::null::QueuePanelAnswer(std::string("/skins/dark.xml"));
  general.GetBrowseButton().Click();
  EXPECT_STREQ(skinPath.GetValue(), "/skins/dark.xml");
  // An empty optional plays the user cancelling the panel.
  pf::appkit::null::QueuePanelAnswer(std::nullopt);
  general.GetBrowseButton().Click();
  EXPECT_STREQ(skinPath.GetValue(), "/skins/dark.xml");
  // Two panels prove that the second click did open one, so the path was kept because of the
  // cancel.
  EXPECT_EQ(pf::appkit::null::ShownPanels().size(), 2u);
  pf::appkit::null::ClearPanelScript();

  // Global settings: the rate without decimals, no flag.
  auto global = Open(true);
  ASSERT_NE(global->GetGeneralPane().GetRefreshBox(), nullptr);
  EXPECT_STREQ(global->GetGeneralPane().GetRefreshBox()->GetText().GetValue(), "30");
  EXPECT_EQ(global->GetGeneralPane().GetUseGlobalBox(), nullptr);
}

TEST_F(PluginSettingsDialogTest, OkAcceptsCancelAndEscRefuseAndTheTabIsRemembered) {
  // Carried from one pass to the next, and at the end into a new dialog.
  Serialization::CMemDataObject state;
  struct Case {
    const char* what;
    int leave;  // 0 Ok, 1 Cancel, 2 Esc
    bool result;
  } cases[] = {{"Ok", 0, true}, {"Cancel", 1, false}, {"Esc", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto dialog = Open(true);
    // The result is left unchecked because the first pass reads an empty object.
    dialog->DeSerializeFrom(state);
    dialog->GetTabWidget().SetCurrentIndex(2);
    // A local class cannot capture the loop's variables, so the dialog and the way to leave are
    // passed in.
    class CLeave : public Core::ICommand {
     public:
      CLeave(CPluginSettingsDialog& dialog, int leave) : dialog_(dialog), leave_(leave) {}
      void Execute() override {
        if (leave_ == 0) dialog_.GetOkButton().Click();
        if (leave_ == 1) dialog_.GetCancelButton().Click();
        if (leave_ == 2) {
          // Esc goes in as a raw key event, addressed to the dialog's window, with both character
          // fields and the key code filled in.
          pf::appkit::EventDescription key;
          key.type = NSEventTypeKeyDown;
          key.window = dialog_.GetOSRef();
          key.characters = key.charactersIgnoringModifiers = "\x1b";
          key.keyCode = 53;
          pf::appkit::null::InjectEvent(key);
        }
      }

     private:
      CPluginSettingsDialog& dialog_;
      int leave_;
    };
    dialog->Show(true);
    // Queued before DoModal, which does not return until the dialog is left; the command runs once
    // the modal loop turns. It is passed as owned, and nothing here deletes it.
    dialog->GetThreadInvoker().InvokeLater(*new CLeave(*dialog, c.leave), Core::kOwned);
    EXPECT_EQ(dialog->DoModal(), c.result);
    EXPECT_EQ(dialog->GetOSRef(), nullptr);
    // Emptied first, so that the attributes read below can only come from this pass.
    state.Empty();
    // Written after the window is gone, and for all three ways out: Cancel and Esc refuse the
    // settings but still keep the tab.
    EXPECT_TRUE(dialog->SerializeTo(state));
    // Starting from -1, a failed read cannot pass for version 0 or tab 2.
    int version = -1;
    int tab = -1;
    EXPECT_TRUE(state.ReadAttribute("v", version));
    EXPECT_TRUE(state.ReadAttribute("tab", tab));
    EXPECT_EQ(version, 0);
    EXPECT_EQ(tab, 2);
  }
  // A new dialog starts on tab 0, so the 2 checked here must come from the state.
  auto dialog = Open(true);
  EXPECT_TRUE(dialog->DeSerializeFrom(state));
  EXPECT_EQ(dialog->GetTabWidget().GetCurrentIndex(), 2);
}

}  // namespace
}  // namespace Omber::Audio::Plugin
