/*
 * Checks a stopwatch against a fake clock that moves only when told, so elapsed times can be
 * compared with exact values; only the last test reads the system clock, and it accepts a wide
 * range. Start begins measuring, Stop freezes the value, and Reset zeroes the watch and leaves it
 * stopped.
 */
#include <Omber/System/PreciseCPUWatch.h>

#include <Omber/System/tests/support/FakeClock.h>

#include <gtest/gtest.h>

using Omber::System::CPreciseCPUWatch;
using Omber::System::Testing::CFakeClock;

TEST(PreciseCPUWatch, NewWatchReadsZeroAndIsStopped) {
  CFakeClock clock;
  // A clock that is not at zero shows that the watch does not report the raw clock value.
  clock.SetMs(5);
  CPreciseCPUWatch watch(clock);
  clock.AdvanceMs(3);
  EXPECT_FALSE(watch.IsRunning());
  EXPECT_EQ(watch.GetElapsedTicks(), 0u);
}

TEST(PreciseCPUWatch, MeasuresWhileRunningAndFreezesWhenStopped) {
  CFakeClock clock;
  CPreciseCPUWatch watch(clock);
  watch.Start();
  clock.AdvanceMs(2.5);
  EXPECT_DOUBLE_EQ(watch.GetElapsedMs(), 2.5);
  watch.Stop();
  clock.AdvanceMs(10);
  EXPECT_DOUBLE_EQ(watch.GetElapsedMs(), 2.5);
  watch.Reset();
  clock.AdvanceMs(10);
  EXPECT_EQ(watch.GetElapsedTicks(), 0u);
  watch.Start();
  clock.AdvanceMs(1);
  EXPECT_DOUBLE_EQ(watch.GetElapsedMs(), 1.0);
}

TEST(PreciseCPUWatch, ConvertsWithTheClockTimebase) {
  // A timebase of 125/3: one tick is 41.67 ns.
  CFakeClock clock(125, 3);
  CPreciseCPUWatch watch(clock);
  // 1 ms is 1,000,000 ns, and 1,000,000 * 3 / 125 = 24000 ticks. Negative times give 0, since
  // ticks are unsigned.
  EXPECT_EQ(watch.MillisecondsToTicks(1.0), 24000u);
  EXPECT_DOUBLE_EQ(watch.TicksToMilliseconds(24000), 1.0);
  EXPECT_EQ(watch.MillisecondsToTicks(0.0), 0u);
  EXPECT_EQ(watch.MillisecondsToTicks(-5.0), 0u);
  watch.Start();
  clock.SetTicks(clock.GetTicks() + 48000);
  EXPECT_DOUBLE_EQ(watch.GetElapsedMs(), 2.0);
}

TEST(PreciseCPUWatch, SystemClockGivesASmallNonNegativeTime) {
  CPreciseCPUWatch watch;
  watch.Start();
  const double elapsed = watch.GetElapsedMs();
  EXPECT_GE(elapsed, 0.0);
  EXPECT_LT(elapsed, 10000.0);
  watch.Reset();
  EXPECT_EQ(watch.GetElapsedTicks(), 0u);
}
