#pragma once
// A stopwatch on the monotonic tick counter.
//
// Thread safety: not synchronised; one thread at a time uses an instance.
// Real-time safety: every operation is real-time safe (no locks, no memory).

#include <Omber/System/MonotonicClock.h>

#include <cstdint>

namespace Omber::System {

class CPreciseCPUWatch {
 public:
  // Reads the clock's timebase once. A new watch reads 0 and is stopped.
  explicit CPreciseCPUWatch(IMonotonicClock& clock = GetMonotonicClock());
  virtual ~CPreciseCPUWatch() = default;

  // Runs from now.
  void Start();
  // Stops at now; the elapsed time stays what it was at this instant.
  void Stop();
  // Elapsed time 0, stopped.
  void Reset();
  bool IsRunning() const { return running_; }

  // (now while running, else the stop instant) - the start instant.
  uint64_t GetElapsedTicks() const;
  double GetElapsedMs() const;

  // Conversions with this watch's timebase, in double precision; the
  // millisecond-to-tick conversion truncates.
  uint64_t MillisecondsToTicks(double milliseconds) const;
  double TicksToMilliseconds(uint64_t ticks) const;

 private:
  uint64_t startTicks_ = 0;
  uint64_t stopTicks_ = 0;
  bool running_ = false;
  uint32_t numerator_ = 1;
  uint32_t denominator_ = 1;
  IMonotonicClock* clock_;
};

}  // namespace Omber::System
