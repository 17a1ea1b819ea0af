/*
 * Keeps a table per thread of the ranked locks it holds and checks a blocking Lock against it.
 * Lock compares ranks first, then waits on the base lock and only then records itself; TryLock
 * records itself without a check, so later blocking locks are still compared with it. UnLock
 * removes one entry and then releases.
 */
#include <Omber/Audio/Plugin/RankedLock.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace Omber::Audio::Plugin {

namespace {

void AbortOnWrongOrder(const CRankedLock& taken, const CRankedLock& held) {
  std::fprintf(stderr, "lock order: \"%s\" (rank %d) taken while \"%s\" (rank %d) is held\n", taken.GetName(),
               taken.GetRank(), held.GetName(), held.GetRank());
  std::abort();
}

// Atomic, as the handler may be replaced while other threads take locks.
std::atomic<CRankedLock::FailureHandler> failureHandler{&AbortOnWrongOrder};

// The ranked locks the thread holds, one entry per level of holding. Deeper
// nesting than the table holds is not checked.
struct CHeldLocks {
  static constexpr int kCapacity = 32;
  const CRankedLock* locks[kCapacity] = {};
  int count = 0;
  int overflow = 0;

  void Push(const CRankedLock* lock) {
    if (count < kCapacity)
      locks[count++] = lock;
    else
      ++overflow;
  }
  void Pop(const CRankedLock* lock) {
    // Locks are usually released in reverse order; any order is allowed.
    if (overflow == 0 && count > 0 && locks[count - 1] == lock)
      --count;
    else
      PopOther(lock);
  }
  [[gnu::noinline]] void PopOther(const CRankedLock* lock) {
    if (overflow > 0) {
      --overflow;
      return;
    }
    // Removes only the newest entry of the lock, so one taken twice still counts as held after a
    // single release.
    for (int i = count - 1; i >= 0; --i) {
      if (locks[i] != lock) continue;
      for (int j = i; j + 1 < count; ++j) locks[j] = locks[j + 1];
      --count;
      return;
    }
  }
  bool Holds(const CRankedLock* lock) const {
    for (int i = 0; i < count; ++i)
      if (locks[i] == lock) return true;
    return false;
  }
};

thread_local CHeldLocks held;

}  // namespace

CRankedLock::FailureHandler CRankedLock::SetFailureHandler(FailureHandler handler) {
  return failureHandler.exchange(handler != nullptr ? handler : &AbortOnWrongOrder);
}

bool CRankedLock::IsOrderChecked() {
#ifdef OMBER_LOCK_RANK_CHECK
  return true;
#else
  return false;
#endif
}

bool CRankedLock::IsHeldByCurrentThread() const {
  return held.Holds(this);
}

void CRankedLock::Lock() {
#ifdef OMBER_LOCK_RANK_CHECK
  // Checked before waiting, so a wrong order is reported even when the wait would never end. If
  // the handler returns, the lock is taken all the same.
  if (!held.Holds(this)) {
    for (int i = 0; i < held.count; ++i)
      if (held.locks[i]->rank_ >= rank_) failureHandler.load()(*this, *held.locks[i]);
  }
#endif
  CCriticalSection::Lock();
  held.Push(this);
}

void CRankedLock::UnLock() {
  held.Pop(this);
  CCriticalSection::UnLock();
}

bool CRankedLock::TryLock() {
  if (!CCriticalSection::TryLock()) return false;
  held.Push(this);
  return true;
}

}  // namespace Omber::Audio::Plugin
