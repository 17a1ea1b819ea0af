// The directory menu builder: which files are listed, in what order, and how the selection
// follows the model objects.
#include <Omber/AppEngine/GUIActions/DirectoryMenuBuilder.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace Omber::AppEngine {
namespace {

// Builds a small preset tree in a temporary folder, runs the menu builder over it, and checks the
// items, the menu and the model objects bound to the selection. The fixture tests set the paths
// first, attach the model objects when they matter, and then call Refresh, which scans the folder.
// The selection is driven by writing to the index or path object and read back from the builder
// and the other objects. The last test needs no folder: it compares the key strings made from
// settings.
Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<char const*, std::string>> values) {
  Containers::CNamedAttributes attributes;
  for (auto const& [name, value] : values) attributes.SetAttribute(name, value.c_str());
  return attributes;
}

class DirectoryMenuBuilderTest : public ::testing::Test {
 protected:
  // The expected lists and indexes in the tests depend on this tree, so a file added here shifts
  // them. ".hidden" appears in no expected list, even when every type is accepted. The index
  // ranges start at -1 because that value stands for no selection.
  DirectoryMenuBuilderTest() {
    for (char const* file :
         {"presets/b.preset", "presets/a.xml", "presets/c.txt", "presets/noext", "presets/.hidden",
          "presets/sub/d.xml", "presets/sub/deeper/e.xml", "presets/z/f.xml"})
      folder_.File(file, "x");
    index_.GetWritableInfo().SetMin(-1.0);
    index_.GetWritableInfo().SetMax(100.0);
    rootIndex_.GetWritableInfo().SetMin(-1.0);
    rootIndex_.GetWritableInfo().SetMax(10.0);
  }
  // Members are destroyed in reverse order, so the four target objects go before builder_.
  // Disconnecting first keeps the builder from holding pointers to destroyed objects.
  ~DirectoryMenuBuilderTest() override { builder_.Disconnect(); }

  // Without roots the items carry absolute paths; with the presets folder as root they carry paths
  // relative to it, such as "sub/d.xml".
  void Setup(std::string const& types, std::string const& roots = "") {
    SetupDirectoryMenuBuilderPaths(
        builder_,
        Attributes({{"directories", folder_ / "presets"}, {"file_types", types}, {"root_path", roots}}));
  }
  void Connect() {
    builder_.SetTargetIndex(&index_);
    builder_.SetTargetPath(&path_);
    builder_.SetTargetName(&name_);
    builder_.SetRootPathIndex(&rootIndex_);
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (auto const& item : builder_.GetItems()) paths.emplace_back(item.path.GetChar());
    return paths;
  }

  System::Testing::CTempFolder folder_;
  GUI::CMenu menu_{"Presets"};
  // Must be declared after menu_, which its initializer uses.
  CDirectoryMenuBuilder builder_{menu_};
  DataModel::Objects::CCaptureParam index_;
  DataModel::Objects::CCaptureParam rootIndex_;
  DataModel::Objects::CCaptureString path_;
  DataModel::Objects::CCaptureString name_;
};

// Sub-folders come before files at each depth, so "sub/deeper/e.xml" precedes "sub/d.xml". Files
// of one folder are sorted by name and not by the order of the patterns. A "*.*" anywhere in the
// list, or an empty list, accepts every type, even "noext", which has no extension.
TEST_F(DirectoryMenuBuilderTest, TypesChooseTheFilesAndSubFoldersComeFirst) {
  struct Case {
    char const* types;
    std::vector<std::string> names;
  } const cases[] = {
      {"*.xml;*.preset", {"sub/deeper/e.xml", "sub/d.xml", "z/f.xml", "a.xml", "b.preset"}},
      {"*.xml;*.*;*.preset",
       {"sub/deeper/e.xml", "sub/d.xml", "z/f.xml", "a.xml", "b.preset", "c.txt", "noext"}},
      {"", {"sub/deeper/e.xml", "sub/d.xml", "z/f.xml", "a.xml", "b.preset", "c.txt", "noext"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.types);
    // Each case has its own builder but shares menu_, so the menu count below is right only when
    // the entries of the previous case are gone.
    CDirectoryMenuBuilder builder(menu_);
    SetupDirectoryMenuBuilderPaths(builder, Attributes({{"directories", folder_ / "presets"},
                                                        {"file_types", c.types},
                                                        {"root_path", folder_ / "presets"}}));
    builder.Refresh();
    std::vector<std::string> paths;
    for (auto const& item : builder.GetItems()) {
      paths.emplace_back(item.path.GetChar());
      EXPECT_EQ(item.rootIndex, 0);
    }
    // Three of the names lie in sub-folders. The first case therefore leaves 2 + 5 - 3 = 4 entries
    // at the top of the menu, and the other two leave 2 + 7 - 3 = 6.
    EXPECT_EQ(paths, c.names);
    // Two sub-menus ("sub" and "z") come before the files of the folder itself.
    EXPECT_EQ(menu_.GetItemsCount(), 2 + static_cast<int>(c.names.size()) - 3);
  }
}

TEST_F(DirectoryMenuBuilderTest, IndexRangeFollowsTheItemCount) {
  Setup("*.xml");
  Connect();
  builder_.Refresh();
  EXPECT_EQ(index_.GetInfo().GetMax(), 3.0);  // four files
  // The folder is made again at once, so the second scan meets an empty folder and not a missing
  // one.
  std::filesystem::remove_all(folder_ / "presets");
  std::filesystem::create_directories(folder_ / "presets");
  builder_.Refresh();
  EXPECT_TRUE(builder_.GetItems().empty());
  EXPECT_EQ(index_.GetInfo().GetMin(), -1.0);
  // The maximum stays at 0 where the item count minus one would give -1, so the range does not
  // shrink to a single value.
  EXPECT_EQ(index_.GetInfo().GetMax(), 0.0);
}

TEST_F(DirectoryMenuBuilderTest, IndexAndPathMoveTheSelectionAndWriteTheOtherTargets) {
  Setup("*.xml;*.preset", folder_ / "presets");
  Connect();
  builder_.Refresh();
  int picks = 0;
  Core::Testing::CFunctionCommand pick([&picks] { ++picks; });
  menu_.GetItemSelectedEvent().AddListener(pick);

  // The items are e.xml, d.xml, f.xml, a.xml and b.preset, so index 3 is "a.xml".
  index_.SetValue(3.0);
  EXPECT_EQ(builder_.GetSelectedIndex(), 3);
  EXPECT_STREQ(path_.GetValue(), "a.xml");
  EXPECT_STREQ(name_.GetValue(), "a");
  EXPECT_EQ(rootIndex_.GetValue(), 0.0);
  // The builder has also written the path, name and root index by now; those writes must not come
  // back as further picks.
  EXPECT_EQ(picks, 1);

  path_.SetValue("sub/d.xml");
  EXPECT_EQ(builder_.GetSelectedIndex(), 1);
  EXPECT_EQ(index_.GetValue(), 1.0);
  EXPECT_STREQ(name_.GetValue(), "d");

  path_.SetValue("nothing.xml");  // no such item: no selection, nothing written
  EXPECT_EQ(builder_.GetSelectedIndex(), -1);
  EXPECT_STREQ(name_.GetValue(), "d");
  // The listener is a local object while menu_ belongs to the fixture, so it has to be removed
  // before the test returns.
  menu_.GetItemSelectedEvent().RemoveListener(pick);
}

TEST_F(DirectoryMenuBuilderTest, RefreshKeepsTheSelectedPathWithoutWritingTheTargets) {
  Setup("*.xml", folder_ / "presets");
  Connect();
  builder_.Refresh();
  path_.SetValue("z/f.xml");
  ASSERT_EQ(builder_.GetSelectedIndex(), 2);
  int writes = 0;
  Core::Testing::CFunctionCommand count([&writes] { ++writes; });
  // Attached after the selection is made, so only writes caused by the next Refresh are counted.
  name_.GetValueChangedEvent().AddListener(count);
  builder_.Refresh();
  EXPECT_EQ(builder_.GetSelectedIndex(), 2);
  EXPECT_EQ(writes, 0);

  // A new file before it moves the item: the selection follows the path.
  folder_.File("presets/sub/0.xml", "x");
  builder_.Refresh();
  // "sub/0.xml" sorts before "sub/d.xml" and takes index 1, which pushes "z/f.xml" from 2 to 3.
  EXPECT_EQ(builder_.GetSelectedIndex(), 3);
  EXPECT_EQ(index_.GetValue(), 3.0);
  name_.GetValueChangedEvent().RemoveListener(count);
}

TEST_F(DirectoryMenuBuilderTest, TheRootIndexTellsTwoFilesOfTheSamePathApart) {
  folder_.File("other/a.xml", "x");
  SetupDirectoryMenuBuilderPaths(builder_,
                                 Attributes({{"directories", folder_ / "presets" + ";" + folder_ / "other"},
                                             {"file_types", "*.xml"},
                                             {"root_path", folder_ / "presets" + ";" + folder_ / "other"}}));
  builder_.Refresh();
  // The presets folder supplies indexes 0 to 3, ending with its own "a.xml", so the one in "other"
  // is item 4.
  EXPECT_EQ(builder_.FindIndexFromPath("a.xml", 1), 4);
  EXPECT_EQ(builder_.FindIndexFromPath("a.xml", 0), 3);
  EXPECT_EQ(builder_.FindIndexFromPath("a.xml", -1), 3);
  // A root index that matches no item falls back to the first item with that path, as -1 does.
  EXPECT_EQ(builder_.FindIndexFromPath("a.xml", 7), 3);
  // The tree has "b.preset" but no "b.xml", and an unknown path gives -1.
  EXPECT_EQ(builder_.FindIndexFromPath("b.xml", -1), -1);
}

TEST_F(DirectoryMenuBuilderTest, FolderLinksAreNotFollowed) {
  // This link points back to a folder above it, so a scan that followed it would go round in a
  // loop. The file link below is listed under its own name.
  std::filesystem::create_symlink(folder_ / "presets", folder_ / "presets/sub/loop");
  std::filesystem::create_symlink(folder_ / "presets/a.xml", folder_ / "presets/sub/link.xml");
  Setup("*.xml");
  builder_.Refresh();
  EXPECT_EQ(Paths(),
            (std::vector<std::string>{folder_ / "presets/sub/deeper/e.xml", folder_ / "presets/sub/d.xml",
                                      folder_ / "presets/sub/link.xml", folder_ / "presets/z/f.xml",
                                      folder_ / "presets/a.xml"}));
}

TEST_F(DirectoryMenuBuilderTest, AScanStopsAtTheEntryLimit) {
  Setup("*.xml");
  // Sub-folders count as entries: "sub", "deeper", then the first file.
  builder_.SetMaxEntries(3);
  builder_.Refresh();
  EXPECT_TRUE(builder_.WasTruncated());
  EXPECT_EQ(Paths(), std::vector<std::string>{folder_ / "presets/sub/deeper/e.xml"});
  // The truncation flag describes the latest scan: a full Refresh after raising the limit clears
  // it.
  builder_.SetMaxEntries(CDirectoryMenuBuilder::kMaxEntries);
  builder_.Refresh();
  EXPECT_FALSE(builder_.WasTruncated());
  EXPECT_EQ(builder_.GetItems().size(), 4u);
}

TEST(DirectoryMenuBuilderPaths, EqualSettingsGiveEqualKeys) {
  // The root "/r//" is the same in every key and also shows that trailing slashes are dropped.
  auto key = [](std::string directories, std::string types) {
    return std::string(CreateDirectoryMenuBuilderPathsHash(
        Attributes({{"directories", directories}, {"file_types", types}, {"root_path", "/r//"}})));
  };
  // One "*.*" makes the other patterns pointless, so the type part of the key becomes empty.
  EXPECT_EQ(key("/a//b/;/c", "*.xml;*.*;*.txt"), "directories=[/a/b;/c]-filetypes=[]-root_path=[/r]");
  // The empty entry between the two semicolons is dropped.
  EXPECT_EQ(key("/a/b;;/c", "*.xml;*.preset"),
            "directories=[/a/b;/c]-filetypes=[.xml;.preset]-root_path=[/r]");
  // ".xml" and "*.xml" mean the same type, and a trailing slash does not make a different folder.
  EXPECT_EQ(key("/a/b;/c", ".xml;*.preset"), key("/a/b/;/c", "*.xml;*.preset"));
  EXPECT_NE(key("/a", "*.xml"), key("/a", "*.preset"));
  // Two folders must not give the same key as one nested folder.
  EXPECT_NE(key("/a;/b", "*.xml"), key("/a/b", "*.xml"));
}

}  // namespace
}  // namespace Omber::AppEngine
