/*
 * Checks LoadAudioFile against WAV files written on the spot with libsndfile. WriteFile and
 * Expected use one formula, so a loaded sample can be predicted from its channel and frame. A rate
 * of 0 keeps the file's own rate, while 48000 makes the loader resample. The loaded object belongs
 * to the caller, and the failures tested return null.
 */
#include <Omber/Audio/DSP/AudioData.h>
#include <Omber/Audio/DSP/SystemAudioFile.h>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using Omber::Audio::CAudioData;
using Omber::Audio::SystemAudio::LoadAudioFile;

namespace {

// Writes a float WAV file in the temporary folder whose channel c, frame f
// holds (c + 1) x 1000 + f, scaled down to stay within [-1, 1].
std::string WriteFile(const char* name, int channels, int frames, int rate,
                      int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
  std::string path = std::string(testing::TempDir()) + name;
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
  // Samples are interleaved frame by frame: in stereo, channel 1 of frame 2 lands at index 2 x 2 +
  // 1 = 5 and holds 2002 / 65536.
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      samples[std::size_t(f) * channels + c] = ((c + 1) * 1000 + f) / 65536.0f;
  // The call counts frames, not single samples. With zero frames the file is still opened and
  // closed, which gives the failure test its empty file.
  if (frames > 0) sf_writef_float(file, samples.data(), frames);
  sf_close(file);
  return path;
}

// Dividing a small integer by a power of two is exact in float, so the tests without resampling
// can compare for equality.
float Expected(int channel, int frame) {
  return ((channel + 1) * 1000 + frame) / 65536.0f;
}

}  // namespace

TEST(SystemAudioFile, StereoAtTheFileRateKeepsChannelsApart) {
  const std::string path = WriteFile("stereo.wav", 2, 3000, 44100);
  std::unique_ptr<CAudioData> data(LoadAudioFile(path.c_str(), 0));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetSampleRate(), 44100.0);
  EXPECT_EQ(data->GetSamplesCount(), 3000);
  ASSERT_EQ(data->GetChannels().GetCount(), 2);
  for (int f : {0, 1, 1023, 1024, 2999}) {
    EXPECT_EQ(data->GetChannels().Item(0).GetSamples()[f], Expected(0, f));
    EXPECT_EQ(data->GetChannels().Item(1).GetSamples()[f], Expected(1, f));
  }
}

TEST(SystemAudioFile, ResampledLengthIsTruncated) {
  const std::string path = WriteFile("resampled.wav", 2, 3000, 44100);
  std::unique_ptr<CAudioData> data(LoadAudioFile(path.c_str(), 48000));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetSampleRate(), 48000.0);
  // 48000 / 44100 x 3000 is about 3265.3, so 3265 samples are expected.
  EXPECT_EQ(data->GetSamplesCount(), static_cast<long long>(48000.0 / 44100.0 * 3000));
  EXPECT_EQ(data->GetChannels().Item(1).GetSamplesCount(), data->GetSamplesCount());
  // The middle of a slow ramp survives the conversion closely.
  EXPECT_NEAR(data->GetChannels().Item(1).GetSamples()[1600], Expected(1, 1470), 2e-4);
}

TEST(SystemAudioFile, ManyChannelsFitTheReadBuffer) {
  const std::string path = WriteFile("eight.wav", 8, 2500, 48000);
  std::unique_ptr<CAudioData> data(LoadAudioFile(path.c_str(), 0));
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->GetChannels().GetCount(), 8);
  EXPECT_EQ(data->GetChannels().Item(7).GetSamples()[2499], Expected(7, 2499));
}

TEST(SystemAudioFile, FailuresGiveNull) {
  EXPECT_EQ(LoadAudioFile(WriteFile("empty.wav", 2, 0, 44100).c_str(), 0), nullptr);
  EXPECT_EQ(LoadAudioFile((std::string(testing::TempDir()) + "missing.wav").c_str(), 0), nullptr);
  EXPECT_EQ(LoadAudioFile(testing::TempDir().c_str(), 0), nullptr);
  EXPECT_EQ(LoadAudioFile(nullptr, 0), nullptr);
}
