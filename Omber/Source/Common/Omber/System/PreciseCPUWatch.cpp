#include <Omber/System/Event.h>
#include <Omber/System/PreciseCPUWatch.h>

#include <Platform/Darwin/Darwin.h>

namespace Omber::System {

namespace {

class CSystemMonotonicClock final : public IMonotonicClock {
 public:
  uint64_t GetTicks() const override { return mach_absolute_time(); }
  void GetTimebase(uint32_t& numerator, uint32_t& denominator) const override {
    mach_timebase_info_data_t info{1, 1};
    mach_timebase_info(&info);
    numerator = info.numer;
    denominator = info.denom;
  }
  void WaitForWake(CWaitableEvent& wake, int milliseconds) override { wake.Wait(milliseconds); }
  void Wake(CWaitableEvent& wake) override { wake.Signal(); }
};

}  // namespace

// Never destroyed: threads and objects that outlive static destruction at exit
// (a message loop still stopping, a plug-in unloaded late) may still read the
// clock, and a destroyed one would have no vtable left.
IMonotonicClock& GetMonotonicClock() {
  static CSystemMonotonicClock* const clock = new CSystemMonotonicClock;
  return *clock;
}

CPreciseCPUWatch::CPreciseCPUWatch(IMonotonicClock& clock) : clock_(&clock) {
  clock_->GetTimebase(numerator_, denominator_);
  if (numerator_ == 0 || denominator_ == 0) numerator_ = denominator_ = 1;
}

void CPreciseCPUWatch::Start() {
  running_ = true;
  startTicks_ = clock_->GetTicks();
}

void CPreciseCPUWatch::Stop() {
  stopTicks_ = clock_->GetTicks();
  running_ = false;
}

void CPreciseCPUWatch::Reset() {
  startTicks_ = stopTicks_ = clock_->GetTicks();
  running_ = false;
}

uint64_t CPreciseCPUWatch::GetElapsedTicks() const {
  const uint64_t end = running_ ? clock_->GetTicks() : stopTicks_;
  return end - startTicks_;
}

double CPreciseCPUWatch::GetElapsedMs() const {
  return TicksToMilliseconds(GetElapsedTicks());
}

uint64_t CPreciseCPUWatch::MillisecondsToTicks(double milliseconds) const {
  // A negative duration would not convert to an unsigned count; it means "now".
  if (!(milliseconds > 0.0)) return 0;
  return static_cast<uint64_t>(milliseconds * 1000000.0 * denominator_ / numerator_);
}

double CPreciseCPUWatch::TicksToMilliseconds(uint64_t ticks) const {
  return static_cast<double>(ticks) * numerator_ / (static_cast<double>(denominator_) * 1000000.0);
}

}  // namespace Omber::System
