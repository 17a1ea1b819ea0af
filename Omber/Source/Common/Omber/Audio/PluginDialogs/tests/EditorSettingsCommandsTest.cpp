// The settings commands over a real instance and its global default
// settings in a temporary folder: what "Ok" commits and saves, what Cancel
// and Esc leave alone, the preset dialog's use-default choices, the program
// change channel and the remembered tabs.

#include <Omber/Audio/Plugin/AudioPluginDefaultSettings.h>
#include <Omber/Audio/Plugin/MIDIController.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Omber/Audio/PluginDialogs/EditorSettingsCommands.h>
#include <Omber/Audio/PluginDialogs/tests/DialogTestSupport.h>
#include <Omber/GUI/tests/support/WidgetBench.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace Omber::Audio::Plugin {
namespace {

using DataModel::GUIWidgets::CGUISysParamDropDownList;
using GUI::Testing::CWidgetBench;

// Runs the settings commands to the end although each dialog is modal. A hook receives the dialog
// before it runs and posts a command to it; inside the modal run that command makes its edits and
// leaves by Ok, Cancel or Esc. The test then compares what the command returned with the plugin's
// settings, the global defaults, the file on disk and the counters of the host. The plugin
// instance is real, while the editor around it is replaced by a host that records calls.
enum ELeave { kOk, kCancel, kEsc };

// Leaves the dialog from inside its modal run, after `edit`.
void LeaveLater(CPluginSettingsDialog& dialog, ELeave leave,
                std::function<void(CPluginSettingsDialog&)> edit) {
  // Holds the dialog by reference but owns its copy of the edit, because it executes after the
  // hook that supplied the edit has returned.
  class CLeave : public Core::ICommand {
   public:
    CLeave(CPluginSettingsDialog& dialog, ELeave leave, std::function<void(CPluginSettingsDialog&)> edit)
        : dialog_(dialog), leave_(leave), edit_(std::move(edit)) {}
    void Execute() override {
      // The edit may be empty, as when nullptr is passed; calling an empty std::function would
      // throw.
      if (edit_) edit_(dialog_);
      if (leave_ == kOk) dialog_.GetOkButton().Click();
      if (leave_ == kCancel) dialog_.GetCancelButton().Click();
      // Esc goes in as a key event addressed to the dialog's window, so it takes the keyboard path
      // instead of clicking Cancel. 53 is the Mac key code of Esc.
      if (leave_ == kEsc) {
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
    ELeave leave_;
    std::function<void(CPluginSettingsDialog&)> edit_;
  };
  // The command is allocated here and deleted nowhere in the test: kOwned hands it to the invoker.
  dialog.GetThreadInvoker().InvokeLater(*new CLeave(dialog, leave, std::move(edit)), Core::kOwned);
}

// Chooses a curve in the "All Parameters " row of a page.
void ChooseAllCurves(CMIDICCSettingsPane& pane, int item) {
  // The first drop-down list of the page is the one in the row for all parameters, so the search
  // stops there. On a page without lists nothing happens.
  for (GUI::CWidget* widget : pane.GetControls()) {
    if (auto* list = dynamic_cast<CGUISysParamDropDownList*>(widget)) {
      list->SetSelectedItem(item);
      auto& handler = list->GetDropDownListEventsHandler();
      // The events of a user's choice are played by hand, in order: begin, change, end. The edit
      // reaches the settings through them.
      handler.OnBeginSelectionChange();
      handler.OnSelectionChanged(item);
      handler.OnEndSelectionChange();
      return;
    }
  }
}

// Stands in for the editor: it keeps the skin choice in plain fields and counts the change, undo
// and modified notices. It only borrows the connections and the bench, which must outlive it.
class CHost : public IEditorSettingsHost {
 public:
  CHost(const IPluginGUIConnections& connections, CWidgetBench& bench)
      : connections_(connections), bench_(bench) {}
  const IPluginGUIConnections& GetConnections() override { return connections_; }
  bool AreSkinsEnabled() override { return true; }
  System::ITimerProvider& GetTimer() override { return bench_.GetFrameWindow().GetTimer(); }
  objc_object* GetOwnerWindow() override { return bench_.Window(); }
  GUI::IWidget* GetSkinWidget() override { return &bench_.GetContent(); }
  bool UsesGlobalSkin() override { return useGlobal; }
  void SetUseGlobalSkin(bool use) override { useGlobal = use; }
  const char* GetCurrentSkinPath() override { return current.c_str(); }
  bool HasNativeView() override { return true; }
  // Records the path as the current skin, so a test can tell which skin a command asked for.
  void ReloadSkin(const char* path) override {
    current = path;
    ++reloads;
  }
  void MarkChangedSinceLastPreset() override { ++changes; }
  void AddUndoItem() override { ++undoItems; }
  void NotifyModified() override { ++modified; }

  bool useGlobal = true;
  std::string current = "/skins/current.xml";
  int reloads = 0;
  int changes = 0;
  int undoItems = 0;
  int modified = 0;

 private:
  const IPluginGUIConnections& connections_;
  CWidgetBench& bench_;
};

class EditorSettingsCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bench.IsReady()); }
  IAudioPluginDefaultSettings& Defaults() { return *host.Internals().GetConnections().GetDefaultSettings(); }
  IMIDIController& Controller() { return *host.Internals().GetConnections().GetMIDIController(); }
  // The file lies in this test's own settings folder, so its presence means that a command saved
  // the global settings.
  std::filesystem::path GlobalPref() {
    return std::filesystem::path(settings.GetFolder()) / "prefs" / "global.pref";
  }

  CWidgetBench bench;
  // The order matters: the driver takes the address of the settings, the editor takes the driver's
  // connections, and the commands take the editor. Destruction runs the other way round.
  Testing::CTestSettings settings;
  Testing::CHostDriver host{Testing::DataWithFilter(new Testing::CGainFilter()), "Test", &settings};
  CHost editor{host.Internals().GetConnections(), bench};
  CEditorSettingsCommands commands{editor};
};

TEST_F(EditorSettingsCommandsTest, GlobalSettingsAreStoredAndSavedOnlyOnOk) {
  struct Case {
    ELeave leave;
    // Ok comes last because all cases share one instance: the file and the curves it stores would
    // spoil the checks for Cancel and Esc.
    bool accepted;
  } cases[] = {{kCancel, false}, {kEsc, false}, {kOk, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leave);
    commands.SetDialogHook([&](CPluginSettingsDialog& dialog) {
      EXPECT_NE(std::string(dialog.GetTitle()).find("Global Settings"), std::string::npos);
      LeaveLater(dialog, c.leave,
                 [](CPluginSettingsDialog& open) { ChooseAllCurves(open.GetInputPane(), 9); });
    });
    EXPECT_EQ(commands.EditGlobalSettings(), c.accepted);
    Testing::CMIDICCSettingsList stored;
    // The list is sized to the number of inputs first, so that there is one setting to fill for
    // each.
    Defaults().GetInputCCSettings(stored.Sized(host.Inputs().GetCount()));
    // The edit was made in the row for all parameters, so every input must have moved from 6 to 9
    // after Ok, and none after Cancel or Esc.
    for (int i = 0; i < stored.GetCount(); ++i)
      EXPECT_EQ(stored.Item(i).GetValueCurve(), c.accepted ? 9 : 6) << i;
    EXPECT_EQ(std::filesystem::exists(GlobalPref()), c.accepted);
  }
}

TEST_F(EditorSettingsCommandsTest, PresetSettingsCommitTheCopiesOrTheDefaults) {
  Core::TIValue<bool>& useInput = *host.Internals().GetConnections().GetUseDefaultMIDIInput();
  Core::TIValue<bool>& useOutput = *host.Internals().GetConnections().GetUseDefaultMIDIOutput();
  // With both flags off the preset keeps settings of its own, which the edits below then work on.
  useInput.SetValue(false);
  useOutput.SetValue(false);
  // A value that the curve edits do not touch: it shows that Ok keeps the other fields, and later
  // that the defaults replace them.
  Controller().GetInputCCSettings().Item(0).SetChannel(7);

  // Cancel: nothing of the instance changes.
  commands.SetDialogHook([](CPluginSettingsDialog& dialog) {
    LeaveLater(dialog, kCancel, [](CPluginSettingsDialog& open) { ChooseAllCurves(open.GetInputPane(), 2); });
  });
  EXPECT_FALSE(commands.EditPresetSettings());
  EXPECT_EQ(Controller().GetInputCCSettings().Item(0).GetValueCurve(), 6);
  EXPECT_EQ(editor.undoItems, 0);

  // Ok: the edited copies, and the skin follows the global one.
  commands.SetDialogHook([](CPluginSettingsDialog& dialog) {
    LeaveLater(dialog, kOk, [](CPluginSettingsDialog& open) { ChooseAllCurves(open.GetInputPane(), 2); });
  });
  EXPECT_TRUE(commands.EditPresetSettings());
  EXPECT_EQ(Controller().GetInputCCSettings().Item(0).GetValueCurve(), 2);
  EXPECT_EQ(Controller().GetInputCCSettings().Item(0).GetChannel(), 7);
  // One accepted dialog counts as one change, one undo step and one modified notice; the cancelled
  // one above added none.
  EXPECT_EQ(editor.changes, 1);
  EXPECT_EQ(editor.undoItems, 1);
  EXPECT_EQ(editor.modified, 1);
  EXPECT_EQ(editor.current, CEditorSettingsCommands::GlobalSkinPath(Defaults()));

  // Ok with "Use global setting" ticked on the input page: the defaults,
  // whatever was edited; the output tab opens when asked for.
  commands.SetDialogHook([](CPluginSettingsDialog& dialog) {
    EXPECT_STREQ(dialog.GetTabLabels()[dialog.GetTabWidget().GetCurrentIndex()], "Control Output");
    LeaveLater(dialog, kOk, [](CPluginSettingsDialog& open) {
      ChooseAllCurves(open.GetInputPane(), 11);
      open.GetInputPane().GetControls();
      for (GUI::CWidget* widget : open.GetInputPane().GetControls()) {
        // The first check box of the page is the one for the global setting, so the loop stops
        // after it. It is ticked after the curve edit, and still wins over it.
        if (auto* box = dynamic_cast<DataModel::GUIWidgets::CGUISysParamCheckBox*>(widget)) {
          box->Click();  // "Use global setting"
          break;
        }
      }
    });
  });
  EXPECT_TRUE(commands.EditPresetSettingsForOutputControls());
  EXPECT_TRUE(useInput.GetValue());
  EXPECT_FALSE(useOutput.GetValue());
  // Curve 6 and channel 0 are the defaults. Neither the new 11 nor the preset's earlier 2 and 7
  // survive, and the output flag stays off because only the input page was ticked.
  EXPECT_EQ(Controller().GetInputCCSettings().Item(0).GetValueCurve(), 6);
  EXPECT_EQ(Controller().GetInputCCSettings().Item(0).GetChannel(), 0);

  // The remembered tab: the output tab, as left.
  commands.SetDialogHook([](CPluginSettingsDialog& dialog) {
    // Index 2 is the output tab of the previous dialog. This call did not ask for a tab, so the
    // commands object has remembered it.
    EXPECT_EQ(dialog.GetTabWidget().GetCurrentIndex(), 2);
    LeaveLater(dialog, kCancel, nullptr);
  });
  EXPECT_FALSE(commands.EditPresetSettings());
}

// The fixture's instance is named "Test": the channel changes in the instance, but neither the
// default nor the file does.
TEST_F(EditorSettingsCommandsTest, ProgramChangeChannelIsSavedAsDefaultOnlyForTheApp) {
  Core::TIValue<int>& channel = *host.Internals().GetConnections().GetMIDIProgramChangeChannel();
  commands.SetMIDIProgramChangeChannelAndSave(5);
  EXPECT_EQ(channel.GetValue(), 5);
  EXPECT_NE(Defaults().GetDefaultMIDIProgramChangeChannel(), 5);
  EXPECT_FALSE(std::filesystem::exists(GlobalPref()));

  CWidgetBench appBench;
  Testing::CTestSettings appSettings;
  // Set up like the fixture's instance except for the name "App", with settings of its own so that
  // the two do not share defaults. Here the channel 9 also becomes the default.
  Testing::CHostDriver app{Testing::DataWithFilter(new Testing::CGainFilter()), "App", &appSettings};
  CHost appEditor(app.Internals().GetConnections(), appBench);
  CEditorSettingsCommands appCommands(appEditor);
  appCommands.SetMIDIProgramChangeChannelAndSave(9);
  EXPECT_EQ(app.Internals().GetConnections().GetDefaultSettings()->GetDefaultMIDIProgramChangeChannel(), 9);
}

TEST_F(EditorSettingsCommandsTest, ResetMakesThePresetFollowTheDefaults) {
  // 99 marks a value that belongs to the preset alone. After the reset it is gone, the preset
  // follows the defaults again, and the whole reset is a single undo step.
  Controller().GetOutputCCSettings().Item(0).SetControlNumber(99);
  host.Internals().GetConnections().GetUseDefaultMIDIOutput()->SetValue(false);
  commands.ResetPresetMIDISettings();
  EXPECT_NE(Controller().GetOutputCCSettings().Item(0).GetControlNumber(), 99);
  EXPECT_TRUE(host.Internals().GetConnections().GetUseDefaultMIDIOutput()->GetValue());
  EXPECT_EQ(editor.undoItems, 1);
}

}  // namespace
}  // namespace Omber::Audio::Plugin
