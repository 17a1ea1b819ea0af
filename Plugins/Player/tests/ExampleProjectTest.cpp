// The example player project: its project file loads and its script compiles
// with the AngelScript back-end and filters, amplifies and meters as it says.

#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Audio/DSP/FilterPropertiesVariations.h>
#include <Omber/Audio/DSP/ProcessInfoUtils.h>
#include <Omber/Audio/MIDI/BufferMIDITarget.h>
#include <Omber/Core/MessageLog.h>
#include <Plugins/Filters/ASImpl.h>
#include <Plugins/Player/QlnPlayerProject.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace PluginsFilters {
namespace {

// The build passes this folder in as a macro. It serves as the data folder, so the project file is
// looked for in "Resources/plugin.dat" below it.
const std::string kExample = EXAMPLE_PROJECT_DIR;

// Gathers every message into one text that the assertions print, so a script that fails to compile
// shows its errors in the test output. A null text becomes an empty line.
class CLines : public Omber::Core::IMessageLog {
 public:
  void LogMessage(EMessageType, const char* text, int) override {
    all += std::string(text ? text : "") + "\n";
  }
  std::string all;
};

TEST(ExampleProject, ProjectFileLoads) {
  CQlnPlayerProject project;
  project.SetDataFolderPath(kExample.c_str());
  ASSERT_TRUE(project.AutoLoadProjectFile());
  EXPECT_STREQ(project.GetMetadata().GetProductInfo().GetName(), "Stereo Filter");
  EXPECT_EQ(project.GetMetadata().GetProductInfo().GetCategory(), Omber::Audio::DSP::FilterCategory::kFilter);
  EXPECT_TRUE(project.GetConfig().GetUseCustomParameters());
  const auto& audio = project.GetConfig().GetAudioConfig();
  EXPECT_EQ(Omber::Audio::DSP::ProcessInfoUtils::GetActualConfigurationsCount(audio), 2);
  const auto& stereo = Omber::Audio::DSP::ProcessInfoUtils::GetDefaultConfiguration(audio);
  EXPECT_EQ(stereo.GetInputsInfo().GetCount(), 2);
  EXPECT_EQ(stereo.GetOutputsInfo().GetCount(), 2);
  // The name depends on the disk: without the script in the example's "dsp-scripts" folder the
  // answer would be "default.bin".
  EXPECT_STREQ(project.GenerateDSPFileName().GetChar(), "default.cxx");
}

class ExampleScript : public ::testing::Test {
 protected:
  static constexpr int kBlock = 512;

  // impl_ is already constructed over data_ when this body runs, as member initialisers come
  // first. The values are in place before a test calls Initialize.
  ExampleScript() {
    data_.audioInputsCount = 2;
    data_.audioOutputsCount = 2;
    data_.maxBlockSize = kBlock;
    data_.blockCapacity = kBlock;
    data_.sampleRate = 48000.0;
    data_.firstScriptParamIndex = 7;
    data_.useCustomParameters = true;
  }

  // The peak of the left output in the last of eight blocks of a sine at
  // `frequency` with amplitude 0.5, for the values cutoff, resonance, gain
  // and mode.
  float PeakAfter(double frequency, const std::vector<double>& values) {
    // Reset for each block, so only the last one counts. The seven blocks before it, 7 * 512 =
    // 3584 samples or about 75 ms at 48 kHz, let the filter settle after a change of frequency or
    // values.
    float peak = 0;
    for (int block = 0; block < 8; ++block) {
      std::vector<std::vector<float>> in(2, std::vector<float>(kBlock));
      std::vector<std::vector<float>> out(2, std::vector<float>(kBlock));
      // The sample index runs on across blocks, which keeps the sine continuous. Restarting the
      // phase in each block would add jumps whose spectrum the filter would pass or ring on.
      for (int k = 0; k < kBlock; ++k)
        in[0][k] = in[1][k] = static_cast<float>(
            0.5 * std::sin(2 * M_PI * frequency * (block * kBlock + k) / data_.sampleRate));
      float* inputs[] = {in[0].data(), in[1].data()};
      float* outputs[] = {out[0].data(), out[1].data()};
      Omber::Audio::DSP::CAudioStreams inputStreams(inputs, 2, kBlock);
      Omber::Audio::DSP::CAudioStreams outputStreams(outputs, 2, kBlock);
      Omber::Audio::DSP::CFilterPropertiesVariations variations;
      // Both ends of the block get the same values, so no parameter moves within it. With the
      // first script parameter at 7, cutoff, resonance, gain and mode land at indices 7, 8, 9 and
      // 10 of 11 values.
      for (auto* properties : {&variations.GetBegin(), &variations.GetEnd()}) {
        properties->GetParamsValues().SetCount(data_.firstScriptParamIndex + 4);
        for (int i = 0; i < 4; ++i)
          properties->GetParamsValues().SetValue(data_.firstScriptParamIndex + i, values[i]);
      }
      Omber::Audio::MIDI::CBufferMIDITarget midiOut(16);
      Omber::Audio::DSP::FilterProcessData process;
      process.inputs = &inputStreams;
      process.outputs = &outputStreams;
      process.samplesCount = kBlock;
      process.midiOutput = &midiOut;
      process.propertiesVariations = &variations;
      // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
      // compile in a function that returns float.
      EXPECT_TRUE(impl_.DoProcessBlock(process)) << log_.all;
      peak = 0;
      for (float v : out[0]) peak = std::max(peak, std::fabs(v));
    }
    return peak;
  }

  // The declaration order matters: impl_ is built from data_ and must be destroyed before both
  // data_ and the log it was given.
  QuillonFilter::FilterData data_;
  CLines log_;
  QuillonFilter::CASImpl impl_{data_};
};

TEST_F(ExampleScript, CompilesAndDeclaresItsParameters) {
  ASSERT_TRUE(impl_.Initialize((kExample + "/Resources/dsp-scripts/default.cxx").c_str(), &log_)) << log_.all;
  ASSERT_EQ(impl_.GetInputParamsCount(), 4);
  const char* names[] = {"Cutoff", "Resonance", "Gain", "Mode"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(data_.inputParams[i].name.GetChar(), names[i]);
  EXPECT_STREQ(data_.inputParams[0].unit.GetChar(), "Hz");
  // The names share one string, separated by semicolons, and their position is the parameter's
  // value: 0 low-pass, 1 band-pass, 2 high-pass. Hence the 3 steps.
  EXPECT_STREQ(data_.inputParams[3].enumValues.GetChar(), "Low-pass;Band-pass;High-pass");
  EXPECT_EQ(data_.inputParams[3].steps, 3);
  ASSERT_EQ(impl_.GetOutputParamsCount(), 1);
  EXPECT_STREQ(data_.outputParams[0].name.GetChar(), "Level");
  EXPECT_STREQ(data_.outputParams[0].unit.GetChar(), "dB");
}

// The filter keeps its state from one PeakAfter call to the next, so the order of the checks
// matters wherever a sound rings longer than the settling blocks.
TEST_F(ExampleScript, FiltersInEachModeAppliesTheGainAndMetersTheOutput) {
  ASSERT_TRUE(impl_.Initialize((kExample + "/Resources/dsp-scripts/default.cxx").c_str(), &log_)) << log_.all;
  ASSERT_TRUE(impl_.DoResetState());
  // Low-pass at 1 kHz.
  EXPECT_NEAR(PeakAfter(100, {1000, 0, 0, 0}), 0.5f, 0.03f);
  // The tone lies 12 times above the cutoff. A slope of 6 dB per octave would leave about 0.5 / 12
  // = 0.04 and fail, so the bound demands a steeper filter.
  EXPECT_LT(PeakAfter(12000, {1000, 0, 0, 0}), 0.01f);
  // High-pass at 1 kHz.
  EXPECT_LT(PeakAfter(100, {1000, 0, 0, 2}), 0.01f);
  EXPECT_NEAR(PeakAfter(12000, {1000, 0, 0, 2}), 0.5f, 0.03f);
  // Band-pass: the cutoff passes, both ends are attenuated.
  EXPECT_NEAR(PeakAfter(1000, {1000, 0, 0, 1}), 0.5f, 0.05f);
  EXPECT_LT(PeakAfter(20, {1000, 0, 0, 1}), 0.03f);
  // Resonance lifts the cutoff frequency in low-pass mode.
  EXPECT_GT(PeakAfter(1000, {1000, 100, 0, 0}), 5.0f);
  // +6 dB doubles, and the meter reads the output's peak (from a fresh
  // state: the resonance above still rings).
  ASSERT_TRUE(impl_.DoResetState());
  // 10^(6.0206 / 20) is 2, so the amplitude 0.5 comes out as 1.0, which the meter should show as 0
  // dB.
  EXPECT_NEAR(PeakAfter(100, {1000, 0, 6.0206, 0}), 1.0f, 0.06f);
  ASSERT_TRUE(impl_.DoComputeOutputData());
  // Starts at a value that neither check below accepts, so a call that left it unset would be
  // noticed.
  double level = -100;
  ASSERT_TRUE(impl_.GetOutputParamValue(0, level));
  EXPECT_NEAR(level, 0.0, 0.6);
  // Computing again with no block processed in between shows that a reading uses up the collected
  // peak: the meter falls to its floor of -60 dB instead of repeating 0 dB.
  ASSERT_TRUE(impl_.DoComputeOutputData());
  ASSERT_TRUE(impl_.GetOutputParamValue(0, level));
  EXPECT_EQ(level, -60.0) << "no audio since the last reading";
}

}  // namespace
}  // namespace PluginsFilters
