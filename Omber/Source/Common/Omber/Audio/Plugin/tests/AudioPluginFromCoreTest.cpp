/*
 * Drives CAudioPluginFromCore through its IAudioProcessor interface and checks samples, bypass
 * events and stream handling. The first test feeds the same random input and gain changes to a
 * CHostDriver and to the adapter, then compares their outputs. Where audio runs, the order is
 * Initialize, StartProcess, then one Process call per block, with the stream objects and sample
 * count passed in a FilterProcessData.
 */
#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/Plugin/AudioPluginFromCore.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using namespace Omber;
using namespace Omber::Audio;
using namespace Omber::Audio::Plugin;
using Plugin::Testing::CGainFilter;
using Plugin::Testing::CHostDriver;
using Plugin::Testing::CTestSettings;

namespace {

struct CCount : Core::ICommand {
  void Execute() override { ++count; }
  int count = 0;
};

}  // namespace

// The adapter runs the glues' block sequence: driven through it and through
// the host driver, two instances give the same samples, also when block
// sizes and parameters change from block to block.
TEST(AudioPluginFromCore, GivesTheSameSamplesAsTheInternalsDrivenDirectly) {
  CTestSettings settings;
  // Each side has its own filter and internals, so a ramp running on one cannot disturb the other;
  // only the settings are shared.
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter(2, 4800.0, false)), "Test", &settings);
  CAudioPluginFromCore plugin(new CAudioPluginInternalsBase(
      Plugin::Testing::DataWithFilter(new CGainFilter(2, 4800.0, false)), settings, "Test"));
  IAudioProcessor& processor = plugin.GetProcessor();
  host.Initialize(48000.0, 512, 2, 2);
  DSP::FilterInitData init;
  // Matches the largest entry in sizes and the length of the sample buffers below.
  init.maxBlockSize = 512;
  init.inputsCount = init.outputsCount = 2;
  processor.Initialize(48000.0, init);
  processor.StartProcess();

  std::mt19937 random(7);
  std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
  const int sizes[] = {1, 17, 64, 512, 3, 200, 511, 64, 128, 7};
  std::vector<float> in0(512), in1(512), a0(512), a1(512), b0(512), b1(512);
  for (int round = 0; round < 40; ++round) {
    const int samples = sizes[round % 10];
    for (int n = 0; n < samples; ++n) in0[n] = sample(random), in1[n] = sample(random);
    // Both sides get the new gain before the same block. Round 4, for example, asks for 1.2 in a
    // block of 3 samples, while a slope of 4800 per second at 48 kHz allows 0.1 per sample, so the
    // ramp has to carry on into round 5.
    if (round % 3 == 1) {
      const double gain = (round % 7) * 0.3;
      host.SetParameterInGesture(1, gain);
      processor.AutomateParameter(1, gain);
    }
    const float* inputs[] = {in0.data(), in1.data()};
    float* outputs[] = {a0.data(), a1.data()};
    host.Process(inputs, outputs, samples);

    float* inBuffers[] = {in0.data(), in1.data()};
    float* outBuffers[] = {b0.data(), b1.data()};
    DSP::CAudioStreams inStreams(inBuffers, 2, samples), outStreams(outBuffers, 2, samples);
    DSP::FilterProcessData data;
    data.inputs = &inStreams;
    data.outputs = &outStreams;
    data.samplesCount = samples;
    processor.Process(data);
    for (int n = 0; n < samples; ++n) {
      // The comparison is exact, with no tolerance: both paths must do the same arithmetic with
      // the same block boundaries.
      ASSERT_EQ(a0[n], b0[n]) << "round " << round << " sample " << n;
      ASSERT_EQ(a1[n], b1[n]) << "round " << round << " sample " << n;
    }
  }
  processor.StopProcess();
}

TEST(AudioPluginFromCore, BypassFollowsParameterZeroAndNotifiesRealChanges) {
  CTestSettings settings;
  CAudioPluginFromCore plugin(
      new CAudioPluginInternalsBase(Plugin::Testing::DataWithFilter(new CGainFilter()), settings, "Test"));
  IAudioProcessor& processor = plugin.GetProcessor();
  CCount changed;
  processor.GetBypassChangedEvent()->AddListener(changed);
  processor.SetBypass(true);
  // Repeating the current state raises no event, so the count stays at 1.
  processor.SetBypass(true);
  EXPECT_EQ(changed.count, 1);
  EXPECT_TRUE(processor.IsBypassed());
  // Exactly 0.5 counts as off and 0.7 as on; each flips the state, which takes the count from 1 to
  // 3.
  processor.AutomateParameter(0, 0.5);
  EXPECT_FALSE(processor.IsBypassed());
  processor.AutomateParameter(0, 0.7);
  EXPECT_TRUE(processor.IsBypassed());
  EXPECT_EQ(changed.count, 3);

  const int count = processor.GetParameters().GetCount();
  EXPECT_EQ(count, 3);  // bypass, gain, level
  // The valid indices are 0 to count - 1, so these two calls fall just outside either end and must
  // leave the gain at 1.0.
  processor.AutomateParameter(count, 0.0);
  processor.AutomateParameter(-1, 0.0);
  EXPECT_EQ(processor.GetParameters().Item(1).GetValue(), 1.0);
  EXPECT_EQ(plugin.GetEditor(), nullptr);
  EXPECT_EQ(plugin.GetPresetFileLoader(), nullptr);
  EXPECT_EQ(plugin.GetPresetsManager(), &plugin.GetInternals());
  EXPECT_STREQ(plugin.GetInfo().GetName(), "Gain");
  // The listener is declared after the plugin and so is destroyed before it; removing it here
  // keeps the event from holding a dangling reference.
  processor.GetBypassChangedEvent()->RemoveListener(changed);
}

TEST(AudioPluginFromCore, FewerHostStreamsGetScratchOutputsAndSilentInputs) {
  CTestSettings settings;
  CAudioPluginFromCore plugin(new CAudioPluginInternalsBase(
      Plugin::Testing::DataWithFilter(new CGainFilter(2, 0.0, false)), settings, "Test"));
  IAudioProcessor& processor = plugin.GetProcessor();
  DSP::FilterInitData init;
  init.maxBlockSize = 64;
  // The filter is built for two channels but the host offers one stream each way.
  init.inputsCount = 1;
  init.outputsCount = 1;
  processor.Initialize(44100.0, init);
  processor.StartProcess();
  // The output starts at 9.0, a value unlike either expected result, so a block that wrote nothing
  // would show.
  std::vector<float> in(64, 0.5f), out(64, 9.0f);
  float* inBuffers[] = {in.data()};
  float* outBuffers[] = {out.data()};
  DSP::CAudioStreams inStreams(inBuffers, 1, 64), outStreams(outBuffers, 1, 64);
  DSP::FilterProcessData data;
  data.inputs = &inStreams;
  data.outputs = &outStreams;
  data.samplesCount = 64;
  processor.Process(data);
  EXPECT_EQ(out[10], 0.5f);
  // A block without any input stream is silent: the filter's tail runs.
  data.inputs = nullptr;
  // out still holds 0.5 from the first block, so reading 0.0 proves that this call wrote silence
  // over it.
  processor.Process(data);
  EXPECT_EQ(out[10], 0.0f);
}
