/*
 * Tries to get file access past a set of allowed folders, and checks both the answer and the files
 * outside. Each test builds a tree in a temporary folder, grants some folders through AddFolder,
 * then asks for a descriptor or a replacement by path. A refusal shows as a closed descriptor or
 * false, with the reason in a string passed by the caller. A canary file outside the granted
 * folder proves that nothing was written there, whatever the call returned. The last two tests
 * repeat this while a second thread keeps changing the entries under the same names.
 */
#include <Omber/System/tests/support/TempFolder.h>

#include <Omber/System/FileConfinement.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Omber::System {
namespace {

using Testing::CTempFolder;

// Follows links and gives an empty string for a file that can't be opened, so comparing with a
// non-empty text also proves that the file exists.
std::string Read(std::string const& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Reads through the descriptor and not by path, so it shows what was really opened even if the
// name has since come to mean another file. It stops at the end of the file or at an error.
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
  // Links ending in "-out" lead outside and those ending in "-in" stay inside, in absolute and
  // relative form, so the target and not its spelling must decide. The dangling ones name files
  // that don't exist, which an ordinary creating open would make at the far end of the link.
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
    // A symbolic link may be made before its target exists, which lets the two point at each
    // other; resolving either one never reaches a file.
    fs::create_symlink("loop-b", skin + "/loop-a");
    fs::create_symlink("loop-a", skin + "/loop-b");
    // An ordinary open of a FIFO waits for the other end, so a call that doesn't guard against it
    // would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((skin + "/fifo").c_str(), 0600), 0);
    // A hard link has no target to resolve: its path lies inside and it is a regular file. Only
    // its link count of two tells that the same contents have another name.
    fs::create_hard_link(canary, skin + "/hard");
    confinement.AddFolder(skin);
  }

  CTempFolder temp;
  std::string skin, outside, canary;
  CFileConfinement confinement;
};

TEST_F(FileConfinementTest, ReadsOnlyRegularFilesThatResolveInside) {
  // Where the path ends up decides, not the steps on the way: "sub/../inside.txt" is read although
  // it has a "..", while "../outside/canary.txt" is refused.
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
      {"hard", nullptr},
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
  // A relative path is refused although the folder holds a file of that name, and a confinement to
  // which no folder was added allows nothing.
  EXPECT_FALSE(confinement.OpenToRead("inside.txt", why).IsOpen());
  EXPECT_FALSE(CFileConfinement().OpenToRead((skin + "/inside.txt").c_str(), why).IsOpen());
}

TEST_F(FileConfinementTest, WritesNeverReachOutsideOrCreateThroughALink) {
  // Each entry would make an ordinary creating open truncate the canary, create a file through a
  // link, block or fail. The checks after the loop look at the files themselves, as a closed
  // descriptor alone would not show that nothing was created or emptied on the way.
  for (char const* relative : {"abs-out", "rel-out", "dir-out/new.txt", "dangling-out", "dangling-in",
                               "../outside/new.txt", "fifo", "loop-a", "hard"}) {
    std::string why;
    EXPECT_FALSE(confinement.OpenToWrite((skin + "/" + relative).c_str(), why).IsOpen()) << relative;
    EXPECT_FALSE(why.empty()) << relative;
  }
  EXPECT_EQ(Read(canary), "canary");
  EXPECT_FALSE(fs::exists(outside + "/missing.txt"));
  EXPECT_FALSE(fs::exists(outside + "/new.txt"));
  // "dangling-in" would create its file inside the folder, yet it is refused as well: a link to
  // nothing is never a way to make a file.
  EXPECT_FALSE(fs::exists(skin + "/missing.txt"));

  std::string why;
  {
    // The scope closes the descriptor before the file is read back by path.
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
  // The file held "deep"; had it not been emptied on opening, writing one byte would have left
  // "xeep".
  EXPECT_EQ(Read(skin + "/sub/deep.txt"), "x");
}

TEST_F(FileConfinementTest, ParentAndFolderFollowTheSameRule) {
  std::string why;
  std::string name;
  // The link is resolved before the path is split, so the name returned is that of the final file:
  // "rel-in" leads to "sub/deep.txt" and gives "deep.txt". A caller must use this name with the
  // descriptor, not the last part of its own path.
  CFileDescriptor parent = confinement.OpenParent((skin + "/rel-in").c_str(), name, why);
  ASSERT_TRUE(parent.IsOpen()) << why;
  EXPECT_EQ(name, "deep.txt");
  EXPECT_FALSE(confinement.OpenParent((skin + "/dangling-in").c_str(), name, why).IsOpen());
  EXPECT_FALSE(confinement.OpenParent((skin + "/abs-out").c_str(), name, why).IsOpen());
  // The last part may be missing, so that a new file can be made there; a link whose target is
  // missing, as above, is refused all the same.
  EXPECT_TRUE(confinement.OpenParent((skin + "/sub/new.xml").c_str(), name, why).IsOpen()) << why;

  EXPECT_TRUE(confinement.OpenFolder(skin.c_str(), why).IsOpen()) << why;
  EXPECT_TRUE(confinement.OpenFolder((skin + "/dir-in").c_str(), why).IsOpen()) << why;
  EXPECT_FALSE(confinement.OpenFolder((skin + "/dir-out").c_str(), why).IsOpen());
  EXPECT_FALSE(confinement.OpenFolder("/etc", why).IsOpen());
  // This path begins with the allowed folder's own text but resolves to its parent, so comparing
  // prefixes of the unresolved path would let it through.
  EXPECT_FALSE(confinement.OpenFolder((skin + "/..").c_str(), why).IsOpen());
}

// Anywhere lifts only the limit on folders. The link out can now be read, while a FIFO and a link
// to nothing stay refused because of what they are and not where they lie.
TEST_F(FileConfinementTest, AnywhereStillRefusesSpecialFilesAndLinksToNothing) {
  CFileConfinement const anywhere = CFileConfinement::Anywhere();
  std::string why;
  EXPECT_TRUE(anywhere.OpenToRead((skin + "/abs-out").c_str(), why).IsOpen()) << why;
  EXPECT_FALSE(anywhere.OpenToRead((skin + "/fifo").c_str(), why).IsOpen());
  EXPECT_FALSE(anywhere.OpenToWrite((skin + "/fifo").c_str(), why).IsOpen());
  EXPECT_FALSE(anywhere.OpenToWrite((skin + "/dangling-out").c_str(), why).IsOpen());
  EXPECT_FALSE(fs::exists(outside + "/missing.txt"));
}

// A writer for ReplaceFile.
class CWriter : public virtual Core::TIArgReturnCommand<bool, char const*> {
 public:
  // Lets each test choose what is written and how slowly; the callable's result becomes the answer
  // that Execute gives to ReplaceFile.
  explicit CWriter(std::function<bool(char const*)> write) : write_(std::move(write)) {}
  bool Execute(char const* path) override { return write_(path); }

 private:
  std::function<bool(char const*)> write_;
};

// The flush comes before the result is taken, because an error in writing buffered text would
// otherwise appear only when the stream is destroyed, where it can't be returned.
bool WriteText(char const* path, std::string const& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  return bool(file.flush());
}

TEST_F(FileConfinementTest, AReplacedFileKeepsItsModeAndAHardLinkIsSplitAndSaid) {
  std::string const kept = temp.File("skin/kept.xml", "old");
  ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
  // Mode 0444 forbids opening the file for writing, but putting a new file in its place needs
  // write permission on the folder alone, so the save must succeed and leave the mode at 0444.
  std::string const readOnly = temp.File("skin/read-only.xml", "old");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  CWriter writer([](char const* path) { return WriteText(path, "new"); });
  std::string why, note;
  for (std::string const& file : {kept, readOnly}) {
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ASSERT_TRUE(confinement.ReplaceFile(file.c_str(), writer, why, &note)) << file << ": " << why;
    // Looked up again by path, since the name may now belong to a different file than the one
    // measured before.
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, before.st_mode & 0777) << file;
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(note, "");
  }
  // A hard link of the folder to a file elsewhere becomes a file of its own; the other stays.
  ASSERT_TRUE(confinement.ReplaceFile((skin + "/hard").c_str(), writer, why, &note)) << why;
  EXPECT_EQ(Read(skin + "/hard"), "new");
  EXPECT_EQ(Read(canary), "canary");
  // The canary's file had two names, its own and "hard". Once "hard" is a new file, one name is
  // left with the earlier contents, hence the 1.
  EXPECT_EQ(note, "replaced by a new file; its 1 other hard link(s) keep the earlier contents");
  // Nothing is left beside the files.
  for (auto const& entry : fs::directory_iterator(skin))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST_F(FileConfinementTest, AReadOnlyFolderIsWrittenOnlyInTheWritableFoldersInsideIt) {
  std::string const documents = temp.Folder("documents");
  temp.Folder("documents/Presets");
  temp.File("documents/Presets/mine.preset", "mine");
  temp.Folder("documents/Skins");
  temp.Folder("documents/Skins/Own");
  temp.Folder("documents/Skins/Other");
  temp.File("documents/Skins/Other/skin.xml", "other");
  // The link sits in a writable folder but leads to a read-only one. Access must follow the place
  // it leads to, or a skin could write presets through a link of its own.
  fs::create_symlink(documents + "/Presets", documents + "/Skins/Own/presets-link");
  CFileConfinement access;
  // The folders are nested and added in mixed order, an inner one both before and after its outer
  // one. The expected results follow the innermost folder: "Skins/Own/data.xml" lies in all of
  // documents, Skins and Own and is writable through Own, while "Skins/new.xml" stops at Skins and
  // is not.
  access.AddFolder(documents + "/Skins/Own");
  access.AddFolder(documents);
  access.AddFolder(documents + "/Presets", CFileConfinement::EAccess::kReadOnly);
  access.AddFolder(documents + "/Skins", CFileConfinement::EAccess::kReadOnly);
  CWriter writer([](char const* path) { return WriteText(path, "skin's"); });
  struct {
    char const* relative;
    bool writable;
  } const cases[] = {
      {"Presets/mine.preset", false},
      {"Presets/new.preset", false},
      {"Skins/Other/skin.xml", false},
      {"Skins/new.xml", false},
      {"Skins/Own/presets-link/mine.preset", false},
      {"Skins/Own/data.xml", true},
      {"data.xml", true},
  };
  for (auto const& c : cases) {
    std::string const path = documents + "/" + c.relative;
    std::string why;
    // The fixture's confinement knows only the skin folder, so its call is false for each of these
    // paths; the second call then runs, decides the result and leaves its own reason.
    EXPECT_EQ(
        confinement.ReplaceFile(path.c_str(), writer, why) || access.ReplaceFile(path.c_str(), writer, why),
        c.writable)
        << c.relative << ": " << why;
    EXPECT_EQ(access.OpenToWrite(path.c_str(), why).IsOpen(), c.writable) << c.relative << ": " << why;
    if (!c.writable) {
      EXPECT_EQ(why, "it lies in a folder that may only be read") << c.relative;
    }
  }
  EXPECT_EQ(Read(documents + "/Presets/mine.preset"), "mine");
  EXPECT_EQ(Read(documents + "/Skins/Other/skin.xml"), "other");
  EXPECT_FALSE(fs::exists(documents + "/Presets/new.preset"));
  std::string why;
  // Read-only takes away writing alone; reading the same file must still work.
  EXPECT_TRUE(access.OpenToRead((documents + "/Presets/mine.preset").c_str(), why).IsOpen()) << why;
}

// The product's own installed folder reads its files whatever their link count, in it and below it,
// but never writes one in place; a folder inside it given without kAnyLinks, the same folder given
// also without it, and any other folder keep refusing them.
TEST_F(FileConfinementTest, AnInstalledFolderReadsHardLinkedFilesButWritesNoneInPlace) {
  std::string const bundle = temp.Folder("bundle");
  temp.Folder("bundle/include");
  temp.Folder("bundle/user");
  for (char const* name : {"bundle/knob.png", "bundle/include/strips.xml", "bundle/user/own.xml"}) {
    // Each file holds its own name as its text, so the last check can tell that it was not
    // emptied. The second name made next to it raises its link count to two.
    temp.File(name, name);
    fs::create_hard_link(temp / name, temp / (std::string(name) + ".second"));
  }
  CFileConfinement installed;
  installed.AddFolder(bundle, CFileConfinement::EAccess::kReadWrite, CFileConfinement::ELinks::kAnyLinks);
  // The inner folder is added without kAnyLinks and so is stricter than the bundle around it:
  // "user/own.xml" is refused while "include/strips.xml", with no entry of its own, is read under
  // the bundle's rule.
  installed.AddFolder(bundle + "/user");
  installed.AddFolder(skin);
  // The same folder is given with and without kAnyLinks; the stricter entry must win, so adding a
  // folder again can't loosen the rule for links.
  CFileConfinement twice;
  twice.AddFolder(bundle, CFileConfinement::EAccess::kReadWrite, CFileConfinement::ELinks::kAnyLinks);
  twice.AddFolder(bundle);
  struct {
    CFileConfinement const* confinement;
    std::string path;
    bool read;
  } const cases[] = {
      {&installed, bundle + "/knob.png", true},      {&installed, bundle + "/include/strips.xml", true},
      {&installed, bundle + "/user/own.xml", false}, {&installed, skin + "/hard", false},
      {&twice, bundle + "/knob.png", false},         {&confinement, skin + "/hard", false},
  };
  for (auto const& c : cases) {
    std::string why;
    CFileDescriptor fd = c.confinement->OpenToRead(c.path.c_str(), why);
    EXPECT_EQ(fd.IsOpen(), c.read) << c.path << ": " << why;
    if (!c.read) {
      EXPECT_NE(why.find("other hard link(s)"), std::string::npos) << c.path << ": " << why;
    }
    // Writing in place is refused even where reading was allowed, as it would change the contents
    // seen under the other name too.
    EXPECT_FALSE(c.confinement->OpenToWrite(c.path.c_str(), why).IsOpen()) << c.path;
    EXPECT_NE(why.find("other hard link(s)"), std::string::npos) << c.path << ": " << why;
  }
  EXPECT_EQ(Read(bundle + "/knob.png"), "bundle/knob.png");
}

// Another thread swaps entries of the folder for as long as the opens run: each open either gets
// the file the walk checked or is refused; none blocks, reads or writes outside.
TEST_F(FileConfinementTest, ASwapAfterTheWalkNeverLeadsOutNorBlocks) {
  std::string const target = skin + "/target";
  temp.File("skin/target", "inside");
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    // The target is in turn a regular file, a FIFO, a link out and a hard link to the outside file,
    // each made under another name and renamed over it.
    std::string const next = skin + "/next";
    for (unsigned round = 0; !done.load(); ++round) {
      ::unlink(next.c_str());
      switch (round % 4) {
        case 0:
          // Writing by path follows links, so the name must be free first; the unlink at the top
          // of the round clears anything an earlier round left there.
          WriteText(next.c_str(), "inside");
          break;
        case 1:
          ::mkfifo(next.c_str(), 0600);
          break;
        case 2:
          ::symlink(canary.c_str(), next.c_str());
          break;
        default:
          ::link(canary.c_str(), next.c_str());
          break;
      }
      ::rename(next.c_str(), target.c_str());
    }
  });
  CWriter writer([](char const* path) { return WriteText(path, "written"); });
  int opened = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string why;
    if (CFileDescriptor fd = confinement.OpenToRead(target.c_str(), why); fd.IsOpen()) {
      ++opened;
      std::string const text = ReadFd(fd.Get());
      // "inside" comes from the swapper and "written" from ReplaceFile. Empty is possible too,
      // when the file has been created or emptied but not yet filled. Any other text, above all
      // "canary", would mean that the open led outside.
      EXPECT_TRUE(text == "inside" || text == "written" || text.empty()) << text;
    }
    { CFileDescriptor written = confinement.OpenToWrite(target.c_str(), why); }
    // The result is ignored, because a refusal and a success are both right while the entry
    // changes; what counts is the canary, checked once the swapper has stopped.
    confinement.ReplaceFile(target.c_str(), writer, why);
  }
  done = true;
  swapper.join();
  EXPECT_EQ(Read(canary), "canary");
  // If every open were refused, the loop would pass without having tested any read, so at least
  // one must have succeeded.
  EXPECT_GT(opened, 0);
}

// A second thread puts a link out in the place of every new name that appears in the folder (the
// save's temporary included): the save writes through its own descriptor, never through the link,
// and what takes the file's name is the file written.
TEST_F(FileConfinementTest, ALinkPutInPlaceOfTheTemporaryIsNeverWrittenThrough) {
  std::string const file = temp.File("skin/saved.xml", "old");
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    std::string const spare = skin + "/spare-link";
    while (!done.load()) {
      for (auto const& entry : fs::directory_iterator(skin)) {
        std::string const name = entry.path().filename().string();
        // Only names that start with ".saved.xml." are replaced, which are the save's temporaries;
        // rfind with position 0 looks at the start of the name and nowhere else.
        if (name.rfind(".saved.xml.", 0) != 0) continue;
        std::error_code error;
        // The link is made under a spare name and then renamed over the temporary, so that name is
        // never absent in between. The error code form is used because a spare left from before
        // makes the call fail, and an exception leaving the thread would end the process.
        fs::create_symlink(canary, spare, error);
        ::rename(spare.c_str(), entry.path().c_str());
      }
    }
  });
  // The writer gives the swapper time to act between the temporary's creation and its writing.
  CWriter writer([](char const* path) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return WriteText(path, "saved");
  });
  for (int round = 0; round < 300; ++round) {
    std::string why;
    // A save may lose the race and be refused, but then it has to say why; the canary must be
    // intact in both cases.
    if (!confinement.ReplaceFile(file.c_str(), writer, why)) {
      EXPECT_FALSE(why.empty());
    }
    ASSERT_EQ(Read(canary), "canary") << "round " << round;
  }
  done = true;
  swapper.join();
  // The link the other thread left in the file's place is no file to write through either; once the
  // folder is the skin's own again, the save replaces the file.
  std::string why;
  // ReplaceFile runs here only if the name is now a link. If the last save left a regular file,
  // the check passes without another save.
  EXPECT_FALSE(fs::is_symlink(file) && confinement.ReplaceFile(file.c_str(), writer, why));
  // Removes the link itself and not the canary it points to. With the swapper stopped and the name
  // free, the next save has no excuse to fail and must create the file anew.
  fs::remove(file);
  ASSERT_TRUE(confinement.ReplaceFile(file.c_str(), writer, why)) << why;
  EXPECT_EQ(Read(file), "saved");
  EXPECT_EQ(Read(canary), "canary");
}

}  // namespace
}  // namespace Omber::System
