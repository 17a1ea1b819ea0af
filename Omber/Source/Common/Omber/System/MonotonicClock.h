#pragma once
// The clock that stopwatches and the message loop's timers measure with.
//
// The system clock reads the monotonic tick counter (mach_absolute_time) and
// waits on real events. A message loop paces its waits and wake-ups through
// its clock. Tests hand a message loop or a stopwatch a clock of their own, so
// that timing rules can be checked on a clock that moves only when the test
// says so.
//
// Thread safety: the system clock may be used from any thread; other clocks
// state their own rules.

#include <cstdint>

namespace Omber::System {

class CWaitableEvent;

class IMonotonicClock {
 public:
  virtual ~IMonotonicClock() = default;
  // Ticks of the monotonic counter; ticks x numerator / denominator = nanoseconds.
  virtual uint64_t GetTicks() const = 0;
  virtual void GetTimebase(uint32_t& numerator, uint32_t& denominator) const = 0;
  // Waits until `wake` is signalled (consuming the signal) or `milliseconds`
  // have passed on this clock; a negative time-out waits for the signal only.
  virtual void WaitForWake(CWaitableEvent& wake, int milliseconds) = 0;
  // Signals `wake` for a thread that waits (or will wait) in WaitForWake.
  virtual void Wake(CWaitableEvent& wake) = 0;
};

// The process's clock over the monotonic tick counter.
IMonotonicClock& GetMonotonicClock();

}  // namespace Omber::System
