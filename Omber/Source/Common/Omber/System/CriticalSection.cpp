#include <Omber/System/CriticalSection.h>

#include <atomic>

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
  NotifyLockAcquired(true);
}

void CCriticalSection::UnLock() {
  pthread_mutex_unlock(&mutex_);
}

bool CCriticalSection::TryLock() {
  if (pthread_mutex_trylock(&mutex_) != 0) return false;
  NotifyLockAcquired(false);
  return true;
}

}  // namespace Omber::System
