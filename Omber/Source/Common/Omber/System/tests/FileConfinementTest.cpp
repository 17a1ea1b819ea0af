#include <Omber/System/tests/support/TempFolder.h>

#include <Omber/System/FileConfinement.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Omber::System {
namespace {

using Testing::CTempFolder;

std::string Read(std::string const& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string ReadFd(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(got));
  return text;
}

// A skin folder beside an outside folder with a canary, and every kind of entry that could lead
// out of the skin's folder or block the caller.
class FileConfinementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skin = temp.Folder("skin");
    outside = temp.Folder("outside");
    canary = temp.File("outside/canary.txt", "canary");
    temp.File("skin/inside.txt", "inside");
    temp.Folder("skin/sub");
    temp.File("skin/sub/deep.txt", "deep");
    fs::create_symlink(canary, skin + "/abs-out");
    fs::create_symlink("../outside/canary.txt", skin + "/rel-out");
    fs::create_symlink(outside, skin + "/dir-out");
    fs::create_symlink(outside + "/missing.txt", skin + "/dangling-out");
    fs::create_symlink("missing.txt", skin + "/dangling-in");
    fs::create_symlink("sub/deep.txt", skin + "/rel-in");
    fs::create_symlink(skin + "/inside.txt", skin + "/abs-in");
    fs::create_symlink("sub", skin + "/dir-in");
    fs::create_symlink("loop-b", skin + "/loop-a");
    fs::create_symlink("loop-a", skin + "/loop-b");
    ASSERT_EQ(::mkfifo((skin + "/fifo").c_str(), 0600), 0);
    confinement.AddFolder(skin);
  }

  CTempFolder temp;
  std::string skin, outside, canary;
  CFileConfinement confinement;
};

TEST_F(FileConfinementTest, ReadsOnlyRegularFilesThatResolveInside) {
  struct {
    char const* relative;
    char const* content;  // null: refused
  } const cases[] = {
      {"inside.txt", "inside"},
      {"sub/deep.txt", "deep"},
      {"rel-in", "deep"},
      {"abs-in", "inside"},
      {"dir-in/deep.txt", "deep"},
      {"sub/../inside.txt", "inside"},
      {"abs-out", nullptr},
      {"rel-out", nullptr},
      {"dir-out/canary.txt", nullptr},
      {"../outside/canary.txt", nullptr},
      {"dangling-in", nullptr},
      {"loop-a", nullptr},
      {"fifo", nullptr},
      {"sub", nullptr},
      {"missing.txt", nullptr},
  };
  for (auto const& c : cases) {
    std::string why;
    CFileDescriptor fd = confinement.OpenToRead((skin + "/" + c.relative).c_str(), why);
    if (c.content != nullptr) {
      ASSERT_TRUE(fd.IsOpen()) << c.relative << ": " << why;
      EXPECT_EQ(ReadFd(fd.Get()), c.content) << c.relative;
    } else {
      EXPECT_FALSE(fd.IsOpen()) << c.relative;
      EXPECT_FALSE(why.empty()) << c.relative;
    }
  }
  std::string why;
  EXPECT_FALSE(confinement.OpenToRead(canary.c_str(), why).IsOpen());
  EXPECT_EQ(why, "it lies outside the allowed folders");
  EXPECT_FALSE(confinement.OpenToRead("inside.txt", why).IsOpen());
  EXPECT_FALSE(CFileConfinement().OpenToRead((skin + "/inside.txt").c_str(), why).IsOpen());
}

TEST_F(FileConfinementTest, WritesNeverReachOutsideOrCreateThroughALink) {
  for (char const* relative : {"abs-out", "rel-out", "dir-out/new.txt", "dangling-out", "dangling-in",
                               "../outside/new.txt", "fifo", "loop-a"}) {
    std::string why;
    EXPECT_FALSE(confinement.OpenToWrite((skin + "/" + relative).c_str(), why).IsOpen()) << relative;
    EXPECT_FALSE(why.empty()) << relative;
  }
  EXPECT_EQ(Read(canary), "canary");
  EXPECT_FALSE(fs::exists(outside + "/missing.txt"));
  EXPECT_FALSE(fs::exists(outside + "/new.txt"));
  EXPECT_FALSE(fs::exists(skin + "/missing.txt"));

  std::string why;
  {
    CFileDescriptor created = confinement.OpenToWrite((skin + "/new.log").c_str(), why);
    ASSERT_TRUE(created.IsOpen()) << why;
    ASSERT_EQ(::write(created.Get(), "new", 3), 3);
  }
  EXPECT_EQ(Read(skin + "/new.log"), "new");
  {
    // An existing file inside, through a link that stays inside, is emptied and written.
    CFileDescriptor replaced = confinement.OpenToWrite((skin + "/rel-in").c_str(), why);
    ASSERT_TRUE(replaced.IsOpen()) << why;
    ASSERT_EQ(::write(replaced.Get(), "x", 1), 1);
  }
  EXPECT_EQ(Read(skin + "/sub/deep.txt"), "x");
}

TEST_F(FileConfinementTest, ParentAndFolderFollowTheSameRule) {
  std::string why;
  std::string name;
  CFileDescriptor parent = confinement.OpenParent((skin + "/rel-in").c_str(), name, why);
  ASSERT_TRUE(parent.IsOpen()) << why;
  EXPECT_EQ(name, "deep.txt");
  EXPECT_FALSE(confinement.OpenParent((skin + "/dangling-in").c_str(), name, why).IsOpen());
  EXPECT_FALSE(confinement.OpenParent((skin + "/abs-out").c_str(), name, why).IsOpen());
  EXPECT_TRUE(confinement.OpenParent((skin + "/sub/new.xml").c_str(), name, why).IsOpen()) << why;

  EXPECT_TRUE(confinement.OpenFolder(skin.c_str(), why).IsOpen()) << why;
  EXPECT_TRUE(confinement.OpenFolder((skin + "/dir-in").c_str(), why).IsOpen()) << why;
  EXPECT_FALSE(confinement.OpenFolder((skin + "/dir-out").c_str(), why).IsOpen());
  EXPECT_FALSE(confinement.OpenFolder("/etc", why).IsOpen());
  EXPECT_FALSE(confinement.OpenFolder((skin + "/..").c_str(), why).IsOpen());
}

TEST_F(FileConfinementTest, AnywhereStillRefusesSpecialFilesAndLinksToNothing) {
  CFileConfinement const anywhere = CFileConfinement::Anywhere();
  std::string why;
  EXPECT_TRUE(anywhere.OpenToRead((skin + "/abs-out").c_str(), why).IsOpen()) << why;
  EXPECT_FALSE(anywhere.OpenToRead((skin + "/fifo").c_str(), why).IsOpen());
  EXPECT_FALSE(anywhere.OpenToWrite((skin + "/fifo").c_str(), why).IsOpen());
  EXPECT_FALSE(anywhere.OpenToWrite((skin + "/dangling-out").c_str(), why).IsOpen());
  EXPECT_FALSE(fs::exists(outside + "/missing.txt"));
}

}  // namespace
}  // namespace Omber::System
