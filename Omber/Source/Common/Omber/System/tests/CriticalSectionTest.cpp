/*
 * Checks a recursive lock mainly by probing it from a second thread, because a try by the holder
 * succeeds and tells nothing about whether others are shut out. Each test takes some levels,
 * releases them one by one and probes in between: the lock must stay closed until the last
 * release. The rest covers contention, a forked child, a null guard and a flag that carries its
 * own lock.
 */
#include <Omber/System/CriticalSection.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using Omber::System::CCriticalSection;
using Omber::System::CLockableBool;

namespace {

// A successful try is undone on the same thread, so the probe leaves the lock as it found it. The
// join comes before the read of the plain bool, which therefore needs no atomic.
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
  // Two levels are held here, one from Lock and one from TryLock; this release leaves one, so the
  // next probe must fail.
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
      // The counter is a plain long, so only the lock keeps increments from being lost: 3 threads
      // times 20000 rounds give 60000.
      ++counter;
    }
  };
  std::thread a(work), b(work), c(work);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(counter, 60000);
}

TEST(CriticalSection, AWaiterTakesOverOnlyOnceEveryLevelIsReleased) {
  CCriticalSection lock;
  std::atomic<bool> waiting{false};
  std::atomic<bool> taken{false};
  lock.Lock();
  lock.Lock();
  std::thread waiter([&] {
    waiting = true;
    lock.Lock();
    taken = true;
    lock.UnLock();
  });
  while (!waiting) std::this_thread::yield();
  // The flag is set just before the waiter calls Lock, so the pause gives it time to block there.
  // A pause that is too short only makes the check weaker; it can't make it fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  lock.UnLock();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(taken);
  lock.UnLock();
  waiter.join();
  EXPECT_TRUE(taken);
  // The waiter let go: the lock is free again.
  EXPECT_TRUE(TryLockOnOtherThread(lock));
}

TEST(CriticalSection, AnUnLockByAThreadThatDoesNotHoldTheLockChangesNothing) {
  CCriticalSection lock;
  lock.Lock();
  std::thread other([&] { lock.UnLock(); });
  other.join();
  EXPECT_FALSE(TryLockOnOtherThread(lock));
  lock.UnLock();
  EXPECT_TRUE(TryLockOnOtherThread(lock));
}

// A forked child's thread has its own id: its locks, waits and hand-overs
// work as in the parent (a hang fails the child through its alarm).
TEST(CriticalSection, LocksWorkInAForkedChild) {
  // Using a lock before the fork means that whatever a first use leaves behind in the process is
  // already there when the child is copied.
  CCriticalSection before;
  before.Lock();
  before.UnLock();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(10);
    CCriticalSection lock;
    lock.Lock();
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
      lock.Lock();
      taken = true;
      lock.UnLock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool early = taken;
    lock.UnLock();
    waiter.join();
    // The child reports through its exit status, since a failed expectation in its copy of the
    // process would not reach the parent. _exit also skips the parent's exit handlers and buffered
    // output that the child inherited.
    _exit(!early && taken && lock.TryLock() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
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
