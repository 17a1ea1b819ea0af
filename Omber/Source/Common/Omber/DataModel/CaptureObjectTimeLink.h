#pragma once
// A time link moves its destination towards the source's value gradually:
// when the source changes, the kind records where the destination starts and
// where it must go, and a periodic timer moves it along a straight line in
// time over the link's duration (its delay). TCaptureObjectTimeLink owns the
// timer, the stopwatch and the timing rules; a kind (CCaptureParamTimeLink)
// says how a movement starts and how a step is written.
//
// Timing: every source change (while the link is active) restarts the
// stopwatch and a movement from the destination's current value. Each timer
// tick computes progress = elapsed / duration, limited to 0..1 (1 at once
// for a duration of 0 or less), and lets the kind write that step. The
// movement ends when the destination has arrived or when the progress
// reaches 1 (a destination that clamps the target never arrives). Elapsed
// time is measured in double precision from the monotonic clock, so long
// running processes keep their resolution.
//
// Gestures: a begin of capture on the source is carried to the destination
// at once; its end is held back while a movement runs and passed on when the
// movement ends. The link closes exactly the captures it opened: on the end
// of the movement, when disabled or paused, when its destination or source
// changes and when disconnected. A begin while an end is held back keeps the
// destination's capture open (the two gestures become one there).
//
// A disabled or paused link writes nothing: a movement under way stops where
// it is, and enabling or resuming starts a new one towards the source (unless
// the link is modify-only).
//
// The timer runs for the whole life of the link (one clock reading per tick
// only while moving). The timer provider must outlive the link.
//
// Thread safety: no lock. The provider's timers must run on the thread of
// the source and destination, which is the thread of every call.
// Real-time safety: not for the audio thread (timers, listeners).

#include <Omber/Core/Command.h>
#include <Omber/Core/RefreshTime.h>
#include <Omber/DataModel/CaptureObjectLink.h>
#include <Omber/System/MonotonicClock.h>
#include <Omber/System/PreciseCPUWatch.h>
#include <Omber/System/TimerProvider.h>

#include <cstdint>

namespace Omber::DataModel {

template <class TSource, class TDestination>
class TCaptureObjectTimeLink : public TBaseCaptureObjectLink<TSource, TDestination>,
                               public virtual Core::IRefreshTime {
  using Base = TBaseCaptureObjectLink<TSource, TDestination>;

 public:
  static constexpr int kDefaultRefreshTime = 50;
  static constexpr double kDefaultDelay = 250.0;

  // Sets the timer at once, at the default refresh time. The clock is the
  // system's monotonic clock unless a test gives its own.
  TCaptureObjectTimeLink(System::ITimerProvider& timers, TSource* source, TDestination* destination,
                         System::IMonotonicClock& clock = System::GetMonotonicClock())
      : Base(source, destination),
        watch_(clock),
        timers_(&timers),
        timerCommand_(this, &TCaptureObjectTimeLink::OnTimer) {
    timers_->SetTimer(refreshTime_, &timerCommand_);
  }
  ~TCaptureObjectTimeLink() override { timers_->KillTimer(&timerCommand_, false); }

  // The timer period in milliseconds; a new period resets the timer. A
  // period of 0 or less is refused (the timer would spin) and changes
  // nothing.
  void SetRefreshTime(int milliseconds) override {
    if (milliseconds <= 0 || milliseconds == refreshTime_) return;
    refreshTime_ = milliseconds;
    timers_->KillTimer(&timerCommand_, false);
    timers_->SetTimer(refreshTime_, &timerCommand_);
  }
  int GetRefreshTime() const override { return refreshTime_; }

  // The duration of a movement in milliseconds. Set to 0 or less while a
  // movement runs on an active link, it ends the movement at once.
  virtual void SetDelay(int milliseconds) {
    const double delay = milliseconds;
    if (delay == delay_) return;
    const double old = delay_;
    delay_ = delay;
    if (delay <= 0.0 && old > 0.0) OnTimer();
  }
  double GetDelay() const { return delay_; }

  bool IsMoving() const { return moving_; }
  // Set only while a timer step writes the destination: lets an owner tell
  // the link's own writes from other changes of the destination.
  bool IsStepping() const { return stepping_; }

  // Runs one step of the movement under way (the timer's command).
  void OnTimer() {
    if (!moving_ || !this->IsActive()) return;
    double progress = delay_ > 0.0 ? watch_.GetElapsedMs() / delay_ : 1.0;
    if (!(progress > 0.0)) progress = 0.0;
    if (progress > 1.0) progress = 1.0;
    const uint64_t movement = movement_;
    // Saved and restored: a listener may start a nested step.
    const bool wasStepping = stepping_;
    stepping_ = true;
    const bool arrived = !OnTimeValueChanged(progress);
    stepping_ = wasStepping;
    // A listener of the destination may have changed the source meanwhile:
    // the new movement is in charge.
    if (movement != movement_) return;
    if (arrived || progress >= 1.0) {
      moving_ = false;
      PassPendingEnd();
    }
  }

 protected:
  // Whether a movement must start (the kind records its start and target).
  virtual bool OnSourceValueChanged() = 0;
  // Writes the step at `progress` (0..1); true while the destination has not
  // arrived.
  virtual bool OnTimeValueChanged(double progress) = 0;

  // The source changed while the link is active, or the link was enabled,
  // resumed or connected.
  void OnValueChanged() override {
    watch_.Start();
    ++movement_;
    moving_ = OnSourceValueChanged();
    if (!moving_) PassPendingEnd();
    if (delay_ <= 0.0) OnTimer();
  }

  // The source's gesture began: carried at once (active link with a
  // destination). A begin while an end is held back cancels that end.
  void OnBeginCaptureEvent() override {
    if (!this->IsActive() || this->GetTo() == nullptr) return;
    endPending_ = false;
    if (this->_IsCaptureOpen()) return;
    this->_SetCaptureOpen(true);
    if (this->IsCaptureForwarding()) this->_BeginDestinationCapture();
  }

  // The source's gesture ended: held back while a movement runs.
  void OnEndCaptureEvent() override {
    if (!this->IsActive() || this->GetTo() == nullptr || !this->_IsCaptureOpen()) return;
    if (moving_) {
      endPending_ = true;
      return;
    }
    this->_SetCaptureOpen(false);
    this->_EndDestinationCapture();
  }

  // The link closes the capture it holds before these hooks run; a movement
  // under way stops.
  void OnDisabled() override { StopMoving(); }
  void OnDisconnectTo() override { StopMoving(); }

 private:
  void StopMoving() {
    moving_ = false;
    endPending_ = false;
    ++movement_;
  }

  void PassPendingEnd() {
    if (!endPending_) return;
    endPending_ = false;
    this->_SetCaptureOpen(false);
    this->_EndDestinationCapture();
  }

  System::CPreciseCPUWatch watch_;
  bool moving_ = false;
  bool stepping_ = false;
  bool endPending_ = false;
  System::ITimerProvider* timers_;
  double delay_ = kDefaultDelay;
  int refreshTime_ = kDefaultRefreshTime;
  Core::TCommand<TCaptureObjectTimeLink> timerCommand_;
  // Counts the movements started or stopped, so that a step can tell that
  // another movement took over while it wrote.
  uint64_t movement_ = 0;
};

}  // namespace Omber::DataModel
