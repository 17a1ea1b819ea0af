#include <Omber/DataModel/Objects/CaptureParamAnimation.h>

namespace Omber::DataModel::Objects {

CCaptureParamAnimation::CCaptureParamAnimation(System::ITimerProvider& timers, IDestination* destination,
                                               System::IMonotonicClock& clock)
    : info_(kParamTypeReal, 0.0, 0.0, 0.0),
      link_(timers, nullptr, nullptr, clock),
      destinationValueListener_(this, &CCaptureParamAnimation::OnDestinationValueChanged),
      destinationInfoListener_(this, &CCaptureParamAnimation::OnDestinationInfoChanged) {
  link_.Enable(true);
  if (destination != nullptr) ConnectTo(*destination);
}

CCaptureParamAnimation::~CCaptureParamAnimation() {
  Disconnect();
}

void CCaptureParamAnimation::ConnectTo(IDestination& destination) {
  Disconnect();
  info_.SetInfoWithoutMetadata(destination.GetInfo());
  link_.SetTo(&destination);
  // The animation starts where the destination stands, so connecting starts
  // no transition.
  SetValue(destination.GetValue());
  link_.SetFrom(this);
  destination.GetValueChangedEvent().AddListener(destinationValueListener_);
  destination.GetInfo().GetInfoChangedEvent().AddListener(destinationInfoListener_);
}

void CCaptureParamAnimation::Disconnect() {
  if (IDestination* destination = link_.GetTo()) {
    destination->GetValueChangedEvent().RemoveListener(destinationValueListener_);
    destination->GetInfo().GetInfoChangedEvent().RemoveListener(destinationInfoListener_);
  }
  link_.SetTo(nullptr);
  link_.SetFrom(nullptr);
}

void CCaptureParamAnimation::SetValue(double value) {
  writing_ = true;
  if (value < value_ || value > value_) {
    value_ = value;
    valueChangedEvent_.Notify();
  }
  writing_ = false;
}

void CCaptureParamAnimation::BeginCapture() {
  if (capturing_) return;
  capturing_ = true;
  beginCaptureEvent_.Notify();
}

void CCaptureParamAnimation::EndCapture() {
  if (!capturing_) return;
  capturing_ = false;
  endCaptureEvent_.Notify();
}

void CCaptureParamAnimation::Enable(bool enable) {
  if (enable == enabled_) return;
  enabled_ = enable;
  // The link follows the enabled state: disabled, it writes nothing and
  // closes the gesture it opened; enabled again, it glides the destination
  // from where it stands to the animation's value. The duration goes to the
  // link only while it may write, so that a duration of 0 set while disabled
  // moves nothing until the animation is enabled.
  if (enable) {
    link_.Enable(true);
    link_.SetDelay(durationMs_);
  } else {
    link_.Enable(false);
  }
  enableChangedEvent_.Notify();
}

void CCaptureParamAnimation::SetDurationMs(int milliseconds) {
  durationMs_ = milliseconds;
  if (enabled_) link_.SetDelay(milliseconds);
}

void CCaptureParamAnimation::SetRefreshTime(int milliseconds) {
  link_.SetRefreshTime(milliseconds);
}

int CCaptureParamAnimation::GetRefreshTime() const {
  return link_.GetRefreshTime();
}

void CCaptureParamAnimation::Pause(bool pause) {
  link_.Pause(pause);
}

bool CCaptureParamAnimation::IsPaused() const {
  return link_.IsPaused();
}

void CCaptureParamAnimation::OnDestinationValueChanged() {
  // Steps of the link and changes caused by the animation's own writes are
  // not echoed back; any other change of the destination becomes the
  // animation's value at once (the link then finds both equal and starts no
  // transition).
  IDestination* destination = link_.GetTo();
  if (destination == nullptr || writing_ || link_.IsStepping()) return;
  SetValue(destination->GetValue());
}

void CCaptureParamAnimation::OnDestinationInfoChanged() {
  if (IDestination* destination = link_.GetTo()) info_.SetInfoWithoutMetadata(destination->GetInfo());
}

}  // namespace Omber::DataModel::Objects
