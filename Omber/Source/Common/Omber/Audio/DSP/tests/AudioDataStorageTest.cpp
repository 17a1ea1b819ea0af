/*
 * Tests the stored form of audio data by writing it to an in-memory stream, rebuilding it and
 * comparing the two. Two layouts are covered: a buffer per channel, and one interleaved block that
 * the channels view by offset and increment. Further tests damage valid forms, declare lengths far
 * beyond what is stored, or give a stream of changes to be completed from previous data. The
 * builders at the top make both layouts from one sample formula, so a mixed-up channel or frame
 * shows as a wrong value.
 */
#include <Omber/Audio/DSP/AudioData.h>
#include <Omber/Serialization/IncrementalMemDataObject.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/System/tests/support/AllocationCounter.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Omber::Audio {
namespace {

using Serialization::CMemDataObject;
using System::Testing::CAllocationProbe;

// `channels` channels of `frames` samples, sample k of channel c = c + k / 8.
float Value(int c, int k) {
  // Eighths are exact in a float, so the tests can compare with equality. The channels filled here
  // have fewer than eight frames, so no two samples of one data share a value: channel 1, frame 2
  // is 1.25, and channel 0 would reach 1.0 at frame 8.
  return float(c) + float(k) / 8.0f;
}

CAudioData Separate(int channels, int frames) {
  CAudioData data;
  data.Allocate(channels, frames, 48000.0);
  // Samples are written at index k without the increment, which relies on Allocate giving
  // contiguous channels.
  for (int c = 0; c < channels; ++c)
    for (int k = 0; k < frames; ++k) data.GetChannelStreams()[c].GetSamples()[k] = Value(c, k);
  return data;
}

// Channels viewing one interleaved block owned by channel 0.
CAudioData Interleaved(int channels, int frames) {
  CAudioData data;
  data.sampleRate = 44100.0;
  data.samplesCount = frames;
  data.channels.SetCount(channels);
  float* block = new float[std::size_t(channels) * frames];
  for (int c = 0; c < channels; ++c) {
    // The last argument makes channel 0 the owner; a second owner would free the same block again.
    // In stereo, channel 1 starts at offset 1 with increment 2, so its frame 2 is float 5 of the
    // block.
    data.channels[c]._SetSamples(block, frames, c, channels, c == 0);
    for (int k = 0; k < frames; ++k) block[k * channels + c] = Value(c, k);
  }
  return data;
}

// Compares layout as well as sound: increments and silence flags must match, and samples are read
// through each stream's own increment. The count checks are ASSERTs because the loops below index
// both sides by the expected counts. A failed ASSERT leaves this helper, not the test that called
// it.
void ExpectSameAudio(const DSP::IAudioData& expected, const DSP::IAudioData& actual) {
  EXPECT_EQ(actual.GetSampleRate(), expected.GetSampleRate());
  ASSERT_EQ(actual.GetSamplesCount(), expected.GetSamplesCount());
  ASSERT_EQ(actual.GetChannels().GetCount(), expected.GetChannels().GetCount());
  for (int c = 0; c < expected.GetChannels().GetCount(); ++c) {
    const DSP::IAudioStream& e = expected.GetChannels().Item(c);
    const DSP::IAudioStream& a = actual.GetChannels().Item(c);
    EXPECT_EQ(a.IsSilent(), e.IsSilent()) << "channel " << c;
    EXPECT_EQ(a.GetIncrement(), e.GetIncrement()) << "channel " << c;
    for (int k = 0; k < expected.GetSamplesCount(); ++k)
      ASSERT_EQ(a.GetSamples()[k * a.GetIncrement()], e.GetSamples()[k * e.GetIncrement()])
          << "channel " << c << " sample " << k;
  }
}

TEST(AudioDataStorageTest, SeparateChannelsStoreTheirSamplesAndSilence) {
  CAudioData data = Separate(2, 5);
  // One sounding and one silent channel in the same data, so the form must record silence per
  // channel.
  data.channels[1].SetSilent(true);
  CMemDataObject stream;
  ASSERT_TRUE(SerializeAudioData(stream, data));

  int count = 0;
  long long frames = 0;
  // Both flags start opposite to the expected value, so a read that leaves them untouched fails
  // the test.
  bool interleaved = true, silent = false;
  EXPECT_TRUE(stream.ReadAttribute("channelsCount", count));
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(stream.ReadAttribute("samplesCount", frames));
  EXPECT_EQ(frames, 5);
  EXPECT_TRUE(stream.ReadAttribute("interleaved", interleaved));
  EXPECT_FALSE(interleaved);
  EXPECT_TRUE(stream.ReadAttribute("audioChannel1Silent", silent));
  EXPECT_TRUE(silent);
  unsigned long size = 0;
  // A null buffer asks for the size in bytes alone: 5 frames at increment 1 are 5 floats.
  EXPECT_TRUE(stream.ReadBinaryAttribute("audioChannel0Samples", nullptr, size));
  EXPECT_EQ(size, 5u * sizeof(float));
  // A silent channel is stored as its flag without samples, and the shared block attribute belongs
  // to the interleaved form.
  EXPECT_FALSE(stream.HasAttribute("audioChannel1Samples"));
  EXPECT_FALSE(stream.HasAttribute("samples"));

  std::unique_ptr<CAudioData> rebuilt(BuildDeSerializedAudioData(stream, nullptr));
  ASSERT_NE(rebuilt, nullptr);
  ExpectSameAudio(data, *rebuilt);
}

TEST(AudioDataStorageTest, InterleavedBlocksRoundTrip) {
  struct Case {
    const char* name;
    std::function<CAudioData()> make;
  };
  // A single contiguous channel belongs here too: with offset 0 and increment 1 it already is an
  // interleaved block of one channel, and the writer is expected to store it as such.
  const Case cases[] = {
      {"stereo", [] { return Interleaved(2, 6); }},
      {"three channels", [] { return Interleaved(3, 4); }},
      {"one contiguous channel", [] { return Separate(1, 7); }},
      {"silent block",
       [] {
         CAudioData data = Interleaved(2, 4);
         // Both channels are silenced, so that the block as a whole is silent.
         data.channels[0].SetSilent(true);
         data.channels[1].SetSilent(true);
         return data;
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const CAudioData data = test.make();
    CMemDataObject stream;
    ASSERT_TRUE(SerializeAudioData(stream, data));
    bool interleaved = false;
    EXPECT_TRUE(stream.ReadAttribute("interleaved", interleaved));
    EXPECT_TRUE(interleaved);
    std::unique_ptr<CAudioData> rebuilt(BuildDeSerializedAudioData(stream, nullptr));
    ASSERT_NE(rebuilt, nullptr);
    ExpectSameAudio(data, *rebuilt);
    // The rebuilt channels view one block again, owned by channel 0, and a
    // copy of the rebuilt data stands on its own.
    EXPECT_TRUE(rebuilt->channels[0].IsOwned());
    const CAudioData copy(*rebuilt);
    // The original goes first, so a copy that merely shared its block would now read freed memory.
    rebuilt.reset();
    ExpectSameAudio(data, copy);
  }
}

TEST(AudioDataStorageTest, ChannelsStridingThroughSeveralBuffersStoreOnlyTheirOwnSamples) {
  // Two stereo blocks seen as four channels: not one interleaved block, so
  // each channel stores frames x 2 floats from its first sample; channel 1's
  // last stored float lies past its block and must not be read.
  const int frames = 3;
  CAudioData data;
  data.sampleRate = 96000.0;
  data.samplesCount = frames;
  data.channels.SetCount(4);
  // Channels 0 and 2 each own a block, and channels 1 and 3 borrow from them. Channel 1 starts at
  // float 1 of a block of 6, so six floats from there would end at index 6, one past the last
  // index 5.
  for (int b = 0; b < 2; ++b) {
    float* block = new float[2 * frames];
    for (int c = 0; c < 2; ++c) {
      data.channels[2 * b + c]._SetSamples(block, frames, c, 2, c == 0);
      for (int k = 0; k < frames; ++k) block[k * 2 + c] = Value(2 * b + c, k);
    }
  }
  CMemDataObject stream;
  ASSERT_TRUE(SerializeAudioData(stream, data));
  unsigned long size = 0;
  EXPECT_TRUE(stream.ReadBinaryAttribute("audioChannel1Samples", nullptr, size));
  EXPECT_EQ(size, frames * 2 * sizeof(float));
  std::unique_ptr<CAudioData> rebuilt(BuildDeSerializedAudioData(stream, nullptr));
  ASSERT_NE(rebuilt, nullptr);
  ExpectSameAudio(data, *rebuilt);
}

TEST(AudioDataStorageTest, EmptyDataIsCompleteWithoutSamples) {
  // One data has frames but no channel, the other channels but no frame. Neither has a sample to
  // store, yet both counts must come back as they were.
  for (const CAudioData& data : {Separate(0, 10), Separate(2, 0)}) {
    CMemDataObject stream;
    ASSERT_TRUE(SerializeAudioData(stream, data));
    std::unique_ptr<CAudioData> rebuilt(BuildDeSerializedAudioData(stream, nullptr));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->GetSamplesCount(), data.GetSamplesCount());
    EXPECT_EQ(rebuilt->GetChannels().GetCount(), data.GetChannels().GetCount());
  }
}

TEST(AudioDataStorageTest, DataShorterThanItsFramesIsNotStored) {
  CAudioData data = Separate(2, 4);
  // Claims 100 frames over channels that hold 4. The writer must notice before its first
  // attribute, so that a refusal leaves no partial form behind.
  data.samplesCount = 100;
  CMemDataObject stream;
  EXPECT_FALSE(SerializeAudioData(stream, data));
  EXPECT_FALSE(stream.HasAttribute("channelsCount"));
}

// Each case writes a good form, damages one aspect of it and expects the reader to return null.
TEST(AudioDataStorageTest, StoredFormsThatDoNotHoldTogetherAreRefused) {
  struct Case {
    const char* name;
    std::function<CAudioData()> make;
    std::function<void(CMemDataObject&)> damage;
  };
  auto separate = [] { return Separate(2, 4); };
  auto interleaved = [] { return Interleaved(2, 4); };
  // Three floats are too few for either layout: a separate channel of 4 frames needs 4, the stereo
  // block needs 8.
  const float three[3] = {1, 2, 3};
  // The stereo block of 4 frames has floats 0 to 7. Offset 2 with increment 2 would put the last
  // frame at 2 + 3 * 2 = 8, and offset 0 with increment 3 would put it at 9, both outside.
  const Case cases[] = {
      {"no channel count", separate, [](CMemDataObject& s) { s.DeleteAttribute("channelsCount"); }},
      {"no length", separate, [](CMemDataObject& s) { s.DeleteAttribute("samplesCount"); }},
      {"no rate", separate, [](CMemDataObject& s) { s.DeleteAttribute("sampleRate"); }},
      {"no layout", separate, [](CMemDataObject& s) { s.DeleteAttribute("interleaved"); }},
      {"negative channel count", separate, [](CMemDataObject& s) { s.WriteAttribute("channelsCount", -1); }},
      {"negative length", separate, [](CMemDataObject& s) { s.WriteAttribute("samplesCount", -4LL); }},
      {"count beyond the channels described", separate,
       [](CMemDataObject& s) { s.WriteAttribute("channelsCount", 1000000000); }},
      {"length beyond a stream", separate,
       [](CMemDataObject& s) { s.WriteAttribute("samplesCount", 1LL << 40); }},
      {"channel samples missing", separate,
       [](CMemDataObject& s) { s.DeleteAttribute("audioChannel1Samples"); }},
      {"channel samples shorter than the frames", separate,
       [&](CMemDataObject& s) {
         s.WriteAttribute("audioChannel0Samples", reinterpret_cast<const unsigned char*>(three),
                          sizeof three);
       }},
      {"zero increment of an own buffer", separate,
       [](CMemDataObject& s) { s.WriteAttribute("audioChannel0Increment", 0); }},
      {"negative increment", interleaved,
       [](CMemDataObject& s) { s.WriteAttribute("audioChannel1Increment", -2); }},
      {"offset missing", interleaved, [](CMemDataObject& s) { s.DeleteAttribute("audioChannel1Offset"); }},
      {"negative offset", interleaved,
       [](CMemDataObject& s) { s.WriteAttribute("audioChannel1Offset", -1); }},
      {"offset past the block", interleaved,
       [](CMemDataObject& s) { s.WriteAttribute("audioChannel1Offset", 2); }},
      {"increment past the block", interleaved,
       [](CMemDataObject& s) { s.WriteAttribute("audioChannel0Increment", 3); }},
      {"block shorter than the frames", interleaved,
       [&](CMemDataObject& s) {
         s.WriteAttribute("samples", reinterpret_cast<const unsigned char*>(three), sizeof three);
       }},
      {"block missing", interleaved, [](CMemDataObject& s) { s.DeleteAttribute("samples"); }},
      {"silent block shorter than the frames", interleaved,
       [](CMemDataObject& s) {
         s.WriteAttribute("silent", true);
         // Channel 1 reaches float 1 + 3 * 2 = 7, so a block of two channels and 4 frames needs a
         // length of 8, not 5.
         s.WriteAttribute("interleavedDataLength", 5LL);
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    CMemDataObject stream;
    ASSERT_TRUE(SerializeAudioData(stream, test.make()));
    std::unique_ptr<CAudioData> intact(BuildDeSerializedAudioData(stream, nullptr));
    // Shows that the form was readable before the damage, so that the null below is due to the
    // damage alone.
    ASSERT_NE(intact, nullptr);
    test.damage(stream);
    std::unique_ptr<CAudioData> rebuilt(BuildDeSerializedAudioData(stream, nullptr));
    EXPECT_EQ(rebuilt, nullptr);
  }
}

// Small stored forms that declare huge lengths: the reader must refuse them
// without first sizing a buffer by the declared length.
TEST(AudioDataStorageTest, DeclaredLengthsAreCheckedBeforeAnythingIsAllocated) {
  const float one[1] = {1};
  const auto bytes = reinterpret_cast<const unsigned char*>(one);
  struct Case {
    const char* name;
    std::function<void(Serialization::IWriteDataStream&)> write;
    const CAudioData* previous;
  };
  // Writes what the one-channel cases share. A case that needs another increment writes the
  // attribute again after this.
  auto header = [](Serialization::IWriteDataStream& s, bool interleaved, long long frames) {
    s.WriteAttribute("channelsCount", 1);
    s.WriteAttribute("samplesCount", frames);
    s.WriteAttribute("sampleRate", 48000.0);
    s.WriteAttribute("interleaved", interleaved);
    s.WriteAttribute("audioChannel0Increment", 1);
  };
  const CAudioData previous = Separate(1, 3);
  const CAudioData previousPair = Separate(2, 3);  // two buffers: not one interleaved block
  // The last two cases write a single attribute and leave the rest to the previous data. Its 3
  // frames at an increment of 1 << 28 would span about 3 GiB of floats, although the length itself
  // is small.
  const Case cases[] = {
      {"separate channel with one stored float",
       [&](auto& s) {
         header(s, false, INT_MAX);
         s.WriteAttribute("audioChannel0Samples", bytes, sizeof one);
       },
       nullptr},
      {"silent separate channel",
       [&](auto& s) {
         header(s, false, INT_MAX);
         s.WriteAttribute("audioChannel0Silent", true);
       },
       nullptr},
      {"interleaved block with one stored float",
       [&](auto& s) {
         header(s, true, INT_MAX);
         s.WriteAttribute("audioChannel0Offset", 0);
         s.WriteAttribute("samples", bytes, sizeof one);
       },
       nullptr},
      {"silent interleaved block",
       [&](auto& s) {
         header(s, true, INT_MAX);
         s.WriteAttribute("audioChannel0Offset", 0);
         s.WriteAttribute("silent", true);
         s.WriteAttribute("interleavedDataLength", static_cast<long long>(INT_MAX));
       },
       nullptr},
      {"interleaved channel repeating its one stored float",
       [&](auto& s) {
         header(s, true, INT_MAX);
         // With increment 0 each frame reads float 0, which is stored, so checking the position of
         // the last sample does not catch the huge length.
         s.WriteAttribute("audioChannel0Increment", 0);
         s.WriteAttribute("audioChannel0Offset", 0);
         s.WriteAttribute("samples", bytes, sizeof one);
       },
       nullptr},
      {"block owner striding far past its one frame",
       [&](auto& s) {
         header(s, true, 1);
         // The single frame lies at float 0 and is stored, but a buffer sized as frames times
         // increment would take 1 << 30 floats, or 4 GiB.
         s.WriteAttribute("audioChannel0Increment", 1 << 30);
         s.WriteAttribute("audioChannel0Offset", 0);
         s.WriteAttribute("samples", bytes, sizeof one);
       },
       nullptr},
      {"incremental length far beyond the previous samples",
       [&](auto& s) { s.WriteAttribute("samplesCount", static_cast<long long>(INT_MAX)); }, &previous},
      {"incremental stride far beyond the previous samples",
       [&](auto& s) { s.WriteAttribute("audioChannel0Increment", 1 << 28); }, &previousPair},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Serialization::CIncrementalMemDataObject stream(nullptr, test.previous != nullptr, nullptr);
    test.write(stream);
    // Created after the form is written, so that the writing does not count towards the largest
    // request.
    CAllocationProbe probe(std::size_t(1) << 30);
    std::unique_ptr<CAudioData> rebuilt(BuildDeSerializedAudioData(stream, test.previous));
    EXPECT_EQ(rebuilt, nullptr);
    // A null result alone proves little, as a failed huge allocation could end in null too.
    // INT_MAX floats would be about 8 GiB, far above this 1 MiB bound, which leaves room for small
    // bookkeeping.
    EXPECT_LE(probe.GetLargestRequest(), std::size_t(1) << 20);
  }
}

TEST(AudioDataStorageTest, SilenceBeyondWhatTheReaderTakesIsNotWritten) {
  // One silent channel seen for 16 Mi + 1 frames through a single float.
  float sample = 0;
  CAudioData data;
  data.sampleRate = 48000.0;
  data.samplesCount = (1 << 24) + 1;
  data.channels.SetCount(1);
  // Increment 0 lets one float stand for the whole length without allocating it. The channel does
  // not own the float, which is a local declared before the data and so outlives it.
  data.channels[0]._SetSamples(&sample, int(data.samplesCount), 0, 0, false);
  data.channels[0].SetSilent(true);
  CMemDataObject stream;
  EXPECT_FALSE(SerializeAudioData(stream, data));
}

// A channel that repeats one sample (increment 0), whether read from an
// interleaved form or made in memory, is written in a form that reads back.
TEST(AudioDataStorageTest, ChannelsRepeatingOneSampleReadBackAfterWriting) {
  // One stored float serves four frames, since increment 0 keeps each frame at offset 0.
  const float constant[1] = {0.25f};
  CMemDataObject stored;
  stored.WriteAttribute("channelsCount", 1);
  stored.WriteAttribute("samplesCount", 4LL);
  stored.WriteAttribute("sampleRate", 48000.0);
  stored.WriteAttribute("interleaved", true);
  stored.WriteAttribute("samples", reinterpret_cast<const unsigned char*>(constant), sizeof constant);
  stored.WriteAttribute("audioChannel0Increment", 0);
  stored.WriteAttribute("audioChannel0Offset", 0);
  std::unique_ptr<CAudioData> fromStored(BuildDeSerializedAudioData(stored, nullptr));
  ASSERT_NE(fromStored, nullptr);

  float sample = 0.5f;
  CAudioData inMemory;
  inMemory.sampleRate = 48000.0;
  inMemory.samplesCount = 3;
  inMemory.channels.SetCount(1);
  // The same repeating layout made by hand, over a local float that the channel must not free.
  inMemory.channels[0]._SetSamples(&sample, 3, 0, 0, false);

  for (const CAudioData* data : {fromStored.get(), &inMemory}) {
    CMemDataObject stream;
    ASSERT_TRUE(SerializeAudioData(stream, *data));
    std::unique_ptr<CAudioData> rebuilt(BuildDeSerializedAudioData(stream, nullptr));
    ASSERT_NE(rebuilt, nullptr);
    ASSERT_EQ(rebuilt->GetSamplesCount(), data->GetSamplesCount());
    const DSP::IAudioStream& channel = rebuilt->GetChannels().Item(0);
    // Each frame is compared with the source's first sample through the rebuilt increment, so the
    // form may keep the repetition or spread it out into a full buffer.
    for (int k = 0; k < data->GetSamplesCount(); ++k)
      EXPECT_EQ(channel.GetSamples()[k * channel.GetIncrement()],
                data->GetChannels().Item(0).GetSamples()[0]);
  }
}

TEST(AudioDataStorageTest, IncrementalReadTakesWhatIsMissingFromThePreviousData) {
  const CAudioData previous = Interleaved(2, 4);
  Serialization::CIncrementalMemDataObject changes(nullptr, true, nullptr);
  // The rate is the one attribute in the stream, so counts, layout and samples have to come from
  // the previous data.
  changes.WriteAttribute("sampleRate", 22050.0);
  std::unique_ptr<CAudioData> rebuilt(BuildDeSerializedAudioData(changes, &previous));
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->GetSampleRate(), 22050.0);
  // The expected result is the previous data with the new rate, which makes the comparison cover
  // all that was not in the stream.
  CAudioData expected(previous);
  expected.sampleRate = 22050.0;
  ExpectSameAudio(expected, *rebuilt);
  // The rebuilt data must have samples of its own: sharing the previous block would tie it to the
  // lifetime of the previous data.
  EXPECT_NE(rebuilt->GetChannels().Item(0).GetSamples(), previous.GetChannels().Item(0).GetSamples());

  // Without a previous data the same stream lacks what a full read needs.
  EXPECT_EQ(BuildDeSerializedAudioData(changes, nullptr), nullptr);

  // One separate channel's samples changed, the other comes from before.
  const CAudioData separate = Separate(2, 3);
  Serialization::CIncrementalMemDataObject oneChannel(nullptr, true, nullptr);
  // These values differ from the sample formula, so a channel 0 taken from the previous data by
  // mistake would show.
  const float fresh[3] = {9, 8, 7};
  oneChannel.WriteAttribute("audioChannel0Samples", reinterpret_cast<const unsigned char*>(fresh),
                            sizeof fresh);
  rebuilt.reset(BuildDeSerializedAudioData(oneChannel, &separate));
  ASSERT_NE(rebuilt, nullptr);
  // Frame 2 tells the sources apart: 7 comes from the stream for channel 0, and 1.25 from the
  // previous data for channel 1.
  EXPECT_EQ(rebuilt->GetChannels().Item(0).GetSamples()[2], 7.0f);
  EXPECT_EQ(rebuilt->GetChannels().Item(1).GetSamples()[2], Value(1, 2));
}

}  // namespace
}  // namespace Omber::Audio
