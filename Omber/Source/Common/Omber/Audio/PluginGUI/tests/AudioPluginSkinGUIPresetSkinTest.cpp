// The preset's skin set from outside the editor's menus (as the skin editor of a hosted plug-in
// does) and the global skin stored by the editor, on a real instance: the choice is kept without
// loading inside the call, marks the preset changed and can be undone; the global skin reaches
// the settings file.
#include <Omber/Audio/Plugin/AudioPluginDefaultSettings.h>
#include <Omber/Audio/PluginEditorCommands/EditorPresets.h>
#include <Omber/Audio/PluginGUI/tests/EditorTestFixture.h>
#include <Omber/Core/CharString.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/System/tests/support/DiagnosticRecorder.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace Omber::Audio::Plugin {
namespace {

using Testing::ServeRunLoop;

class AudioPluginSkinGUIPresetSkinTest : public Testing::CEditorTestFixture {
 protected:
  // The factory skin is 10 x 10, "dark.xml" beside it 30 x 20.
  void StartWithTwoSkins() {
    WriteFactorySkin("<SKIN><WIDGET width=\"10\" height=\"10\"/></SKIN>");
    std::ofstream(Dark()) << "<SKIN><WIDGET width=\"30\" height=\"20\"/></SKIN>";
    StartInstance();
  }
  std::string Dark() const { return Skins() + "/dark.xml"; }
  bool Changed() { return editor_->GetPresets().HasChangedSinceLastPreset(); }
  bool CanUndo() { return editor_->GetAction("Undo")->IsEnabled(); }
};

TEST_F(AudioPluginSkinGUIPresetSkinTest, AnOpenEditorLoadsThePresetSkinLaterAndCanUndoIt) {
  StartWithTwoSkins();
  ASSERT_TRUE(OpenEditor());
  ASSERT_FALSE(Changed());
  ASSERT_FALSE(CanUndo());

  editor_->SetPresetSkinPath(Dark().c_str());
  EXPECT_EQ(editor_->GetSize(), (Core::C2DSize{10, 10})) << "nothing is loaded inside the call";
  EXPECT_FALSE(editor_->UsesGlobalSkin());
  EXPECT_TRUE(Changed());
  ServeRunLoop();
  EXPECT_EQ(editor_->GetSize(), (Core::C2DSize{30, 20}));
  ASSERT_TRUE(CanUndo());

  // The same file again, written with other separators, changes nothing.
  editor_->GetPresets().SetHasChangedSinceLastPreset(false);
  editor_->SetPresetSkinPath((Skins() + "//dark.xml").c_str());
  ServeRunLoop();
  EXPECT_FALSE(Changed());
  EXPECT_STREQ(editor_->GetCurrentSkinPath(), Dark().c_str());

  // Undo brings the global skin back.
  editor_->GetAction("Undo")->Execute();
  ServeRunLoop();
  EXPECT_TRUE(editor_->UsesGlobalSkin());
  EXPECT_EQ(editor_->GetSize(), (Core::C2DSize{10, 10}));
  EXPECT_FALSE(CanUndo());
}

TEST_F(AudioPluginSkinGUIPresetSkinTest, AClosedEditorRecordsThePresetSkinAndShowsItWhenItOpens) {
  StartWithTwoSkins();
  // The first opening records the history's first step.
  ASSERT_TRUE(OpenEditor());
  editor_->Close();
  editor_->SetPresetSkinPath(Dark().c_str());
  EXPECT_TRUE(Changed());
  EXPECT_TRUE(CanUndo());
  ASSERT_TRUE(OpenEditor());
  EXPECT_EQ(editor_->GetSize(), (Core::C2DSize{30, 20}));
  EXPECT_FALSE(editor_->UsesGlobalSkin());
}

TEST_F(AudioPluginSkinGUIPresetSkinTest, TheStoredGlobalSkinIsSavedToTheSettingsFile) {
  StartWithTwoSkins();
  editor_->SaveDefaultSkinFilePath(Dark().c_str());
  Core::CCharString global;
  editor_->GetDefaultSkinFilePath(global);
  EXPECT_STREQ(global.GetChar(), Dark().c_str());

  // What the file holds comes back over a change that was never saved.
  CAudioPluginDefaultSettings& defaults = settings_.GetDefaultSettings();
  defaults.SetSkinPath("elsewhere.xml");
  ASSERT_TRUE(defaults.Load());
  char* stored = nullptr;
  defaults.GetSkinPath(stored);
  const std::unique_ptr<char[]> owned(stored);
  EXPECT_STREQ(stored, Dark().c_str());

  // An editor without an instance has no settings to store into.
  CAudioPluginSkinGUI unconnected;
  unconnected.SaveDefaultSkinFilePath("nowhere.xml");
  defaults.GetSkinPath(stored);
  const std::unique_ptr<char[]> again(stored);
  EXPECT_STREQ(stored, Dark().c_str());
}

// A global skin whose file is gone (removed, on a folder not mounted) stays the choice: the editor
// shows the factory skin and says why, once.
TEST_F(AudioPluginSkinGUIPresetSkinTest, AGlobalSkinThatIsGoneShowsTheFactorySkinAndIsSaid) {
  StartWithTwoSkins();
  editor_->SaveDefaultSkinFilePath(Dark().c_str());
  std::remove(Dark().c_str());
  System::Testing::CDiagnosticRecorder diagnostics;
  ASSERT_TRUE(OpenEditor());
  ServeRunLoop();
  EXPECT_EQ(editor_->GetSize(), (Core::C2DSize{10, 10}));
  EXPECT_EQ(diagnostics.Count("The global skin file " + Dark() +
                              " does not exist; the editor shows the factory skin"),
            1)
      << ::testing::PrintToString(diagnostics.texts);
  char* stored = nullptr;
  settings_.GetDefaultSettings().GetSkinPath(stored);
  const std::unique_ptr<char[]> owned(stored);
  EXPECT_STREQ(stored, Dark().c_str());
}

// A global skin that fails to load stays the global skin when the user cancels the chooser (the
// factory skin is shown this time), and is replaced only by a skin the user picks.
TEST_F(AudioPluginSkinGUIPresetSkinTest, AFailedGlobalSkinIsReplacedOnlyByASkinTheUserPicks) {
  struct CCase {
    std::optional<std::string> answer;
    Core::C2DSize shown;
    bool storedIsPicked;
  };
  const CCase cases[] = {{std::nullopt, {10, 10}, false}, {std::string("dark.xml"), {30, 20}, true}};
  for (CCase const& c : cases) {
    SCOPED_TRACE(c.answer.value_or("cancelled"));
    host_.reset();
    StartWithTwoSkins();
    const std::string broken = Skins() + "/broken.xml";
    std::ofstream(broken) << "<SKIN><WIDGET width=\"10\"";
    editor_->SaveDefaultSkinFilePath(broken.c_str());
    pf::appkit::null::ClearPanelScript();
    pf::appkit::null::QueuePanelAnswer(c.answer);
    OpenEditor();
    ServeRunLoop();
    EXPECT_EQ(editor_->GetSize(), c.shown);
    CAudioPluginDefaultSettings& defaults = settings_.GetDefaultSettings();
    ASSERT_TRUE(defaults.Load());
    char* stored = nullptr;
    defaults.GetSkinPath(stored);
    const std::unique_ptr<char[]> owned(stored);
    EXPECT_STREQ(stored, c.storedIsPicked ? Dark().c_str() : broken.c_str());
    editor_->Close();
  }
  pf::appkit::null::ClearPanelScript();
}

}  // namespace
}  // namespace Omber::Audio::Plugin
