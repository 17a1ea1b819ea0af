#include <Platform/Hosts/Common/BlockSchedule.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

using HostCommon::CBlockSchedule;

TEST(BlockSchedule, FixedAndListSizesAndTheLastBlock) {
  CBlockSchedule schedule;
  std::string error;
  ASSERT_TRUE(CBlockSchedule::Parse("32,100,7", schedule, error)) << error;
  EXPECT_EQ(schedule.GetMaxBlockSize(), 100);
  EXPECT_FALSE(schedule.IsFixed());
  const int expected[] = {32, 100, 7, 32, 100};
  for (int size : expected) EXPECT_EQ(schedule.Next(), size);
  EXPECT_EQ(schedule.Next(5), 5);  // never more than what remains
  schedule.Reset();
  EXPECT_EQ(schedule.Next(), 32);
  ASSERT_TRUE(CBlockSchedule::Parse("4096", schedule, error));
  EXPECT_TRUE(schedule.IsFixed());
  EXPECT_EQ(schedule.Next(), 4096);
}

TEST(BlockSchedule, RandomSizesStayInBoundsAndRepeat) {
  CBlockSchedule schedule;
  std::string error;
  ASSERT_TRUE(CBlockSchedule::Parse("random:32:4096:7", schedule, error)) << error;
  EXPECT_EQ(schedule.GetMaxBlockSize(), 4096);
  std::vector<int> first;
  int smallest = 1 << 30, largest = 0;
  for (int i = 0; i < 2000; ++i) {
    first.push_back(schedule.Next());
    smallest = std::min(smallest, first.back());
    largest = std::max(largest, first.back());
  }
  EXPECT_GE(smallest, 32);
  EXPECT_LE(largest, 4096);
  EXPECT_LT(smallest, 200);  // the sizes spread over the range
  EXPECT_GT(largest, 3900);
  schedule.Reset();
  for (int size : first) ASSERT_EQ(schedule.Next(), size);
  CBlockSchedule other;
  ASSERT_TRUE(CBlockSchedule::Parse("random:32:4096:8", other, error));
  int same = 0;
  for (int size : first) same += other.Next() == size;
  EXPECT_LT(same, 20);
}

TEST(BlockSchedule, MalformedSchedulesAreRefused) {
  const char* bad[] = {"",       "0", "-5", "12x", "32,,64", "random:64:32", "random:32", "random:1:2:x",
                       "2000000"};
  for (const char* text : bad) {
    CBlockSchedule schedule(77);
    std::string error;
    EXPECT_FALSE(CBlockSchedule::Parse(text, schedule, error)) << text;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(schedule.Next(), 77);  // left as it was
  }
}

// The last block of a file: whatever the schedule's next size, a block never
// holds more frames than remain, and one that is cut short still uses up its
// turn. Each schedule is asked with 1, size - 1, size and size + 1 frames
// left, where size is the block it would give unbounded.
TEST(BlockSchedule, TheNextBlockIsCutToTheFramesThatRemain) {
  for (const char* text : {"64", "64,100,7", "random:32:4096:7"}) {
    CBlockSchedule schedule;
    std::string error;
    ASSERT_TRUE(CBlockSchedule::Parse(text, schedule, error)) << error;
    for (int turn = 0; turn < 4; ++turn) {
      CBlockSchedule unbounded = schedule;
      const int size = unbounded.Next();
      const int afterwards = unbounded.Next();
      for (std::int64_t remaining :
           {std::int64_t{1}, std::int64_t{size} - 1, std::int64_t{size}, std::int64_t{size} + 1}) {
        if (remaining < 1) continue;
        SCOPED_TRACE(std::string(text) + ", size " + std::to_string(size) + ", remaining " +
                     std::to_string(remaining));
        CBlockSchedule bounded = schedule;
        EXPECT_EQ(bounded.Next(remaining), std::min<std::int64_t>(size, remaining));
        EXPECT_EQ(bounded.Next(), afterwards);
      }
      schedule.Next();
    }
  }
}
