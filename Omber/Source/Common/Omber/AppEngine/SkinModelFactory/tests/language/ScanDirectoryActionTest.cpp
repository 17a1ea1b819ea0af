// The "ScanDirectory" action over a real folder tree, on the calling thread and on its own.
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/AppEngine/SkinModelFactory/ModelActions/ScanDirectoryAction.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/AppEngine/SkinModelFactory/tests/language/ModelActionsTestSupport.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Omber::AppEngine::ModelActions {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// These are the four strings the action looks up for an item, and both fake collections offer them
// all.
std::vector<std::string> const kItemStrings = {"name", "relative_path", "absolute_path", "path"};

// root/ Kick.wav b.WAV c.aif notes.txt Loops.old/c.wav sub/d.wav, and a link back to root.
struct CTree {
  System::Testing::CTempFolder folder;
  CTree() {
    // The names differ in the case of their letters and extensions, and one folder has a dot in
    // its name, so that the filters and the cutting of extensions have something to go wrong on.
    for (char const* file : {"Kick.wav", "b.WAV", "c.aif", "notes.txt", "Loops.old/c.wav", "sub/d.wav"}) {
      fs::create_directories(fs::path(folder / file).parent_path());
      std::ofstream(folder / file) << "x";
    }
    // A recursive scan that followed this link would come back to the root and list everything
    // again under link/.
    fs::create_directory_symlink(folder.Path(), folder / "link");
  }
};

struct CScan {
  Testing::CFakeModel model;
  Testing::CFakeCollection files{kItemStrings};
  Testing::CFakeCollection folders{kItemStrings};
  Containers::CNamedAttributes attributes;
  // As the last member the action is destroyed first, before the model and the collections it is
  // connected to.
  std::unique_ptr<CScanDirectoryAction> action;

  // Connecting is left to the test, which may first have to add strings to the model. The "dirs"
  // collection is always there but is filled only if a setting names it.
  explicit CScan(std::vector<std::pair<char const*, std::string>> const& settings) {
    model.AddCollection("files", files);
    model.AddCollection("dirs", folders);
    attributes.SetAttribute("files_collection_id", "files");
    for (auto const& [name, value] : settings) attributes.SetAttribute(name, value.c_str());
    action = std::make_unique<CScanDirectoryAction>(attributes);
  }
  // The action must not be null here, though it may be one that was never connected.
  ~CScan() { action->Disconnect(); }
  static std::vector<std::string> Values(Testing::CFakeCollection& collection, std::string const& name) {
    std::vector<std::string> values;
    for (int i = 0; i < collection.GetCount(); ++i) values.push_back(collection.At(i).String(name));
    return values;
  }
  // Runs the model's thread until `done` or a generous time limit.
  template <class F>
  bool PumpUntil(F done) {
    // The calling thread plays the model's thread. The limit keeps a scan that never delivers from
    // hanging the test, and the short sleep leaves time to the scanning thread.
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      // Results of a threaded scan wait in the invoker and reach the collections when this runs
      // them.
      model.invoker.RunAll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

TEST(ScanDirectoryAction, FiltersNamesAndPathsOfTheListedEntries) {
  CTree tree;
  std::string const root = tree.folder.Path();
  struct CCase {
    std::vector<std::pair<char const*, std::string>> settings;
    std::vector<std::string> files;    // relative paths
    std::vector<std::string> names;    // of the files
    std::vector<std::string> folders;  // names
  };
  // The entries come in the byte order of their whole relative paths, capitals first: Kick.wav,
  // Loops.old/c.wav, b.WAV, sub/d.wav. Files in sub-folders are therefore mixed in with those at
  // the top.
  CCase const cases[] = {
      // File types compare exactly; the link is not followed.
      {{{"root_path", root}, {"file_types", "*.wav;*.aif"}}, {"Kick.wav", "c.aif"}, {"Kick", "c"}, {}},
      // Wildcards match the relative path, letters without case, in sub-folders too.
      {{{"root_path", root}, {"wildcards", "*.wav"}, {"recursive", "true"}},
       {"Kick.wav", "Loops.old/c.wav", "b.WAV", "sub/d.wav"},
       {"Kick", "c", "b", "d"},
       {}},
      {{{"root_path", root}, {"file_types", "*.*"}, {"file_extensions", "true"}, {"wildcards", "*.txt"}},
       {"notes.txt"},
       {"notes.txt"},
       {}},
      // Folders: not a file, not the link; names lose their extension too.
      {{{"root_path", root}, {"dirs_collection_id", "dirs"}, {"file_types", "*.aif"}},
       {"c.aif"},
       {"c"},
       {"Loops", "sub"}},
      // "recursive" only with the exact word.
      {{{"root_path", root}, {"wildcards", "*.wav"}, {"recursive", "TRUE"}},
       {"Kick.wav", "b.WAV"},
       {"Kick", "b"},
       {}},
  };
  for (CCase const& c : cases) {
    CScan scan(c.settings);
    EXPECT_TRUE(scan.action->Connect(scan.model));
    scan.action->Execute();
    EXPECT_THAT(CScan::Values(scan.files, "relative_path"), ElementsAreArray(c.files));
    EXPECT_THAT(CScan::Values(scan.files, "name"), ElementsAreArray(c.names));
    // Where no folder collection is named, the folders stay empty even if the scan goes into them.
    EXPECT_THAT(CScan::Values(scan.folders, "name"), ElementsAreArray(c.folders));
    // Without "threaded" the whole result is applied inside Execute, and nothing may be left
    // waiting.
    EXPECT_EQ(scan.model.invoker.GetPendingCount(), 0u);
  }
  // Absolute paths, and paths relative to the first root that holds them.
  CScan scan(
      {{"root_path", tree.folder / "sub" + ";" + root}, {"wildcards", "*d.wav"}, {"recursive", "true"}});
  // The second root contains the first, and "*d.wav" matches both "d.wav" and "sub/d.wav", so one
  // file is listed twice.
  scan.action->Connect(scan.model);
  scan.action->Execute();
  ASSERT_EQ(scan.files.GetCount(), 2);  // sub/d.wav is found from both roots
  EXPECT_EQ(scan.files.At(0).String("absolute_path"), tree.folder / "sub/d.wav");
  EXPECT_EQ(scan.files.At(0).String("path"), "d.wav");
  EXPECT_EQ(scan.files.At(1).String("relative_path"), "sub/d.wav");
  // Found from the outer root the file is sub/d.wav, but its path is taken from the first root in
  // the list that holds it, which is sub.
  EXPECT_EQ(scan.files.At(1).String("path"), "d.wav");
}

// Another thread puts a link to an outside folder in a sub-folder's place and back, over and over,
// while the scan goes down: the scan goes down only into what it opened, never into the outside
// folder.
TEST(ScanDirectoryAction, ALinkSwappedInForASubFolderIsNeverFollowed) {
  System::Testing::CTempFolder root, outside;
  root.File("sub/inside.wav", "x");
  // This folder is never renamed, so each scan has a steady folder to go into beside the changing
  // one.
  root.File("spare/inside.wav", "x");
  outside.File("secret.wav", "x");
  fs::create_directory_symlink(outside.Path(), root / "link");
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    // The real folder and the link trade places by renames.
    std::string const sub = root / "sub", link = root / "link", kept = root / "kept";
    // After the four renames everything is back in place. A rename moves the link itself and not
    // its target, so for a moment "sub" is the link to the outside folder, and at other moments it
    // does not exist.
    while (!done.load()) {
      std::rename(sub.c_str(), kept.c_str());
      std::rename(link.c_str(), sub.c_str());
      std::rename(sub.c_str(), link.c_str());
      std::rename(kept.c_str(), sub.c_str());
    }
  });
  int outsideSeen = 0;
  // The moment between looking at an entry and opening it is short, so many rounds are needed to
  // hit it.
  for (int round = 0; round < 3000; ++round) {
    CScan scan({{"root_path", root.Path()}, {"wildcards", "*.wav"}, {"recursive", "true"}});
    ASSERT_TRUE(scan.action->Connect(scan.model));
    scan.action->Execute();
    // Names are listed without their extension, hence "secret". How often inside.wav turns up
    // depends on timing and is not checked.
    for (std::string const& name : CScan::Values(scan.files, "name")) outsideSeen += name == "secret";
  }
  // The other thread runs until it sees this flag, so it must be set before the join.
  done = true;
  swapper.join();
  EXPECT_EQ(outsideSeen, 0);
}

TEST(ScanDirectoryAction, ADirectoryStringNamesTheFolderAndAFewerEntriesShrinkTheCollection) {
  CTree tree;
  CScan scan({{"root_path", tree.folder.Path()},
              {"directory_string_id", "dir"},
              {"wildcards_string_id", "pattern"}});
  DataModel::Objects::CCaptureString dir("sub");
  DataModel::Objects::CCaptureString pattern("*");
  // The strings must be in the model before Connect, which looks them up.
  scan.model.Add("dir", Testing::PublishString(dir));
  scan.model.Add("pattern", Testing::PublishString(pattern));
  ASSERT_TRUE(scan.action->Connect(scan.model));
  scan.action->Execute();
  EXPECT_THAT(CScan::Values(scan.files, "absolute_path"), ElementsAre(tree.folder / "sub/d.wav"));
  // The strings are read anew on each Execute, so changing them needs no new connection.
  dir.SetValue("");  // empty: every root folder
  scan.action->Execute();
  EXPECT_EQ(scan.files.GetCount(), 5);  // the four files at the top and the link
  // The same collection goes from five items to one, and no old entry may remain behind the new
  // one.
  pattern.SetValue("*.aif");
  scan.action->Execute();
  EXPECT_THAT(CScan::Values(scan.files, "name"), ElementsAre("c"));
}

TEST(ScanDirectoryAction, ScansStopAtTheirDepthAndLookupsAreRecordedForThePrePass) {
  System::Testing::CTempFolder folder;
  std::string path = folder.Path();
  // The path grows with each pass, which makes one chain of 40 folders, each inside the one
  // before.
  for (int level = 0; level < 40; ++level) fs::create_directory(path += "/d");
  CScan scan({{"root_path", folder.Path()}, {"dirs_collection_id", "dirs"}, {"recursive", "true"}});
  scan.action->Connect(scan.model);
  scan.action->Execute();
  // Each level holds one folder, so the count is the number of levels visited. The chain must stay
  // at least as deep as kMaxDepth, or the count would show its end and not the limit.
  EXPECT_EQ(scan.folders.GetCount(), CScanDirectoryAction::kMaxDepth);

  Testing::CFakeModel empty;
  // Connecting fails in a model without objects, yet every identifier is still asked for: each
  // collection first, then the strings of its items, written with empty brackets in place of an
  // index.
  EXPECT_FALSE(scan.action->Connect(empty));
  EXPECT_THAT(empty.asked, ElementsAre("files", "files[].name", "files[].path", "files[].relative_path",
                                       "files[].absolute_path", "dirs", "dirs[].name", "dirs[].path",
                                       "dirs[].relative_path", "dirs[].absolute_path"));
}

TEST(ScanDirectoryAction, OfTwoQuickThreadedRunsOnlyTheSecondApplies) {
  CTree tree;
  CScan scan({{"root_path", tree.folder.Path()}, {"threaded", "true"}, {"wildcards_string_id", "pattern"}});
  DataModel::Objects::CCaptureString pattern("*.wav");
  scan.model.Add("pattern", Testing::PublishString(pattern));
  ASSERT_TRUE(scan.action->Connect(scan.model));
  // This returns without applying anything, and the pattern is changed while the first scan may
  // still be running.
  scan.action->Execute();
  pattern.SetValue("*.aif");
  scan.action->Execute();
  EXPECT_EQ(scan.files.GetCount(), 0);  // nothing is applied off the model's thread
  EXPECT_TRUE(scan.PumpUntil([&] { return scan.files.GetCount() > 0; }));
  // A late result of the first run gets time to arrive and would be applied by the next RunAll if
  // it were not dropped.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  scan.model.invoker.RunAll();
  EXPECT_THAT(CScan::Values(scan.files, "name"), ElementsAre("c"));
  // The collection was sized once, so the first run was not applied earlier and then overwritten
  // either.
  EXPECT_EQ(scan.files.setCounts, 1);
}

TEST(ScanDirectoryAction, DisconnectingOrDestroyingDuringAThreadedScanAppliesNothing) {
  System::Testing::CTempFolder folder;
  // Many files make it likely that the scan is still going when it is cut short.
  for (int i = 0; i < 300; ++i) std::ofstream(folder / ("f" + std::to_string(i) + ".wav")) << "x";
  for (bool destroy : {false, true}) {
    CScan scan({{"root_path", folder.Path()}, {"threaded", "true"}});
    ASSERT_TRUE(scan.action->Connect(scan.model));
    scan.action->Execute();
    if (destroy) {
      // The new action is created first, then the old one is destroyed in the middle of its scan.
      // The new one is never connected and gives the destructor of CScan something to disconnect.
      scan.action.reset(new CScanDirectoryAction(scan.attributes));
    } else {
      scan.action->Disconnect();
    }
    // A result that was queued before the cut would run now.
    scan.model.invoker.RunAll();
    // The collection was not even resized, so a cancelled scan does not empty it.
    EXPECT_EQ(scan.files.setCounts, 0);
  }
}

TEST(ScanDirectoryAction, FillsTheStringsOfAModelCollectionsItems) {
  CTree tree;
  Testing::CModelFixture f;
  CSkinParser parser(f.log);
  // The model's actions list folders only inside its folders.
  parser.AddAllowedFolder(tree.folder.Path().c_str());
  CSkinModelFactory factory(f.log, parser, f.model, nullptr);
  // The items have only two of the four strings, and the action makes do with those. In an item's
  // ids $item_id$ becomes the collection's name and index, as in "files[0].name".
  std::string const model =
      "<MODEL><COLLECTION id=\"files\"><STRING id=\"$item_id$.name\"/><STRING id=\"$item_id$.path\"/>"
      "</COLLECTION><ACTION type=\"ScanDirectory\" id=\"scan\" root_path=\"" +
      tree.folder.Path() + "\" file_types=\"*.wav\" files_collection_id=\"files\"/></MODEL>";
  ASSERT_TRUE(factory.BuildFromString(model.c_str(), false));
  auto* const scan = f.Find<DataModel::Objects::IConstAction>("scan");
  ASSERT_NE(scan, nullptr);
  scan->Execute();
  auto* const files = f.Find<DataModel::ICollection>("files");
  ASSERT_NE(files, nullptr);
  // Of the tree only Kick.wav fits: b.WAV differs in the case of its type, and the files in
  // sub-folders need "recursive".
  ASSERT_EQ(files->GetCount(), 1);
  // The strings belong to an item that the scan has just made, so they are looked up after it.
  auto* const name = f.Find<DataModel::IConstCaptureString>("files[0].name");
  auto* const path = f.Find<DataModel::IConstCaptureString>("files[0].path");
  ASSERT_TRUE(name != nullptr && path != nullptr);
  EXPECT_STREQ(name->GetValue(), "Kick");
  EXPECT_STREQ(path->GetValue(), "Kick.wav");
  // The model goes first, while the parser and the factory it was built with still exist.
  f.model.Disconnect();
  f.model.Destroy();
}

}  // namespace
}  // namespace Omber::AppEngine::ModelActions
