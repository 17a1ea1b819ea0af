// The stand-in hosts' outputs go where the command line named them, seen from
// the folder the run started in, whatever a module does to the working folder
// afterwards: a native DSP script that changes the working folder while it
// loads (into a folder holding files of the outputs' names) moves none of
// them, replaces nothing there, and the hosts' messages name what they wrote.

#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class HostOutputPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("PF_BACKEND", "null", 1);
    work_ = dir_.Folder("work");
    away_ = dir_.Folder("away");
    for (const char* name : {"out.wav", "state.bin", "midi.txt"})
      dir_.File(std::string("away/") + name, kPrecious);
  }
  // The command's exit status, run in `folder` with the script told to move to the other folder.
  int Run(const std::string& folder, const std::string& command) {
    const std::string line = "cd " + folder + " && OMBER_TEST_CHDIR=" + away_ + " " + command + " > " +
                             (dir_ / "log.txt") + " 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log() const { return ReadText(dir_ / "log.txt"); }
  // Exports the project with the folder-changing script as `target`.
  void Export(const std::string& target, const char* platform, const char* executable) {
    ASSERT_EQ(Run(dir_.Path(), std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT +
                                   " --script " + CHANGE_FOLDER_SCRIPT + " --platform " + platform +
                                   " --executable " + executable + " " + target),
              0)
        << Log();
  }
  void ExpectNothingReplacedAway() {
    for (const char* name : {"out.wav", "state.bin", "midi.txt"})
      EXPECT_EQ(ReadText(away_ + "/" + name), kPrecious) << name;
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(away_)) ++entries;
    EXPECT_EQ(entries, 3u) << "a part file or another output was left in the folder the script moved to";
  }

  static constexpr const char* kPrecious = "precious text";
  pf::testing::CTempFolder dir_;
  std::string work_;
  std::string away_;
};

TEST_F(HostOutputPlaces, AuHostWritesWhereTheCommandLineSaidAfterTheUnitChangesFolder) {
  const std::string bundle = dir_ / "Moving.component";
  Export(bundle, "au.mac", AU_PLAYER_MODULE);
  ASSERT_EQ(Run(work_, std::string(AU_HOST_TOOL) + " " + bundle +
                           " --input test:0.2 --output out.wav --save-state state.bin --midi-out midi.txt"),
            0)
      << Log();
  EXPECT_EQ(ReadText(work_ + "/out.wav").substr(0, 4), "RIFF") << Log();
  EXPECT_FALSE(ReadText(work_ + "/state.bin").empty());
  EXPECT_TRUE(fs::exists(work_ + "/midi.txt"));
  ExpectNothingReplacedAway();
}

TEST_F(HostOutputPlaces, AaxHostWritesWhereTheCommandLineSaidAfterThePlugInChangesFolder) {
  const std::string bundle = dir_ / "Moving.aaxplugin";
  Export(bundle, "aax.mac", AAX_PLAYER_PLUGIN);
  // A state saved first, read back by a run whose script moves away before it is read.
  ASSERT_EQ(Run(work_, std::string(AAX_HOST_TOOL) + " " + bundle + " save-state --output first.bin"), 0)
      << Log();
  ASSERT_EQ(Run(work_, std::string(AAX_HOST_TOOL) + " " + bundle +
                           " render --signal 0.2 --state-in first.bin --output out.wav --state-out state.bin "
                           "--midi-out midi.txt"),
            0)
      << Log();
  EXPECT_EQ(ReadText(work_ + "/out.wav").substr(0, 4), "RIFF") << Log();
  EXPECT_EQ(ReadText(work_ + "/state.bin"), ReadText(work_ + "/first.bin"));
  // The saved state is said, with its size, as the render is.
  EXPECT_NE(Log().find("aax-host: state of " + std::to_string(ReadText(work_ + "/state.bin").size()) +
                       " bytes saved to state.bin"),
            std::string::npos)
      << Log();
  EXPECT_TRUE(fs::exists(work_ + "/midi.txt"));
  ExpectNothingReplacedAway();
}

}  // namespace
