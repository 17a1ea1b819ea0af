// The file and folder panel actions: where the panel starts and what the answer writes.
#include <Omber/AppEngine/GUIActions/GUIActionsFileDialogs.h>
#include <Omber/AppEngine/GUIActions/tests/GUIActionsTestSupport.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Omber::AppEngine::GUIActions {
namespace {

using pf::appkit::null::QueuePanelAnswer;
using pf::appkit::null::ShownPanels;

// Drives the file open, file save and folder select actions through scripted panels. Each test
// declares strings and parameters in the model, builds an action from attributes, queues an answer
// where one matters, executes the action and then compares the model's values and the recorded
// panel with what is expected. The base SetUp empties those scripts and records first; the fixture
// then makes two sibling roots. Joined with ";" as root_path, they are counted from zero: rootA_
// is 0 and rootB_ is 1.
class FileDialogActions : public Testing::CActionTest {
 protected:
  void SetUp() override {
    CActionTest::SetUp();
    rootA_ = folder_.Folder("R/A");
    rootB_ = folder_.Folder("R/B");
  }
  std::string rootA_;
  std::string rootB_;
};

TEST_F(FileDialogActions, SaveAnswerIsWrittenRelativeToItsRootWithNameAndResult) {
  auto& path = String("path", "");
  auto& name = String("name", "");
  auto& root = Param("root", 0.0);
  // Starts at 0.5, which is neither of the two outcomes, so both the 1 of an answer and the 0 of a
  // cancel show up as real writes.
  auto& result = Param("result", 0.5);
  auto action = Build<CLaunchFileSaveDialogActionFactory>({{"file_path_string_id", "path"},
                                                           {"file_name_string_id", "name"},
                                                           {"root_path_index_param_id", "root"},
                                                           {"result_param_id", "result"},
                                                           {"file_types", "*.wav;*.aif"},
                                                           {"root_path", rootA_ + ";" + rootB_}});
  EXPECT_EQ(Errors(), "");
  // The answer lacks an extension, so the first of the file types supplies it: the path below
  // rootB_ becomes "x/song.wav" and the root index 1, while the name is stored as plain "song".
  QueuePanelAnswer(rootB_ + "/x/song");
  action->Execute();
  EXPECT_STREQ(path.GetValue(), "x/song.wav");
  EXPECT_EQ(root.GetValue(), 1.0);
  EXPECT_STREQ(name.GetValue(), "song");
  EXPECT_EQ(result.GetValue(), 1.0);
  EXPECT_EQ(ShownPanels().back().allowedTypes, (std::vector<std::string>{"wav", "aif"}));

  // An empty optional plays the cancelled panel. Only the result changes, to 0; path, root and
  // name must keep what the first answer wrote.
  QueuePanelAnswer(std::nullopt);
  action->Execute();
  EXPECT_EQ(result.GetValue(), 0.0);
  EXPECT_STREQ(path.GetValue(), "x/song.wav");
  EXPECT_EQ(root.GetValue(), 1.0);
  EXPECT_STREQ(name.GetValue(), "song");

  // A file under no root is written absolute, with the root index -1.
  QueuePanelAnswer(folder_ / "elsewhere.wav");
  action->Execute();
  EXPECT_EQ(path.GetValue(), folder_ / "elsewhere.wav");
  EXPECT_EQ(root.GetValue(), -1.0);
}

TEST_F(FileDialogActions, PanelStartsOnTheFileTheStringNamesUnderTheFirstRootHoldingItsFolder) {
  folder_.Folder("R/B/x");
  folder_.File("R/B/x/y.txt", "y");
  // The root index is a preference, not a limit: the first row prefers root 0, but only rootB_
  // holds a folder "x", so the panel starts there. In the last row no root has a folder "q", so
  // the preferred root 1 itself is offered, still with the name "new.txt".
  struct Case {
    char const* type;
    char const* path;
    double root;
    std::string directory;  // as the panel is given it: with a "/" when a file is offered
    std::string file;
  } const cases[] = {
      {"save", "x/y.txt", 0.0, rootB_ + "/x/", "y.txt"},
      {"open", "x/y.txt", 5.0, rootB_ + "/x/", "y.txt"},  // an index beyond the roots prefers none
      {"save", "x/new.txt", 0.0, rootB_ + "/x/", "new.txt"},
      {"open", "x/new.txt", 0.0, rootA_, ""},  // an open panel never offers a missing file
      {"save", "q/new.txt", 1.0, rootB_ + "/", "new.txt"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.path);
    // The model owns the objects of the previous case. Destroying them frees the ids "path" and
    // "root" for this one, and ends any reference taken to them earlier.
    f_.model.Destroy();
    String("path", c.path);
    Param("root", c.root);
    Testing::Attributes const attributes = {{"file_path_string_id", "path"},
                                            {"root_path_index_param_id", "root"},
                                            {"root_path", rootA_ + ";" + rootB_}};
    auto action = std::string(c.type) == "save" ? Build<CLaunchFileSaveDialogActionFactory>(attributes)
                                                : Build<CLaunchFileOpenDialogActionFactory>(attributes);
    action->Execute();
    ASSERT_FALSE(ShownPanels().empty());
    EXPECT_EQ(ShownPanels().back().directory, c.directory);
    EXPECT_EQ(ShownPanels().back().file, c.file);
  }
}

TEST_F(FileDialogActions, AMissingStartFolderIsCreatedOnlyInsideTheRoots) {
  String("path", "");
  // The third path begins with the text of rootA_, yet its two ".." steps lead from R/A up to the
  // temporary folder, so it names "escape" beside R. A comparison of prefixes alone would take it
  // for a path inside the root. Both refused paths fall back to the nearest folder that exists.
  struct Case {
    std::string defaultPath;
    bool created;
    std::string directory;
  } const cases[] = {
      {rootA_ + "/new/deeper", true, rootA_ + "/new/deeper"},
      {folder_ / "outside/deeper", false, folder_.Path()},
      {rootA_ + "/../../escape", false, folder_.Path()},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.defaultPath);
    auto action = Build<CLaunchFileSaveDialogActionFactory>(
        {{"file_path_string_id", "path"}, {"default_path", c.defaultPath}, {"root_path", rootA_}});
    action->Execute();
    EXPECT_EQ(std::filesystem::is_directory(c.directory), true);
    EXPECT_EQ(ShownPanels().back().directory, c.directory);
    if (!c.created) {
      EXPECT_FALSE(std::filesystem::exists(folder_ / "outside"));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "escape"));
}

TEST_F(FileDialogActions, FolderPanelStartsUnderTheRootsAndAnswersRelativeToThem) {
  folder_.Folder("R/B/sub");
  // "sub" exists under rootB_ only, so the search has to pass over rootA_ to find the start
  // folder. The answer is then cut at rootB_, which leaves "sub/inner".
  auto& folder = String("folder", "sub");
  auto action = Build<CLaunchFolderSelectDialogActionFactory>(
      {{"file_path_string_id", "folder"}, {"root_path", rootA_ + ";" + rootB_}});
  QueuePanelAnswer(rootB_ + "/sub/inner");
  action->Execute();
  EXPECT_EQ(ShownPanels().back().directory, rootB_ + "/sub");
  EXPECT_TRUE(ShownPanels().back().canChooseDirectories);
  EXPECT_STREQ(folder.GetValue(), "sub/inner");
}

TEST_F(FileDialogActions, MissingObjectsAreLoggedInTheActionsWords) {
  Param("number");
  // Starts true so that the false below must come from Connect. The id "number" exists but is a
  // parameter, "nope" does not exist at all: two different messages, and the first failure does
  // not stop the second lookup.
  bool connected = true;
  Build<CLaunchFileOpenDialogActionFactory>({{"file_path_string_id", "number"}, {"result_param_id", "nope"}},
                                            &connected);
  EXPECT_FALSE(connected);
  EXPECT_EQ(Errors(),
            "number: Unknown writable string identifier (wrong object type).\n"
            "nope: Unknown identifier (object does not exist).\n");
}

}  // namespace
}  // namespace Omber::AppEngine::GUIActions
