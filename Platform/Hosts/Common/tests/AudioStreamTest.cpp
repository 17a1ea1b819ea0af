/*
 * Checks the block-by-block side of audio handling: length after resampling, feeding input in
 * blocks, reading files, mixing channels down and replacing an output file. A feed is used in a
 * loop of Remaining, Channel and Consume until no frames are left. A file sink is used in the
 * order Open, Write, Close, and the new audio takes the place of the earlier file only when Close
 * succeeds. Tests that touch the disk each use their own temporary folder.
 */
#include <Platform/Hosts/Common/AudioFile.h>
#include <Platform/Hosts/Common/AudioStream.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace HostCommon;

TEST(AudioStream, ResampledLengthIsTheRoundedProductOfLengthAndRatio) {
  const struct {
    double from, to, seconds;
    std::int64_t frames;
  } cases[] = {
      {44100, 48000, 3.0, 144000},  // 132300 * 48000 / 44100 exactly
      {48000, 44100, 1.0, 44100},     {44100, 96000, 0.5, 48000},
      {48000, 44100, 7.0 / 48000, 6},  // 7 * 0.91875 = 6.43
      {8000, 768000, 0.01, 7680},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    CAudioData data = MakeTestSignal(c.from, 2, c.seconds);
    std::string error;
    ASSERT_TRUE(ResampleAudio(data, c.to, error)) << error;
    // The count must match to the frame. For the last case, 0.01 s at 8000 Hz is 80 frames, and 80
    // * 768000 / 8000 = 7680.
    EXPECT_EQ(data.GetFrameCount(), c.frames);
    EXPECT_EQ(data.channels[1].size(), data.channels[0].size());
  }
}

TEST(AudioStream, TheFeedGivesTheInputBlockByBlockThenTheTailInSilence) {
  const CAudioData input = MakeTestSignal(48000, 1, 0.1);  // 4800 frames
  // The sizes make blocks end in different places relative to the 4800 input frames. With blocks
  // of 4096 and 5000 extra frames the total is 9800, read as 4096, 4096 and 1608; the second block
  // holds the last 704 input frames followed by silence.
  const struct {
    int channels, maxBlock;
    std::int64_t extra;
  } cases[] = {{1, 512, 0}, {2, 100, 37}, {1, 4096, 5000}, {3, 1, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxBlock) + " + " + std::to_string(c.extra));
    CMemorySource source(input);
    CInputFeed feed(source, c.channels, c.maxBlock, c.extra);
    // The input is mono, so with two or three channels every feed channel must carry a copy of it.
    std::vector<std::vector<float>> seen(static_cast<size_t>(c.channels));
    // Remaining counts the silent tail as well as the input. The channel pointers are fetched
    // again for each block, since Consume moves the feed on.
    for (std::int64_t remaining; (remaining = feed.Remaining()) > 0;) {
      const int block = static_cast<int>(std::min<std::int64_t>(remaining, c.maxBlock));
      for (int ch = 0; ch < c.channels; ++ch)
        seen[static_cast<size_t>(ch)].insert(seen[static_cast<size_t>(ch)].end(), feed.Channel(ch),
                                             feed.Channel(ch) + block);
      feed.Consume(block);
    }
    for (const auto& channel : seen) {
      ASSERT_EQ(static_cast<std::int64_t>(channel.size()), input.GetFrameCount() + c.extra);
      EXPECT_TRUE(std::equal(input.channels[0].begin(), input.channels[0].end(), channel.begin()));
      EXPECT_TRUE(std::all_of(channel.begin() + input.GetFrameCount(), channel.end(),
                              [](float s) { return s == 0.0f; }));
    }
  }
}

TEST(AudioStream, AFileDeclaringMoreFramesThanItHoldsIsReadForWhatItHolds) {
  pf::testing::CTempFolder dir;
  const std::string path = (dir / "long.flac");
  {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> samples(1000, 0.25f);
    ASSERT_EQ(sf_writef_float(file, samples.data(), 1000), 1000);
    // Closing finishes the file, header included, so the bytes patched below are the final ones.
    sf_close(file);
  }
  // The stream information block's 36-bit total: 2^36 - 1 frames.
  std::fstream bytes(path, std::ios::in | std::ios::out | std::ios::binary);
  std::vector<char> head(26);
  ASSERT_TRUE(bytes.read(head.data(), 26));
  ASSERT_EQ(std::string(head.data(), 4), "fLaC");
  // The upper four bits of byte 21 belong to the field before the total and must stay as they are.
  // Its lower four bits and the four bytes after it make up the 36.
  head[21] = static_cast<char>(head[21] | 0x0F);
  for (int i = 22; i < 26; ++i) head[i] = static_cast<char>(0xFF);
  bytes.seekp(0);
  bytes.write(head.data(), 26);
  // The patched bytes may still sit in the stream's buffer; closing writes them out before the
  // file is opened again.
  bytes.close();

  CAudioData data;
  std::string error;
  ASSERT_TRUE(ReadAudioFile(path, data, error)) << error;
  // The length comes from the frames actually decoded. Memory sized by the declared count would be
  // about 275 GB for this mono file of floats.
  EXPECT_EQ(data.GetFrameCount(), 1000);
  CAudioFileSource source;
  ASSERT_TRUE(source.Open(path, error)) << error;
  // The source reports the declared count unchanged, so it is an expectation and not a promise of
  // how many frames will arrive.
  EXPECT_EQ(source.GetExpectedFrames(), (std::int64_t(1) << 36) - 1);
}

TEST(AudioStream, AnInputThatIsNoAudioFileIsNamedWithTheReason) {
  pf::testing::CTempFolder dir;
  std::ofstream(dir / "notes.txt") << "not audio";
  struct CCase {
    std::string path;
    std::string error;
  };
  for (const CCase& test :
       {CCase{dir.Path(), dir.Path() + ": a folder, not an audio file"},
        CCase{dir / "notes.txt", dir / "notes.txt: Format not recognised."},
        CCase{dir / "missing.wav", dir / "missing.wav: System error : No such file or directory."}}) {
    CAudioFileSource source;
    std::string error;
    EXPECT_FALSE(source.Open(test.path, error));
    // The whole message is compared. For the last two cases, the words after the path are
    // libsndfile's own.
    EXPECT_EQ(error, test.error);
  }
}

TEST(AudioStream, MixDownAveragesTheChannelsFoldedOntoEachOutput) {
  CAudioData data;
  data.sampleRate = 48000;
  data.Resize(5, 3);
  // Each channel holds one constant, the square of its number, so a channel folded onto the wrong
  // output would change that output's average.
  for (int c = 0; c < 5; ++c)
    for (int i = 0; i < 3; ++i) data.channels[c][i] = static_cast<float>((c + 1) * (c + 1));
  MixDownChannels(data, 2);
  ASSERT_EQ(data.GetChannelCount(), 2);
  EXPECT_EQ(data.channels[0], std::vector<float>(3, 35.0f / 3.0f));  // channels 1, 3, 5: 1, 9, 25
  EXPECT_EQ(data.channels[1], std::vector<float>(3, 10.0f));         // channels 2, 4: 4, 16
}

// A render that fails leaves the output file the user had whole; a finished one replaces it, and
// no temporary file stays beside it either way.
TEST(AudioStream, AnUnclosedWavSinkLeavesTheEarlierFileWhole) {
  pf::testing::CTempFolder dir;
  const std::string path = dir / "out.wav";
  std::string error;
  CAudioData earlier = MakeTestSignal(48000, 1, 0.01);
  ASSERT_TRUE(WriteWavFile(path, earlier, error)) << error;
  const std::vector<float> silence(64, 0.0f);
  const float* channels[2] = {silence.data(), silence.data()};
  {
    // The inner scope destroys this sink without a Close, which stands for a render that stopped
    // halfway.
    CAudioFileSink failed;
    ASSERT_TRUE(failed.Open(path, 48000, 2, error)) << error;
    ASSERT_TRUE(failed.Write(channels, 2, 64));
  }
  CAudioData kept;
  ASSERT_TRUE(ReadAudioFile(path, kept, error)) << error;
  // The earlier file is mono and the abandoned one stereo, so the channel count already tells
  // which of them is in place.
  EXPECT_EQ(kept.GetChannelCount(), 1);
  EXPECT_EQ(kept.channels[0], earlier.channels[0]);
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_NE(entry.path().extension(), ".part") << entry.path();

  CAudioFileSink finished;
  ASSERT_TRUE(finished.Open(path, 48000, 2, error)) << error;
  ASSERT_TRUE(finished.Write(channels, 2, 64));
  ASSERT_TRUE(finished.Close()) << finished.GetError();
  CAudioData replaced;
  ASSERT_TRUE(ReadAudioFile(path, replaced, error)) << error;
  EXPECT_EQ(replaced.GetChannelCount(), 2);
  EXPECT_EQ(replaced.GetFrameCount(), 64);
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}
