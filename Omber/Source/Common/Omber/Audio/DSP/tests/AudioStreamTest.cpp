/*
 * Exercises the stream classes that view or own float buffers, with the silent mark as their main
 * piece of state. Marking a stream silent zeroes its buffer, and asking for writable samples drops
 * the mark, so a test that needs the mark kept writes to the vector directly. The rest covers who
 * owns a buffer after a copy and when a growable stream reallocates.
 */
#include <Omber/Audio/DSP/AudioStreams.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Omber::Audio::DSP;

TEST(AudioStream, SilentMarkZeroesOnceAndWriteAccessClearsIt) {
  std::vector<float> buffer{1, 2, 3, 4};
  CAudioStream stream(buffer.data(), 4);
  stream.SetSilent(true);
  EXPECT_EQ(buffer, (std::vector<float>{0, 0, 0, 0}));
  buffer[0] = 5;  // marking silent again changes nothing
  stream.SetSilent(true);
  EXPECT_EQ(buffer[0], 5);
  stream.SetSilent(false);
  EXPECT_EQ(buffer[0], 5);
  stream.SetSilent(true);
  EXPECT_TRUE(stream.IsSilent());
  stream.GetSamples()[0] = 1;
  EXPECT_FALSE(stream.IsSilent());
}

TEST(AudioStream, ZeroBufferFollowsTheIncrement) {
  std::vector<float> buffer(8, 1.0f);
  // The arguments are buffer, count, offset and increment. With increment 0 all four samples are
  // the one float at index 1; with increment 2 they are indices 0, 2, 4 and 6.
  CAudioStream single(buffer.data(), 4, 1, 0);
  single.ZeroBuffer();
  EXPECT_EQ(buffer, (std::vector<float>{1, 0, 1, 1, 1, 1, 1, 1}));
  std::fill(buffer.begin(), buffer.end(), 1.0f);
  CAudioStream everyOther(buffer.data(), 4, 0, 2);
  everyOther.ZeroBuffer();
  EXPECT_EQ(buffer, (std::vector<float>{0, 1, 0, 1, 0, 1, 0, 1}));
}

TEST(AudioStream, CopiesDuplicateOwnedBuffersAndShareOthers) {
  CAudioStream* owned = CAudioStream::CreateStream(3);
  owned->GetSamples()[2] = 7;
  CAudioStream copy(*owned);
  EXPECT_NE(copy.GetSamples(), owned->GetSamples());
  EXPECT_EQ(copy.GetSamples()[2], 7);
  delete owned;
  EXPECT_EQ(copy.GetSamples()[2], 7);

  CAudioStream emptyOwner(nullptr, 0, 0, 1, true);
  // The stream takes over the array even though it holds zero samples; its copy gets a null buffer
  // instead of a second array.
  emptyOwner.SetOwnedSamples(new float[1], 0, 0, 1);
  CAudioStream emptyCopy(emptyOwner);
  EXPECT_EQ(emptyCopy.GetBuffer(), nullptr);

  float shared[2] = {1, 2};
  CAudioStream sharing(shared, 2);
  CAudioStream sharingCopy(sharing);
  EXPECT_EQ(sharingCopy.GetSamples(), shared);
}

TEST(DynamicAudioStream, SilenceAndGrowth) {
  CDynamicAudioStream stream;
  EXPECT_EQ(stream.GetSamples(), nullptr);
  stream.SetSamplesCount(4);
  for (int i = 0; i < 4; ++i) stream.GetSamples()[i] = 1.0f + i;
  stream.SetSilent(true);
  stream.GetSamples()[1] = 9;  // clears the mark again
  stream.SetSilent(true);
  stream.SetSilent(false);  // unmarking zeroes again
  EXPECT_EQ(stream.GetSamples()[1], 0.0f);
  stream.SetSilent(true);
  stream.SetSamplesCount(6);
  // Growing from 4 to 6 drops the mark even though the old samples are still zero.
  EXPECT_FALSE(stream.IsSilent());
  EXPECT_EQ(stream.GetSamples()[3], 0.0f);
  EXPECT_EQ(stream.GetSamplesCapacity(), 6);
}

TEST(DynamicAudioStream, ShrinkingFreesOnlyWhenAskedAndBeyondTheStep) {
  CDynamicAudioStream stream;
  stream.SetSamplesCount(10);
  stream.SetSamplesCount(5);
  EXPECT_EQ(stream.GetSamplesCapacity(), 10);
  stream.SetSamplesCount(9, true);
  // One spare sample is kept even when freeing is requested. At 8 there are two spare, and the
  // buffer is cut to 8.
  EXPECT_EQ(stream.GetSamplesCapacity(), 10);
  stream.SetSamplesCount(8, true);
  EXPECT_EQ(stream.GetSamplesCapacity(), 8);
}

TEST(DynamicAudioStream, AssignmentCopiesSamplesAndKeepsACloseCapacity) {
  CDynamicAudioStream a, b;
  a.SetSamplesCount(3);
  a.GetSamples()[2] = 4;
  b.SetSamplesCount(4);
  float* before = b.GetSamples();
  b = a;
  // b has room for 4 and needs 3, so its buffer is reused and a pointer taken before the
  // assignment still holds.
  EXPECT_EQ(b.GetSamples(), before);
  EXPECT_EQ(b.GetSamplesCount(), 3);
  EXPECT_EQ(b.GetSamples()[2], 4);
}

TEST(AudioStreams, VectorsOfStreams) {
  CAudioStreams none(5, nullptr, false);
  EXPECT_EQ(none.GetCount(), 0);
  CAudioStreamToStreams nullStream(nullptr);
  EXPECT_EQ(nullStream.GetCount(), 0);

  CEmptyStreams empty(2, 512);
  EXPECT_EQ(empty.GetCount(), 2);
  // Both channels are one object, so they cannot be given different state.
  EXPECT_EQ(&empty.Item(0), &empty.Item(1));
  EXPECT_EQ(empty.Item(1).GetSamplesCount(), 512);
  EXPECT_EQ(empty.Item(1).GetIncrement(), 0);
  EXPECT_TRUE(empty.Item(0).IsSilent());

  float left[2] = {1, 2}, right[2] = {3, 4};
  float* buffers[2] = {left, right};
  CAudioStreams wrapped(buffers, 2, 2);
  EXPECT_EQ(wrapped.Item(1).GetSamples(), right);
  wrapped.GetStream(0).SetSilent(true);
  float other[3] = {5, 6, 7};
  float* next[2] = {other, right};
  wrapped.SetSamples(next, 3);
  // The mark belongs to the stream, not to the buffer: after SetSamples it can stand over samples
  // that are not zero.
  EXPECT_TRUE(wrapped.Item(0).IsSilent());
  EXPECT_EQ(other[0], 5);  // the new buffer is not zeroed
  EXPECT_EQ(wrapped.Item(0).GetSamplesCount(), 3);

  std::unique_ptr<CAudioStreams> created(CAudioStreams::CreateStreams(2, 16));
  EXPECT_TRUE(created->GetStream(1).IsOwned());
}
