#include <Omber/DataModel/Objects/CaptureParamTimeLink.h>

namespace Omber::DataModel::Objects {

namespace {

// A real change, as the parameters count one: a NaN differs from nothing.
bool Differs(double a, double b) {
  return a < b || b < a;
}

}  // namespace

CCaptureParamTimeLink::CCaptureParamTimeLink(System::ITimerProvider& timers, TSource* source,
                                             TDestination* destination, System::IMonotonicClock& clock)
    : TCaptureObjectTimeLink(timers, source, destination, clock) {}

CCaptureParamTimeLink::~CCaptureParamTimeLink() = default;

bool CCaptureParamTimeLink::OnSourceValueChanged() {
  TSource* source = GetFrom();
  TDestination* destination = GetTo();
  if (source == nullptr || destination == nullptr) return false;
  start_ = destination->GetValue();
  target_ = source->GetValue();
  return Differs(start_, target_);
}

bool CCaptureParamTimeLink::OnTimeValueChanged(double progress) {
  TDestination* destination = GetTo();
  if (destination == nullptr) return true;
  if (!Differs(destination->GetValue(), target_)) return false;
  // The last step writes the target itself: start + (target - start) may
  // miss it by a rounding step, and the movement would never arrive.
  destination->SetValue(progress >= 1.0 ? target_ : start_ + (target_ - start_) * progress);
  return Differs(destination->GetValue(), target_);
}

}  // namespace Omber::DataModel::Objects
