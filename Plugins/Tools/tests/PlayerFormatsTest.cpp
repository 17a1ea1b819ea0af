// The example project's player, rendered through the stand-in Audio Unit host
// and the stand-in AAX host from one input file: both formats give the same
// audio, sample for sample.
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

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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
    std::string command = std::string(AU_HOST_TOOL) + " " + bundle_ + " --quiet --input " + input_ +
                          " --output " + auOut + " --block " + blocks;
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

TEST_F(PlayerFormats, BothFormatsRenderTheExampleProjectSampleForSample) {
  // 4229 frames per turn of the second schedule: its changes fall on block
  // boundaries.
  const struct {
    const char* blocks;
    std::vector<std::string> settings;
  } cases[] = {
      {"512", {}},
      {"32,100,4096,1",
       {"Cutoff=0.25", "Resonance=0.75", "Cutoff=0.625@21145", "Mode=0.5@21145", "Gain=0.375@42290",
        "Mode=1@50748", "Bypass=1@59206", "Bypass=0@63435"}},
      {"random:1:4096:7", {"Cutoff=0.125", "Resonance=0.5", "Mode=1"}},
      // Changes inside blocks.
      {"512",
       {"Cutoff=0.25", "Cutoff=0.625@20000", "Mode=0.5@30001", "Gain=0.375@45555", "Bypass=1@60007",
        "Bypass=0@64000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocks);
    HostCommon::CAudioData au, aax;
    std::vector<std::string> aaxSettings;
    for (std::string setting : c.settings)
      aaxSettings.push_back(setting.rfind("Bypass=", 0) == 0 ? "MasterBypassID=" + setting.substr(7)
                                                             : setting);
    Render(c.blocks, c.settings, aaxSettings, au, aax);
    std::string first;
    EXPECT_EQ(Difference(au, aax, first), 0.0) << first;
    double energy = 0.0;
    for (float s : au.channels[0]) energy += double(s) * s;
    EXPECT_GT(energy, 100.0) << "the filter passed sound";
  }
}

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

}  // namespace
