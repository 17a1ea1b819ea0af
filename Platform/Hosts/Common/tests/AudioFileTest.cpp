/*
 * Checks reading, writing and converting whole audio files held in memory as one float vector per
 * channel. File tests work in a temporary folder and compare what is read back with what was
 * written, or check the error text. The conversion tests change the data in place and compare it
 * with computed values.
 */
#include <Platform/Hosts/Common/AudioFile.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace HostCommon;

TEST(AudioFile, WavRoundTripIsExact) {
  pf::testing::CTempFolder dir;
  CAudioData data;
  data.sampleRate = 48000;
  data.Resize(3, 1000);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 1000; ++i)
      data.channels[c][i] = std::sin(0.01f * i * (c + 1)) * 1.5f;  // above full scale
  data.channels[1][7] = 1e-30f;                                    // subnormal-ish values survive as floats
  std::string error;
  ASSERT_TRUE(WriteWavFile(dir / "out.wav", data, error)) << error;
  CAudioData read;
  ASSERT_TRUE(ReadAudioFile(dir / "out.wav", read, error)) << error;
  EXPECT_EQ(read.sampleRate, 48000);
  // Exact equality needs samples stored as floats: an integer format would clip the peaks near 1.5
  // and round the rest.
  EXPECT_EQ(read.channels, data.channels);
}

TEST(AudioFile, ErrorsNameTheFileAndReason) {
  pf::testing::CTempFolder dir;
  CAudioData data;
  std::string error;
  EXPECT_FALSE(ReadAudioFile(dir / "missing.wav", data, error));
  // rfind limited to position 0 is a starts-with test, so the message must begin with the full
  // path.
  EXPECT_EQ(error.rfind((dir / "missing.wav") + ": ", 0), 0u) << error;
  std::ofstream(dir / "text.wav") << "this is not audio";
  EXPECT_FALSE(ReadAudioFile(dir / "text.wav", data, error));
  EXPECT_NE(error.find("text.wav: "), std::string::npos);
  data = MakeTestSignal(44100, 1, 0.01);
  EXPECT_FALSE(WriteWavFile(dir / "no/such/folder/out.wav", data, error));
  EXPECT_NE(error.find("out.wav: "), std::string::npos);
}

TEST(AudioFile, ResampleKeepsLengthAndTone) {
  CAudioData data;
  data.sampleRate = 44100;
  data.Resize(1, 44100);
  for (int i = 0; i < 44100; ++i)
    data.channels[0][i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 1000.0 * i / 44100));
  std::string error;
  ASSERT_TRUE(ResampleAudio(data, 96000, error)) << error;
  EXPECT_EQ(data.sampleRate, 96000);
  EXPECT_EQ(data.GetFrameCount(), 96000);
  // Well inside the signal the converted tone matches a 1 kHz sine at the new rate.
  double worst = 0.0;
  // The tone has a period of 96 frames at the new rate. A step of 37 shares no factor with 96, so
  // the comparison visits every phase of the sine.
  for (int i = 1000; i < 95000; i += 37)
    worst = std::max(worst, std::fabs(data.channels[0][i] - 0.5 * std::sin(2 * M_PI * 1000.0 * i / 96000)));
  EXPECT_LT(worst, 1e-3);
}

TEST(AudioFile, TestSignalAndChannelMatching) {
  CAudioData data = MakeTestSignal(48000, 2, 1.0);
  ASSERT_EQ(data.GetFrameCount(), 48000);
  EXPECT_EQ(data.channels[0][24000], 0.0f);  // the pause in the middle
  EXPECT_NE(data.channels[0][1000], data.channels[1][1000]);
  EXPECT_EQ(MakeTestSignal(48000, 2, 1.0).channels, data.channels);  // deterministic
  MatchChannelCount(data, 3);
  // The added channel has no input of its own, so it repeats the last existing one.
  EXPECT_EQ(data.channels[2], data.channels[1]);
  MatchChannelCount(data, 1);
  EXPECT_EQ(data.GetChannelCount(), 1);
}
