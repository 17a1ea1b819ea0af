#include <Omber/System/CriticalSection.h>

#include <atomic>

#ifndef OMBER_CRITICAL_SECTION_PTHREAD
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#endif

namespace Omber::System {

namespace {

std::atomic<LockAcquiredHook> lockAcquiredHook{nullptr};

void NotifyLockAcquired(bool blocking) {
  if (LockAcquiredHook hook = lockAcquiredHook.load(std::memory_order_relaxed)) hook(blocking);
}

}  // namespace

void SetLockAcquiredHook(LockAcquiredHook hook) {
  lockAcquiredHook.store(hook, std::memory_order_relaxed);
}

#ifdef OMBER_CRITICAL_SECTION_PTHREAD

CCriticalSection::CCriticalSection() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
  pthread_mutex_init(&mutex_, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

CCriticalSection::~CCriticalSection() {
  pthread_mutex_destroy(&mutex_);
}

void CCriticalSection::Lock() {
  pthread_mutex_lock(&mutex_);
  if (depth_++ == 0) holder_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  NotifyLockAcquired(true);
}

// A thread that does not hold the lock changes nothing (and does not reach
// the mutex, which ThreadSanitizer would report).
void CCriticalSection::UnLock() {
  if (holder_.load(std::memory_order_relaxed) != std::this_thread::get_id()) return;
  if (--depth_ == 0) holder_.store(std::thread::id(), std::memory_order_relaxed);
  pthread_mutex_unlock(&mutex_);
}

bool CCriticalSection::TryLock() {
  if (pthread_mutex_trylock(&mutex_) != 0) return false;
  if (depth_++ == 0) holder_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  NotifyLockAcquired(false);
  return true;
}

#else

namespace {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the futex word is a plain 32-bit word");

// The calling thread's kernel id, read once per thread. A forked child's only
// thread has a new id: the fork handler makes it read its own.
thread_local std::uint32_t currentThreadId = 0;

std::uint32_t ReadThreadId() {
  static const int forkHandler = pthread_atfork(nullptr, nullptr, [] { currentThreadId = 0; });
  static_cast<void>(forkHandler);
  currentThreadId = static_cast<std::uint32_t>(gettid());
  return currentThreadId;
}

inline std::uint32_t CurrentThreadId() {
  const std::uint32_t id = currentThreadId;
  return id != 0 ? id : ReadThreadId();
}

long Futex(std::atomic<std::uint32_t>& word, int operation) {
  return syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), operation, 0, nullptr, nullptr, 0);
}

}  // namespace

CCriticalSection::CCriticalSection() = default;

CCriticalSection::~CCriticalSection() = default;

void CCriticalSection::Lock() {
  const std::uint32_t self = CurrentThreadId();
  std::uint32_t word = 0;
  if (word_.compare_exchange_strong(word, self, std::memory_order_acquire, std::memory_order_relaxed)) {
    depth_ = 1;
  } else if ((word & FUTEX_TID_MASK) == self) {
    ++depth_;
  } else {
    // Another thread holds it: the kernel queues this one by priority, lends
    // that priority to the holder and hands the lock over on its release.
    // A wait cut short is waited again; a holder gone without releasing (a
    // thread that ended holding the lock) leaves it held, as with any mutex:
    // the wait goes on without spinning.
    while (Futex(word_, FUTEX_LOCK_PI_PRIVATE) != 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      timespec pause{0, 1000000};
      nanosleep(&pause, nullptr);
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    depth_ = 1;
  }
  NotifyLockAcquired(true);
}

void CCriticalSection::UnLock() {
  const std::uint32_t self = CurrentThreadId();
  if ((word_.load(std::memory_order_relaxed) & FUTEX_TID_MASK) != self) return;
  if (--depth_ > 0) return;
  std::uint32_t word = self;
  if (word_.compare_exchange_strong(word, 0, std::memory_order_release, std::memory_order_relaxed)) return;
  // Threads wait (the kernel set their flag): it hands the lock to the one of
  // highest priority.
  std::atomic_thread_fence(std::memory_order_release);
  while (Futex(word_, FUTEX_UNLOCK_PI_PRIVATE) != 0 && errno == EAGAIN) {
  }
}

bool CCriticalSection::TryLock() {
  const std::uint32_t self = CurrentThreadId();
  std::uint32_t word = 0;
  if (word_.compare_exchange_strong(word, self, std::memory_order_acquire, std::memory_order_relaxed))
    depth_ = 1;
  else if ((word & FUTEX_TID_MASK) == self)
    ++depth_;
  else
    return false;
  NotifyLockAcquired(false);
  return true;
}

#endif

}  // namespace Omber::System
