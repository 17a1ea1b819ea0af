/*
 * Drives a delay compensator with short blocks whose sample values show their own position, then
 * compares the output sample for sample. Block owns the buffers and the stream wrappers over them,
 * and Data packs one or two Blocks into the process call. The tests initialise the compensator
 * first and set the latency second, since the ring size they expect depends on both. What a
 * channel still holds after one block is carried into the next, so the multi-block tests rely on
 * the order of their calls.
 */
#include <Omber/Audio/DSP/LatencyCompensator.h>
#include <gtest/gtest.h>

#include <vector>

namespace Omber::Audio::DSP {
namespace {

// Channels of float buffers wrapped as streams.
struct Block {
  // The pointers are taken once data has its final size, and the wrapper is built over them last.
  // The tests later assign lists of the same length, which reuses the vectors' storage and keeps
  // these pointers valid.
  Block(int channels, int samples) : data(channels, std::vector<float>(samples, 0.0f)) {
    for (auto& channel : data) pointers.push_back(channel.data());
    streams = std::make_unique<CAudioStreams>(pointers.data(), channels, samples);
  }
  std::vector<std::vector<float>> data;
  std::vector<float*> pointers;
  std::unique_ptr<CAudioStreams> streams;
};

// A null Block becomes a null stream pointer. The tail call uses this to pass no input, and
// RollBuffer to pass no output.
FilterProcessData Data(Block* in, Block* out, int samples) {
  FilterProcessData data;
  data.inputs = in ? in->streams.get() : nullptr;
  data.outputs = out ? out->streams.get() : nullptr;
  data.samplesCount = samples;
  return data;
}

TEST(LatencyCompensatorTest, DelaysByTheLatency) {
  struct Case {
    int latency, ringSize;
    std::vector<float> expected;
  } cases[] = {
      {3, 4, {0, 0, 0, 1, 2}}, {1, 2, {0, 1, 2, 3, 4}}, {0, 1, {1, 2, 3, 4, 5}}, {4, 4, {0, 0, 0, 0, 1}}};
  for (const Case& c : cases) {
    CLatencyCompensator compensator(1);
    compensator.Initialize(0, 1);
    compensator.SetLatency(c.latency);
    EXPECT_EQ(compensator.GetChannel(0).ring.GetCount(), c.ringSize);
    Block in(1, 5), out(1, 5);
    in.data[0] = {1, 2, 3, 4, 5};
    in.pointers[0] = in.data[0].data();
    compensator.Process(Data(&in, &out, 5));
    EXPECT_EQ(out.data[0], c.expected) << c.latency;
  }
}

// Input and output are the same memory here, so a sample must be read before its slot is
// overwritten. With latency 2 the first block leaves 2 and 3 inside, and they open the second
// block's output ahead of 4.
TEST(LatencyCompensatorTest, InPlaceAndAcrossBlocks) {
  CLatencyCompensator compensator(1);
  compensator.Initialize(8, 1);
  compensator.SetLatency(2);
  Block block(1, 3);
  block.data[0] = {1, 2, 3};
  compensator.Process(Data(&block, &block, 3));
  EXPECT_EQ(block.data[0], (std::vector<float>{0, 0, 1}));
  block.data[0] = {4, 5, 6};
  compensator.Process(Data(&block, &block, 3));
  EXPECT_EQ(block.data[0], (std::vector<float>{2, 3, 4}));
}

TEST(LatencyCompensatorTest, RingSizing) {
  CLatencyCompensator compensator(0);
  compensator.Initialize(1024, 2);
  compensator.SetLatency(100);
  // The first Initialize argument acts as a lower bound here: latency 100 alone would get a ring
  // of 128, as the next case shows, but 1024 was asked for.
  EXPECT_EQ(compensator.GetChannel(1).ring.GetCount(), 1024);
  compensator.Initialize(0, 2);
  compensator.SetLatency(100);
  EXPECT_EQ(compensator.GetChannel(0).ring.GetCount(), 128);
  // A negative latency becomes 0. The ring does not shrink with it, which is why channel 1 can be
  // set to 128 further down.
  compensator.SetLatency(-5);
  EXPECT_EQ(compensator.GetChannel(0).latency, 0);

  // A channel's own latency stays within its ring.
  compensator.SetLatencyForChannel(1, 1000);
  EXPECT_EQ(compensator.GetChannel(1).latency, 128);
  compensator.SetLatencyForChannel(1, -3);
  EXPECT_EQ(compensator.GetChannel(1).latency, 0);
  // Channel indexes outside 0..1 are ignored and add no channel.
  compensator.SetLatencyForChannel(7, 3);
  compensator.SetLatencyForChannel(-1, 3);
  EXPECT_EQ(compensator.GetChannelsCount(), 2);
}

// Three channels meet two inputs and four outputs. Channels 0 and 1 are delayed, channel 2 has no
// input and is zeroed and flagged silent, and output 3 belongs to no channel and keeps its
// contents.
TEST(LatencyCompensatorTest, ChannelsBeyondInputsAreSilencedAndBeyondChannelsUntouched) {
  CLatencyCompensator compensator(3);
  compensator.Initialize(4, 3);
  compensator.SetLatency(1);
  Block in(2, 2), out(4, 2);
  in.data[0] = {1, 2};
  in.data[1] = {3, 4};
  // The value 9 occurs in no input, so an output that was never written can be told from one that
  // was zeroed.
  for (auto& channel : out.data) channel = {9, 9};
  compensator.Process(Data(&in, &out, 2));
  EXPECT_EQ(out.data[0], (std::vector<float>{0, 1}));
  EXPECT_EQ(out.data[1], (std::vector<float>{0, 3}));
  EXPECT_TRUE(out.streams->Item(2).IsSilent());
  EXPECT_EQ(out.data[2], (std::vector<float>{0, 0}));
  EXPECT_FALSE(out.streams->Item(3).IsSilent());
  EXPECT_EQ(out.data[3], (std::vector<float>{9, 9}));
}

// The result of ProcessTail tells whether that call still played delayed input. Of the 100 samples
// left, the first call plays 64 and the second 36 followed by zeros, so both return true. The
// third returns false but still fills its buffer with zeros.
TEST(LatencyCompensatorTest, TailPlaysOutTheLastInput) {
  CLatencyCompensator compensator(1);
  compensator.Initialize(100, 1);
  compensator.SetLatency(100);
  Block in(1, 64), out(1, 64);
  for (int block = 0; block < 2; ++block) {
    for (int i = 0; i < 64; ++i) in.data[0][i] = float(block * 64 + i + 1);
    compensator.Process(Data(&in, &out, 64));
  }
  // Input 1..128 went in; 100 samples are still inside: 29..128.
  std::vector<float> played;
  std::vector<bool> results;
  for (int call = 0; call < 3; ++call) {
    results.push_back(compensator.ProcessTail(Data(nullptr, &out, 64)));
    played.insert(played.end(), out.data[0].begin(), out.data[0].end());
  }
  EXPECT_EQ(results, (std::vector<bool>{true, true, false}));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(played[i], float(29 + i)) << i;
  for (int i = 100; i < 192; ++i) ASSERT_EQ(played[i], 0.0f) << i;
}

// RollBuffer feeds the ring without producing output. With latency 3, the samples 2, 3 and 4
// rolled in earlier come out first, followed by 5 from the new block.
TEST(LatencyCompensatorTest, RollBufferThenProcessContinuesWithoutGap) {
  CLatencyCompensator compensator(1);
  compensator.Initialize(4, 1);
  compensator.SetLatency(3);
  Block in(1, 4), out(1, 4);
  in.data[0] = {1, 2, 3, 4};
  compensator.RollBuffer(Data(&in, nullptr, 4));
  in.data[0] = {5, 6, 7, 8};
  compensator.Process(Data(&in, &out, 4));
  EXPECT_EQ(out.data[0], (std::vector<float>{2, 3, 4, 5}));
}

TEST(LatencyCompensatorTest, ShortStreamsAreNotOverrun) {
  CLatencyCompensator compensator(1);
  compensator.Initialize(4, 1);
  compensator.SetLatency(1);
  Block in(1, 2), out(1, 2);
  in.data[0] = {1, 2};
  // The call claims 1000 samples while the streams hold 2, so the stream length has to limit the
  // work.
  compensator.Process(Data(&in, &out, 1000));
  EXPECT_EQ(out.data[0], (std::vector<float>{0, 1}));
}

}  // namespace
}  // namespace Omber::Audio::DSP
