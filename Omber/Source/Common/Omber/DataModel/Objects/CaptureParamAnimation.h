#pragma once
// A parameter that animates another: whatever value is written to the
// animation, its destination glides there in a straight line from where it
// stands, over a duration (250 ms unless set) in steps on timer ticks (every
// 50 ms unless set). A change of the destination made elsewhere (host
// automation, another widget) is taken over by the animation at once,
// without a transition. Skins build one per parameter animator and use it
// like any parameter of their model.
//
// The transitions are those of a time link (CCaptureParamTimeLink) that the
// animation owns, whose source is the animation and whose destination is the
// connected parameter.
//
// Gestures opened and closed on the animation are carried to the
// destination; the close waits until a running transition has ended. The
// animation closes exactly the gestures it opened on a destination, also
// when it is re-targeted, disconnected, disabled or paused, and never ends a
// gesture it did not open.
//
// Enabled and paused: a disabled or paused animation writes nothing to its
// destination, whichever of its setters is called; a transition under way
// stops where it is. Writes to the animation still change its own value.
// Enabling or resuming starts a transition from the destination's value
// towards the animation's and opens again a gesture still running on the
// animation.
//
// SetValue neither clamps nor locks: the destination applies its own range.
//
// Ownership: the destination and the timer provider are not owned; both must
// outlive the animation, or the animation is disconnected first.
//
// Thread safety: no lock. The animation, its destination and the timer
// provider's timers belong to one thread (the skin's or model's). Real-time
// safety: none required; no allocation after construction except in the
// timer provider.

#include <Omber/Core/Command.h>
#include <Omber/Core/Connect.h>
#include <Omber/Core/Enable.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/RefreshTime.h>
#include <Omber/DataModel/CaptureObjectWrapper.h>
#include <Omber/DataModel/DisconnectAndPause.h>
#include <Omber/DataModel/Objects/CaptureParamTimeLink.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/System/MonotonicClock.h>
#include <Omber/System/TimerProvider.h>

namespace Omber::DataModel::Objects {

class CCaptureParamAnimation : public virtual TICaptureObjectWrapper<double, IConstParamInfo>,
                               public virtual Core::TIConnect<TICaptureObject<double, IConstParamInfo>>,
                               public virtual Core::IEnable,
                               public virtual IDisconnectAndPause,
                               public virtual Core::IRefreshTime {
 public:
  using IDestination = TICaptureObject<double, IConstParamInfo>;

  // Value 0 over a real info from 0 to 0, enabled, duration 250 ms, refresh
  // 50 ms (the timer is set at once); connected to `destination` when one is
  // given. The clock times the transitions (tests give their own).
  explicit CCaptureParamAnimation(System::ITimerProvider& timers, IDestination* destination = nullptr,
                                  System::IMonotonicClock& clock = System::GetMonotonicClock());
  CCaptureParamAnimation(const CCaptureParamAnimation&) = delete;
  CCaptureParamAnimation& operator=(const CCaptureParamAnimation&) = delete;
  // Disconnects (closing a gesture the animation holds open on its
  // destination) and stops the timer.
  ~CCaptureParamAnimation() override;

  // Leaves the current destination and drives this one: the info becomes a
  // copy of the destination's info (metadata excepted, and kept up to date),
  // and the value becomes the destination's value (notified when it differs).
  void ConnectTo(IDestination& destination) override;
  // Leaves the destination; the value and the info keep their last contents.
  void Disconnect() override;

  const IConstParamInfo& GetInfo() const override { return info_; }
  IConstParamInfo& GetInfo() override { return info_; }
  double GetValue() const override { return value_; }
  // Stores and notifies a value less or greater than the current one (a NaN
  // is neither, and changes nothing); the notification starts a transition
  // of the destination while the animation is enabled and not paused.
  void SetValue(double value) override;
  void BeginCapture() override;
  void EndCapture() override;
  Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  bool IsCapturing() const override { return capturing_; }

  bool IsEnabled() const override { return enabled_; }
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }
  void Enable(bool enable) override;

  // The timer period; a change restarts the timer. A period of 0 or less is
  // refused (the timer would spin) and changes nothing.
  void SetRefreshTime(int milliseconds) override;
  int GetRefreshTime() const override;
  void Pause(bool pause) override;
  bool IsPaused() const;

  // The length of a transition. Applied at once while enabled (0 or less
  // ends a running transition at its target); while disabled it is kept for
  // the next Enable(true).
  void SetDurationMs(int milliseconds);

 private:
  void OnDestinationValueChanged();
  void OnDestinationInfoChanged();

  CParamInfo info_;
  double value_ = 0.0;
  bool capturing_ = false;
  bool enabled_ = true;
  int durationMs_ = 250;
  Core::CEventProvider valueChangedEvent_;
  Core::CEventProvider beginCaptureEvent_;
  Core::CEventProvider endCaptureEvent_;
  Core::CEventProvider enableChangedEvent_;
  CCaptureParamTimeLink link_;
  Core::TCommand<CCaptureParamAnimation> destinationValueListener_;
  Core::TCommand<CCaptureParamAnimation> destinationInfoListener_;
  // Set while the animation's own SetValue runs: changes of the destination
  // it causes are not taken back into the value.
  bool writing_ = false;
};

}  // namespace Omber::DataModel::Objects
