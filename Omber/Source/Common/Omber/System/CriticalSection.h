#pragma once
// The framework's only lock: a recursive mutex with priority inheritance.
//
// Thread safety: every operation may be called from any thread. The holding
// thread may lock again and must unlock as many times. A thread that holds
// the lock runs at least at the priority of the highest-priority thread
// blocked on it (the audio thread and lower-priority threads share locks).
// Real-time safety: Lock blocks while another thread holds the lock; TryLock
// and UnLock never block.

#include <Omber/Core/Lock.h>

#include <pthread.h>

namespace Omber::System {

// Called on the acquiring thread after every acquisition of any critical
// section while set, with `blocking` true for Lock and false for a TryLock
// that succeeded; null (the default) calls nothing. Tests set it to count the
// locks a real-time path takes. Set it while no other thread takes critical
// sections.
using LockAcquiredHook = void (*)(bool blocking);
void SetLockAcquiredHook(LockAcquiredHook hook);

class CCriticalSection : public virtual Core::ILock {
 public:
  CCriticalSection();
  ~CCriticalSection() override;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  // Blocks until the calling thread holds the lock (at once when it already does).
  void Lock() override;
  // Releases one level of the calling thread's hold.
  void UnLock() override;
  // Takes the lock without blocking: true when the caller now holds it (also
  // when it already held it; match with UnLock), false when another thread does.
  virtual bool TryLock();

 private:
  pthread_mutex_t mutex_;
};

// A critical section that carries one flag. Read and write `value` while
// holding the lock (or right after a successful TryLock).
class CLockableBool : public CCriticalSection {
 public:
  bool value = true;
};

}  // namespace Omber::System
