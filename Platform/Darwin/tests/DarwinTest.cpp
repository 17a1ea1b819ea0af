/*
 * Checks the Darwin calls against direct Linux queries, together with their error conventions. The
 * waiting tests sleep on a 32-bit atomic; only one of them needs a second thread, as the others
 * return because of the value, the time-out or a refused argument. Elapsed time is checked only
 * from below, so a slow machine does not fail the test.
 */
#include <Platform/Darwin/Darwin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

TEST(Darwin, MonotonicClockInNanoseconds) {
  mach_timebase_info_data_t info{};
  ASSERT_EQ(mach_timebase_info(&info), 0);
  EXPECT_EQ(info.numer, 1u);
  EXPECT_EQ(info.denom, 1u);
  EXPECT_EQ(mach_timebase_info(nullptr), -1);
  uint64_t a = mach_absolute_time();
  uint64_t b = mach_absolute_time();
  // Two readings may fall on the same nanosecond, so equality is allowed.
  EXPECT_LE(a, b);
}

TEST(Darwin, LogicalProcessorCount) {
  int count = 0;
  size_t size = sizeof(count);
  ASSERT_EQ(sysctlbyname("hw.logicalcpu", &count, &size, nullptr, 0), 0);
  EXPECT_EQ(count, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
  // Starts at 0 to show that a size query ignores the length passed in.
  size_t needed = 0;
  EXPECT_EQ(sysctlbyname("hw.logicalcpu", nullptr, &needed, nullptr, 0), 0);
  EXPECT_EQ(needed, sizeof(int));
  char tiny[2];
  size_t tinySize = sizeof(tiny);
  EXPECT_EQ(sysctlbyname("hw.logicalcpu", tiny, &tinySize, nullptr, 0), -1);
  // The buffer and its size are good here, so only the unknown name can cause the failure.
  EXPECT_EQ(sysctlbyname("hw.memsize", &count, &size, nullptr, 0), -1);
}

TEST(Darwin, ExecutablePathFollowsTheSizeConvention) {
  char expected[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", expected, sizeof(expected) - 1);
  ASSERT_GT(n, 0);
  expected[n] = 0;
  // Four bytes hold three characters and the terminator, too few for the path of this test, so the
  // first call must fail and report the real size.
  uint32_t size = 4;
  char small[4];
  EXPECT_EQ(_NSGetExecutablePath(small, &size), -1);
  EXPECT_EQ(size, static_cast<uint32_t>(n + 1));
  // The reported size already counts the terminator. c_str() is compared below because the
  // string's own length includes that zero.
  std::string path(size, '\0');
  ASSERT_EQ(_NSGetExecutablePath(path.data(), &size), 0);
  EXPECT_STREQ(path.c_str(), expected);
}

TEST(Darwin, WaitOnAddressSleepsUntilWokenAndReturnsAtOnceForAnotherValue) {
  std::atomic<uint32_t> word{1};
  // Another value: no sleep.
  EXPECT_EQ(os_sync_wait_on_address(&word, 2, 4, OS_SYNC_WAIT_ON_ADDRESS_NONE), 0);
  // Nobody sleeps: the wake says so.
  errno = 0;
  EXPECT_EQ(os_sync_wake_by_address_any(&word, 4, OS_SYNC_WAKE_BY_ADDRESS_NONE), -1);
  EXPECT_EQ(errno, ENOENT);

  std::atomic<bool> returned{false};
  // The wait may return without a wake, so the thread tests the word again each time and leaves
  // the loop only when it has changed.
  std::thread sleeper([&] {
    while (word.load() == 1) os_sync_wait_on_address(&word, 1, 4, OS_SYNC_WAIT_ON_ADDRESS_NONE);
    returned = true;
  });
  // Gives the thread time to fall asleep. The next check holds even if it has not started yet,
  // since the word is still 1.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned);
  // The store must come before the wake: a thread woken while the word is still 1 would go back to
  // sleep, with no second wake to follow. If the thread has not slept yet, the kernel sees 2 and
  // does not let it.
  word.store(2);
  // The result is not checked, because the thread may be awake at this moment and the call would
  // then report ENOENT.
  os_sync_wake_by_address_all(&word, 4, OS_SYNC_WAKE_BY_ADDRESS_NONE);
  sleeper.join();
  EXPECT_TRUE(returned);
}

TEST(Darwin, WaitOnAddressWithATimeOutReturnsOnceTheTimeHasPassed) {
  std::atomic<uint32_t> word{1};
  const uint64_t start = mach_absolute_time();
  errno = 0;
  // Nobody wakes the word, which does hold 1, so only the 5 ms time-out can end the sleep.
  EXPECT_EQ(os_sync_wait_on_address_with_timeout(&word, 1, 4, OS_SYNC_WAIT_ON_ADDRESS_NONE,
                                                 OS_CLOCK_MACH_ABSOLUTE_TIME, 5000000),
            -1);
  EXPECT_EQ(errno, ETIMEDOUT);
  // The difference can be compared with nanoseconds directly because the timebase is 1/1.
  EXPECT_GE(mach_absolute_time() - start, 5000000u);
  // The word holds 1, not 2, so this returns 0 at once instead of waiting out the full second.
  EXPECT_EQ(os_sync_wait_on_address_with_timeout(&word, 2, 4, OS_SYNC_WAIT_ON_ADDRESS_NONE,
                                                 OS_CLOCK_MACH_ABSOLUTE_TIME, 1000000000),
            0);
  // Clock 1 is not the supported one, so the call is refused although everything else is valid.
  EXPECT_EQ(os_sync_wait_on_address_with_timeout(&word, 1, 4, OS_SYNC_WAIT_ON_ADDRESS_NONE, 1, 1000), -1);
}

TEST(Darwin, WaitOnAddressRefusesWhatAFutexCannotDo) {
  std::atomic<uint64_t> wide{0};
  std::atomic<uint32_t> word{0};
  // Each call is refused before it reaches the kernel, so none can block. The second matters most:
  // the low 32 bits of 2^40 are 0, which is what the word holds, so a cut value would match and
  // sleep forever.
  for (int result : {os_sync_wait_on_address(&wide, 0, 8, OS_SYNC_WAIT_ON_ADDRESS_NONE),
                     os_sync_wait_on_address(&word, uint64_t{1} << 40, 4, OS_SYNC_WAIT_ON_ADDRESS_NONE),
                     os_sync_wait_on_address(nullptr, 0, 4, OS_SYNC_WAIT_ON_ADDRESS_NONE),
                     os_sync_wake_by_address_any(&word, 8, OS_SYNC_WAKE_BY_ADDRESS_NONE)}) {
    EXPECT_EQ(result, -1);
  }
}

}  // namespace
