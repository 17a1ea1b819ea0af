/*
 * Checks an ordered list of root folders that turns relative paths into absolute ones, absolute
 * into relative, and finds files or bundles below the roots. InitWithString fills the list; the
 * path methods then rewrite the given string in place and return the index of the root used, or -1
 * with the path left as it was. Where a preferred index is passed, that root is tried before the
 * others.
 */
#include <Omber/System/tests/support/TempFolder.h>

#include <Omber/System/RootFilePathList.h>

#include <gtest/gtest.h>

#include <string>

namespace Omber::System {
namespace {

using Testing::CTempFolder;

TEST(RootFilePathList, InitWithStringAppendsCleanedRoots) {
  CRootFilePathList roots;
  EXPECT_TRUE(roots.IsEmpty());
  EXPECT_EQ(roots.GetDefault(0), nullptr);
  // Empty parts add no root, so this gives two: "/a//b/" loses its doubled and trailing slashes,
  // and the backslash in the other becomes a slash.
  roots.InitWithString("/a//b/;;rel\\dir;", ';');
  roots.InitWithString("/c", ';');
  ASSERT_EQ(roots.GetCount(), 3) << "a second call keeps the first call's roots";
  EXPECT_STREQ(roots.GetDefault(0), "/a/b");
  EXPECT_STREQ(roots.GetDefault(1), "rel/dir");
  EXPECT_STREQ(roots.GetDefault(2), "/c");
  // An index outside the list, too high or negative, falls back to the first root. Null comes back
  // only from an empty list.
  EXPECT_STREQ(roots.GetDefault(3), "/a/b");
  EXPECT_STREQ(roots.GetDefault(-1), "/a/b");
  roots.InitWithString(nullptr, ';');
  EXPECT_EQ(roots.GetCount(), 3);
  roots.Clear();
  EXPECT_TRUE(roots.IsEmpty());
}

TEST(RootFilePathList, AbsolutizeTriesThePreferredRootFirst) {
  CTempFolder temp;
  temp.File("one/x");
  temp.File("two/x");
  temp.File("two/only-two");
  CRootFilePathList roots;
  roots.InitWithString((temp / "one" + ":" + temp / "two").c_str(), ':');

  // With mustExist, a miss in the preferred root moves on to the others: only-two prefers root 0
  // and is found in root 1. Without it, the preferred root is taken unchecked, or root 0 if the
  // index is out of range.
  struct Case {
    const char* path;
    bool mustExist;
    int preferred;
    int index;
    std::string result;
  } cases[] = {
      {"x", true, 1, 1, temp / "two/x"},
      {"x", true, 5, 0, temp / "one/x"},  // out of range: every root in order
      {"only-two", true, 0, 1, temp / "two/only-two"},
      {"missing", true, 0, -1, "missing"},
      {"missing", false, 1, 1, temp / "two/missing"},
      {"missing", false, -1, 0, temp / "one/missing"},
      {"/abs/path", true, 0, -1, "/abs/path"},
  };
  for (const Case& c : cases) {
    Core::CCharString path(c.path);
    EXPECT_EQ(roots.Absolutize(path, c.mustExist, c.preferred), c.index) << c.path;
    EXPECT_EQ(std::string(path.GetChar()), c.result) << c.path;
  }
  CRootFilePathList none;
  Core::CCharString path("x");
  EXPECT_EQ(none.Absolutize(path, false, 0), -1);
  EXPECT_STREQ(path.GetChar(), "x");
}

TEST(RootFilePathList, RelativizeUsesTheFirstRootThatHoldsThePath) {
  CRootFilePathList roots;
  // The first path below lies under both roots, so the order decides: the narrower root comes
  // first and leaves "a.preset", not "presets/a.preset". Case counts, so /Data matches neither.
  roots.InitWithString("/data/presets;/data", ';');
  struct Case {
    const char* path;
    int index;
    const char* result;
  } cases[] = {{"/data/presets/a.preset", 0, "a.preset"},
               {"/data/skins/s.xml", 1, "skins/s.xml"},
               {"/Data/x", -1, "/Data/x"},
               {"/elsewhere/x", -1, "/elsewhere/x"}};
  for (const Case& c : cases) {
    Core::CCharString path(c.path);
    EXPECT_EQ(roots.Relativize(path), c.index) << c.path;
    EXPECT_STREQ(path.GetChar(), c.result);
  }
}

TEST(RootFilePathList, SearchesFindTheFileNameUnderTheRoots) {
  CTempFolder temp;
  temp.File("one/deep/song.wav");
  temp.File("two/song.wav");
  temp.Folder("two/sub/Effect.component");
  CRootFilePathList roots;
  roots.InitWithString((temp / "one" + ";" + temp / "two").c_str(), ';');

  // Only the last part of the path is searched for. Root 1 is preferred and wins although root 0
  // also holds a match; the out-of-range 9 below starts from root 0 and finds the file in its
  // subfolder.
  Core::CCharString path("whatever/song.wav");
  EXPECT_EQ(roots.RecurseFindFile(path, 1, nullptr), 1);
  EXPECT_EQ(std::string(path.GetChar()), temp / "two/song.wav");
  path = "song.wav";
  EXPECT_EQ(roots.RecurseFindFile(path, 9, nullptr), 0);
  EXPECT_EQ(std::string(path.GetChar()), temp / "one/deep/song.wav");
  path = "missing.wav";
  EXPECT_EQ(roots.RecurseFindFile(path, 0, nullptr), -1);
  EXPECT_STREQ(path.GetChar(), "missing.wav");
  path = "folder/";
  EXPECT_EQ(roots.RecurseFindFile(path, 0, nullptr), -1);
  path = "/";
  EXPECT_EQ(roots.RecurseFindFile(path, 0, nullptr), -1) << "no file name";

  // A bundle is a folder, so it has a search of its own. The old location is dropped and the name
  // is found one level down in root 1.
  path = "/old/place/Effect.component";
  EXPECT_EQ(roots.RecurseFindBundle(path, 0, false, nullptr), 1);
  EXPECT_EQ(std::string(path.GetChar()), temp / "two/sub/Effect.component");
}

}  // namespace
}  // namespace Omber::System
