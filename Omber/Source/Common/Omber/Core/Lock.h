#pragma once
// The lock interface of the framework. Code that only needs mutual exclusion
// takes an ILock reference, or an ILock pointer that may be null for "no
// locking". The one implementation is Omber::System::CCriticalSection.

namespace Omber::Core {

class ILock {
 public:
  virtual void Lock() = 0;
  virtual void UnLock() = 0;
  virtual ~ILock() = default;
};

// Holds a lock for the lifetime of the guard; a null lock is not taken.
class CLockGuard {
 public:
  explicit CLockGuard(ILock* lock) : lock_(lock) {
    if (lock_) lock_->Lock();
  }
  explicit CLockGuard(ILock& lock) : CLockGuard(&lock) {}
  ~CLockGuard() {
    if (lock_) lock_->UnLock();
  }
  CLockGuard(const CLockGuard&) = delete;
  CLockGuard& operator=(const CLockGuard&) = delete;

 private:
  ILock* lock_;
};

}  // namespace Omber::Core
