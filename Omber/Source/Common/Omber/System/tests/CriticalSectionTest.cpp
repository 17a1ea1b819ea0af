#include <Omber/System/CriticalSection.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Omber::System::CCriticalSection;
using Omber::System::CLockableBool;

namespace {

bool TryLockOnOtherThread(CCriticalSection& lock) {
  bool taken = false;
  std::thread other([&] {
    taken = lock.TryLock();
    if (taken) lock.UnLock();
  });
  other.join();
  return taken;
}

}  // namespace

TEST(CriticalSection, RecursiveHoldLastsUntilEveryLevelIsReleased) {
  CCriticalSection lock;
  lock.Lock();
  lock.Lock();
  EXPECT_FALSE(TryLockOnOtherThread(lock));
  lock.UnLock();
  EXPECT_FALSE(TryLockOnOtherThread(lock));
  lock.UnLock();
  EXPECT_TRUE(TryLockOnOtherThread(lock));
}

TEST(CriticalSection, TryLockByHolderSucceedsAndCountsAsALevel) {
  CCriticalSection lock;
  lock.Lock();
  EXPECT_TRUE(lock.TryLock());
  lock.UnLock();
  EXPECT_FALSE(TryLockOnOtherThread(lock));
  lock.UnLock();
  EXPECT_TRUE(TryLockOnOtherThread(lock));
}

TEST(CriticalSection, SerialisesThreadsThroughTheInterface) {
  CCriticalSection section;
  Omber::Core::ILock& lock = section;
  long counter = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; ++i) {
      Omber::Core::CLockGuard guard(lock);
      ++counter;
    }
  };
  std::thread a(work), b(work), c(work);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(counter, 60000);
}

TEST(CriticalSection, NullGuardTakesNoLock) {
  Omber::Core::CLockGuard guard(static_cast<Omber::Core::ILock*>(nullptr));
  SUCCEED();
}

TEST(LockableBool, StartsTrueAndIsALock) {
  CLockableBool running;
  ASSERT_TRUE(running.TryLock());
  EXPECT_TRUE(running.value);
  running.value = false;
  running.UnLock();
  running.Lock();
  EXPECT_FALSE(running.value);
  running.UnLock();
}
