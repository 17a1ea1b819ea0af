/*
 * Feeds known samples to the level measuring engine and checks both its linear state and its
 * outputs in decibels. Settings go in through SetInputParamsValues, which turns times into sample
 * counts at the given rate, so the tests call it before Process. Process updates levels, holds,
 * maxima and clip flags, and ComputeOutputData turns them into four values per channel, limited to
 * the range -60 to 0 dB.
 */
#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/DSP/PeakMeterEngine.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Omber::Audio::DSP::Filters {
namespace {

using E = CPeakMeterEngine;
// In input order: attack, hold, release and meter hold in milliseconds, the hold's falling speed
// in dB per second, then the two reset inputs.
const double kDefaults[E::kInputsCount] = {0, 0, 400, 1500, 15, 0, 0};

// One block of the given samples on each of `channels` channels.
struct Block {
  // Needs at least one channel, because the block length is read from data[0].
  Block(int channels, std::vector<float> samples) : data(channels, std::move(samples)) {
    for (auto& channel : data) pointers.push_back(channel.data());
    streams = std::make_unique<CAudioStreams>(pointers.data(), channels, int(data[0].size()));
  }
  std::vector<std::vector<float>> data;
  std::vector<float*> pointers;
  std::unique_ptr<CAudioStreams> streams;
};

// The outputs of channel c start at index c * kOutputsPerChannel.
std::vector<double> Outputs(const E& meter) {
  CParamsValues values(E::kOutputsPerChannel * meter.GetChannelsCount());
  meter.ComputeOutputData(values);
  std::vector<double> result;
  for (int i = 0; i < values.GetCount(); ++i) result.push_back(values.GetValue(i));
  return result;
}

// At 44100 Hz, 400 ms is 17640 samples and 1500 ms is 66150. Falling 20 dB at 15 dB/s takes 58800.
// The tail is the meter hold plus the fall through the 60 dB range: 66150 + 3 * 58800 = 242550.
TEST(PeakMeterEngineTest, SettingsAndTailFromTheDefaults) {
  E meter(2, -60.0, 0.0, 0.0);
  meter.SetInputParamsValues(kDefaults, 44100.0);
  EXPECT_EQ(meter.GetReleaseSamples(), 17640);
  EXPECT_EQ(meter.GetHoldSamples(), 0);
  EXPECT_EQ(meter.GetMeterHoldSamples(), 66150);
  EXPECT_EQ(meter.GetSamplesPer20dB(), 58800);
  EXPECT_EQ(meter.GetTailSize(44100.0), 242550);
  meter.SetInputParamsValues(kDefaults, 48000.0);
  EXPECT_EQ(meter.GetTailSize(48000.0), 264000);

  // A zero or undefined rate keeps the settings.
  meter.SetInputParamsValues(kDefaults, 0.0);
  meter.SetInputParamsValues(kDefaults, NAN);
  EXPECT_EQ(meter.GetReleaseSamples(), 19200);
}

TEST(PeakMeterEngineTest, SilenceShowsTheFloor) {
  E meter(2, -60.0, 0.0, 0.0);
  meter.SetInputParamsValues(kDefaults, 44100.0);
  Block silence(2, std::vector<float>(64, 0.0f));
  // One channel is flagged silent and the other just holds zeros; both have to show -60 dB, not
  // minus infinity.
  silence.streams->Item(1).SetSilent(true);
  meter.Process(*silence.streams, 2, 64);
  EXPECT_EQ(Outputs(meter), (std::vector<double>{-60, -60, -60, 0, -60, -60, -60, 0}));
}

TEST(PeakMeterEngineTest, KnownSignalLevelsAndClipping) {
  E meter(1, -60.0, 0.0, 0.0);
  meter.SetInputParamsValues(kDefaults, 44100.0);
  Block half(1, std::vector<float>(32, 0.5f));
  meter.Process(*half.streams, 1, 32);
  const double halfDb = 20.0 * std::log10(0.5);
  std::vector<double> out = Outputs(meter);
  EXPECT_NEAR(out[E::kPeak], halfDb, 1e-12);
  EXPECT_NEAR(out[E::kPeakHold], halfDb, 1e-12);
  EXPECT_NEAR(out[E::kPeakMax], halfDb, 1e-12);
  EXPECT_EQ(out[E::kClipped], 0.0);

  // Exactly full scale, of either sign, is not clipping. Only a magnitude above 1 sets the flag,
  // and the shown peak then stops at 0 dB.
  Block fullScale(1, {1.0f, -1.0f});
  meter.Process(*fullScale.streams, 1, 2);
  EXPECT_EQ(Outputs(meter)[E::kClipped], 0.0);
  Block over(1, {-2.0f});
  meter.Process(*over.streams, 1, 1);
  out = Outputs(meter);
  EXPECT_EQ(out[E::kClipped], 1.0);
  EXPECT_EQ(out[E::kPeak], 0.0);
  EXPECT_EQ(out[E::kPeakMax], 0.0);
}

TEST(PeakMeterEngineTest, HoldValueStaysThenFallsAtItsSpeed) {
  E meter(1, -60.0, 0.0, 0.0);
  meter.SetInputParamsValues(kDefaults, 1000.0);  // 1500 samples of hold, 15 dB per 1000 samples
  Block peak(1, {1.0f});
  meter.Process(*peak.streams, 1, 1);
  Block silence(1, std::vector<float>(1500, 0.0f));
  meter.Process(*silence.streams, 1, 1500);
  // The peak is still exactly 1.0 after 1500 silent samples. The next 1000 samples are one second
  // at this rate, hence a fall of 15 dB.
  EXPECT_EQ(meter.GetHold(0).value, 1.0);
  Block second(1, std::vector<float>(1000, 0.0f));
  meter.Process(*second.streams, 1, 1000);
  EXPECT_NEAR(Outputs(meter)[E::kPeakHold], -15.0, 0.05);
}

// A reset fires when its input changes, in either direction, and not while it stays at one value.
// Both 0 to 1 and 1 to 0 therefore clear the clip flags.
TEST(PeakMeterEngineTest, ResetsActOnEdges) {
  E meter(2, -60.0, 0.0, 0.0);
  double values[E::kInputsCount];
  std::copy(std::begin(kDefaults), std::end(kDefaults), values);
  meter.SetInputParamsValues(values, 44100.0);
  Block over(2, {1.5f});
  auto clipCount = [&] { return int(meter.GetLevel(0).clipped) + int(meter.GetLevel(1).clipped); };

  meter.Process(*over.streams, 2, 1);
  ASSERT_EQ(clipCount(), 2);
  values[E::kClipReset] = 1;
  meter.SetInputParamsValues(values, 44100.0);
  EXPECT_EQ(clipCount(), 0);
  meter.Process(*over.streams, 2, 1);
  meter.SetInputParamsValues(values, 44100.0);  // the same state again: kept
  EXPECT_EQ(clipCount(), 2);
  values[E::kClipReset] = 0;
  meter.SetInputParamsValues(values, 44100.0);
  EXPECT_EQ(clipCount(), 0);

  values[E::kMaxPeakReset] = 1;
  meter.SetInputParamsValues(values, 44100.0);
  EXPECT_EQ(meter.GetLevel(1).maximum, 0.0);

  meter.Process(*over.streams, 2, 1);
  // ResetState clears the level and the held value but keeps the clip flag and the maximum, which
  // only their own reset inputs clear.
  meter.ResetState();
  EXPECT_EQ(meter.GetLevel(0).level, 0.0);
  EXPECT_EQ(meter.GetHold(0).value, 0.0);
  EXPECT_TRUE(meter.GetLevel(0).clipped);
  EXPECT_EQ(meter.GetLevel(0).maximum, 1.5);
}

TEST(PeakMeterEngineTest, FewerStreamsOrSamplesThanAskedAreNotOverrun) {
  E meter(4, -60.0, 0.0, 0.0);
  meter.SetInputParamsValues(kDefaults, 44100.0);
  Block two(2, {0.25f, 0.5f});
  // Two streams of two samples are offered as four channels of 1000. Channel 1 ends on its last
  // sample, 0.5, and channel 2 stays at 0.
  meter.Process(*two.streams, 4, 1000);
  EXPECT_EQ(meter.GetLevel(1).level, 0.5);
  EXPECT_EQ(meter.GetLevel(2).level, 0.0);
}

}  // namespace
}  // namespace Omber::Audio::DSP::Filters
