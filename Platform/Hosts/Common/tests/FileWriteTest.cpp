#include <Platform/Hosts/Common/FileWrite.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(FileWrite, ReplacesTheFileOnlyWhenTheWholeWriteSucceeds) {
  pf::testing::CTempFolder dir;
  const std::string path = dir.File("state.bin", "earlier");
  std::string error;

  const std::string bytes("new\0state", 9);
  ASSERT_TRUE(HostCommon::WriteWholeFile(path, bytes.data(), bytes.size(), error)) << error;
  EXPECT_EQ(Read(path), bytes);
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));

  // A part file that cannot be written (a folder stands in its place): the
  // earlier file stays whole and the error names the file.
  dir.File("kept.bin", "earlier");
  dir.Folder("kept.bin.part");
  EXPECT_FALSE(HostCommon::WriteWholeFile(dir / "kept.bin", "x", 1, error));
  EXPECT_NE(error.find(dir / "kept.bin"), std::string::npos) << error;
  EXPECT_EQ(Read(dir / "kept.bin"), "earlier");

  // A missing folder is an error too, and nothing is left behind.
  EXPECT_FALSE(HostCommon::WriteWholeFile(dir / "missing/state.bin", "x", 1, error));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}
