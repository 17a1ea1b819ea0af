#pragma once
// CRankedLock: a critical section with a rank, for locks that nest in a fixed
// order. A thread may block on a lock only while every other lock it holds
// has a lower rank (taking a lock it already holds is always allowed); a
// try never waits and so may come in any order. When the check is built in
// (OMBER_LOCK_RANK_CHECK, on in every build but Release), a blocking Lock in
// the wrong order calls the failure handler, which by default prints both
// locks and aborts, so that a test run fails at the first wrong order.
//
// Threads: as CCriticalSection. Real-time safety: the check reads and writes
// a small per-thread table; it never allocates or blocks.

#include <Omber/System/CriticalSection.h>

namespace Omber::Audio::Plugin {

class CRankedLock : public System::CCriticalSection {
 public:
  // Called with the lock being taken and the held lock of equal or higher rank.
  using FailureHandler = void (*)(const CRankedLock& taken, const CRankedLock& held);

  CRankedLock(int rank, const char* name) : rank_(rank), name_(name) {}

  void Lock() override;
  void UnLock() override;
  bool TryLock() override;

  int GetRank() const { return rank_; }
  const char* GetName() const { return name_; }
  // Whether the calling thread holds this lock.
  bool IsHeldByCurrentThread() const;

  // Whether blocking locks are checked in this build.
  static bool IsOrderChecked();
  // Replaces the failure handler (null restores the default); returns the old one.
  static FailureHandler SetFailureHandler(FailureHandler handler);

 private:
  int rank_;
  const char* name_;
};

}  // namespace Omber::Audio::Plugin
