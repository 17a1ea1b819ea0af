/*
 * Checks audio data held in memory from end to end: its WAV bytes on disk, loading them back,
 * copying and resampling. The fixture gives each test a temporary folder and a ramp whose samples
 * encode their channel and frame, so a swapped channel or shifted frame shows up as a wrong
 * number. The byte helpers read the little-endian header without going through the loader, so a
 * mistake shared by writer and reader still shows.
 */
#include <Omber/Audio/DSP/AudioData.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Omber::Audio {
namespace {

class AudioDataTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return temp_ / name; }
  static std::vector<unsigned char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The top byte is widened to unsigned before the shift: as a promoted int, a byte of 128 or more
  // shifted by 24 would reach the sign bit.
  static std::uint32_t U32(const std::vector<unsigned char>& b, int at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
  }
  static int U16(const std::vector<unsigned char>& b, int at) { return b[at] | b[at + 1] << 8; }

  // Channel c holds c * 10 + frame + 0.5.
  static CAudioData Ramp(int channels, int frames, double rate) {
    CAudioData data;
    data.Allocate(channels, frames, rate);
    for (int c = 0; c < channels; ++c) {
      float* samples = data.GetChannelStreams()[c].GetSamples();
      // These values are small halves that float holds exactly, so tests can compare with ==.
      // Channel 1, frame 2 gives 12.5.
      for (int i = 0; i < frames; ++i) samples[i] = float(c * 10 + i) + 0.5f;
    }
    return data;
  }

  // Must stay above folder_, whose initializer calls temp_.Path(): members are built in
  // declaration order.
  System::Testing::CTempFolder temp_;
  const std::string folder_ = temp_.Path();
};

TEST_F(AudioDataTest, WavFileBytesForTwoChannelsOfThreeFrames) {
  const std::string path = Path("small.wav");
  ASSERT_TRUE(DirtySaveWavFile(path.c_str(), Ramp(2, 3, 48000.0)));
  const auto b = Bytes(path);
  // 44 header bytes plus 2 channels * 3 frames * 4 bytes = 68. The RIFF size leaves out its own
  // first 8 bytes, hence 60.
  ASSERT_EQ(b.size(), 68u);
  EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
  EXPECT_EQ(U32(b, 4), 60u);
  EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(U32(b, 16), 16u);
  // Format 3 is IEEE float. A frame is then 2 * 4 = 8 bytes, and 48000 * 8 = 384000 bytes per
  // second.
  EXPECT_EQ(U16(b, 20), 3);
  EXPECT_EQ(U16(b, 22), 2);
  EXPECT_EQ(U32(b, 24), 48000u);
  EXPECT_EQ(U32(b, 28), 384000u);
  EXPECT_EQ(U16(b, 32), 8);
  EXPECT_EQ(U16(b, 34), 32);
  EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
  EXPECT_EQ(U32(b, 40), 24u);
  const float expected[] = {0.5f, 10.5f, 1.5f, 11.5f, 2.5f, 12.5f};
  EXPECT_EQ(std::memcmp(b.data() + 44, expected, sizeof expected), 0);
}

TEST_F(AudioDataTest, WavRateIsTruncatedAndEmptyDataIsHeaderOnly) {
  const std::string path = Path("rate.wav");
  ASSERT_TRUE(DirtySaveWavFile(path.c_str(), Ramp(1, 1, 44100.9)));
  EXPECT_EQ(U32(Bytes(path), 24), 44100u);

  const std::string empty = Path("empty.wav");
  // With channels but no frames the call returns false and still writes the 44-byte header, so a
  // false result does not mean that no file exists.
  EXPECT_FALSE(DirtySaveWavFile(empty.c_str(), Ramp(2, 0, 44100.0)));
  const auto b = Bytes(empty);
  ASSERT_EQ(b.size(), 44u);
  EXPECT_EQ(U32(b, 4), 36u);
  EXPECT_EQ(U32(b, 40), 0u);
}

TEST_F(AudioDataTest, WavWriterRefusesDataItCannotFrame) {
  const std::string noChannels = Path("none.wav");
  // Here the refusal leaves no file behind, unlike the case of channels without frames.
  EXPECT_FALSE(DirtySaveWavFile(noChannels.c_str(), Ramp(0, 10, 44100.0)));
  EXPECT_FALSE(std::ifstream(noChannels).good());

  // The data claims more frames than its channel holds.
  CAudioData shortData = Ramp(1, 4, 44100.0);
  shortData.SetSamplesCount(100);
  const std::string shortPath = Path("short.wav");
  EXPECT_FALSE(DirtySaveWavFile(shortPath.c_str(), shortData));
  EXPECT_FALSE(std::ifstream(shortPath).good());

  EXPECT_FALSE(DirtySaveWavFile((folder_ + "/missing/x.wav").c_str(), Ramp(1, 4, 44100.0)));
}

TEST_F(AudioDataTest, CopiesOwnTheirSamples) {
  CAudioData data = Ramp(2, 4, 44100.0);
  CAudioData copy(data);
  // The cast picks the constructor taking the interface instead of the copy constructor. Both must
  // duplicate the samples, which the later write to the source proves.
  CAudioData converted(static_cast<const DSP::IAudioData&>(data));
  data.GetChannelStreams()[1].GetSamples()[2] = -1.0f;
  for (const CAudioData* other : {&copy, &converted}) {
    EXPECT_EQ(other->GetSamplesCount(), 4);
    EXPECT_EQ(other->GetSampleRate(), 44100.0);
    ASSERT_EQ(other->GetChannels().GetCount(), 2);
    EXPECT_EQ(other->GetChannels().Item(1).GetSamples()[2], 12.5f);
  }
}

TEST_F(AudioDataTest, LoadsWhatItWroteWhateverTheExtensionCase) {
  const std::string path = Path("loop.WAV");
  ASSERT_TRUE(DirtySaveWavFile(path.c_str(), Ramp(2, 5, 22050.0)));
  // A target rate of 0.0 keeps the file's own rate. The caller owns the returned object.
  std::unique_ptr<CAudioData> loaded(LoadAudioFile(path.c_str(), 0.0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetSampleRate(), 22050.0);
  EXPECT_EQ(loaded->GetSamplesCount(), 5);
  ASSERT_EQ(loaded->GetChannels().GetCount(), 2);
  EXPECT_EQ(loaded->GetChannels().Item(1).GetSamples()[4], 14.5f);

  EXPECT_EQ(LoadAudioFile((folder_ + "/absent.wav").c_str(), 0.0), nullptr);
  EXPECT_EQ(LoadAudioFile((folder_ + "/absent.ogg").c_str(), 0.0), nullptr);

  std::unique_ptr<CAudioData> resampled(LoadAudioFile(path.c_str(), 44100.0, ".wav"));
  ASSERT_NE(resampled, nullptr);
  EXPECT_EQ(resampled->GetSampleRate(), 44100.0);
}

TEST_F(AudioDataTest, ResamplingPlansRoundedLength) {
  CAudioData data;
  data.Allocate(2, 1000, 48000.0);
  for (int i = 0; i < 1000; ++i) {
    const float value = float(std::sin(i * 0.01));
    data.GetChannelStreams()[0].GetSamples()[i] = value;
    data.GetChannelStreams()[1].GetSamples()[i] = -value;
  }
  for (EResampleQuality quality : {kResampleQualityLow, kResampleQualityMedium, kResampleQualityHigh}) {
    std::unique_ptr<CAudioData> result(ResampleAudioData(data, 44100.0, quality));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetSampleRate(), 44100.0);
    // 1000 * 44100 / 48000 = 918.75, rounded to 919. The result may come out somewhat shorter, so
    // only a range is checked.
    EXPECT_LE(result->GetSamplesCount(), 919);
    EXPECT_GT(result->GetSamplesCount(), 900);
    ASSERT_EQ(result->GetChannels().GetCount(), 2);
    // A slow sine survives conversion: the middle sample matches the source time.
    const int i = 400;
    // Output sample 400 lies at source position 400 * 48000 / 44100 = 435.4. Channel 1 holds the
    // negated sine, so mixed-up channels would fail.
    EXPECT_NEAR(result->GetChannels().Item(0).GetSamples()[i], std::sin(i * 48000.0 / 44100.0 * 0.01), 0.01);
    EXPECT_NEAR(result->GetChannels().Item(1).GetSamples()[i], -std::sin(i * 48000.0 / 44100.0 * 0.01), 0.01);
  }
  EXPECT_EQ(ResampleAudioData(data, 0.0, kResampleQualityLow), nullptr);
  EXPECT_EQ(ResampleAudioData(CAudioData(), 44100.0, kResampleQualityLow), nullptr);
}

}  // namespace
}  // namespace Omber::Audio
