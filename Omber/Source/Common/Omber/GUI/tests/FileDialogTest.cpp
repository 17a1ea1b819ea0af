/*
 * Runs the file open, file save and folder dialogs against a scripted panel: each answer is queued
 * first, then the dialog is opened and takes it. A test checks both the path that comes back and
 * the settings the panel was shown with, such as folder, file name and allowed types. A queued
 * nullopt stands for Cancel.
 */
#include <Omber/GUI/Native/FileDialog.h>
#include <Omber/GUI/Native/FolderSelectDialog.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Omber::GUI::Dialogs {
namespace {

using pf::appkit::null::QueuePanelAnswer;
using pf::appkit::null::ShownPanels;

class FileDialogTest : public ::testing::Test {
 protected:
  // The script and the record of shown panels are shared by the whole backend, so both are emptied
  // before each test.
  void SetUp() override {
    pf::appkit::null::ClearPanelScript();
    pf::appkit::null::ClearShownPanels();
  }
  void TearDown() override { pf::appkit::null::ClearPanelScript(); }
};

// Runs the dialog once with the scripted answer; the path it returned, or
// nullopt when it returned false (the path must then be null).
std::optional<std::string> RunDialog(CFileDialog& dialog, std::optional<std::string> answer) {
  QueuePanelAnswer(std::move(answer));
  // Starts as a non-null value, so the check after a cancelled run proves that the dialog itself
  // reset the path to null.
  char* path = reinterpret_cast<char*>(1);
  const bool ok = dialog.OpenModal(nullptr, path);
  // On success the path is an array the caller must free with delete[]; the returned string is a
  // copy made before that happens.
  std::unique_ptr<char[]> owned(path);
  if (!ok) {
    EXPECT_EQ(nullptr, path);
    return std::nullopt;
  }
  return std::string(path);
}

TEST_F(FileDialogTest, SaveDialogAddsTheDefaultExtensionOnlyToANameWithoutADot) {
  struct Case {
    std::optional<std::string> typed;
    std::optional<std::string> result;
  };
  const Case cases[] = {
      {"x", "/presets/my.presets/x.preset"},          {"x.y", "/presets/my.presets/x.y"},
      {"bank", "/presets/my.presets/bank.preset"},  // the folder's dot is no extension
      {"/elsewhere/b.preset", "/elsewhere/b.preset"}, {std::nullopt, std::nullopt},  // Cancel
  };
  // One dialog serves all cases, so its filter, extension and folder must survive repeated runs.
  CFileSaveDialog dialog;
  dialog.AddFilter("Presets", "*.preset");
  dialog.SetDefaultExtension("preset");
  // The doubled and the trailing separator must both be gone in the folder shown, and the path for
  // "x" then becomes the folder, one separator, "x" and ".preset".
  dialog.SetInitialDir("/presets//my.presets/");
  dialog.SetFileMustExist(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.value_or("cancel"));
    EXPECT_EQ(c.result, RunDialog(dialog, c.typed));
    const pf::appkit::PanelInfo& shown = ShownPanels().back();
    EXPECT_FALSE(shown.open);
    EXPECT_EQ("/presets/my.presets", shown.directory);
    EXPECT_FALSE(shown.anyType);
    EXPECT_EQ(std::vector<std::string>{"preset"}, shown.allowedTypes);
  }
}

// Extensions add up over pieces and filters until a piece such as "*" or "*.*" allows everything,
// which also cancels the rest of its own pattern. A later filter starts a new list: "*.wav", "*",
// "*.mid" leaves only mid.
TEST_F(FileDialogTest, FiltersAccumulateExtensionsUntilOnePieceAllowsEveryFile) {
  struct Case {
    std::vector<const char*> patterns;
    bool anyType;
    std::vector<std::string> types;
  };
  const Case cases[] = {
      {{"*.wav;*.aif"}, false, {"wav", "aif"}},  {{"*.wav;*.aif", "*.flac"}, false, {"wav", "aif", "flac"}},
      {{"*.wav;*.*;*.aif"}, true, {}},           {{"*.wav", "*"}, true, {}},
      {{"*.wav", "*", "*.mid"}, false, {"mid"}}, {{}, true, {}},
  };
  for (const Case& c : cases) {
    CFileOpenDialog dialog;
    for (const char* pattern : c.patterns) dialog.AddFilter("Audio", pattern);
    EXPECT_EQ(std::optional<std::string>("/a/b.wav"), RunDialog(dialog, "/a/b.wav"));
    const pf::appkit::PanelInfo& shown = ShownPanels().back();
    EXPECT_TRUE(shown.open);
    EXPECT_EQ(c.anyType, shown.anyType);
    EXPECT_EQ(c.types, shown.allowedTypes);
  }
  CFileOpenDialog reset;
  reset.AddFilter("Audio", "*.wav");
  reset.ResetFilters();
  RunDialog(reset, std::nullopt);
  EXPECT_TRUE(ShownPanels().back().anyType);
}

// A file given with a path overrides the initial folder: "/sounds/kits/kick.wav" shows
// "/sounds/kits/" even when "/other" was set. A bare name keeps the folder that was set.
TEST_F(FileDialogTest, InitialFileGivesTheFolderWhenNoneIsSetOrItIsAPath) {
  struct Case {
    const char* dir;
    const char* file;
    std::string shownDir;
    std::string shownFile;
  };
  const Case cases[] = {
      {nullptr, "/sounds/kits/kick.wav", "/sounds/kits/", "kick.wav"},
      {"/other", "/sounds/kits/kick.wav", "/sounds/kits/", "kick.wav"},
      {"/other", "kick.wav", "/other", "kick.wav"},
      {"/other", nullptr, "/other", ""},
  };
  for (const Case& c : cases) {
    CFileOpenDialog dialog;
    dialog.SetInitialDir(c.dir);
    dialog.SetInitialFile(c.file);
    // Turning bundles off means that the panel treats packages as single files and does not let
    // the user browse into them.
    dialog.SetOpenBundles(false);
    EXPECT_EQ(std::optional<std::string>("/sounds/kits/snare.wav"),
              RunDialog(dialog, "/sounds/kits/snare.wav"));
    const pf::appkit::PanelInfo& shown = ShownPanels().back();
    EXPECT_EQ(c.shownDir, shown.directory);
    EXPECT_EQ(c.shownFile, shown.file);
    EXPECT_FALSE(shown.treatsPackagesAsDirectories);
  }
}

TEST_F(FileDialogTest, FolderDialogReturnsThePathWithoutTrailingSeparatorAndCancelWritesNothing) {
  CFolderSelectDialog dialog;
  dialog.SetTitle("Choose a folder");
  dialog.SetInitialDir("/data/skins/");

  QueuePanelAnswer("/data/skins/user/");
  char* result = nullptr;
  ASSERT_TRUE(dialog.OpenModal(nullptr, result));
  // The folder path is also owned by the caller and freed with delete[].
  std::unique_ptr<char[]> owned(result);
  EXPECT_STREQ("/data/skins/user", result);
  const pf::appkit::PanelInfo& shown = ShownPanels().back();
  EXPECT_TRUE(shown.canChooseDirectories);
  EXPECT_FALSE(shown.canChooseFiles);
  EXPECT_TRUE(shown.anyType);
  EXPECT_EQ("/data/skins", shown.directory);
  EXPECT_EQ("", shown.file);
  EXPECT_EQ("Choose a folder", shown.title);

  QueuePanelAnswer(std::nullopt);
  // Unlike the file dialogs above, a cancelled folder dialog must leave the caller's pointer as it
  // was. Pointing it at a local array makes any change visible.
  char sentinel[] = "untouched";
  char* untouched = sentinel;
  EXPECT_FALSE(dialog.OpenModal(nullptr, untouched));
  EXPECT_EQ(sentinel, untouched);

  CFolderSelectDialog noStart;
  // A null initial folder is accepted and reaches the panel as an empty directory.
  noStart.SetInitialDir(nullptr);
  QueuePanelAnswer(std::nullopt);
  EXPECT_FALSE(noStart.OpenModal(nullptr, untouched));
  EXPECT_EQ("", ShownPanels().back().directory);
}

}  // namespace
}  // namespace Omber::GUI::Dialogs
