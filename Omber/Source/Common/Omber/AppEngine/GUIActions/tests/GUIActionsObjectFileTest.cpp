// Object files: the save and load actions and their dialog actions.
#include <Omber/AppEngine/GUIActions/GUIActionsObjectDialogs.h>
#include <Omber/AppEngine/GUIActions/GUIActionsObjectFile.h>
#include <Omber/AppEngine/GUIActions/GUIActionsUtils.h>
#include <Omber/AppEngine/GUIActions/tests/GUIActionsTestSupport.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <filesystem>
#include <optional>

namespace Omber::AppEngine::GUIActions {
namespace {

using pf::appkit::null::QueuePanelAnswer;
using pf::appkit::null::ShownAlerts;
using pf::appkit::null::ShownPanels;
using ::testing::HasSubstr;
using ::testing::Not;

// Saves a model parameter to an XML file and loads it back, first with the plain actions, then
// with the dialog actions that ask a panel for the path. The tests watch three things together:
// the parameter's value, the file on disk and the alert that reports a failure. An empty alert
// text stands for success or a cancelled panel, and reading it clears the record, so each check
// sees only what came after the previous one. The type string below is what a saved parameter
// carries as data_type and what loading compares.
constexpr char kParamType[] = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";

class ObjectFileActions : public Testing::CActionTest {
 protected:
  // The title of the last alert shown, or "" when none was shown since the last call.
  std::string TakeAlert() {
    if (ShownAlerts().empty()) return "";
    std::string const title = ShownAlerts().back().messageText + " / " + ShownAlerts().back().informativeText;
    pf::appkit::null::ClearShownAlerts();
    return title;
  }
  // The action is a temporary that lives until Execute has returned. Connect's result is dropped
  // here and in Load, so a missing object shows up only in the log or as the alert of a failed
  // run.
  void Save(Testing::Attributes attributes) { Build<CSaveObjectActionFactory>(attributes)->Execute(); }
  void Load(Testing::Attributes attributes) { Build<CLoadObjectActionFactory>(attributes)->Execute(); }
};

TEST_F(ObjectFileActions, SavedParameterIsAnExportThatLoadsBack) {
  // A load action looks up "alive" when it connects and logs an error if it is missing, which
  // would break the check for an empty log at the end.
  auto& alive = Alive();
  auto& gain = Param("gain", 2.5);
  std::string const file = folder_ / "gain.xml";
  Save({{"object_id", "gain"}, {"file_path", file}, {"applicative_type", "synth"}});
  EXPECT_EQ(TakeAlert(), "");
  std::string const text = Read(file);
  EXPECT_THAT(text, HasSubstr("<Export"));
  EXPECT_THAT(text, HasSubstr("applicative_type=\"synth\""));
  EXPECT_THAT(text, HasSubstr(std::string("data_type=\"") + kParamType + "\""));
  EXPECT_THAT(text, HasSubstr("content"));

  // Moved off the saved 2.5, so that a load that did nothing would be noticed.
  gain.SetValue(7.0);
  Load({{"object_id", "gain"}, {"file_path", file}, {"applicative_type", "synth"}});
  EXPECT_EQ(gain.GetValue(), 2.5);
  EXPECT_EQ(TakeAlert(), "");
  EXPECT_EQ(alive.GetValue(), 1.0) << "alive is held at 0 during the load only";
  EXPECT_EQ(Errors(), "");
}

TEST_F(ObjectFileActions, RelativePathsAreWrittenUnderTheRootTheIndexChooses) {
  Param("gain", 1.0);
  Param("root", 1.7);
  // The list has an empty entry and the index parameter holds 1.7, no whole number; together they
  // must still lead to R/B. With no index parameter the first root, R/A, is used.
  std::string const roots = folder_.Folder("R/A") + ";;" + folder_.Folder("R/B");
  struct Case {
    char const* indexParam;
    char const* written;  // relative to the temporary folder; null: refused
  } const cases[] = {{"root", "R/B/x/g.xml"}, {"", "R/A/x/g.xml"}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.indexParam);
    // Both roots get the folder "x", so the index alone decides where the file goes, not which
    // folder happens to exist. Both are removed after each case, so no file carries over.
    std::filesystem::create_directories(folder_ / "R/A/x");
    std::filesystem::create_directories(folder_ / "R/B/x");
    Save({{"object_id", "gain"},
          {"file_path", "x//g.xml"},
          {"root_path", roots},
          {"root_path_index_param_id", c.indexParam}});
    EXPECT_TRUE(std::filesystem::exists(folder_ / c.written));
    std::filesystem::remove_all(folder_ / "R/A/x");
    std::filesystem::remove_all(folder_ / "R/B/x");
  }
  // Without roots a relative path would land in the process's current folder: refused.
  Save({{"object_id", "gain"}, {"file_path", "g.xml"}});
  EXPECT_EQ(TakeAlert(), "Save File Error / Could not save data to file.");
  EXPECT_FALSE(std::filesystem::exists("g.xml"));
}

TEST_F(ObjectFileActions, SaveContextLeavesOutValuesNotPersistentInIt) {
  auto& gain = Param("gain", 3.0);
  DataModel::Objects::CMTSharedMetadata metadata;
  // The minus excludes the value from the context "Preset". Saving in that context still writes
  // the Export element with its types but no content; saving with an empty context writes the
  // content too.
  DataModel::Objects::Meta::AddConstPersistenceContextAttr(metadata, "-Preset");
  gain.GetWritableInfo().SetMetadata(&metadata);
  for (char const* context : {"Preset", ""}) {
    SCOPED_TRACE(context);
    std::string const file = folder_ / (std::string("g") + context + ".xml");
    Save({{"object_id", "gain"}, {"file_path", file}, {"save_context", context}});
    std::string const text = Read(file);
    EXPECT_THAT(text, HasSubstr(std::string("data_type=\"") + kParamType + "\""));
    EXPECT_THAT(text, HasSubstr("applicative_type=\"\""));
    if (*context != '\0')
      EXPECT_THAT(text, Not(HasSubstr("content=")));
    else
      EXPECT_THAT(text, HasSubstr("content="));
  }
}

TEST_F(ObjectFileActions, AWriteThatFailsKeepsTheOldFileAndShowsTheBox) {
  Param("gain", 4.0);
  // "old" is exactly as long as the limit set below, so this file itself can be written before and
  // read after.
  std::string const file = folder_.File("g.xml", "old");
  // Files may grow to 3 bytes at most: writing the new document fails part way (also for root,
  // whom a read-only folder would not stop).
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit return an error
  // that the action can handle.
  auto const previous = std::signal(SIGXFSZ, SIG_IGN);
  // Copied so that the hard limit stays as it was: only the soft limit drops to 3, and an
  // unprivileged process can raise that again.
  struct rlimit small = saved;
  small.rlim_cur = 3;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Save({{"object_id", "gain"}, {"file_path", file}});
  // Limit and signal handler are restored before the first check, so that a failing check can
  // still write its report if output goes to a file.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  // Writing in place would have left at most the first 3 bytes of the new document here instead of
  // the old text.
  EXPECT_EQ(Read(file), "old");
  EXPECT_EQ(TakeAlert(), "Save File Error / Could not save data to file.");
  EXPECT_EQ(std::filesystem::directory_iterator(folder_.Path())->path().filename(), "g.xml")
      << "no temporary file is left";
}

TEST_F(ObjectFileActions, LoadingChecksTheDataTypeFirstThenTheApplicativeType) {
  auto& gain = Param("gain", 1.0);
  std::string const content = "content=\"6\"";
  // A data type, when present, decides alone: the first row loads despite "other", the second
  // fails despite "synth". Only without one does the applicative type count, so "other" against
  // "synth" fails. With neither, the content is taken whatever the element is called. "1e4e0" is
  // not a number, so the value stays 1.
  struct Case {
    char const* name;
    std::string text;
    bool loads;
  } const cases[] = {
      {"another application, same data type",
       "<Export applicative_type=\"other\" data_type=\"" + std::string(kParamType) + "\" " + content + "/>",
       true},
      {"same application, another data type",
       "<Export applicative_type=\"synth\" data_type=\"{30196F3F-B5D5-4571-930A-83D3F0E32D16}\" " + content +
           "/>",
       false},
      {"no types", "<Anything " + content + "/>", true},
      {"another application, no data type", "<Export applicative_type=\"other\" " + content + "/>", false},
      {"malformed", "<Export " + content, false},
      {"a value that does not read", "<Export content=\"1e4e0\"/>", false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // Set back for each row, since a row that loaded leaves 6 behind and would hide a later load
    // that should have changed nothing.
    gain.SetValue(1.0);
    Load({{"object_id", "gain"},
          {"file_path", folder_.File("in.xml", c.text)},
          {"applicative_type", "synth"}});
    EXPECT_EQ(gain.GetValue(), c.loads ? 6.0 : 1.0);
    EXPECT_EQ(TakeAlert(), c.loads ? "" : "Load File Error / Could not load data from file.");
  }
}

TEST_F(ObjectFileActions, OnlyRegularFilesWithinTheSizeBoundAreRead) {
  auto& gain = Param("gain", 1.0);
  std::string const fifo = folder_ / "pipe.xml";
  // Nobody writes to this pipe, so a plain blocking open for reading would hang the test rather
  // than fail it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A well-formed file beyond the size bound (sparse: nothing is written).
  std::string const big = folder_.File("big.xml", "<Export content=\"5\"/>");
  // One byte more than the bound, the smallest size that has to be turned away.
  std::filesystem::resize_file(big, Utils::kMaxObjectFileSize + 1);
  for (std::string const& path : {fifo, folder_.Path(), folder_ / "missing.xml", big}) {
    SCOPED_TRACE(path);
    Load({{"object_id", "gain"}, {"file_path", path}});
    EXPECT_EQ(TakeAlert(), "Load File Error / Could not load data from file.");
  }
  // One check after the loop is enough, because nothing in it sets the value back: a load of
  // big.xml, for one, would have left 5.
  EXPECT_EQ(gain.GetValue(), 1.0);
}

TEST_F(ObjectFileActions, ConnectLogsWhatIsMissingAndTheActionStillReportsFailures) {
  bool connected = true;
  // Neither the object, the path string nor "alive" is in the model. Connect goes through all
  // three and logs each in turn. Execute may still be called after that and answers with the usual
  // alert.
  auto action =
      Build<CLoadObjectActionFactory>({{"object_id", "nope"}, {"file_path_string_id", "path"}}, &connected);
  EXPECT_FALSE(connected);
  EXPECT_EQ(Errors(),
            "nope: Unknown identifier (object does not exist).\n"
            "path: Unknown identifier (object does not exist).\n"
            "alive: Unknown identifier (object does not exist).\n");
  action->Execute();
  EXPECT_EQ(TakeAlert(), "Load File Error / Could not load data from file.");
}

TEST_F(ObjectFileActions, LoadDialogReportsOneOnlyForAFileThatLoaded) {
  auto& gain = Param("gain", 1.0);
  auto& result = Param("result", 0.5);
  // Carries no types, so nothing is compared and it loads; the other file's data type "x" differs
  // from the parameter's and stops it.
  std::string const good = folder_.File("good.xml", "<Export content=\"5\"/>");
  std::string const bad = folder_.File("bad.xml", "<Export data_type=\"x\" content=\"9\"/>");
  auto action = Build<CLaunchObjectLoadDialogActionFactory>(
      {{"object_id", "gain"}, {"result_param_id", "result"}, {"file_types", "*.xml"}, {"title", "Open"}});
  // The order of the rows matters, as the gain is not set back between them: the cancel and the
  // bad file must leave it at 1 before the good one sets 5. A cancel and a failed load both write
  // 0, and only the alert tells them apart.
  struct Case {
    std::optional<std::string> answer;
    double result;
    double gain;
    char const* alert;
  } const cases[] = {{std::nullopt, 0.0, 1.0, ""},
                     {bad, 0.0, 1.0, "Load File Error / Could not load data from file."},
                     {good, 1.0, 5.0, ""}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.answer.value_or("cancel"));
    QueuePanelAnswer(c.answer);
    action->Execute();
    EXPECT_EQ(result.GetValue(), c.result);
    EXPECT_EQ(gain.GetValue(), c.gain);
    EXPECT_EQ(TakeAlert(), c.alert);
  }
  ASSERT_FALSE(ShownPanels().empty());
  EXPECT_TRUE(ShownPanels().back().open);
  EXPECT_EQ(ShownPanels().back().title, "Open");
  EXPECT_EQ(ShownPanels().back().allowedTypes, std::vector<std::string>{"xml"});
}

TEST_F(ObjectFileActions, SaveDialogAddsTheExtensionAndStartsInAnExistingFolder) {
  auto& gain = Param("gain", 8.0);
  auto& result = Param("result", 0.5);
  auto action = Build<CLaunchObjectSaveDialogActionFactory>({{"object_id", "gain"},
                                                             {"result_param_id", "result"},
                                                             {"file_types", "*.preset;*.xml"},
                                                             {"default_path", folder_ / "presets/mine"}});
  // A bare name without folder or extension: the file ends up as "x.preset" in the folder where
  // the panel started, with the first of the two file types added.
  QueuePanelAnswer("x");
  action->Execute();
  // The missing start folder lies outside the folders a skin may create: the panel starts in the
  // nearest folder that exists.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "presets"));
  EXPECT_EQ(ShownPanels().back().directory, folder_.Path());
  EXPECT_FALSE(ShownPanels().back().open);
  EXPECT_EQ(result.GetValue(), 1.0);
  // Cleared so that the 8 below can only come from the file, which also proves its name and place.
  gain.SetValue(0.0);
  Load({{"object_id", "gain"}, {"file_path", folder_ / "x.preset"}});
  EXPECT_EQ(gain.GetValue(), 8.0);

  // The result still holds 1 from the save, so the 0 shows that a cancel writes it again.
  QueuePanelAnswer(std::nullopt);
  action->Execute();
  EXPECT_EQ(result.GetValue(), 0.0);
}

}  // namespace
}  // namespace Omber::AppEngine::GUIActions
