/*
 * Walks temporary folders with a plain and a sorting directory walker and compares what they yield
 * with what was put there. Both are driven the same way: First starts a listing, Item and
 * IsDirectoryItem describe the current entry, Next moves on, and IsNull ends the loop. Tests of
 * the plain walker compare maps, because its order is not relied on, while those of the sorting
 * one compare ordered lists. Counting the process's open descriptors shows when a listing is
 * closed.
 */
#include <Omber/System/tests/support/TempFolder.h>

#include <Omber/System/DirectoryWalker.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace Omber::System {
namespace {

using Testing::CTempFolder;

// Works with either walker. The map drops the order of the entries and would merge a name that
// came twice.
template <class Walker>
std::map<std::string, bool> Entries(Walker& walker) {
  std::map<std::string, bool> entries;
  for (walker.First(); !walker.IsNull(); walker.Next()) entries[walker.Item()] = walker.IsDirectoryItem();
  return entries;
}

std::vector<std::string> Names(CSortedDirectoryWalker& walker) {
  std::vector<std::string> names;
  for (walker.First(); !walker.IsNull(); walker.Next()) names.push_back(walker.Item());
  return names;
}

// The listing needs a descriptor of its own, which is counted too, so only the difference between
// two calls means anything.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST(DirectoryWalker, YieldsEveryEntryWithItsKind) {
  CTempFolder temp;
  temp.File("file.txt");
  temp.Folder("sub");
  // A link to a folder must be reported as no directory: the kind is that of the entry itself, not
  // of its target.
  std::filesystem::create_directory_symlink(temp / "sub", temp / "link");
  CDirectoryWalker walker(temp.Path().c_str());
  EXPECT_TRUE(walker.IsNull()) << "nothing is open before First";
  EXPECT_EQ(walker.Item(), nullptr);
  std::map<std::string, bool> expected{
      {".", true}, {"..", true}, {"file.txt", false}, {"sub", true}, {"link", false}};
  EXPECT_EQ(Entries(walker), expected);
  EXPECT_TRUE(walker.IsNull());
}

TEST(DirectoryWalker, EmptyFolderYieldsTheDotEntriesOnly) {
  CTempFolder temp;
  CDirectoryWalker walker(temp.Path().c_str());
  std::map<std::string, bool> expected{{".", true}, {"..", true}};
  EXPECT_EQ(Entries(walker), expected);
}

TEST(DirectoryWalker, FolderThatCannotBeOpenedYieldsNothing) {
  CTempFolder temp;
  std::string file = temp.File("plain");
  for (const std::string& path : {temp / "missing", file, std::string()}) {
    CDirectoryWalker walker(path.c_str());
    walker.First();
    EXPECT_TRUE(walker.IsNull()) << path;
    // Next must be harmless after a First that opened nothing, and must not bring the walker to
    // life.
    walker.Next();
    EXPECT_TRUE(walker.IsNull());
  }
  CDirectoryWalker nullPath(nullptr);
  nullPath.First();
  EXPECT_TRUE(nullPath.IsNull());
}

TEST(DirectoryWalker, StoppingEarlyLeavesNoFolderOpen) {
  CTempFolder temp;
  int before = OpenDescriptors();
  {
    CDirectoryWalker walker(temp.Path().c_str());
    walker.First();
    EXPECT_EQ(OpenDescriptors(), before + 1);
    CDirectoryWalker copy(walker);
    EXPECT_TRUE(copy.IsNull()) << "a copy takes the path only";
    walker.First();  // restarting closes the previous listing
    EXPECT_EQ(OpenDescriptors(), before + 1);
  }
  EXPECT_EQ(OpenDescriptors(), before);
  CDirectoryWalker walker(temp.Path().c_str());
  walker.First();
  // Null closes the folder at once; the walker still exists when the descriptors are counted.
  walker.Null();
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(SortedDirectoryWalker, SortsNamesWithoutExtensionFirst) {
  CTempFolder temp;
  for (const char* name :
       {"Default-x.preset", "b.txt", "Default 2.preset", "ab.txt", "Default.preset", "README"})
    temp.File(name);
  temp.Folder("Zed");
  CSortedDirectoryWalker walker(temp.Path().c_str(), kSortByNameNoExtension);
  // The part before the extension decides: "Default" is a prefix of the other two, and a space
  // (0x20) sorts before a hyphen (0x2D). Compared whole, "Default.preset" would come last of the
  // three, as its dot is 0x2E. Upper case precedes lower case, so "Zed" comes before "ab.txt".
  std::vector<std::string> expected{
      ".",   "..",     "Default.preset", "Default 2.preset", "Default-x.preset", "README",
      "Zed", "ab.txt", "b.txt"};
  EXPECT_EQ(Names(walker), expected);
  // Sorting must move the kind together with the name. The only directories are "Zed" and the two
  // dot entries, and no file here starts with a dot.
  for (walker.First(); !walker.IsNull(); walker.Next())
    EXPECT_EQ(walker.IsDirectoryItem(), std::string(walker.Item()) == "Zed" || walker.Item()[0] == '.');
}

TEST(SortedDirectoryWalker, SortsWholeNamesByteByByte) {
  CTempFolder temp;
  for (const char* name : {"a.txt", "a-b.txt", "B", "a"}) temp.File(name);
  // Here the extension takes part: "a-b.txt" precedes "a.txt" because a hyphen (0x2D) is less than
  // a dot (0x2E), the reverse of the order without extensions.
  std::vector<std::string> expected{".", "..", "B", "a", "a-b.txt", "a.txt"};
  CSortedDirectoryWalker byName(temp.Path().c_str(), kSortByName);
  EXPECT_EQ(Names(byName), expected);
  // A value that matches neither option used here gives the whole-name order.
  CSortedDirectoryWalker unknownOption(temp.Path().c_str(), static_cast<ESortOption>(7));
  EXPECT_EQ(Names(unknownOption), expected);
}

TEST(SortedDirectoryWalker, FirstReadsTheFolderAfresh) {
  CTempFolder temp;
  temp.File("one");
  CSortedDirectoryWalker walker(temp.Path().c_str(), kSortByNameNoExtension);
  walker.First();
  temp.File("two");
  std::vector<std::string> seen;
  for (; !walker.IsNull(); walker.Next()) seen.push_back(walker.Item());
  EXPECT_EQ(seen, (std::vector<std::string>{".", "..", "one"})) << "the folder as it was at First";
  EXPECT_EQ(Names(walker), (std::vector<std::string>{".", "..", "one", "two"}));
  walker.First();
  walker.Null();
  EXPECT_TRUE(walker.IsNull());
  EXPECT_EQ(walker.Item(), nullptr);
  CSortedDirectoryWalker copy(walker);
  EXPECT_TRUE(copy.IsNull()) << "a copy starts with an empty list";
  walker.Clear();
  EXPECT_TRUE(walker.IsNull());
  CSortedDirectoryWalker missing((temp / "missing").c_str(), kSortByName);
  missing.First();
  EXPECT_TRUE(missing.IsNull());
}

TEST(SortedDirectoryWalker, NoExtensionOrder) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  } cases[] = {
      {"a.txt", "a-b.txt", true},   {"a-b.txt", "a.txt", false}, {"ab.txt", "ac.txt", true},
      {"b.txt", "ab.txt", false},   {"a.txt", "a.doc", false},   {"a.doc", "a.txt", false},
      {"noext", "noext.txt", true}, {"x", "w.txt", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CSortedDirectoryWalker::ItemIsLessNoExt(c.a, c.b), c.less) << c.a << " < " << c.b;
}

}  // namespace
}  // namespace Omber::System
