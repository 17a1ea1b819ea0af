// The example project's player, rendered through the stand-in Audio Unit host
// and the stand-in AAX host from one input file: both formats give the same
// audio, sample for sample; a script that does not run, values out of range and
// inputs with too many channels are handled alike by both, and reported.
//
// Parameter values travel at different precisions: an Audio Unit parameter
// value is a 32-bit float, an AAX one a double. Positions that a float holds
// exactly (0.25, 0.5, 0.625...) reach the script unchanged in both formats;
// any other position reaches it rounded to a float through the Audio Unit, so
// the two renders then differ by a few float steps unless the AAX render is
// given that same rounded value. A change inside a block of the schedule cuts
// the block at its sample in both hosts.

#include <Platform/Hosts/Common/AudioFile.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using CTempDir = pf::testing::CTempFolder;

class PlayerFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("PF_BACKEND", "null", 1);
    input_ = dir_ / "input.wav";
    std::string error;
    // Two different channels, loud enough to drive the filter's resonance.
    HostCommon::CAudioData signal = HostCommon::MakeTestSignal(48000.0, 2, 1.5);
    for (std::size_t i = 0; i < signal.channels[1].size(); ++i)
      signal.channels[1][i] = 0.8f * static_cast<float>(std::sin(0.013 * static_cast<double>(i)));
    ASSERT_TRUE(HostCommon::WriteWavFile(input_, signal, error)) << error;
    bundle_ = dir_ / "StereoFilter.component";
    ASSERT_EQ(Run(std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT + " --executable " +
                  AU_PLAYER_MODULE + " " + bundle_),
              0)
        << Log();
  }

  int Run(const std::string& command) {
    return std::system((command + " > " + (dir_ / "log.txt") + " 2>&1").c_str());
  }
  // The command's exit status (-1 when it did not exit).
  int ExitCode(const std::string& command) {
    const int status = Run(command);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  HostCommon::CAudioData ReadInput() const {
    HostCommon::CAudioData data;
    std::string error;
    EXPECT_TRUE(HostCommon::ReadAudioFile(input_, data, error)) << error;
    return data;
  }
  std::string Log() const {
    std::ifstream file(dir_ / "log.txt");
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }

  // Renders the input through both hosts with the block schedule and the
  // settings (normalised positions, each "NAME=VALUE[@SAMPLE]"); the AAX
  // render may be given its own settings.
  void Render(const std::string& blocks, const std::vector<std::string>& auSettings,
              const std::vector<std::string>& aaxSettings, HostCommon::CAudioData& au,
              HostCommon::CAudioData& aax) {
    const std::string auOut = dir_ / "au.wav";
    const std::string aaxOut = dir_ / "aax.wav";
    std::string command = std::string(AU_HOST_TOOL) + " " + bundle_ + " --quiet --normalized --input " +
                          input_ + " --output " + auOut + " --block " + blocks;
    for (const std::string& setting : auSettings) command += " -p " + setting;
    ASSERT_EQ(Run(command), 0) << command << "\n" << Log();
    command = std::string(AAX_HOST_TOOL) + " " + AAX_PLAYER_PLUGIN + " render --quiet --normalized --in " +
              input_ + " --out " + aaxOut + " --blocks " + blocks;
    for (const std::string& setting : aaxSettings) command += " --set " + setting;
    ASSERT_EQ(Run(command), 0) << command << "\n" << Log();
    std::string error;
    ASSERT_TRUE(HostCommon::ReadAudioFile(auOut, au, error)) << error;
    ASSERT_TRUE(HostCommon::ReadAudioFile(aaxOut, aax, error)) << error;
    ASSERT_EQ(au.GetChannelCount(), 2);
    ASSERT_EQ(aax.GetChannelCount(), 2);
    ASSERT_EQ(au.GetFrameCount(), 72000);
    ASSERT_EQ(aax.GetFrameCount(), 72000);
  }

  // The largest difference between the renders, and where the first one is.
  static double Difference(const HostCommon::CAudioData& a, const HostCommon::CAudioData& b,
                           std::string& first) {
    double largest = 0.0;
    for (int c = 0; c < 2; ++c)
      for (std::int64_t i = 0; i < a.GetFrameCount(); ++i) {
        const double d = std::fabs(double(a.channels[c][i]) - double(b.channels[c][i]));
        if (d > 0.0 && first.empty())
          first = "channel " + std::to_string(c) + " frame " + std::to_string(i) + ": " +
                  std::to_string(a.channels[c][i]) + " against " + std::to_string(b.channels[c][i]);
        largest = std::max(largest, d);
      }
    return largest;
  }

  CTempDir dir_;
  std::string input_;
  std::string bundle_;
};

struct SSchedule {
  const char* name;
  const char* blocks;
  std::vector<std::string> settings;
};

void PrintTo(const SSchedule& schedule, std::ostream* out) {
  *out << schedule.name;
}

// 4229 frames per turn of the second schedule: its changes fall on block
// boundaries.
const SSchedule kSchedules[] = {
    {"FixedBlocks", "512", {}},
    {"BlockList",
     "32,100,4096,1",
     {"Cutoff=0.25", "Resonance=0.75", "Cutoff=0.625@21145", "Mode=0.5@21145", "Gain=0.375@42290",
      "Mode=1@50748", "Bypass=1@59206", "Bypass=0@63435"}},
    {"RandomBlocks", "random:1:4096:7", {"Cutoff=0.125", "Resonance=0.5", "Mode=1"}},
    {"ChangesInsideBlocks",
     "512",
     {"Cutoff=0.25", "Cutoff=0.625@20000", "Mode=0.5@30001", "Gain=0.375@45555", "Bypass=1@60007",
      "Bypass=0@64000"}},
};

// One test per schedule, so that the test runner runs them side by side.
class PlayerSchedules : public PlayerFormats, public ::testing::WithParamInterface<SSchedule> {};

TEST_P(PlayerSchedules, BothFormatsRenderTheExampleProjectSampleForSample) {
  const SSchedule& c = GetParam();
  HostCommon::CAudioData au, aax;
  std::vector<std::string> aaxSettings;
  for (std::string setting : c.settings)
    aaxSettings.push_back(setting.rfind("Bypass=", 0) == 0 ? "MasterBypassID=" + setting.substr(7) : setting);
  Render(c.blocks, c.settings, aaxSettings, au, aax);
  std::string first;
  EXPECT_EQ(Difference(au, aax, first), 0.0) << first;
  double energy = 0.0;
  for (float s : au.channels[0]) energy += double(s) * s;
  EXPECT_GT(energy, 100.0) << "the filter passed sound";
}

INSTANTIATE_TEST_SUITE_P(EachSchedule, PlayerSchedules, ::testing::ValuesIn(kSchedules),
                         [](const ::testing::TestParamInfo<SSchedule>& info) { return info.param.name; });

TEST_F(PlayerFormats, APositionAFloatCannotHoldDiffersOnlyByTheAudioUnitsFloatRounding) {
  HostCommon::CAudioData au, aax;
  const std::vector<std::string> au03 = {"Cutoff=0.3", "Resonance=0.6"};
  Render("512", au03, au03, au, aax);
  std::string first;
  const double difference = Difference(au, aax, first);
  EXPECT_LT(difference, 1e-5) << first;
  // Given the values the Audio Unit holds, the AAX render matches exactly.
  char cutoff[64], resonance[64];
  std::snprintf(cutoff, sizeof cutoff, "Cutoff=%.17g", double(0.3f));
  std::snprintf(resonance, sizeof resonance, "Resonance=%.17g", double(0.6f));
  Render("512", au03, {cutoff, resonance}, au, aax);
  first.clear();
  EXPECT_EQ(Difference(au, aax, first), 0.0) << first;
}

// Copies of the example player whose script is `script` (none: no script
// file): an Audio Unit bundle and an AAX module with the same data folder.
struct CPlayerCopies {
  std::string bundle;
  std::string module;
};

CPlayerCopies CopyPlayerWithScript(const std::filesystem::path& dir, const std::string& bundle,
                                   const std::string& name, const std::string* script) {
  namespace fs = std::filesystem;
  CPlayerCopies copies;
  copies.bundle = (dir / (name + ".component")).string();
  fs::copy(bundle, copies.bundle, fs::copy_options::recursive);
  const fs::path data = fs::path(copies.bundle) / "Contents/Resources/StereoFilter data";
  const fs::path file = data / "Resources/dsp-scripts/default.cxx";
  if (script != nullptr)
    std::ofstream(file, std::ios::binary | std::ios::trunc) << *script;
  else
    fs::remove(file);
  const fs::path aax = dir / (name + "-aax");
  fs::create_directories(aax);
  copies.module = (aax / "Player.so").string();
  fs::copy_file(AAX_PLAYER_PLUGIN, copies.module);
  fs::copy(data, aax / "Player data", fs::copy_options::recursive);
  return copies;
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The text with `line` inserted after the first line that starts with `after`.
std::string InsertAfter(std::string text, const std::string& after, const std::string& line) {
  const size_t at = text.find(after);
  const size_t end = text.find('\n', at);
  if (at == std::string::npos || end == std::string::npos) return text;
  return text.insert(end + 1, line + "\n");
}

// A script that does not run, made from the example's own script.
struct SScriptFailure {
  const char* name;
  // The script from the example's (null: no script file).
  std::unique_ptr<std::string> (*script)(const std::string& good);
  const char* message;
  // The hosts' --script-time-budget (null: the plug-in's own budgets). A
  // script that loops while it loads would hold each instance for the
  // plug-in's 10 s load budget, twice per instance.
  const char* budget;
};

std::unique_ptr<std::string> Script(std::string text) {
  return std::make_unique<std::string>(std::move(text));
}

const SScriptFailure kScriptFailures[] = {
    {"syntax", [](const std::string& good) { return Script(good + "\nvoid broken( {\n"); },
     "Expected data type", nullptr},
    {"missing", [](const std::string&) { return std::unique_ptr<std::string>(); },
     "cannot read the script file", nullptr},
    {"empty", [](const std::string&) { return Script(""); }, "the script file is empty", nullptr},
    {"exception",
     [](const std::string& good) {
       return Script(InsertAfter(good, "void processBlock(", "  array<int> bad(1);\n  bad[5] = 0;"));
     },
     "Index out of bounds", nullptr},
    {"loop",
     [](const std::string& good) {
       return Script(InsertAfter(good, "void processBlock(", "  while (true) {}"));
     },
     "time budget", nullptr},
    {"loadLoop",
     [](const std::string& good) {
       return Script(InsertAfter(good, "void initialize(", "  while (true) {}"));
     },
     "time budget of 100 ms", "100"},
};

void PrintTo(const SScriptFailure& failure, std::ostream* out) {
  *out << failure.name;
}

// One test per script and host, so that the test runner runs them side by side.
class PlayerScripts : public PlayerFormats,
                      public ::testing::WithParamInterface<std::tuple<SScriptFailure, const char*>> {};

TEST_P(PlayerScripts, AScriptThatDoesNotRunIsReportedAndThePluginPassesItsInputThroughFromTheFirstSample) {
  const SScriptFailure& c = std::get<0>(GetParam());
  const bool au = std::string(std::get<1>(GetParam())) == "au";
  const std::string good = ReadText(std::string(PLAYER_PROJECT) + "/Resources/dsp-scripts/default.cxx");
  ASSERT_FALSE(good.empty());
  const std::unique_ptr<std::string> script = c.script(good);
  const HostCommon::CAudioData input = ReadInput();
  const CPlayerCopies copies =
      CopyPlayerWithScript(std::filesystem::path(dir_.Path()), bundle_, c.name, script.get());
  const std::string out = (std::filesystem::path(dir_.Path()) / (std::string(c.name) + ".wav")).string();
  const std::string budget = c.budget != nullptr ? std::string(" --script-time-budget ") + c.budget : "";
  const std::string render = au ? std::string(AU_HOST_TOOL) + " " + copies.bundle + " --quiet --input " +
                                      input_ + " --output " + out + budget
                                : std::string(AAX_HOST_TOOL) + " " + copies.module +
                                      " render --quiet --input " + input_ + " --output " + out + budget;
  const std::string validate =
      au ? std::string(AU_HOST_TOOL) + " " + copies.bundle +
               " --quiet --validate --validate-rates 48000 --validate-blocks 512" + budget
         : std::string(AAX_HOST_TOOL) + " " + copies.module + " validate --quiet" + budget;
  EXPECT_EQ(ExitCode(render), 3) << Log();
  EXPECT_NE(Log().find(c.message), std::string::npos) << Log();
  EXPECT_NE(Log().find("did not run"), std::string::npos) << Log();
  EXPECT_FALSE(std::filesystem::exists(out)) << "a run that exits 3 writes no output";
  EXPECT_EQ(ExitCode(render + " --allow-script-errors"), 0) << Log();
  EXPECT_NE(Log().find(c.message), std::string::npos) << "the errors are still printed\n" << Log();
  HostCommon::CAudioData output;
  std::string error;
  ASSERT_TRUE(HostCommon::ReadAudioFile(out, output, error)) << error;
  ASSERT_EQ(output.GetChannelCount(), 2);
  EXPECT_TRUE(output.channels == input.channels) << "the output is the input, from its first sample";
  EXPECT_EQ(ExitCode(validate), 1) << Log();
  EXPECT_NE(Log().find("FAIL"), std::string::npos) << Log();
  EXPECT_NE(Log().find("the script"), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(EachFailure, PlayerScripts,
                         ::testing::Combine(::testing::ValuesIn(kScriptFailures),
                                            ::testing::Values("au", "aax")),
                         [](const ::testing::TestParamInfo<std::tuple<SScriptFailure, const char*>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

// A DSP script that does not compile: both hosts say its errors (file, line and column) before
// anything the editor shows; the skin's references to what the script would have published are no
// faults of the skin's, the editor is drawn (its controls inactive), its box gives the script's
// errors, and nothing sends the user to a reinstall.
TEST_F(PlayerFormats, ADSPScriptThatDoesNotCompileIsSaidFirstAndTheEditorStillOpens) {
  const std::string good = ReadText(std::string(PLAYER_PROJECT) + "/Resources/dsp-scripts/default.cxx");
  const std::string bad = InsertAfter(good, "double dbToGain(", "  int x = ;");
  ASSERT_NE(bad, good);
  const CPlayerCopies copies =
      CopyPlayerWithScript(std::filesystem::path(dir_.Path()), bundle_, "broken", &bad);
  const std::string snapshot = (std::filesystem::path(dir_.Path()) / "editor.png").string();
  const std::string out = (std::filesystem::path(dir_.Path()) / "out.wav").string();
  const struct {
    std::string command;
    const char* program;
  } runs[] = {
      {std::string(AU_HOST_TOOL) + " " + copies.bundle + " --snapshot " + snapshot, "au-host"},
      {std::string(AAX_HOST_TOOL) + " " + copies.module + " render --signal 0.1 --output " + out +
           " --snapshot " + snapshot,
       "aax-host"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.command);
    std::filesystem::remove(snapshot);
    EXPECT_EQ(ExitCode(run.command), 3) << Log();
    const std::string log = Log();
    const size_t error =
        log.find(std::string(run.program) + ": script log: Error: Expected expression value in ");
    ASSERT_NE(error, std::string::npos) << log;
    EXPECT_NE(log.find("default.cxx(77:", error), std::string::npos) << "file, line and column\n" << log;
    const size_t box =
        log.find(std::string(run.program) +
                 ": the editor showed: DSP Script Error: Error: Expected expression value in ");
    ASSERT_NE(box, std::string::npos) << log;
    EXPECT_LT(error, box) << log;
    EXPECT_LT(error, log.find("the editor showed")) << log;
    for (const char* absent : {"Unknown identifier", "Could not load", "reinstall", "no editor view"})
      EXPECT_EQ(log.find(absent), std::string::npos) << absent << "\n" << log;
    // Allowed, the run writes the editor it drew.
    EXPECT_EQ(ExitCode(run.command + " --allow-script-errors"), 0) << Log();
    EXPECT_TRUE(std::filesystem::exists(snapshot)) << Log();
  }
}

struct SProjectFault {
  const char* name;
  const char* content;  // null: no file
  const char* reason;
};

void PrintTo(const SProjectFault& fault, std::ostream* out) {
  *out << fault.name;
}

const SProjectFault kProjectFaults[] = {
    {"damaged", "garbage", "plugin.dat: not an XML project file"},
    {"noProject", nullptr, "plugin.dat: No such file or directory"},
};

// One test per project file, so that the test runner runs them side by side.
class PlayerProjects : public PlayerFormats, public ::testing::WithParamInterface<SProjectFault> {};

TEST_P(PlayerProjects, APlayerWhoseProjectFileDoesNotReadNamesTheFileAndTheReason) {
  const SProjectFault& c = GetParam();
  const std::string script = ReadText(std::string(PLAYER_PROJECT) + "/Resources/dsp-scripts/default.cxx");
  const CPlayerCopies copies =
      CopyPlayerWithScript(std::filesystem::path(dir_.Path()), bundle_, c.name, &script);
  for (const std::string& data :
       {copies.bundle + "/Contents/Resources/StereoFilter data",
        std::filesystem::path(copies.module).parent_path().string() + "/Player data"}) {
    const std::filesystem::path file = data + "/Resources/plugin.dat";
    if (c.content != nullptr)
      std::ofstream(file, std::ios::trunc) << c.content;
    else
      std::filesystem::remove(file);
  }
  const std::string out = (std::filesystem::path(dir_.Path()) / "refused.wav").string();
  const std::string commands[] = {
      std::string(AU_HOST_TOOL) + " " + copies.bundle + " --quiet --input " + input_ + " --output " + out,
      std::string(AU_HOST_TOOL) + " " + copies.bundle +
          " --quiet --validate --validate-rates 48000 --validate-blocks 512",
      std::string(AAX_HOST_TOOL) + " " + copies.module + " render --quiet --input " + input_ + " --output " +
          out,
      std::string(AAX_HOST_TOOL) + " " + copies.module + " validate --quiet",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    EXPECT_EQ(ExitCode(command), 1) << Log();
    EXPECT_NE(Log().find(c.reason), std::string::npos) << Log();
  }
}

INSTANTIATE_TEST_SUITE_P(EachProjectFile, PlayerProjects, ::testing::ValuesIn(kProjectFaults),
                         [](const ::testing::TestParamInfo<SProjectFault>& info) { return info.param.name; });

// What a processing script keeps is let go when its engine ends, after a render or a listing of
// the parameters by either host: an `any` holding a string that the script dropped, and an
// anonymous function that `exec` made in initialize() and the script keeps.
struct SKeptByScript {
  const char* name;
  const char* globals;
  const char* atInitialize;
};
const SKeptByScript kKeptByScript[] = {
    {"string_in_any", "int dropped() { any a; string s = \"text\"; a.store(s); return 1; }", "  dropped();"},
    {"exec_lambda", "funcdef void CB();\narray<CB@> keepCbs;",
     "  exec(\"keepCbs.insertLast(function() {});\");\n  keepCbs[0]();"},
};

class PlayerScriptEnds : public PlayerFormats, public ::testing::WithParamInterface<SKeptByScript> {};

TEST_P(PlayerScriptEnds, WhatAProcessingScriptKeepsIsLetGoWhenItsEngineEnds) {
  const SKeptByScript& c = GetParam();
  const std::string good = ReadText(std::string(PLAYER_PROJECT) + "/Resources/dsp-scripts/default.cxx");
  const std::string script =
      InsertAfter(std::string(c.globals) + "\n" + good, "void initialize(", c.atInitialize);
  const CPlayerCopies copies =
      CopyPlayerWithScript(std::filesystem::path(dir_.Path()), bundle_, c.name, &script);
  const std::string out = (std::filesystem::path(dir_.Path()) / (std::string(c.name) + ".wav")).string();
  const std::string commands[] = {
      std::string(AU_HOST_TOOL) + " " + copies.bundle + " --quiet --input " + input_ + " --output " + out,
      std::string(AU_HOST_TOOL) + " " + copies.bundle + " --list-params",
      std::string(AAX_HOST_TOOL) + " " + copies.module + " render --quiet --input " + input_ + " --output " +
          out,
      std::string(AAX_HOST_TOOL) + " " + copies.module + " params",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    EXPECT_EQ(ExitCode(command), 0) << Log();
  }
}

INSTANTIATE_TEST_SUITE_P(EachKept, PlayerScriptEnds, ::testing::ValuesIn(kKeptByScript),
                         [](const ::testing::TestParamInfo<SKeptByScript>& info) { return info.param.name; });

TEST_F(PlayerFormats, TheExporterRefusesAScriptThatDoesNotCompile) {
  const std::string script = (std::filesystem::path(dir_.Path()) / "bad.cxx").string();
  std::ofstream(script) << "void processBlock(BlockData& data) { undefinedCall(); }\n";
  const std::string target = (std::filesystem::path(dir_.Path()) / "Refused.component").string();
  EXPECT_EQ(ExitCode(std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT + " --script " +
                     script + " --executable " + AU_PLAYER_MODULE + " " + target),
            1);
  EXPECT_NE(Log().find("undefinedCall"), std::string::npos) << Log();
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(PlayerFormats, TheExportedBundleHasTheModesOfAnInstalledBundle) {
  const mode_t mask = umask(022);
  const std::string target = (std::filesystem::path(dir_.Path()) / "Modes.component").string();
  const int code = ExitCode(std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT +
                            " --executable " + AU_PLAYER_MODULE + " " + target);
  umask(mask);
  ASSERT_EQ(code, 0) << Log();
  namespace fs = std::filesystem;
  const auto mode = [](const fs::path& path) {
    return static_cast<int>(fs::status(path).permissions()) & 0777;
  };
  EXPECT_EQ(mode(target), 0755);
  EXPECT_EQ(mode(fs::path(target) / "Contents/MacOS"), 0755);
  EXPECT_EQ(mode(fs::path(target) / "Contents/MacOS/Modes"), 0755);
  EXPECT_EQ(mode(fs::path(target) / "Contents/Info.plist"), 0644);
  EXPECT_EQ(mode(fs::path(target) / "Contents/Resources/Modes data/Resources/plugin.dat"), 0644);
}

TEST_F(PlayerFormats, ValuesOutsideTheRangeAreClampedAlikeInBothFormatsWithAWarning) {
  HostCommon::CAudioData au, aax, auInRange, aaxInRange;
  const std::vector<std::string> outside = {"Cutoff=-0.5", "Gain=5"};
  const std::vector<std::string> limits = {"Cutoff=0", "Gain=1"};
  Render("512", outside, outside, au, aax);
  const std::string log = Log();
  EXPECT_NE(log.find("warning: Gain=5"), std::string::npos) << log;
  Render("512", limits, limits, auInRange, aaxInRange);
  EXPECT_TRUE(au.channels == auInRange.channels);
  EXPECT_TRUE(aax.channels == aaxInRange.channels);
  std::string first;
  EXPECT_EQ(Difference(au, aax, first), 0.0) << first;
  for (const auto& channel : au.channels)
    for (float sample : channel) ASSERT_LT(std::fabs(sample), 10.0f);
}

// One -p value given to one host's parameter listing: the exit status and what it says.
struct SParamSpelling {
  const char* name;
  const char* value;
  int exitCode;
  const char* said;
};

// -p takes a value in the parameter's unit with a prefix or without, in both hosts; a value in
// another unit is refused, saying so. A value beyond the range is clamped with the warning however
// it is spelled: with a unit prefix that the plug-in reads, in hexadecimal, or past a double's
// range; NaN and infinities are refused. Within the range nothing is said.
const SParamSpelling kParamSpellings[] = {
    {"plain", "6000", 0, "value 6000 Hz"},
    {"prefixed", "6kHz", 0, "value 6000 Hz"},
    {"spaced", "'6 kHz'", 0, "value 6000 Hz"},
    {"prefix_alone", "6k", 0, "value 6000 Hz"},
    {"fraction", "1.5k", 0, "value 1500 Hz"},
    {"other_unit", "6dB", 2, "'dB' is not the parameter's unit (Hz)"},
    {"above_prefixed", "'2 MHz'", 0, "2 MHz is outside the parameter's range; it is clamped to 20000 Hz"},
    {"below_prefixed", "0.016kHz", 0, "0.016kHz is outside the parameter's range; it is clamped to 20 Hz"},
    {"hexadecimal", "0x10", 0, "0x10 is outside the parameter's range; it is clamped to 20 Hz"},
    {"past_double", "1e400", 0, "1e400 is outside the parameter's range; it is clamped to 20000 Hz"},
    {"far_below", "-1e6", 0, "is outside the parameter's range; it is clamped to 20 Hz"},
    {"nan", "nan", 2, "'nan' is not a number"},
    {"inf", "inf", 2, "'inf' is not a number"},
    {"within_prefixed", "0.02kHz", 0, ""},
};

class PlayerParamSpellings : public PlayerFormats,
                             public ::testing::WithParamInterface<std::tuple<const char*, SParamSpelling>> {};

TEST_P(PlayerParamSpellings, AreTakenClampedOrRefusedWithTheirReason) {
  const auto& [host, c] = GetParam();
  const std::string listing = std::string(host) == "au_host"
                                  ? std::string(AU_HOST_TOOL) + " " + bundle_ + " --quiet --list-params"
                                  : std::string(AAX_HOST_TOOL) + " " + AAX_PLAYER_PLUGIN + " params --quiet";
  const std::string command = listing + " -p Cutoff=" + c.value;
  EXPECT_EQ(ExitCode(command), c.exitCode) << command << "\n" << Log();
  if (*c.said != '\0')
    EXPECT_NE(Log().find(c.said), std::string::npos) << command << "\n" << Log();
  else
    EXPECT_EQ(Log().find("warning"), std::string::npos) << command << "\n" << Log();
}

INSTANTIATE_TEST_SUITE_P(EachHost, PlayerParamSpellings,
                         ::testing::Combine(::testing::Values("au_host", "aax_host"),
                                            ::testing::ValuesIn(kParamSpellings)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, SParamSpelling>>& info) {
                           return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

TEST_F(PlayerFormats, AnInputWithMoreChannelsThanThePluginTakesIsRefusedNamingItsConfigurations) {
  HostCommon::CAudioData six = HostCommon::MakeTestSignal(48000.0, 6, 0.25);
  const std::string path = (std::filesystem::path(dir_.Path()) / "six.wav").string();
  std::string error;
  ASSERT_TRUE(HostCommon::WriteWavFile(path, six, error)) << error;
  const std::string out = (std::filesystem::path(dir_.Path()) / "six-out.wav").string();
  const std::string commands[] = {
      std::string(AU_HOST_TOOL) + " " + bundle_ + " --quiet --input " + path + " --output " + out,
      std::string(AAX_HOST_TOOL) + " " + AAX_PLAYER_PLUGIN + " render --quiet --input " + path +
          " --output " + out,
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    EXPECT_EQ(ExitCode(command), 1) << Log();
    EXPECT_NE(Log().find("6 channels"), std::string::npos) << Log();
    EXPECT_NE(Log().find("2 in/2 out"), std::string::npos) << Log();
    EXPECT_EQ(ExitCode(command + " --mix-down"), 0) << Log();
  }
}

// The peak resident memory (kB) of one run of a program, from the kernel's
// account of that child alone; -1 when it does not run or fails.
long PeakResidentKilobytes(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// Each host is a test of its own, so that the test runner runs them side by side.
class PlayerRenderMemory : public PlayerFormats, public ::testing::WithParamInterface<const char*> {
 protected:
  // The command that renders `seconds` of a generated signal through the host.
  std::vector<std::string> Command(const char* seconds) const {
    const std::string out = (std::filesystem::path(dir_.Path()) / "long.wav").string();
    if (std::string(GetParam()) == "au")
      return {AU_HOST_TOOL, bundle_, "--quiet", "--rate", "48000", "--input", std::string("test:") + seconds,
              "--output",   out};
    return {AAX_HOST_TOOL, AAX_PLAYER_PLUGIN, "render", "--quiet",  "--rate",
            "48000",       "--signal",        seconds,  "--output", out};
  }
};

TEST_P(PlayerRenderMemory, TheMemoryOfARenderDoesNotGrowWithItsLength) {
  const long shortRender = PeakResidentKilobytes(Command("10"));
  const long longRender = PeakResidentKilobytes(Command("300"));
  ASSERT_GT(shortRender, 0);
  ASSERT_GT(longRender, 0);
  // 300 s of stereo float at 48 kHz alone would be 110 MB.
  EXPECT_LT(longRender - shortRender, 16 * 1024) << shortRender << " kB against " << longRender << " kB";
}

INSTANTIATE_TEST_SUITE_P(EachHost, PlayerRenderMemory, ::testing::Values("au", "aax"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return info.param; });

// The plug-in's log files ("dsplog-N.txt") under `home`.
std::vector<std::string> PluginLogs(const std::string& home) {
  std::vector<std::string> logs;
  std::error_code code;
  for (std::filesystem::recursive_directory_iterator it(home, code), end; !code && it != end;
       it.increment(code))
    if (it->path().filename().string().rfind("dsplog-", 0) == 0) logs.push_back(it->path().string());
  return logs;
}

// The plug-in keeps its log in the user's documents folder while it runs and
// removes it when it goes: a run ended by a signal leaves none either.
TEST_F(PlayerFormats, ARunEndedByASignalLeavesNoLogOfThePlugin) {
  const std::vector<std::string> hosts = {
      std::string(AU_HOST_TOOL) + " " + bundle_ + " --input test:3600 --rate 8000 --block 1",
      std::string(AAX_HOST_TOOL) + " " + AAX_PLAYER_PLUGIN + " render --signal 3600 --rate 8000 --block 1"};
  for (const std::string& host : hosts) {
    SCOPED_TRACE(host);
    const std::string home = dir_ / "home";
    std::filesystem::create_directories(home);
    const std::string command = "exec env HOME=" + home + " XDG_CONFIG_HOME=" + home +
                                "/config XDG_DATA_HOME=" + home + "/data " + host + " --output " +
                                (dir_ / "out.wav") + " > " + (dir_ / "log.txt") + " 2>&1";
    const pid_t child = ::fork();
    if (child == 0) {
      for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(number, SIG_DFL);
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // The render has begun once the plug-in's log is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (PluginLogs(home).empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(PluginLogs(home).size(), 1u) << Log();
    ::kill(child, SIGTERM);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status)) << Log();
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << Log();
    EXPECT_EQ(PluginLogs(home), std::vector<std::string>()) << Log();
    std::filesystem::remove_all(home);
  }
}

}  // namespace
