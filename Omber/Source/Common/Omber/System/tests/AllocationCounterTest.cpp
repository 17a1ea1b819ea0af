#include <Omber/System/CriticalSection.h>
#include <Omber/System/tests/support/AllocationCounter.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using Omber::System::CCriticalSection;
using Omber::System::Testing::CAllocationCounter;

// The counter sees allocations and critical-section acquisitions of its own
// thread between Start and Stop only; a failed TryLock is not an acquisition.
TEST(AllocationCounter, CountsAllocationsAndLocksOfItsThreadWhileStarted) {
  CCriticalSection lock;
  CAllocationCounter counter;
  auto outside = std::make_unique<int>(1);
  lock.Lock();
  lock.UnLock();

  counter.Start();
  auto inside = std::make_unique<int>(2);
  auto array = std::make_unique<int[]>(3);
  lock.Lock();
  EXPECT_TRUE(lock.TryLock());
  std::thread other([&] {
    EXPECT_FALSE(lock.TryLock());
    auto elsewhere = std::make_unique<int>(4);
  });
  other.join();
  lock.UnLock();
  lock.UnLock();
  counter.Stop();
  const long allocationsWhileStarted = counter.GetAllocations();

  auto after = std::make_unique<int>(5);
  lock.Lock();
  lock.UnLock();
  // std::thread allocates its state once on this thread.
  EXPECT_GE(allocationsWhileStarted, 2);
  EXPECT_LE(allocationsWhileStarted, 3);
  EXPECT_EQ(counter.GetAllocations(), allocationsWhileStarted);
  EXPECT_EQ(counter.GetLockAcquisitions(), 2);
  EXPECT_EQ(counter.GetBlockingLockAcquisitions(), 1);
}
