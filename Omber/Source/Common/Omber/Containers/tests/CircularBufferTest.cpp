/*
 * Checks how a requested ring size is rounded up to a power of two, how the mask follows from it,
 * and what a resize keeps.
 */
#include <Omber/Containers/CircularBuffer.h>

#include <gtest/gtest.h>

#include <climits>

using Omber::Core::TCircularBuffer;

TEST(CircularBuffer, SizesArePowersOfTwo) {
  TCircularBuffer<float> ring;
  EXPECT_EQ(ring.GetCount(), 1);
  EXPECT_EQ(ring.GetMask(), 0);
  EXPECT_EQ(ring.GetPosition(), 0);
  // Requests of 0 or below give 1, while 1 itself gives 2; other powers of two stay as they are.
  const struct {
    int n, size;
  } cases[] = {{5, 8}, {8, 8}, {1, 2}, {0, 1}, {2, 2}, {3, 4}, {1025, 2048}, {-3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    ring.SetCount(c.n);
    EXPECT_EQ(ring.GetCount(), c.size);
    EXPECT_EQ(ring.GetMask(), c.size - 1);
  }
  // Sizes that no int power of two can hold saturate at the largest one.
  EXPECT_EQ(TCircularBuffer<float>::RoundUpToPowerOfTwo((1 << 30) + 1), 1 << 30);
  EXPECT_EQ(TCircularBuffer<float>::RoundUpToPowerOfTwo(INT_MAX), 1 << 30);
}

TEST(CircularBuffer, SameSizeKeepsBufferAndContents) {
  TCircularBuffer<float> ring;
  ring.SetCount(5);
  ring.SetPosition(6);
  float* buffer = ring.GetBuffer();
  ring[ring.GetPosition()] = 3.0f;
  ring.SetCount(7);  // still 8
  EXPECT_EQ(ring.GetBuffer(), buffer);
  EXPECT_EQ(ring[14], 3.0f);  // 14 & 7 == 6
  // 9 rounds up to 16, a real resize: the 3.0f written at slot 6 is gone.
  ring.SetCount(9);
  EXPECT_EQ(ring.GetPosition(), 6);  // the position is the users'
  EXPECT_EQ(ring.GetBuffer()[6], 0.0f);
}
