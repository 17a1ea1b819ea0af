/*
 * Checks the free functions that copy, add, scale, fade, trim and compare streams. Expected
 * results are mostly small hand-computed vectors, while the silence and fade tests sweep many
 * sizes and compare two ways of reaching the same answer. The helper structs build streams over
 * plain vectors, so a test can run a function through the streams and then read the raw floats
 * without touching the silent mark.
 */
#include <Omber/Audio/DSP/AudioStreamsServices.h>
#include <Omber/Math/Function.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace Omber::Audio::DSP;
using namespace Omber::Audio::DSP::AudioStreamsServices;

namespace {
// Plain streams over owned std::vectors.
struct CBuffers {
  // streams points into data and vector points into streams, without owning it. vector is built
  // after the last emplace_back, as growth would move the streams; being declared last, it is also
  // destroyed first.
  CBuffers(int channels, int samples, float value = 0.0f)
      : data(channels, std::vector<float>(samples, value)) {
    streams.reserve(channels);
    for (auto& channel : data) streams.emplace_back(channel.data(), samples);
    vector = std::make_unique<CAudioStreams>(channels, streams.data(), false);
  }
  std::vector<std::vector<float>> data;
  std::vector<CAudioStream> streams;
  std::unique_ptr<CAudioStreams> vector;
};
}  // namespace

TEST(AudioStreamsServices, CopyFromSilenceMarksOrZeroes) {
  CBuffers source(1, 4, 1.0f), exact(1, 4, 7.0f), longer(1, 6, 7.0f);
  source.streams[0].SetSilent(true);
  // The count covers the whole 4-sample destination, so it is marked silent. In the 6-sample one a
  // mark would also wipe the last two 7s, so just the first four samples are zeroed.
  CopyStream(source.streams[0], exact.streams[0], 4);
  EXPECT_TRUE(exact.streams[0].IsSilent());
  CopyStream(source.streams[0], longer.streams[0], 4);
  EXPECT_EQ(longer.data[0], (std::vector<float>{0, 0, 0, 0, 7, 7}));
  EXPECT_FALSE(longer.streams[0].IsSilent());
}

// Contiguous copies and sums run whole: the copy stays bit for bit (NaN
// payloads, signed zeros, denormals), stops at the count, and where the two
// channels share floats keeps the sample-by-sample order.
TEST(AudioStreamsServices, ContiguousCopiesAndSumsOverTheCount) {
  std::vector<float> source(37);
  for (int i = 0; i < 37; ++i) source[std::size_t(i)] = static_cast<float>(i) - 18.5f;
  const std::uint32_t payload = 0x7FC01234u;
  std::memcpy(&source[3], &payload, sizeof payload);
  source[4] = -0.0f;
  source[5] = 1e-41f;
  std::vector<float> copy(40, 9.0f);
  CAudioStream from(source.data(), 37), to(copy.data(), 40);
  CopyStream(from, to, 37);
  // Compared as bytes, because under == a NaN differs from itself and -0.0 equals 0.0.
  EXPECT_EQ(std::memcmp(copy.data(), source.data(), sizeof(float) * 37), 0);
  EXPECT_EQ(copy[37], 9.0f);

  std::vector<float> sum(40, 0.5f);
  CAudioStream into(sum.data(), 40);
  AddToStream(from, into, 36);
  for (int i = 0; i < 36; ++i) {
    if (i == 3) continue;
    EXPECT_EQ(sum[std::size_t(i)], 0.5f + source[std::size_t(i)]) << i;
  }
  EXPECT_TRUE(std::isnan(sum[3]));
  EXPECT_EQ(sum[36], 0.5f);

  std::vector<float> shared{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  CAudioStream early(shared.data(), 8, 0), late(shared.data(), 8, 1);
  // late starts one float after early, so each sample written is the next one read and the first 1
  // spreads up to index 8. A memmove would give 1, 1, 2, 3 and so on.
  CopyStream(early, late, 8);
  EXPECT_EQ(shared, (std::vector<float>{1, 1, 1, 1, 1, 1, 1, 1, 1, 10}));
}

TEST(AudioStreamsServices, MonoSourcesFillOrEmptyWiderDestinations) {
  CBuffers mono(1, 3, 2.0f), filled(2, 3, 5.0f), emptied(2, 3, 5.0f), added(2, 3, 1.0f);
  // CopyStreams repeats a single source channel into both destinations, and AddToStreams adds it
  // to both (1 + 2 = 3). CopyOrEmptyStreams uses it once and silences the other channel.
  CopyStreams(*mono.vector, *filled.vector, 3);
  EXPECT_EQ(filled.data[1], (std::vector<float>{2, 2, 2}));
  CopyOrEmptyStreams(*mono.vector, *emptied.vector, 3);
  EXPECT_EQ(emptied.data[0], (std::vector<float>{2, 2, 2}));
  EXPECT_TRUE(emptied.streams[1].IsSilent());
  EXPECT_EQ(emptied.data[1], (std::vector<float>{0, 0, 0}));
  AddToStreams(*mono.vector, *added.vector, 3);
  EXPECT_EQ(added.data[0], (std::vector<float>{3, 3, 3}));
  EXPECT_EQ(added.data[1], (std::vector<float>{3, 3, 3}));
}

TEST(AudioStreamsServices, MultiplyFlushesDenormalsOnlyBelowUnity) {
  const float denormal = 1e-39f;
  CBuffers halved(1, 1, denormal * 2), doubled(1, 1, denormal / 4);
  // 2e-39 * 0.5 is still denormal and becomes +0. The other case grows 2.5e-40 to 5e-40, also
  // denormal, and keeps it because the factor is above 1.
  MultiplyStream(halved.streams[0], 0.5f, 1);
  EXPECT_EQ(halved.data[0][0], 0.0f);
  EXPECT_FALSE(std::signbit(halved.data[0][0]));
  MultiplyStream(doubled.streams[0], 2.0f, 1);
  EXPECT_EQ(doubled.data[0][0], denormal / 2);
}

TEST(AudioStreamsServices, CrossFadeRamp) {
  CBuffers a(1, 5, 0.0f), b(1, 5, 1.0f), out(1, 5);
  float gain = 0.0f;
  // The output is a * (1 - gain) + b * gain, with gain moving by the step after each sample. Five
  // steps from 0 would end at 1.25, so gain is clamped to 1, and false says that the fade has
  // ended.
  EXPECT_FALSE(CrossFadeStreams(a.streams[0], b.streams[0], out.streams[0], 5, gain, 0.25f));
  EXPECT_EQ(out.data[0], (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(gain, 1.0f);
  gain = 0.5f;
  EXPECT_TRUE(CrossFadeStreams(a.streams[0], b.streams[0], out.streams[0], 1, gain, -0.25f));
  EXPECT_EQ(gain, 0.25f);
  gain = 0.5f;
  EXPECT_TRUE(CrossFadeStreams(a.streams[0], b.streams[0], out.streams[0], 0, gain, 0.25f));
  EXPECT_EQ(gain, 0.5f);
}

TEST(AudioStreamsServices, CrossFadeVectorsReadMissingChannelsAsSilence) {
  CBuffers a(1, 2, 4.0f), b(2, 2, 8.0f), out(2, 2);
  float gain = 0.5f;
  // Channel 0 gives 4 * 0.5 + 8 * 0.5 = 6. a has no channel 1, which leaves 8 * 0.5 = 4.
  CrossFadeStreams(*a.vector, *b.vector, *out.vector, 2, gain, 0.0f, -1);
  EXPECT_EQ(out.data[0], (std::vector<float>{6, 6}));
  EXPECT_EQ(out.data[1], (std::vector<float>{4, 4}));
}

TEST(AudioStreamsServices, EmptinessAgainstAThreshold) {
  CBuffers zeros(1, 4);
  EXPECT_TRUE(IsStreamEmpty(zeros.streams[0], 0.0f));
  CEmptyStream constant(4);
  EXPECT_TRUE(IsStreamEmpty(constant, 0.0f));  // marked silent by its zero value
  float value = 0.0f;
  CAudioStream constantUnmarked(&value, 4, 0, 0);
  // With increment 0 every sample is this one zero, yet without the silent mark the stream is not
  // reported as empty.
  EXPECT_FALSE(IsStreamEmpty(constantUnmarked, 0.0f));

  CBuffers one(1, 64);
  one.data[0][10] = 1.0f;
  // The start is an index and the length is an index plus one, hence 10 and 11 for the same
  // sample. With nothing beyond the threshold they are the count and 0.
  EXPECT_EQ(ComputeNonEmptyStreamStart(one.streams[0], 1e-10f), 10);
  EXPECT_EQ(ComputeNonEmptyStreamLength(one.streams[0], 1e-10f), 11);
  EXPECT_EQ(ComputeNonEmptyStreamStart(zeros.streams[0], 1e-10f), 4);
  EXPECT_EQ(ComputeNonEmptyStreamLength(zeros.streams[0], 1e-10f), 0);
}

// The silence test scans several samples at a time: one sample at every
// position of streams of every length around the widths it reads, with
// values on either side of the threshold, a NaN (empty, as one sample at a
// time reads it) and a strided channel, decides as the length does.
TEST(AudioStreamsServices, EmptinessAtEveryPositionAgreesWithTheLength) {
  const float threshold = 0.5f;
  const float nan = std::nanf("");
  const float values[] = {0.75f, -0.75f, 0.5f, -0.5f, 0.25f, nan, -nan, 1e30f};
  for (int increment : {1, 2}) {
    for (int count = 1; count <= 37; ++count) {
      for (int position = 0; position < count; ++position) {
        for (float value : values) {
          std::vector<float> buffer(std::size_t(count * increment), 0.25f);
          buffer[std::size_t(position * increment)] = value;
          CAudioStream stream(buffer.data(), count, 0, increment);
          const bool expected = ComputeNonEmptyStreamLength(stream, threshold) == 0;
          ASSERT_EQ(IsStreamEmpty(stream, threshold), expected)
              << "increment " << increment << " count " << count << " position " << position << " value "
              << value;
          // Only values strictly beyond the threshold count, so 0.5 itself is empty. The negated >
          // also makes a NaN empty; fabs(value) <= threshold would not.
          ASSERT_EQ(expected, !(std::fabs(value) > threshold));
        }
      }
    }
  }
  // A NaN threshold: no sample is beyond it, whatever the width read.
  std::vector<float> loud(40, 1.0f);
  CAudioStream stream(loud.data(), 40);
  EXPECT_TRUE(IsStreamEmpty(stream, nan));
  EXPECT_EQ(ComputeNonEmptyStreamLength(stream, nan), 0);
}

TEST(AudioStreamsServices, TrimMovesSharedLeadingSilence) {
  CBuffers streams(2, 100, 1.0f);
  for (int i = 0; i < 30; ++i) streams.data[0][i] = 0.0f;
  for (int i = 0; i < 20; ++i) streams.data[1][i] = 0.0f;
  streams.data[0][99] = 3.0f;
  // Channel 0 starts with 30 silent samples and channel 1 with 20. Both shift by the smaller
  // number to stay aligned, leaving 100 - 20 = 80: old index 30 is now 10, and 99 is now 79.
  EXPECT_EQ(TrimStreams(*streams.vector, true), 80);
  EXPECT_EQ(streams.data[0][9], 0.0f);
  EXPECT_EQ(streams.data[0][10], 1.0f);
  EXPECT_EQ(streams.data[0][79], 3.0f);
  EXPECT_EQ(streams.data[1][0], 1.0f);
  for (int i = 80; i < 100; ++i) EXPECT_EQ(streams.data[0][i], 0.0f);
}

TEST(AudioStreamsServices, EqualityCountRules) {
  CBuffers ten(1, 10, 1.0f), twelve(1, 12, 1.0f);
  EXPECT_TRUE(AreStreamsEqual(ten.streams[0], twelve.streams[0], -1));
  // The first ten samples match, yet an explicit count of 10 gives false where -1 gives true, so
  // the two are not interchangeable for streams of different lengths.
  EXPECT_FALSE(AreStreamsEqual(ten.streams[0], twelve.streams[0], 10));
  twelve.data[0][3] = 2.0f;
  EXPECT_FALSE(AreStreamsEqual(ten.streams[0], twelve.streams[0], -1));
}

TEST(AudioStreamsServices, InterleavedBuffersAndOverlap) {
  std::vector<float> interleaved(128);
  CAudioStream channels[2] = {CAudioStream(interleaved.data(), 64, 0, 2),
                              CAudioStream(interleaved.data(), 64, 1, 2)};
  CAudioStreams stereo(2, channels, false);
  unsigned long count = 0;
  // Offsets 0 and 1 with increment 2 form one block of 64 * 2 = 128 floats. The cast selects the
  // const overload.
  EXPECT_EQ(GetInterleavedData(static_cast<const ConstStreams&>(stereo), &count), interleaved.data());
  EXPECT_EQ(count, 128u);
  EXPECT_EQ(GetInterleavedChannelOffset(stereo, 1), 1);
  CBuffers separate(2, 64);
  EXPECT_EQ(GetInterleavedData(static_cast<const ConstStreams&>(*separate.vector), &count), nullptr);

  std::vector<float> both(8);
  // first covers floats 0 to 3, second 4 to 7 and straddling 3 to 4. Buffers that merely touch do
  // not overlap.
  CAudioStream first(both.data(), 4), second(both.data() + 4, 4), straddling(both.data() + 3, 2);
  EXPECT_FALSE(DoStreamsBuffersOverlap(first, second));
  EXPECT_TRUE(DoStreamsBuffersOverlap(first, straddling));
}

namespace {
// Streams over one part of each channel of `buffers`: samples first .. first + count - 1.
struct CWindow {
  // A window copies nothing: writes land in buffers, which must outlive it. vector is built after
  // the loop, since a growing streams would leave it with a dangling pointer.
  CWindow(CBuffers& buffers, int first, int count) {
    for (auto& channel : buffers.data) streams.emplace_back(channel.data(), count, first);
    vector = std::make_unique<CAudioStreams>(static_cast<int>(streams.size()), streams.data(), false);
  }
  std::vector<CAudioStream> streams;
  std::unique_ptr<CAudioStreams> vector;
};

class CSquare : public Omber::Math::IBaseFunction {
 public:
  double f(double x) const override { return x * x; }
};
}  // namespace

TEST(AudioStreamsServices, FadesSplitIntoBlocksContinueExactlyWhereTheyStopped) {
  struct Case {
    float gain, step;
    int samples;
    bool reverse;
    const Omber::Math::IBaseFunction* shape;
  };
  const CSquare square;
  const Case cases[] = {
      {0.0f, 1.0f / 441.0f, 500, false, nullptr},
      {1.0f, -1.0f / 64.0f, 100, false, nullptr},
      {0.0f, 1.0f / 441.0f, 500, true, nullptr},
      {0.25f, 1.0f / 100.0f, 120, false, &square},
  };
  // These add up to 500, the longest case. The first four add up to 64, so the second case ends
  // its fade exactly on a block edge. Shorter cases finish with blocks clipped to 0.
  const int blocks[] = {10, 1, 30, 23, 36, 100, 0, 200, 100};
  for (const Case& c : cases) {
    CBuffers source(2, c.samples), whole(2, c.samples, 9.0f), split(2, c.samples, 9.0f);
    for (int i = 0; i < c.samples; ++i) {
      source.data[0][i] = 0.5f + 0.001f * i;
      source.data[1][i] = -1.0f;
    }
    auto fade = [&](const CAudioStreams& from, CAudioStreams& to, int count, float& gain) {
      return c.reverse ? ReverseFadeStreams(from, to, count, gain, c.step, c.shape)
                       : FadeStreams(from, to, count, gain, c.step, c.shape);
    };
    float wholeGain = c.gain;
    EXPECT_FALSE(fade(*source.vector, *whole.vector, c.samples, wholeGain));
    EXPECT_EQ(wholeGain, c.step > 0 ? 1.0f : 0.0f);

    float gain = c.gain;
    int done = 0;
    for (int n : blocks) {
      n = std::min(n, c.samples - done);
      // A reverse fade walks from the end, so its blocks come from the end too.
      const int first = c.reverse ? c.samples - done - n : done;
      // gain alone carries the fade from one block to the next. In reverse over 500 samples, the
      // first block covers 490 to 499 and the second just 489.
      CWindow from(source, first, n), to(split, first, n);
      const float before = gain;
      const bool fading = fade(*from.vector, *to.vector, n, gain);
      EXPECT_EQ(fading, gain > 0.0f && gain < 1.0f);
      // An empty block must leave gain alone, or the blocks after it would be shifted along the
      // ramp.
      if (n == 0) {
        EXPECT_EQ(gain, before);
      }
      done += n;
    }
    ASSERT_EQ(done, c.samples);
    EXPECT_EQ(gain, wholeGain);
    // Compared exactly, so a change that rounds the gain differently at a block edge fails here.
    EXPECT_EQ(split.data, whole.data);

    // Every channel follows the same ramp, and the fade lasts 1 / |step|
    // samples give or take the rounding of the float steps.
    int full = -1;
    for (int k = 0; k < c.samples; ++k) {
      const int i = c.reverse ? c.samples - 1 - k : k;
      // Channel 1 of the source is -1 throughout, so this division gives back the applied gain.
      const float g = whole.data[1][i] / -1.0f;
      EXPECT_NEAR(whole.data[0][i], g * source.data[0][i], 1e-6f) << k;
      if (full < 0 && (c.step > 0 ? g == 1.0f : g == 0.0f)) full = k;
    }
    // The shaped case starts at 0.25, so it needs 0.75 / 0.01 = 75 samples to reach 1.
    const float expected = c.shape != nullptr ? 75.0f : (c.step > 0 ? 441.0f : 64.0f);
    EXPECT_NEAR(full, expected, 1.0f);
  }
}

TEST(AudioStreamsServices, FadeRampShapesAndMissingChannels) {
  CBuffers source(1, 5, 2.0f), out(2, 5, 7.0f), shaped(1, 5);
  float gain = 0.0f;
  EXPECT_FALSE(FadeStreams(*source.vector, *out.vector, 5, gain, 0.25f, nullptr));
  EXPECT_EQ(out.data[0], (std::vector<float>{0, 0.5f, 1, 1.5f, 2}));
  EXPECT_EQ(out.data[1], (std::vector<float>{0, 0, 0, 0, 0}));  // no source channel: silence

  const CSquare square;
  gain = 0.0f;
  EXPECT_TRUE(FadeStreams(*source.vector, *shaped.vector, 3, gain, 0.25f, &square));
  // gain is returned unshaped. The steps 0, 0.25 and 0.5 are squared to 0, 0.0625 and 0.25 and
  // multiplied by the source's 2, while gain itself moves on to 0.75.
  EXPECT_EQ(gain, 0.75f);
  EXPECT_EQ(shaped.data[0], (std::vector<float>{0, 0.125f, 0.5f, 0, 0}));

  // Reversed into a longer destination: each stream from its own last sample.
  CBuffers ramp(1, 4), longer(1, 6, 7.0f);
  ramp.data[0] = {1, 2, 3, 4};
  gain = 1.0f;
  EXPECT_TRUE(ReverseFadeStreams(*ramp.vector, *longer.vector, 3, gain, -0.25f, nullptr));
  // Walking back from the end: 4 * 1 = 4, 3 * 0.75 = 2.25 and 2 * 0.5 = 1. Source index 3 pairs
  // with destination index 5, and samples before the count stay 7.
  EXPECT_EQ(longer.data[0], (std::vector<float>{7, 7, 7, 1, 2.25f, 4}));
  EXPECT_EQ(gain, 0.25f);
}
