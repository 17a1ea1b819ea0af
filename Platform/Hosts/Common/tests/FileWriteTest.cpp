#include <Platform/Hosts/Common/FileWrite.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The part files of `path` in its folder, as the writer names them: "NAME.XXXXXX.part".
std::vector<std::string> PartsOf(const std::string& path) {
  const std::filesystem::path file(path);
  const std::string prefix = file.filename().string() + ".";
  std::vector<std::string> parts;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.size() == prefix.size() + 11 && name.rfind(prefix, 0) == 0 &&
        name.compare(name.size() - 5, 5, ".part") == 0)
      parts.push_back(entry.path().string());
  }
  return parts;
}

// A write's part file lies beside its file, named after it, and goes with a run that does not
// commit.
TEST(FileWrite, PartFilesAreNamedAfterTheirFileAndGoWithTheRun) {
  pf::testing::CTempFolder dir;
  const std::string path = dir.File("state.bin", "earlier");
  std::string error;
  {
    HostCommon::COutputFiles outputs;
    ASSERT_TRUE(outputs.Write(path, "new", 3, error)) << error;
    ASSERT_EQ(PartsOf(path).size(), 1u);
    EXPECT_EQ(Read(PartsOf(path)[0]), "new");
  }
  EXPECT_EQ(PartsOf(path), std::vector<std::string>());
  EXPECT_EQ(Read(path), "earlier");
}

}  // namespace

TEST(FileWrite, ReplacesTheFileOnlyWhenTheWholeWriteSucceeds) {
  pf::testing::CTempFolder dir;
  const std::string path = dir.File("state.bin", "earlier");
  std::string error;

  const std::string bytes("new\0state", 9);
  ASSERT_TRUE(HostCommon::WriteWholeFile(path, bytes.data(), bytes.size(), error)) << error;
  EXPECT_EQ(Read(path), bytes);
  EXPECT_EQ(PartsOf(path), std::vector<std::string>());

  // The part file has a name of its own, created exclusively: what stands at
  // another name beside the file (a folder, a link to another file) is neither
  // in the way nor followed.
  dir.File("kept.bin", "earlier");
  dir.Folder("kept.bin.part");
  const std::string victim = dir.File("victim", "the victim");
  std::filesystem::create_symlink(victim, dir / "state.bin.part");
  ASSERT_TRUE(HostCommon::WriteWholeFile(dir / "kept.bin", "x", 1, error)) << error;
  EXPECT_EQ(Read(dir / "kept.bin"), "x");
  ASSERT_TRUE(HostCommon::WriteWholeFile(path, "again", 5, error)) << error;
  EXPECT_EQ(Read(path), "again");
  EXPECT_EQ(Read(victim), "the victim");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "kept.bin.part"));
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_TRUE(entry.path().extension() != ".part" || entry.path() == dir / "kept.bin.part" ||
                entry.path() == dir / "state.bin.part")
        << entry.path();

  // A folder in the file's place is refused, naming the file, before anything is written.
  dir.Folder("place");
  EXPECT_FALSE(HostCommon::WriteWholeFile(dir / "place", "x", 1, error));
  EXPECT_NE(error.find(dir / "place" + ": is a folder"), std::string::npos) << error;

  // A missing folder is an error too, and nothing is left behind.
  EXPECT_FALSE(HostCommon::WriteWholeFile(dir / "missing/state.bin", "x", 1, error));
  EXPECT_NE(error.find("the folder " + (dir / "missing") + " does not exist"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// A run's outputs go in their places together at its end, or not at all; a
// rename that fails there stops the commit and says which files it replaced.
TEST(FileWrite, OutputsReplaceTheirFilesOnlyWhenCommitted) {
  pf::testing::CTempFolder dir;
  const std::string a = dir.File("a", "earlier a");
  const std::string b = dir.File("b", "earlier b");
  const std::string c = dir.File("c", "earlier c");
  std::string error;
  {
    HostCommon::COutputFiles outputs;
    ASSERT_TRUE(outputs.Write(a, "new a", 5, error)) << error;
    ASSERT_TRUE(outputs.Write(b, "new b", 5, error)) << error;
    EXPECT_EQ(outputs.Describe(), a + ", " + b);
    // One path for two outputs would have the second overwrite the first's part file.
    EXPECT_FALSE(outputs.Write(a, "other a", 7, error));
    EXPECT_NE(error.find(a + ": named for two outputs"), std::string::npos) << error;
  }
  EXPECT_EQ(Read(a), "earlier a");
  EXPECT_EQ(Read(b), "earlier b");
  EXPECT_EQ(PartsOf(a), std::vector<std::string>());
  EXPECT_EQ(PartsOf(b), std::vector<std::string>());

  HostCommon::COutputFiles outputs;
  ASSERT_TRUE(outputs.Write(a, "new a", 5, error)) << error;
  ASSERT_TRUE(outputs.Write(b, "new b", 5, error)) << error;
  ASSERT_TRUE(outputs.Write(c, "new c", 5, error)) << error;
  // Between the writes and the commit, b's place becomes a folder.
  std::filesystem::remove(b);
  dir.Folder("b/inside");
  EXPECT_FALSE(outputs.Commit(error));
  EXPECT_NE(error.find(b + ": cannot replace the file"), std::string::npos) << error;
  EXPECT_NE(error.find("not replaced either: " + c), std::string::npos) << error;
  EXPECT_NE(error.find("already replaced: " + a), std::string::npos) << error;
  EXPECT_EQ(Read(a), "new a");
  EXPECT_TRUE(std::filesystem::is_directory(b));
  EXPECT_EQ(Read(c), "earlier c");
  EXPECT_EQ(PartsOf(b), std::vector<std::string>());
  EXPECT_EQ(PartsOf(c), std::vector<std::string>());
}

// A state file is read only when it is a regular file within the bound: a FIFO without a writer,
// a device that never ends and a sparse file far past the bound are refused at once, before a
// byte is read, saying why; a file at the bound is read whole.
TEST(FileWrite, AStateFileIsReadOnlyWhenRegularAndWithinItsBound) {
  pf::testing::CTempFolder dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string sparse = dir.File("sparse");
  std::filesystem::resize_file(sparse, std::uintmax_t{1} << 40);
  const std::string atBound = dir.File("at-bound", std::string(100, 'x'));
  const std::string pastBound = dir.File("past-bound", std::string(101, 'x'));
  struct {
    std::string path;
    std::size_t most;
    std::string refusal;  // empty: read whole
  } cases[] = {
      {fifo, HostCommon::kMostStateFileBytes, "is not a regular file"},
      {"/dev/zero", HostCommon::kMostStateFileBytes, "is not a regular file"},
      {dir.Path(), HostCommon::kMostStateFileBytes, "is a folder"},
      {sparse, HostCommon::kMostStateFileBytes, "is larger than a state file may be (1099511627776 bytes"},
      {pastBound, 100, "is larger than a state file may be (101 bytes; at most 100)"},
      {atBound, 100, ""},
      {dir / "missing", 100, "cannot open the file"},
  };
  for (const auto& c : cases) {
    std::string bytes = "earlier";
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    const bool read = HostCommon::ReadWholeFile(c.path, bytes, error, c.most);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.path;
    if (c.refusal.empty()) {
      EXPECT_TRUE(read) << error;
      EXPECT_EQ(bytes, std::string(100, 'x'));
      continue;
    }
    EXPECT_FALSE(read) << c.path;
    EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    EXPECT_EQ(bytes, "") << c.path;
  }
  // The bound holds a property list of the largest state text the plug-in takes, base64.
  EXPECT_GE(HostCommon::kMostStateFileBytes, (std::size_t{64} << 20) / 3 * 4 + 4);
}
