#pragma once
// Counts the heap allocations (every form of operator new) and the lock
// acquisitions (every critical section's Lock and successful TryLock) made on
// the calling thread between Start and Stop, so that a test can show that a
// real-time path allocates and locks nothing. Linking the test support
// library replaces the allocation operators of the test binary with counting
// ones that allocate with malloc.
//
// One counter counts on a thread at a time; Start and Stop on the same
// thread. Counts add up over several Start/Stop spans.

#include <cstddef>

namespace Omber::System::Testing {

class CAllocationCounter {
 public:
  CAllocationCounter() = default;
  ~CAllocationCounter() { Stop(); }
  CAllocationCounter(const CAllocationCounter&) = delete;
  CAllocationCounter& operator=(const CAllocationCounter&) = delete;

  void Start();
  void Stop();
  void Reset() { allocations_ = locks_ = blockingLocks_ = 0; }

  long GetAllocations() const { return allocations_; }
  long GetLockAcquisitions() const { return locks_; }
  // Only the acquisitions through Lock, which may wait (a TryLock never does).
  long GetBlockingLockAcquisitions() const { return blockingLocks_; }

 private:
  friend void CountAllocation();
  friend void CountLockAcquisition(bool blocking);
  long allocations_ = 0;
  long locks_ = 0;
  long blockingLocks_ = 0;
};

// Watches the heap requests of the calling thread while it lives: it records
// the largest one and refuses every request above a limit as if memory were
// exhausted (nothrow forms give null, the others throw std::bad_alloc). A test
// uses it to show that a reader sizes nothing by a stored number before that
// number is checked against what is stored. One probe per thread at a time.
class CAllocationProbe {
 public:
  explicit CAllocationProbe(std::size_t refuseAbove);
  CAllocationProbe(const CAllocationProbe&) = delete;
  CAllocationProbe& operator=(const CAllocationProbe&) = delete;
  ~CAllocationProbe();

  std::size_t GetLargestRequest() const { return largestRequest_; }

 private:
  friend bool AdmitAllocation(std::size_t size);
  std::size_t refuseAbove_;
  std::size_t largestRequest_ = 0;
};

}  // namespace Omber::System::Testing
