#pragma once
// The framework's only lock: a recursive mutex with priority inheritance.
//
// Thread safety: every operation may be called from any thread. The holding
// thread may lock again and must unlock as many times; an UnLock by a thread
// that does not hold the lock changes nothing. A thread that holds the lock
// runs at least at the priority of the highest-priority thread blocked on it
// (the audio thread and lower-priority threads share locks).
// Real-time safety: Lock blocks while another thread holds the lock; TryLock
// and UnLock never block.
//
// The lock is the kernel's priority-inheriting futex: a word holding the
// holder's thread id (0 when free) and a flag of waiting threads. Taking a
// free lock and releasing one nobody waits for is one atomic operation on the
// word, with no call into the C library or the kernel (the audio thread takes
// and releases locks every block); the kernel is entered only to wait, queued
// by priority while lending that priority to the holder, and to hand the lock
// to the highest-priority waiter. Under ThreadSanitizer (which knows the C
// library's mutexes but not the kernel's futexes) it is a recursive
// priority-inheriting pthread mutex.

#include <Omber/Core/Lock.h>

#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_THREAD__)
#define OMBER_CRITICAL_SECTION_PTHREAD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OMBER_CRITICAL_SECTION_PTHREAD 1
#endif
#endif

#ifdef OMBER_CRITICAL_SECTION_PTHREAD
#include <pthread.h>

#include <thread>
#endif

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
#ifdef OMBER_CRITICAL_SECTION_PTHREAD
  pthread_mutex_t mutex_;
  // The holder and its count of levels (only the holder writes them).
  std::atomic<std::thread::id> holder_{};
  int depth_ = 0;
#else
  // The futex word, and the holder's count of levels (only the holder
  // touches it).
  std::atomic<std::uint32_t> word_{0};
  int depth_ = 0;
#endif
};

// A critical section that carries one flag. Read and write `value` while
// holding the lock (or right after a successful TryLock).
class CLockableBool : public CCriticalSection {
 public:
  bool value = true;
};

}  // namespace Omber::System
