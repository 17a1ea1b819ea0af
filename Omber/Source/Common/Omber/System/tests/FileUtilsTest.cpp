/*
 * Runs the FileUtils functions against real files, folders, links and pipes. Each test builds its
 * own tree in a CTempFolder, calls the functions on it and then inspects the disk with Read, Mode
 * or std::filesystem, so a wrong side effect shows even when the returned flag is right. Symbolic
 * links get special attention: whether a function follows a link, refuses it or treats it as an
 * entry of its own differs from one function to the next. The search tests receive a buffer they
 * own and release it through Found.
 */
#include <Omber/System/tests/support/TempFolder.h>

#include <Omber/System/FileUtils.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Omber::System {
namespace {

using Testing::CTempFolder;

// A file that cannot be opened reads as an empty string, so a test expecting "" has to check
// separately that the file exists.
std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Keeps only the permission bits, dropping the file type. An entry that cannot be examined gives
// 0, which matches none of the modes expected here. stat follows links.
mode_t Mode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(FileUtils, TellsEntriesApart) {
  CTempFolder temp;
  std::string file = temp.File("f");
  std::string folder = temp.Folder("d");
  std::string bundle = temp.Folder("Effect.vst3");
  // One link leads nowhere and one leads to a folder. FileExists looks at the entry itself, so the
  // first counts as existing though its target does not; IsDirectory looks through the second to
  // its target.
  fs::create_symlink(temp / "gone", temp / "dangling");
  fs::create_directory_symlink(folder, temp / "dirlink");
  EXPECT_TRUE(FileUtils::FileExists(file.c_str()));
  EXPECT_TRUE(FileUtils::FileExists((temp / "dangling").c_str())) << "any kind of entry";
  EXPECT_FALSE(FileUtils::FileExists((temp / "gone").c_str()));
  EXPECT_FALSE(FileUtils::FileExists(nullptr));
  EXPECT_TRUE(FileUtils::IsDirectory(folder.c_str()));
  EXPECT_TRUE(FileUtils::IsDirectory((temp / "dirlink").c_str()));
  EXPECT_FALSE(FileUtils::IsDirectory(file.c_str()));
  EXPECT_FALSE(FileUtils::IsDirectory(nullptr));
  // Being a folder is not enough: "Effect.vst3" is a bundle, the plain folder "d" is not.
  EXPECT_TRUE(FileUtils::IsBundleDirectory(bundle.c_str()));
  EXPECT_FALSE(FileUtils::IsBundleDirectory(folder.c_str()));
  EXPECT_FALSE(FileUtils::IsBundleDirectory(nullptr));
}

TEST(FileUtils, CreatesFoldersOwnerOnly) {
  CTempFolder temp;
  std::string one = temp / "one";
  // CreateFolder makes a single level. A folder already there is a success, while a missing parent
  // or a file of that name is a failure.
  EXPECT_TRUE(FileUtils::CreateFolder(one.c_str()));
  EXPECT_EQ(Mode(one), 0700u);
  EXPECT_TRUE(FileUtils::CreateFolder(one.c_str())) << "already there";
  EXPECT_FALSE(FileUtils::CreateFolder((temp / "missing/child").c_str()));
  std::string file = temp.File("file");
  EXPECT_FALSE(FileUtils::CreateFolder(file.c_str())) << "a file holds the name";

  // This spells a/b/c with a detour and a trailing separator. The parents made on the way must get
  // the same owner-only mode as the last folder, which is why "a" and "a/b" are checked too.
  std::string deep = temp / "a/b/../b/c/";
  EXPECT_TRUE(FileUtils::RecurseCreateFolder(deep.c_str()));
  EXPECT_TRUE(FileUtils::IsDirectory((temp / "a/b/c").c_str()));
  EXPECT_EQ(Mode(temp / "a"), 0700u);
  EXPECT_EQ(Mode(temp / "a/b"), 0700u);
  EXPECT_TRUE(FileUtils::RecurseCreateFolder(deep.c_str()));
  EXPECT_FALSE(FileUtils::RecurseCreateFolder((temp / "file/sub/deeper").c_str())) << "a parent is a file";
  EXPECT_FALSE(FileUtils::RecurseCreateFolder(file.c_str())) << "a file is not a folder";
  EXPECT_FALSE(FileUtils::RecurseCreateFolder(""));
  EXPECT_FALSE(FileUtils::RecurseCreateFolder(nullptr));
  EXPECT_TRUE(FileUtils::RecurseCreateFolder("./")) << "an existing folder";
}

TEST(FileUtils, CopySingleFile) {
  CTempFolder temp;
  std::string content(200000, '\0');
  // The pattern runs through all byte values, zeros included: i = 36 gives 252 and i = 37 gives
  // 259, stored as 3. A copy that treats the content as text would not match.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  std::string source = temp.File("source", content);
  std::string target = temp / "target";
  EXPECT_TRUE(FileUtils::CopySingleFile(source.c_str(), target.c_str()));
  EXPECT_EQ(Read(target), content);

  // The target still holds 200000 bytes. Without truncation, "abc" would be followed by the old
  // remainder.
  std::string small = temp.File("small", "abc");
  EXPECT_TRUE(FileUtils::CopySingleFile(small.c_str(), target.c_str()))
      << "an existing destination is truncated";
  EXPECT_EQ(Read(target), "abc");
  std::string empty = temp.File("empty");
  EXPECT_TRUE(FileUtils::CopySingleFile(empty.c_str(), (temp / "empty-copy").c_str()));
  EXPECT_TRUE(FileUtils::FileExists((temp / "empty-copy").c_str()));
  EXPECT_EQ(Read(temp / "empty-copy"), "");

  EXPECT_FALSE(FileUtils::CopySingleFile((temp / "missing").c_str(), target.c_str()));
  EXPECT_FALSE(FileUtils::CopySingleFile(small.c_str(), (temp / "no/such/folder/x").c_str()));
  // Opening the destination with truncation would empty the source before it is read, so this has
  // to be refused beforehand. Comparing names is not enough, as the link below shows: two names,
  // one file. The later Read proves that the content survived.
  EXPECT_FALSE(FileUtils::CopySingleFile(small.c_str(), small.c_str())) << "onto itself";
  fs::create_symlink(small, temp / "alias");
  EXPECT_FALSE(FileUtils::CopySingleFile(small.c_str(), (temp / "alias").c_str())) << "onto itself by a link";
  EXPECT_EQ(Read(small), "abc");
  EXPECT_FALSE(FileUtils::CopySingleFile(temp.Path().c_str(), target.c_str())) << "a folder is no file";
  // Opening a pipe for reading normally waits for a writer, and none comes here. The assertion
  // matters because a missing pipe would also make the copy return false, for another reason.
  ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(FileUtils::CopySingleFile((temp / "fifo").c_str(), target.c_str())) << "must not block";
}

TEST(FileUtils, CreateNewFileTakesOnlyAFreeName) {
  CTempFolder temp;
  EXPECT_TRUE(FileUtils::CreateNewFile((temp / "new").c_str()));
  EXPECT_EQ(Mode(temp / "new"), 0600u);
  EXPECT_FALSE(FileUtils::CreateNewFile((temp / "new").c_str()));
  // Read straight after the failing call, because other calls may overwrite errno. EEXIST lets a
  // caller tell a taken name from other failures.
  EXPECT_EQ(errno, EEXIST);
  // The link's target does not exist, so following the link would create a file under a name the
  // caller never gave.
  fs::create_symlink(temp / "target", temp / "link");
  EXPECT_FALSE(FileUtils::CreateNewFile((temp / "link").c_str()));
  EXPECT_FALSE(FileUtils::FileExists((temp / "target").c_str())) << "the link is not followed";
}

TEST(FileUtils, CopyToNewFileNeverTouchesAnExistingEntry) {
  CTempFolder temp;
  std::string source = temp.File("source", "library bytes");
  std::string target = temp / "copy";
  EXPECT_TRUE(FileUtils::CopyToNewFile(source.c_str(), target.c_str()));
  EXPECT_EQ(Read(target), "library bytes");
  // The copy gets the execute bit for its owner, unlike the 0600 of CreateNewFile.
  EXPECT_EQ(Mode(target), 0700u);

  // CopySingleFile would truncate this file. Here the name must be free, and a link occupies its
  // name whether or not its target exists.
  std::string other = temp.File("other", "keep me");
  EXPECT_FALSE(FileUtils::CopyToNewFile(source.c_str(), other.c_str())) << "an existing file";
  EXPECT_EQ(Read(other), "keep me");
  fs::create_symlink(other, temp / "link");
  EXPECT_FALSE(FileUtils::CopyToNewFile(source.c_str(), (temp / "link").c_str())) << "a link, even to a file";
  EXPECT_EQ(Read(other), "keep me");
  fs::create_symlink(temp / "dangling-target", temp / "dangling");
  EXPECT_FALSE(FileUtils::CopyToNewFile(source.c_str(), (temp / "dangling").c_str()))
      << "a dangling link is not followed";
  EXPECT_FALSE(FileUtils::FileExists((temp / "dangling-target").c_str()));

  EXPECT_FALSE(FileUtils::CopyToNewFile((temp / "missing").c_str(), (temp / "new").c_str()));
  // This also prepares the next call: were "new" left behind, the folder would be refused for the
  // taken name and not for being a folder.
  EXPECT_FALSE(FileUtils::FileExists((temp / "new").c_str())) << "nothing is created for a missing source";
  EXPECT_FALSE(FileUtils::CopyToNewFile(temp.Path().c_str(), (temp / "new").c_str()))
      << "a folder is no file";
  EXPECT_FALSE(FileUtils::FileExists((temp / "new").c_str()));
}

TEST(FileUtils, RecurseCopyDirectoryKeepsLinksAsLinks) {
  CTempFolder temp;
  temp.File("src/a.txt", "A");
  temp.File("src/sub/b.txt", "B");
  temp.Folder("src/sub/empty");
  temp.File("outside/secret", "S");
  fs::create_directory_symlink(temp / "src", temp / "src/sub/loop");  // would recurse without end
  fs::create_symlink(temp / "outside/secret", temp / "src/link");
  std::string dst = temp / "dst";
  EXPECT_TRUE(FileUtils::RecurseCopyDirectory((temp / "src").c_str(), dst.c_str()));
  EXPECT_EQ(Read(dst + "/a.txt"), "A");
  EXPECT_EQ(Read(dst + "/sub/b.txt"), "B");
  EXPECT_TRUE(FileUtils::IsDirectory((dst + "/sub/empty").c_str()));
  EXPECT_EQ(Mode(dst), 0700u);
  EXPECT_TRUE(fs::is_symlink(dst + "/sub/loop"));
  // The link text is copied unchanged, so the copied link still leads to the source tree and not
  // to its counterpart in the copy.
  EXPECT_EQ(fs::read_symlink(dst + "/sub/loop"), fs::path(temp / "src"));
  EXPECT_TRUE(fs::is_symlink(dst + "/link"));
  // Now the folders, files and links all meet an entry of the same name, and that must not count
  // as a failure.
  EXPECT_TRUE(FileUtils::RecurseCopyDirectory((temp / "src").c_str(), dst.c_str()))
      << "into an existing copy";
}

TEST(FileUtils, RecurseCopyDirectoryRefusesBadFolders) {
  CTempFolder temp;
  temp.File("src/a.txt", "A");
  std::string file = temp.File("file");
  EXPECT_FALSE(FileUtils::RecurseCopyDirectory((temp / "missing").c_str(), (temp / "d1").c_str()));
  EXPECT_FALSE(FileUtils::RecurseCopyDirectory(file.c_str(), (temp / "d2").c_str()));
  EXPECT_FALSE(FileUtils::RecurseCopyDirectory((temp / "src").c_str(), file.c_str()));
  // A destination inside the source would become part of the tree being copied. The check has to
  // come before the folder is created, or "src/inner" would remain.
  EXPECT_FALSE(FileUtils::RecurseCopyDirectory((temp / "src").c_str(), (temp / "src/inner").c_str()));
  EXPECT_FALSE(FileUtils::FileExists((temp / "src/inner").c_str())) << "nothing left behind";
  EXPECT_FALSE(FileUtils::RecurseCopyDirectory((temp / "src").c_str(), (temp / "src").c_str()));
  EXPECT_FALSE(FileUtils::RecurseCopyDirectory(nullptr, file.c_str()));
  // The pipe is added only after the other refusals were checked, so that none of them can be due
  // to it.
  ASSERT_EQ(mkfifo((temp / "src/fifo").c_str(), 0600), 0);
  EXPECT_FALSE(FileUtils::RecurseCopyDirectory((temp / "src").c_str(), (temp / "d3").c_str()))
      << "a special file is not copied";
  // The result is false, yet the regular file arrives whether it is listed before or after the
  // pipe.
  EXPECT_EQ(Read(temp / "d3/a.txt"), "A") << "a failure does not stop the copy";
}

TEST(FileUtils, RecurseRemoveDirectoryNeverFollowsLinks) {
  CTempFolder temp;
  // Lies outside the tree to be deleted but is reachable from it through both a folder link and a
  // file link.
  std::string keep = temp.File("keep/precious", "P");
  temp.File("victim/a/b/c.txt");
  temp.Folder("victim/empty");
  fs::create_directory_symlink(temp / "keep", temp / "victim/a/linkdir");
  fs::create_symlink(keep, temp / "victim/linkfile");
  fs::create_directory_symlink(temp / "victim", temp / "victimlink");
  // Given a link as the starting point, nothing is removed, not even the content behind it.
  EXPECT_FALSE(FileUtils::RecurseRemoveDirectory((temp / "victimlink").c_str())) << "a link is not a folder";
  EXPECT_TRUE(FileUtils::FileExists((temp / "victim/a/b/c.txt").c_str()));
  EXPECT_TRUE(FileUtils::RecurseRemoveDirectory((temp / "victim").c_str()));
  EXPECT_FALSE(FileUtils::FileExists((temp / "victim").c_str()));
  // The links inside the tree were removed as entries; what they led to is still there.
  EXPECT_EQ(Read(keep), "P");
  EXPECT_FALSE(FileUtils::RecurseRemoveDirectory((temp / "victim").c_str()));
  EXPECT_FALSE(FileUtils::RecurseRemoveDirectory(keep.c_str()));
  EXPECT_FALSE(FileUtils::RecurseRemoveDirectory(nullptr));
}

TEST(FileUtils, RemoveFileAndEmptyDirectory) {
  CTempFolder temp;
  std::string file = temp.File("f");
  std::string folder = temp.Folder("d");
  temp.File("full/x");
  // Must fail without removing the folder, which RemoveEmptyDirectory needs further down.
  EXPECT_FALSE(FileUtils::RemoveFile(folder.c_str()));
  EXPECT_TRUE(FileUtils::RemoveFile(file.c_str()));
  EXPECT_FALSE(FileUtils::RemoveFile(file.c_str()));
  EXPECT_FALSE(FileUtils::RemoveEmptyDirectory((temp / "full").c_str()));
  EXPECT_TRUE(FileUtils::RemoveEmptyDirectory(folder.c_str()));
  EXPECT_FALSE(FileUtils::RemoveFile(nullptr));
  EXPECT_FALSE(FileUtils::RemoveEmptyDirectory(nullptr));
}

// Accepts names ending with the given text and records the folders asked about.
class CEndsWith : public IFindFileCheck {
 public:
  explicit CEndsWith(std::string end) : end_(std::move(end)) {}
  bool FileMatches(const char* folder, const char* name) override {
    // Recorded before the name is judged, so folders whose names are all rejected show up as well.
    folders.insert(folder);
    std::string n = name;
    // The size is compared first because the subtraction is unsigned: for a one-letter name and a
    // four-letter ending it would wrap around, and compare would throw.
    return n.size() >= end_.size() && n.compare(n.size() - end_.size(), end_.size(), end_) == 0;
  }
  std::set<std::string> folders;

 private:
  std::string end_;
};

// Takes over the buffer of a search and frees it. A null becomes a readable text, since a
// std::string cannot be built from null. The caller's pointer is stale afterwards.
std::string Found(char* found) {
  std::unique_ptr<char[]> owned(found);
  return found ? found : "<null>";
}

TEST(FileUtils, RecurseFindFile) {
  CTempFolder temp;
  temp.File("a/x/target.txt");
  temp.File("b/other.dat");
  temp.Folder("c/target.txt");  // a folder is never a hit
  temp.File("outside/target.dat");
  fs::create_directory_symlink(temp / "outside", temp / "b/link");  // never descended into
  // Starts as a meaningless address: the search has to overwrite it without reading or freeing it.
  // The same holds for later calls, which get the stale pointer Found left behind.
  char* found = reinterpret_cast<char*>(1);
  EXPECT_TRUE(FileUtils::RecurseFindFile(temp.Path().c_str(), "target.txt", found, nullptr));
  EXPECT_EQ(Found(found), temp / "a/x/target.txt");
  EXPECT_FALSE(FileUtils::RecurseFindFile(temp.Path().c_str(), "Target.txt", found, nullptr));
  // A failed search resets the pointer, so no caller mistakes an old value for a result.
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(FileUtils::RecurseFindFile((temp.Path() + "/missing").c_str(), "x", found, nullptr));

  // With a check object, the check decides and the name passed along plays no part. The trailing
  // separator on the folder must not be doubled in the path found.
  CEndsWith dat(".dat");
  EXPECT_TRUE(FileUtils::RecurseFindFile((temp.Path() + "/").c_str(), "ignored", found, &dat));
  EXPECT_EQ(Found(found), temp / "b/other.dat");
  EXPECT_EQ(dat.folders.count(temp / "outside"), 0u);

  // A link is an entry like a file: it can be a hit.
  EXPECT_TRUE(FileUtils::RecurseFindFile((temp / "b").c_str(), "link", found, nullptr));
  EXPECT_EQ(Found(found), temp / "b/link");
}

TEST(FileUtils, RecurseFindFileFollowsTheListingOrder) {
  CTempFolder temp;
  // Each folder holds a hit, so the result reveals which folder was searched first.
  for (const char* folder : {"m", "z", "a", "q", "c"}) temp.File(std::string(folder) + "/hit");
  char* found = nullptr;
  ASSERT_TRUE(FileUtils::RecurseFindFile(temp.Path().c_str(), "hit", found, nullptr));
  std::string first;
  // Takes the first entry of an ordinary listing. The tree does not change in between, so the
  // search is expected to meet the folders in the same order.
  for (auto& entry : fs::directory_iterator(temp.Path())) {
    first = entry.path().filename();
    break;
  }
  EXPECT_EQ(Found(found), temp / (first + "/hit")) << "the first folder listed, not the first by name";
}

TEST(FileUtils, RecurseFindBundle) {
  CTempFolder temp;
  temp.Folder("plain/Synth.vst3/Contents/Nested.vst3");
  temp.Folder("other/Nested.vst3");
  temp.File("files/Synth.vst3");  // a file is never a hit
  char* found = nullptr;
  EXPECT_TRUE(FileUtils::RecurseFindBundle(temp.Path().c_str(), "Synth.vst3", found, false, nullptr));
  EXPECT_EQ(Found(found), temp / "plain/Synth.vst3");
  // The flag lets the search go inside bundles. Nested.vst3 lies within Synth.vst3, so it is found
  // with true and missed with false, although Synth.vst3 itself does not match.
  EXPECT_TRUE(FileUtils::RecurseFindBundle((temp / "plain").c_str(), "Nested.vst3", found, true, nullptr));
  EXPECT_EQ(Found(found), temp / "plain/Synth.vst3/Contents/Nested.vst3");
  EXPECT_FALSE(FileUtils::RecurseFindBundle((temp / "plain").c_str(), "Nested.vst3", found, false, nullptr))
      << "not inside a bundle that is no hit";
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(FileUtils::RecurseFindBundle((temp / "plain").c_str(), "Synth", found, false, nullptr))
      << "the full name counts";

  CEndsWith nested("Nested.vst3");
  // The name may be null here because the check object does the matching.
  EXPECT_TRUE(FileUtils::RecurseFindBundle((temp / "other").c_str(), nullptr, found, false, &nested));
  EXPECT_EQ(Found(found), temp / "other/Nested.vst3");
}

}  // namespace
}  // namespace Omber::System
