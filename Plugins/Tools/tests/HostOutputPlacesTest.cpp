// The stand-in hosts' outputs go where the command line named them, seen from
// the folder the run started in, whatever a module does to the working folder
// afterwards: a native DSP script that changes the working folder while it
// loads (into a folder holding files of the outputs' names) moves none of
// them, replaces nothing there, and the hosts' messages name what they wrote.

#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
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
  // The run's inputs in the folder it starts in (a second of silence, a
  // MIDI file and an event list), and files of their names in the folder
  // the script moves to, which read as none of them.
  void PlaceInputs() {
    placedInputs_ = true;
    const std::uint32_t frames = 4800, rate = 48000;
    std::string wav = "RIFF" + Le(36 + frames * 2, 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) +
                      Le(rate, 4) + Le(rate * 2, 4) + Le(2, 2) + Le(16, 2) + "data" + Le(frames * 2, 4) +
                      std::string(frames * 2, '\0');
    dir_.File("work/in.wav", wav);
    // One track at 96 ticks a quarter: a note on at 0, its note off at 48, the end.
    const std::string track("\x00\x90\x3c\x64\x30\x80\x3c\x00\x00\xff\x2f\x00", 12);
    dir_.File("work/in.mid", "MThd" + Le(6, 4, true) + Le(0, 2, true) + Le(1, 2, true) + Le(96, 2, true) +
                                 "MTrk" + Le(static_cast<std::uint32_t>(track.size()), 4, true) + track);
    dir_.File("work/events.txt", "100:90 40 64\n");
    for (const char* name : {"in.wav", "in.mid", "events.txt"})
      dir_.File(std::string("away/") + name, kPrecious);
  }
  // `value` in `bytes` bytes, little-endian (or big-endian).
  static std::string Le(std::uint32_t value, int bytes, bool big = false) {
    std::string text;
    for (int i = 0; i < bytes; ++i)
      text += static_cast<char>((value >> (8 * (big ? bytes - 1 - i : i))) & 0xff);
    return text;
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
    EXPECT_EQ(entries, placedInputs_ ? 6u : 3u)
        << "a part file or another output was left in the folder the script moved to";
  }

  static constexpr const char* kPrecious = "precious text";
  pf::testing::CTempFolder dir_;
  std::string work_;
  std::string away_;
  bool placedInputs_ = false;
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

// The inputs are the files the command line named, read after the script
// moved away: files of their names there are not read.
TEST_F(HostOutputPlaces, BothHostsReadTheInputsTheCommandLineNamedAfterTheScriptChangesFolder) {
  PlaceInputs();
  const std::string component = dir_ / "Moving.component";
  Export(component, "au.mac", AU_PLAYER_MODULE);
  const std::string plugin = dir_ / "Moving.aaxplugin";
  Export(plugin, "aax.mac", AAX_PLAYER_PLUGIN);
  const struct {
    const char* host;
    std::string command;
  } runs[] = {
      {"au-host", std::string(AU_HOST_TOOL) + " " + component +
                      " --input in.wav --midi in.mid --output out.wav --midi-out midi.txt"},
      {"au-host events", std::string(AU_HOST_TOOL) + " " + component +
                             " --input in.wav --midi-events events.txt --output out.wav"},
      {"aax-host", std::string(AAX_HOST_TOOL) + " " + plugin +
                       " render --input in.wav --midi in.mid --output out.wav --midi-out midi.txt"},
      {"aax-host events", std::string(AAX_HOST_TOOL) + " " + plugin +
                              " render --input in.wav --events events.txt --output out.wav"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.host);
    fs::remove(work_ + "/out.wav");
    ASSERT_EQ(Run(work_, run.command), 0) << Log();
    // The render is as long as the input in the folder the run started in.
    const std::string out = ReadText(work_ + "/out.wav");
    EXPECT_EQ(out.substr(0, 4), "RIFF") << Log();
    EXPECT_NE(Log().find("4800 frames"), std::string::npos) << Log();
    ExpectNothingReplacedAway();
  }
}

}  // namespace
