/*
 * Drives the preset commands and the "LoadPresetFile" skin action against a plug-in instance with
 * a gain filter. Preset files differ in their gain, so reading parameter 1 after a load tells
 * which file was taken, or that none was. A fake editor records the calls and command states the
 * presets ask for, and the null AppKit backend answers dialogs from a queue and keeps the boxes
 * shown. What runs on a timer or a posted command in the editor is triggered by hand here:
 * OnPresetRefresh for the names and paths, RunAll for the action's load.
 */
#include <Omber/AppEngine/SkinModel/SkinFileAccess.h>
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Omber/Audio/PluginEditorCommands/EditorPresets.h>
#include <Omber/Audio/PluginEditorCommands/LoadPresetAction.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/System/Clipboard.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Omber::Audio::Plugin {
namespace {

using Testing::CHostDriver;
using Testing::CTestSettings;
namespace null = pf::appkit::null;

// The gain goes into p1, which a load puts into parameter 1; the missing folders of the path are
// created first.
void WritePreset(const std::string& path, double gain) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << "<Preset version=\"4\" MIDIInputDefault=\"1\" MIDIOutputDefault=\"1\">"
                      << "<inputParams count=\"2\" p0=\"0\" p1=\"" << gain << "\"/>"
                      << "<inputStrings count=\"1\" s0=\"gain\"/><model/></Preset>";
}

// The editor as the presets see it: records what they ask of it.
class CFakeEditor : public IEditorPresetsHost {
 public:
  explicit CFakeEditor(const IPluginGUIConnections* connections) : connections_(connections) {}
  const IPluginGUIConnections* GetConnections() const override { return connections_; }
  GUI::IWidget* GetDialogParent() override { return nullptr; }
  objc_object* GetMessageBoxOwner() override { return nullptr; }
  Core::ICapture* GetSkinCapture() override { return &capture; }
  // Notes whether the capture was open at the time of the call, which is how a test sees that a
  // load ran inside one gesture.
  void RunSkinDirty() override { calls.emplace_back(capture.IsCapturing() ? "dirty in gesture" : "dirty"); }
  // Counts as a change of the skin, so a load raises GetSkinChangesCount just as a moved control
  // would; the presets have to tell the two apart.
  void RunSkinUndoDirty() override {
    ++changes;
    calls.emplace_back("undo-dirty");
  }
  int GetSkinChangesCount() const override { return changes; }
  void PostUndoItem() override { calls.emplace_back("undo item"); }
  bool IsPresetsFeatureOn() const override { return true; }
  void EnableSaveCommand(bool enable) override { saveEnabled = enable; }
  void EnableRevertCommand(bool enable) override { revertEnabled = enable; }

  Core::CCapture capture;
  int changes = 0;
  std::vector<std::string> calls;
  bool saveEnabled = false;
  bool revertEnabled = false;

 private:
  const IPluginGUIConnections* connections_;
};

class EditorPresets : public ::testing::Test {
 protected:
  // The alerts, the panel answers and the clipboard are global, so what an earlier test left there
  // would reach this one.
  void SetUp() override {
    null::ClearAlertScript();
    null::ClearShownAlerts();
    null::ClearPanelScript();
    null::ClearShownPanels();
    System::GetSystemClipboard().Empty();
  }
  void TearDown() override {
    null::ClearAlertScript();
    null::ClearPanelScript();
  }
  // Presets under "data" are factory presets and those under "docs" are the user's; "Save" is
  // offered for the second kind.
  std::string Factory(const char* name) const { return settings.GetFolder() + "/data/Presets/" + name; }
  std::string User(const char* name) const { return settings.GetFolder() + "/docs/Presets/" + name; }
  double Gain() { return host.Inputs().Parameter(1).GetValue(); }
  // Both texts of the box in one string, so a piece is found whichever of the two holds it.
  static std::string LastAlert() {
    if (null::ShownAlerts().empty()) return "(none)";
    return null::ShownAlerts().back().messageText + " / " + null::ShownAlerts().back().informativeText;
  }

  // The order of these members matters: the host takes the settings, the editor takes the host's
  // connections and the presets take the editor, and they are destroyed in reverse.
  CTestSettings settings;
  CHostDriver host{Testing::DataWithFilter(new Testing::CGainFilter()), "Test", &settings};
  CFakeEditor editor{&host.Internals().GetConnections()};
  CEditorPresets presets{editor};
};

// Follows one editor through a factory preset, a user change and a user preset; each step starts
// from the state the one before it left.
TEST_F(EditorPresets, LoadsRunInOneSkinGestureAndFollowTheChangedFlag) {
  WritePreset(Factory("A.preset"), 0.3);
  WritePreset(User("Mine.preset"), 0.7);

  ASSERT_TRUE(presets.LoadPresetFile(Factory("A.preset").c_str(), nullptr));
  EXPECT_DOUBLE_EQ(Gain(), 0.3);
  EXPECT_EQ(editor.calls, (std::vector<std::string>{"dirty in gesture", "undo-dirty"}));
  EXPECT_FALSE(editor.capture.IsCapturing());
  // The load alone does not fill the names; they come from the presets manager at the refresh.
  presets.OnPresetRefresh();
  EXPECT_STREQ(presets.GetLastLoadedPresetName(), "A");
  EXPECT_STREQ(presets.GetLastLoadedPresetPath(), "A.preset");
  EXPECT_STREQ(presets.GetCurrentPresetFile(), "") << "a factory preset is not a target of Save";
  EXPECT_FALSE(editor.saveEnabled);
  EXPECT_FALSE(editor.revertEnabled);

  // The load's own change does not count; a knob moved afterwards does.
  presets.OnSkinAddingUndoItem();
  EXPECT_FALSE(presets.HasChangedSinceLastPreset());
  // A change counts when it is made in a gesture and is not a history restore. These two calls
  // each break one of the conditions, and (true, false) below meets both.
  presets.OnSkinUserChange(true, /*historyRestoring=*/true);
  presets.OnSkinUserChange(false, false);
  EXPECT_FALSE(presets.HasChangedSinceLastPreset()) << "host undo and changes outside a gesture";
  EXPECT_FALSE(editor.revertEnabled);
  // "Revert" is enabled by the change itself: no preset refresh follows a knob's move.
  presets.OnSkinUserChange(true, false);
  EXPECT_TRUE(presets.HasChangedSinceLastPreset());
  EXPECT_TRUE(editor.revertEnabled);
  presets.OnPresetRefresh();
  EXPECT_TRUE(editor.revertEnabled);

  // The next preset clears the flag and disables "Revert"; a user preset is the target of Save.
  ASSERT_TRUE(presets.LoadPresetFile(User("Mine.preset").c_str(), "Preset"));
  // Checked before the refresh, so it is the load itself that clears the flag and disables
  // "Revert".
  EXPECT_FALSE(presets.HasChangedSinceLastPreset());
  EXPECT_FALSE(editor.revertEnabled);
  presets.OnPresetRefresh();
  EXPECT_EQ(std::string(presets.GetCurrentPresetFile()), User("Mine.preset"));
  EXPECT_STREQ(presets.GetLastLoadedPresetPath(), "Mine.preset");
  EXPECT_TRUE(editor.saveEnabled);
}

TEST_F(EditorPresets, FailuresShowTheirBoxes) {
  const std::string damaged = User("Damaged.preset");
  std::filesystem::create_directories(std::filesystem::path(damaged).parent_path());
  // Cut off inside a tag, so the file exists and opens but cannot be parsed.
  std::ofstream(damaged) << "<Preset><inputParams";

  struct Case {
    const char* name;
    std::function<void(CEditorPresets&)> run;
    std::vector<std::string> expected;  // pieces of the box's texts
  };
  const Case cases[] = {
      {"damaged preset",
       [&](CEditorPresets& p) {
         // Queued before the command, because the file dialog takes its answer as soon as it is
         // shown.
         null::QueuePanelAnswer(damaged);
         p.LoadPreset();
       },
       {"Could not load preset file. Invalid preset file.", "Load Preset Error"}},
      {"paste of another product",
       [&](CEditorPresets& p) {
         const char text[] = "<x/>";
         // The clipboard then holds data under another product's type alone, so there is nothing
         // of this product to paste.
         System::GetSystemClipboard().SetDataForType(text, sizeof(text), "_VelmoraAudio_-[Preset_Other]-");
         p.PastePreset();
       },
       {"Could not paste preset from clipboard.", "Paste Preset Error"}},
      {"save to a folder that does not exist",
       [&](CEditorPresets& p) {
         // The parent folders are left uncreated, so the file cannot be written.
         null::QueuePanelAnswer(settings.GetFolder() + "/missing/folder/x.preset");
         p.SavePreset();
       },
       {"Could not save preset file.", "Save Preset Error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a case that shows no box would be checked against the box of the case before
    // it.
    null::ClearShownAlerts();
    c.run(presets);
    const std::string alert = LastAlert();
    for (const std::string& piece : c.expected) EXPECT_NE(alert.find(piece), std::string::npos) << alert;
  }
  // Paste and Save As post an undo item even when they fail.
  EXPECT_EQ(std::count(editor.calls.begin(), editor.calls.end(), "undo item"), 2);
}

// The gain is copied at 0.25 and moved to 0.9 before the paste, so reading 0.25 again shows that
// the paste loaded the clipboard's preset.
TEST_F(EditorPresets, CopyPutsThePresetUnderTheProductsTypeAndPasteRestoresIt) {
  host.SetParameter(1, 0.25);
  presets.CopyPreset();
  const std::string type = "_VelmoraAudio_-[Preset_Test_Test_Test]-";
  EXPECT_TRUE(System::GetSystemClipboard().IsTypeAvailable(type.c_str()));
  EXPECT_TRUE(presets.CanPastePreset());
  host.SetParameter(1, 0.9);
  presets.PastePreset();
  EXPECT_DOUBLE_EQ(Gain(), 0.25);
  EXPECT_TRUE(null::ShownAlerts().empty()) << LastAlert();
}

TEST_F(EditorPresets, ClipboardTypeWithoutDataPathsNamesTheProduct) {
  CGUIConnections connections;
  const DSP::IConstFilterProductInfo& info = *host.Internals().GetConnections().GetFXInfo();
  // Product information is all that is set here; with no data paths the type is built from the
  // manufacturer and the short name.
  connections.fxInfo = &info;
  CFakeEditor bare(&connections);
  CEditorPresets withoutPaths(bare);
  const std::string expected =
      std::string("Preset_") + info.GetManufacturerName() + "_" + info.GetShortName() + "_";
  EXPECT_EQ(std::string(withoutPaths.GetClipboardApplicationType()), expected);
  // While disconnected there is no product to name either, which leaves the bare prefix.
  CFakeEditor none(nullptr);
  EXPECT_STREQ(CEditorPresets(none).GetClipboardApplicationType(), "Preset_");
}

// The factory gets no presets folder and the actions no file access, so these loads go to the
// loader by path.
TEST_F(EditorPresets, TheLoadPresetFileActionLoadsTheFileItsStringNames) {
  WritePreset(Factory("A.preset"), 0.3);
  WritePreset(Factory("B.preset"), 0.6);
  AppEngine::Testing::CModelFixture f;
  auto* file = new DataModel::Objects::CCaptureString("B.preset");
  // Added as owned, so the model deletes the string and the test must not.
  f.model.AddString("preset_file", *file, nullptr, Core::kOwned);

  // Passes the lookups on to the fixture's model, whose thread invoker is the one RunAll empties.
  struct CConnect : AppEngine::IAppModelConnect {
    explicit CConnect(AppEngine::CSkinModel& m) : model(m) {}
    Runtime::IDynamicObject* FindObject(const char* id) const override {
      return model.GetObjects().FindObject(id);
    }
    System::IThreadInvoker& GetThreadInvoker() const override { return model.GetThreadInvoker(); }
    System::ITimerProvider& GetTimerProvider() const override { return model.GetTimerProvider(); }
    AppEngine::CSkinModel& model;
  } connect(f.model);

  CLoadPresetActionFactory factory(presets);
  CoreUtilities::CMemMessageLog log;
  // When the string is missing, Connect fails and logs, yet the action still loads "A.preset" from
  // its attribute: gain 0.3 instead of the 0.6 of "B.preset".
  struct Case {
    const char* name;
    const char* stringId;
    bool connects;
    double gain;
    const char* logged;
  } const cases[] = {
      {"the string's file", "preset_file", true, 0.6, ""},
      {"a missing string: the file_path attribute", "nothing", false, 0.3,
       "nothing: Unknown identifier (object does not exist)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither preset holds 1.0, so the gain has to come from this case's load.
    host.SetParameter(1, 1.0);
    log.Empty();
    Containers::CNamedAttributes attributes;
    attributes.SetAttribute("file_path", "A.preset");
    attributes.SetAttribute("file_path_string_id", c.stringId);
    // The first root does not exist, so "B.preset" resolves to the one in data/Presets.
    attributes.SetAttribute(
        "root_path", (settings.GetFolder() + "/nowhere;" + settings.GetFolder() + "/data/Presets").c_str());
    std::unique_ptr<AppEngine::ICustomAction> action(factory.BuildCustomAction(attributes));
    action->SetMessageLog(&log);
    EXPECT_EQ(action->Connect(connect), c.connects);
    action->Execute();
    // Execute has merely posted the load; it happens here.
    f.invoker.RunAll();
    EXPECT_DOUBLE_EQ(Gain(), c.gain);
    const std::string logged = log.GetMessages().empty() ? "" : log.GetMessages().back().text.GetChar();
    EXPECT_EQ(logged, c.logged);
    // Drops the action's pointers to the string and the invoker while the model still exists.
    action->Disconnect();
  }
  f.model.Destroy();
}

// A preset a skin names is opened through the skin's file access (its folder, the user documents
// folder, the factory presets folder) and read from that descriptor: a FIFO, a device, a file
// outside and a hard link to one are refused at once and said, and nothing is loaded. The factory
// presets are installed files, which an install may deploy by hard links: they load whatever their
// link count.
TEST_F(EditorPresets, TheLoadPresetFileActionReadsOnlyPlainFilesOfTheSkinsFolders) {
  const std::string skin = settings.GetFolder() + "/skin";
  std::filesystem::create_directories(skin);
  WritePreset(Factory("A.preset"), 0.3);
  WritePreset(User("Mine.preset"), 0.7);
  WritePreset(skin + "/own.preset", 0.2);
  const std::string outside = settings.GetFolder() + "/outside.preset";
  WritePreset(outside, 0.9);
  // Opening a FIFO for reading normally blocks until a writer comes, so a load that did not refuse
  // it would hang the test.
  ASSERT_EQ(::mkfifo((skin + "/fifo.preset").c_str(), 0600), 0);
  // The link itself lies in the skin's folder; its target is a device that never reaches an end.
  ASSERT_EQ(::symlink("/dev/zero", (skin + "/zero.preset").c_str()), 0);
  // A hard link has no target path to check, so the link count gives it away: two names for the
  // file, hence "1 other hard link(s)" in the refusal.
  ASSERT_EQ(::link(outside.c_str(), (skin + "/hard.preset").c_str()), 0);
  // This raises the link count of "A.preset" to two as well, so both factory cases below depend on
  // links being allowed in that folder.
  ASSERT_EQ(::link(Factory("A.preset").c_str(), Factory("Linked.preset").c_str()), 0);

  AppEngine::Testing::CModelFixture f;
  struct CConnect : AppEngine::IAppModelConnect {
    explicit CConnect(AppEngine::CSkinModel& m) : model(m) {}
    // No case names a string, so nothing is looked up.
    Runtime::IDynamicObject* FindObject(const char*) const override { return nullptr; }
    System::IThreadInvoker& GetThreadInvoker() const override { return model.GetThreadInvoker(); }
    System::ITimerProvider& GetTimerProvider() const override { return model.GetTimerProvider(); }
    AppEngine::CSkinModel& model;
  } connect(f.model);
  // The presets folder is neither the skin's nor under "docs"; the two factory cases load because
  // the factory is given it here.
  CLoadPresetActionFactory factory(presets, (settings.GetFolder() + "/data/Presets").c_str());
  // /dev/zero appears twice, since the reasons differ: named directly it lies outside the folders,
  // while through the skin's link the path starts inside and leads out.
  struct Case {
    std::string path;
    double gain;          // the gain after the load (1.0: nothing loaded)
    const char* refusal;  // said, when refused
  } const cases[] = {
      {skin + "/own.preset", 0.2, nullptr},
      {User("Mine.preset"), 0.7, nullptr},
      {Factory("A.preset"), 0.3, nullptr},
      {Factory("Linked.preset"), 0.3, nullptr},
      {skin + "/fifo.preset", 1.0, "it is not a regular file"},
      {skin + "/zero.preset", 1.0, "a link leads out of the allowed folders"},
      {"/dev/zero", 1.0, "it lies outside the allowed folders"},
      {outside, 1.0, "it lies outside the allowed folders"},
      {skin + "/hard.preset", 1.0, "it has 1 other hard link(s)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Stays at 1.0 when the file is refused, which is how a case sees that nothing was loaded.
    host.SetParameter(1, 1.0);
    CoreUtilities::CMemMessageLog log;
    Containers::CNamedAttributes attributes;
    attributes.SetAttribute("file_path", c.path.c_str());
    std::unique_ptr<AppEngine::ICustomAction> action(factory.BuildCustomAction(attributes));
    // The factory returns the general action interface; the file access is set through a second
    // interface of the same object.
    auto* files = dynamic_cast<AppEngine::IFileAccessAction*>(action.get());
    ASSERT_NE(files, nullptr);
    // Set before Execute, since OnLoad goes by plain path while no access is set. "load" is the
    // element name that starts the refusal message.
    files->SetFileAccess(AppEngine::CSkinFileAccess::ForFolders({skin}, settings.GetFolder() + "/docs"),
                         "load");
    action->SetMessageLog(&log);
    // Succeeds even for the refused files: the path is checked when the load runs, not when the
    // action connects.
    ASSERT_TRUE(action->Connect(connect));
    action->Execute();
    f.invoker.RunAll();
    EXPECT_DOUBLE_EQ(Gain(), c.gain);
    const std::string logged = log.GetMessages().empty() ? "" : log.GetMessages().back().text.GetChar();
    if (c.refusal == nullptr) {
      EXPECT_EQ(logged, "");
    } else {
      EXPECT_NE(logged.find("load: the file \"" + c.path + "\" is refused: " + c.refusal), std::string::npos)
          << logged;
    }
    action->Disconnect();
  }
  f.model.Destroy();
}

}  // namespace
}  // namespace Omber::Audio::Plugin
