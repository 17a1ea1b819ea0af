#pragma once
// A monotonic clock for tests of timed followers: it stands still until the
// test moves it, in double-precision milliseconds. Ticks are nanoseconds
// (timebase 1/1). Waiting is not supported: a wait returns at once.

#include <Omber/System/Event.h>
#include <Omber/System/MonotonicClock.h>

#include <cstdint>

namespace Omber::DataModel::Testing {

class CManualClock final : public System::IMonotonicClock {
 public:
  explicit CManualClock(uint64_t startTicks = 0) : now_(startTicks) {}

  uint64_t GetTicks() const override { return now_; }
  void GetTimebase(uint32_t& numerator, uint32_t& denominator) const override {
    numerator = 1;
    denominator = 1;
  }
  void WaitForWake(System::CWaitableEvent& wake, int /*milliseconds*/) override { wake.Wait(0); }
  void Wake(System::CWaitableEvent& wake) override { wake.Signal(); }

  void AdvanceMs(double milliseconds) { now_ += static_cast<uint64_t>(milliseconds * 1e6); }

 private:
  uint64_t now_;
};

}  // namespace Omber::DataModel::Testing
