/*
 * Exercises the Audio Unit host through a real gain bundle, both in process and as a command-line
 * tool. The in-process tests share one loaded component but open their own instances of it, so
 * parameter changes in one test don't carry into another. Instances are opened, then configured,
 * before any parameter, state or render call. Bundle errors and tool failures are checked by
 * message as well as by result, and rendered audio is compared sample for sample without a
 * tolerance.
 */
#include <Platform/Hosts/au-host/AUHost.h>
#include <Platform/Hosts/au-host/AUValidate.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace AUHost;

namespace {

// The static's initialiser runs once per process, on the first call. If loading fails, that first
// test reports it, and later callers get the same stored result with no second message.
AudioComponent TestComponent() {
  static AudioComponent component = [] {
    CBundleInfo info;
    std::string error;
    AudioComponent loaded = nullptr;
    EXPECT_TRUE(ReadBundle(AU_TEST_BUNDLE, info, error)) << error;
    EXPECT_TRUE(LoadComponent(info, loaded, error)) << error;
    return loaded;
  }();
  return component;
}

// An instance of the test gain component, stereo, initialised.
std::unique_ptr<CInstance> MakeInstance(double rate, int maxFrames) {
  auto instance = std::make_unique<CInstance>();
  std::string error;
  EXPECT_TRUE(instance->Open(TestComponent(), error)) << error;
  EXPECT_TRUE(instance->Configure(rate, 2, 2, maxFrames, error)) << error;
  return instance;
}

// Returns -1 when no parameter is called Gain, so a caller can tell that apart from a valid id of
// 0. Check it before casting to the unsigned AudioUnitParameterID, where -1 would become a huge
// id.
int GainId(const CInstance& instance) {
  for (const CParameter& parameter : instance.GetParameters())
    if (parameter.name == "Gain") return static_cast<int>(parameter.id);
  return -1;
}

using CTempDir = pf::testing::CTempFolder;

}  // namespace

// Each step mends the fault before it, so ReadBundle gets one stage further: no folder, no
// Info.plist, a plist without the component entry, then a full plist without its executable.
TEST(AUHost, BundleErrorsNameTheFileAndReason) {
  CTempDir dir;
  CBundleInfo info;
  std::string error;
  EXPECT_FALSE(ReadBundle(dir / "Missing.component", info, error));
  EXPECT_NE(error.find("Missing.component: no such bundle"), std::string::npos) << error;
  const std::filesystem::path bundle = dir / "Broken.component";
  std::filesystem::create_directories(bundle / "Contents");
  EXPECT_FALSE(ReadBundle(bundle.string(), info, error));
  EXPECT_NE(error.find("Info.plist: cannot read"), std::string::npos) << error;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before ReadBundle opens it.
  std::ofstream(bundle / "Contents" / "Info.plist")
      << "<plist><dict><key>CFBundleExecutable</key><string>X</string></dict></plist>";
  EXPECT_FALSE(ReadBundle(bundle.string(), info, error));
  EXPECT_NE(error.find("no AudioComponents entry"), std::string::npos) << error;
  // The plist written above is still there, and without overwrite_existing copy_file would throw.
  std::filesystem::copy_file(std::string(AU_TEST_BUNDLE) + "/Contents/Info.plist",
                             bundle / "Contents" / "Info.plist",
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_FALSE(ReadBundle(bundle.string(), info, error));
  EXPECT_NE(error.find("MacOS/TestGain: the bundle's executable is missing"), std::string::npos) << error;
}

TEST(AUHost, GainOutputIsExact) {
  auto instance = MakeInstance(48000, 512);
  const int gain = GainId(*instance);
  ASSERT_GE(gain, 0);
  std::string error;
  // Position 0.25 of the range 0 to 2: a gain of exactly 0.5.
  ASSERT_TRUE(instance->SetParameter(static_cast<AudioUnitParameterID>(gain), 0.25f, error)) << error;
  // Only the first three characters count, so further digits or a unit after 0.5 don't matter.
  EXPECT_EQ(instance->GetValueText(static_cast<AudioUnitParameterID>(gain), nullptr).substr(0, 3), "0.5");
  const HostCommon::CAudioData input = HostCommon::MakeTestSignal(48000, 2, 0.5);
  CRenderOptions options;
  options.schedule = HostCommon::CBlockSchedule(512);
  HostCommon::CAudioData output;
  ASSERT_TRUE(instance->Render(input, options, output, error)) << error;
  ASSERT_EQ(output.GetFrameCount(), input.GetFrameCount());
  // Halving a normal float only lowers its exponent, so exact equality is fair here. ASSERT stops
  // at the first wrong sample instead of reporting thousands.
  for (int c = 0; c < 2; ++c)
    for (size_t i = 0; i < input.channels[c].size(); ++i)
      ASSERT_EQ(output.channels[c][i], input.channels[c][i] * 0.5f) << "channel " << c << " sample " << i;
}

TEST(AUHost, RestoredStateAndVaryingBlocksRenderTheSameSamples) {
  const HostCommon::CAudioData input = HostCommon::MakeTestSignal(44100, 2, 0.5);
  std::string error, state;
  HostCommon::CAudioData fixed, restored, varying;
  {
    // This scope destroys the first instance before the copy is made, leaving the saved text to
    // carry the gain of 0.8 across.
    auto instance = MakeInstance(44100, 4096);
    ASSERT_TRUE(instance->SetParameter(static_cast<AudioUnitParameterID>(GainId(*instance)), 0.8f, error));
    ASSERT_TRUE(instance->SaveState(state, error)) << error;
    EXPECT_NE(state.find("<key>VLM_PluginState</key>"), std::string::npos);
    CRenderOptions options;
    options.schedule = HostCommon::CBlockSchedule(256);
    ASSERT_TRUE(instance->Render(input, options, fixed, error)) << error;
  }
  auto copy = MakeInstance(44100, 4096);
  ASSERT_TRUE(copy->RestoreState(state, error)) << error;
  EXPECT_FLOAT_EQ(copy->GetParameter(static_cast<AudioUnitParameterID>(GainId(*copy))), 0.8f);
  CRenderOptions options;
  options.schedule = HostCommon::CBlockSchedule(256);
  ASSERT_TRUE(copy->Render(input, options, restored, error)) << error;
  EXPECT_EQ(restored.channels, fixed.channels);
  auto other = MakeInstance(44100, 4096);
  ASSERT_TRUE(other->RestoreState(state, error)) << error;
  // Parse replaces just the schedule, so block sizes are the one option that differs from the
  // 256-frame renders.
  ASSERT_TRUE(HostCommon::CBlockSchedule::Parse("random:1:4096:3", options.schedule, error));
  ASSERT_TRUE(other->Render(input, options, varying, error)) << error;
  EXPECT_EQ(varying.channels, fixed.channels);
}

TEST(AUHost, ValidatesAtEveryRateAndBlockSize) {
  CValidateOptions options;  // 44.1, 48 and 96 kHz, blocks of 32 to 4096
  options.seconds = 0.1;
  const CValidateReport report = Validate(TestComponent(), options, nullptr);
  for (const std::string& failure : report.failures) ADD_FAILURE() << failure;
  // An empty failure list would also come from a run that checked almost nothing; this demands
  // more than 480 checks.
  EXPECT_GT(report.checks, 24 * 20);
}

TEST(AUHost, ToolRendersAndFailsClearly) {
  CTempDir dir;
  const std::string tool = AU_HOST_TOOL;
  const std::string out = dir / "out.wav";
  const std::string log = dir / "log.txt";
  // The shell splits the arguments at spaces. Each run truncates the log, and 2>&1 comes after the
  // redirection so that error output lands there too.
  const auto run = [&](const std::string& arguments) {
    return std::system((tool + " " + arguments + " > " + log + " 2>&1").c_str());
  };
  EXPECT_EQ(run(std::string(AU_TEST_BUNDLE) +
                " --quiet --input test:0.2 --rate 48000 --block 32,100,4096 -p Gain=0.5 "
                "--output " +
                out),
            0);
  HostCommon::CAudioData rendered;
  std::string error;
  ASSERT_TRUE(HostCommon::ReadAudioFile(out, rendered, error)) << error;
  // 0.2 seconds at 48000 Hz is 9600 frames.
  EXPECT_EQ(rendered.GetFrameCount(), 9600);
  const struct {
    std::string arguments;
    std::string message;
  } failures[] = {
      {"/no/such.component", "/no/such.component: no such bundle folder"},
      {std::string(AU_TEST_BUNDLE) + " --input /no/such.wav --output " + out, "/no/such.wav: "},
      {std::string(AU_TEST_BUNDLE) + " --input test:0.1 -p Volume=1 --output " + out,
       "unknown parameter 'Volume'"},
      {std::string(AU_TEST_BUNDLE) + " --block 0", "block size '0'"},
      {std::string(AU_TEST_BUNDLE) + " --script-time-budget 0",
       "--script-time-budget '0' is not a whole number from 1 to 600000"},
      {std::string(AU_TEST_BUNDLE) + " --preset 0",
       "the unit has no factory preset 0 (it has no factory presets)"},
  };
  for (const auto& failure : failures) {
    // A crash also gives a nonzero status, so the message check below is what shows that the tool
    // refused for the expected reason.
    EXPECT_NE(run(failure.arguments), 0) << failure.arguments;
    std::ifstream file(log);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(failure.message), std::string::npos) << text;
  }
}
