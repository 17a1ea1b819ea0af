#pragma once
// A parameter that glides towards another: when the source changes, the
// destination moves from its current value to the source's value in a
// straight line over the link's delay (250 ms by default), one step per
// timer tick (every 50 ms by default), and takes the source's value exactly
// at the end. No range mapping or response curve applies: the destination
// clamps what it cannot hold, and such a movement ends when its time is up.
// The timing and gesture rules are those of TCaptureObjectTimeLink.
//
// Thread safety: no lock; the timer provider's thread is the thread of the
// source and destination. Real-time safety: not for the audio thread.

#include <Omber/DataModel/CaptureObjectTimeLink.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

namespace Omber::DataModel::Objects {

class CCaptureParamTimeLink : public TCaptureObjectTimeLink<TIConstCaptureObject<double, IConstParamInfo>,
                                                            TICaptureObject<double, IConstParamInfo>> {
 public:
  using TSource = TIConstCaptureObject<double, IConstParamInfo>;
  using TDestination = TICaptureObject<double, IConstParamInfo>;

  // Either object may be null. The link starts disabled.
  CCaptureParamTimeLink(System::ITimerProvider& timers, TSource* source, TDestination* destination,
                        System::IMonotonicClock& clock = System::GetMonotonicClock());
  ~CCaptureParamTimeLink() override;

  // The start and the target of the current (or last) movement.
  double GetStartValue() const { return start_; }
  double GetTargetValue() const { return target_; }

 protected:
  bool OnSourceValueChanged() override;
  bool OnTimeValueChanged(double progress) override;

 private:
  double start_ = 0.0;
  double target_ = 0.0;
};

}  // namespace Omber::DataModel::Objects
