/*
 * Checks how CFilePath splits, cleans, joins and rebases path text. The table tests build a fresh
 * path for each row, call the methods under test and compare the text, so no row depends on
 * another. The paths are plain strings and need not exist on disk.
 */
#include <Omber/System/FilePath.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Omber::System {
namespace {

// Takes a Build* result and frees it.
std::string Take(char* text) {
  // The array form of unique_ptr matches new[]. The returned string is copied before the buffer is
  // freed; text must not be null.
  std::unique_ptr<char[]> owned(text);
  return owned.get();
}

struct PartsCase {
  const char* path;
  const char* folder;
  const char* fileName;
  const char* extension;
  const char* fileNoExtension;
  const char* pathNoExtension;
};

TEST(FilePath, TakingPathsApart) {
  // A trailing separator makes the whole path the folder, yet the last part still counts as the
  // file name: "/a/b.txt/" gives "b.txt" and, without extension, "/a/b". The extension starts at
  // the last dot, so ".hidden" is all extension.
  const PartsCase cases[] = {
      {"/a/b/c.txt", "/a/b/", "c.txt", ".txt", "c", "/a/b/c"},
      {"/a/b/", "/a/b/", "b", "", "b", "/a/b/"},
      {"a/", "a/", "a", "", "a", "a/"},
      {"a", "", "a", "", "a", "a"},
      {"/", "/", "", "", "", "/"},
      {"", "", "", "", "", ""},
      {"/x.d/file", "/x.d/", "file", "", "file", "/x.d/file"},  // a dot in a folder name is no extension
      {"/x.d/file.tar.gz", "/x.d/", "file.tar.gz", ".gz", "file.tar", "/x.d/file.tar"},
      {".hidden", "", ".hidden", ".hidden", "", ""},
      {"dir/.hidden", "dir/", ".hidden", ".hidden", "", "dir/"},
      {"archive.tar.gz", "", "archive.tar.gz", ".gz", "archive.tar", "archive.tar"},
      {"/a/b.txt/", "/a/b.txt/", "b.txt", ".txt", "b", "/a/b"},
  };
  for (const PartsCase& c : cases) {
    CFilePath path(c.path);
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Take(path.BuildPath()), c.folder);
    EXPECT_EQ(Take(path.BuildFileName()), c.fileName);
    EXPECT_EQ(Take(path.BuildExtension()), c.extension);
    EXPECT_EQ(Take(path.BuildFileNoExtension()), c.fileNoExtension);
    EXPECT_EQ(Take(path.BuildFilePathNoExtension()), c.pathNoExtension);
  }
}

TEST(FilePath, Absoluteness) {
  EXPECT_TRUE(CFilePath("/a").IsAbsolute());
  EXPECT_TRUE(CFilePath("/").IsAbsolute());
  EXPECT_FALSE(CFilePath("a/b").IsAbsolute());
  EXPECT_FALSE(CFilePath("").IsAbsolute());
  // The cast gives the null a type, which picks the constructor taking text.
  EXPECT_FALSE(CFilePath(static_cast<const char*>(nullptr)).IsAbsolute());
}

// A ".." removes the name before it and stays if there is none: in "a/../../b" the first cancels
// "a" and the second remains, giving "../b".
TEST(FilePath, CleanSeparators) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a//b/./c", "a/b/c"},
      {"a/b/../../c", "c"},
      {"a/../../b", "../b"},
      {"/..", "/.."},
      {"./a", "a"},
      {"/a/..", "/"},
      {"x\\y\\", "x/y"},
      {"/", "/"},
      {"///", "/"},
      {"", ""},
      {"a/b/", "a/b"},
      {"//a//", "/a"},
      {"../..", "../.."},
      {"a/./../b", "b"},
      {".", ""},
      {"a/.hidden/../b", "a/b"},
  };
  for (const Case& c : cases) {
    CFilePath path(c.in);
    path.CleanSeparators();
    EXPECT_STREQ(path.GetChar(), c.out) << c.in;
  }
}

// The path is cleaned too: "/a/b/../c" is "/a/c", and one level up "/a". A path with no parent
// name to drop to gains a ".." instead, as "a" and ".." do.
TEST(FilePath, Up) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"/a/b", "/a"}, {"/a", "/"},   {"/", "/"},     {"a", "a/.."},      {"..", "../.."},
               {"", ".."},     {"a/b/", "a"}, {"a/..", ".."}, {"/a/b/../c", "/a"}};
  for (const Case& c : cases) {
    CFilePath path(c.in);
    path.Up();
    EXPECT_STREQ(path.GetChar(), c.out) << c.in;
  }
}

TEST(FilePath, BuildingPaths) {
  CFilePath path("img.png");
  path.AddSuffix("_x");
  EXPECT_STREQ(path.GetChar(), "img_x.png");
  // Without an extension the suffix is not added, even if a folder name has a dot.
  path = "img";
  path.AddSuffix("_x");
  EXPECT_STREQ(path.GetChar(), "img");
  path = "/x.d/file";
  path.AddSuffix("_x");
  EXPECT_STREQ(path.GetChar(), "/x.d/file");

  path = "";
  path.Down("a");
  EXPECT_STREQ(path.GetChar(), "a");
  path.Down("b");
  path.Down(nullptr);
  EXPECT_STREQ(path.GetChar(), "a/b");
  path = "/";
  path.Down("etc");
  EXPECT_STREQ(path.GetChar(), "/etc");

  path = "a";
  path.EndWithSeparator();
  path.EndWithSeparator();
  EXPECT_STREQ(path.GetChar(), "a/");
  // An empty path stays empty, since a lone separator would turn it into the root.
  path = "";
  path.EndWithSeparator();
  EXPECT_STREQ(path.GetChar(), "");
  path = "a///";
  path.RemoveEndSeparator();
  EXPECT_STREQ(path.GetChar(), "a");
  path = "///";
  path.RemoveEndSeparator();
  EXPECT_STREQ(path.GetChar(), "/") << "the root keeps its separator";
  path = "a\\b\\c";
  path.ConvertToUnixStyle();
  EXPECT_STREQ(path.GetChar(), "a/b/c");
}

// The flag tells whether the base was put in front, not whether the text changed: "/x//y/" returns
// false but is still cleaned to "/x/y". A joined path keeps its "..", as in "/a/b/../c".
TEST(FilePath, Absolutize) {
  struct Case {
    const char* path;
    const char* base;
    bool changed;
    const char* result;
  } cases[] = {
      {"../c", "/a/b", true, "/a/b/../c"},
      {"c", "/a/b/", true, "/a/b/c"},
      {"/x//y/", "/a", false, "/x/y"},
      {"./c", "rel\\base", true, "rel/base/c"},
      {"c", "", false, "c"},
      {"c", nullptr, false, "c"},
      {"", "/a", true, "/a/"},
  };
  for (const Case& c : cases) {
    CFilePath path(c.path);
    EXPECT_EQ(path.Absolutize(c.base), c.changed) << c.path;
    EXPECT_STREQ(path.GetChar(), c.result) << c.path;
  }
}

// The base has to end at a folder boundary, so "/a/b" is no base of "/a/bc". A path equal to its
// base is left alone.
TEST(FilePath, RelativizeComparesCaseSensitively) {
  struct Case {
    const char* path;
    const char* base;
    bool changed;
    const char* result;
  } cases[] = {
      {"/Users/X/Docs/a.txt", "/Users/X/Docs", true, "a.txt"},
      {"/Users/X/Docs/a.txt", "/users/x/docs", false, "/Users/X/Docs/a.txt"},
      {"/a/b/c", "/a/b/", true, "c"},
      {"/a/b", "/a/b", false, "/a/b"},
      {"/a/bc", "/a/b", false, "/a/bc"},
      {"/a//b/./c", "/a/b", true, "c"},
      {"/a/b", "/", true, "a/b"},
      {"/a/b", "", false, "/a/b"},
  };
  for (const Case& c : cases) {
    CFilePath path(c.path);
    EXPECT_EQ(path.Relativize(c.base), c.changed) << c.path << " against " << c.base;
    EXPECT_STREQ(path.GetChar(), c.result) << c.path << " against " << c.base;
  }
}

TEST(FilePath, AttachAndDetachHandOverTheBuffer) {
  CFilePath path;
  // Allocated with new[] because the path takes the buffer over. Detach hands back the same
  // pointer, which unique_ptr then frees.
  char* text = new char[4]{'a', '/', 'b', 0};
  path.Attach(text);
  EXPECT_EQ(Take(path.BuildFileName()), "b");
  std::unique_ptr<char[]> detached(path.Detach());
  EXPECT_EQ(detached.get(), text);
  EXPECT_STREQ(path.GetChar(), "");
}

}  // namespace
}  // namespace Omber::System
