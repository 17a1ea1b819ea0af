#pragma once
// A monotonic clock for tests: time moves only when the test says so.
// Timebase 1/1 (ticks are nanoseconds) unless given otherwise.
//
// A thread that waits through WaitForWake (the message loop) is released when
// it is woken or when the test moves the clock past its deadline;
// WaitUntilIdle lets the test wait until that thread sleeps with nothing due
// and no wake-up pending. Zero-length waits do not sleep.

#include <Omber/System/Event.h>
#include <Omber/System/MonotonicClock.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Omber::System::Testing {

class CFakeClock final : public IMonotonicClock {
 public:
  explicit CFakeClock(uint32_t numerator = 1, uint32_t denominator = 1)
      : numerator_(numerator), denominator_(denominator) {}

  uint64_t GetTicks() const override {
    std::lock_guard<std::mutex> guard(mutex_);
    return now_;
  }
  void GetTimebase(uint32_t& numerator, uint32_t& denominator) const override {
    numerator = numerator_;
    denominator = denominator_;
  }

  void WaitForWake(CWaitableEvent& wake, int milliseconds) override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (milliseconds == 0 || wakePending_) {
        // Work is waiting (or the wait is zero-length): consume the signal, if
        // any, without sleeping.
        wakePending_ = false;
        wake.Wait(0);
        return;
      }
      sleeper_ = &wake;
      hasDeadline_ = milliseconds > 0;
      deadline_ = now_ + MillisecondsToTicks(milliseconds);
      sleeping_ = true;
    }
    changed_.notify_all();
    wake.Wait(-1);
    {
      std::lock_guard<std::mutex> guard(mutex_);
      sleeping_ = false;
      wakePending_ = false;
      sleeper_ = nullptr;
    }
  }

  void Wake(CWaitableEvent& wake) override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      wakePending_ = true;
      wake.Signal();
    }
    changed_.notify_all();
  }

  // Moves the clock; wakes the sleeper whose deadline is reached.
  void SetMs(double milliseconds) { SetTicks(MillisecondsToTicks(milliseconds)); }
  void AdvanceMs(double milliseconds) { SetTicks(GetTicks() + MillisecondsToTicks(milliseconds)); }
  void SetTicks(uint64_t ticks) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      now_ = ticks;
      if (sleeping_ && hasDeadline_ && deadline_ <= now_) {
        sleeping_ = false;
        sleeper_->Signal();
      }
    }
    changed_.notify_all();
  }
  double NowMs() const { return static_cast<double>(GetTicks()) * numerator_ / denominator_ / 1e6; }

  // Waits (on the real clock, with a generous limit) until a thread sleeps in
  // WaitForWake, no wake-up is pending and its deadline, if any, lies in the
  // future.
  void WaitUntilIdle() {
    std::unique_lock<std::mutex> guard(mutex_);
    const bool idle = changed_.wait_for(guard, std::chrono::seconds(20), [&] {
      return sleeping_ && !wakePending_ && (!hasDeadline_ || deadline_ > now_);
    });
    ASSERT_TRUE(idle) << "the waiting thread never went idle";
  }
  // True when the sleeping thread waits without a deadline.
  bool IsSleepingWithoutLimit() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return sleeping_ && !hasDeadline_;
  }
  // Milliseconds from now until the sleeper's deadline (-1 without one).
  double SleepMs() const {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!hasDeadline_) return -1.0;
    return static_cast<double>(deadline_ - now_) * numerator_ / denominator_ / 1e6;
  }

 private:
  uint64_t MillisecondsToTicks(double milliseconds) const {
    return static_cast<uint64_t>(milliseconds * 1e6 * denominator_ / numerator_);
  }

  const uint32_t numerator_;
  const uint32_t denominator_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t now_ = 0;
  CWaitableEvent* sleeper_ = nullptr;
  bool sleeping_ = false;
  bool wakePending_ = false;  // woken for work the sleeper has not started on
  bool hasDeadline_ = false;
  uint64_t deadline_ = 0;
};

}  // namespace Omber::System::Testing
