#pragma once
// Values over time: read-only capture objects that record the recent history
// of another object on timer ticks and publish it as a function of time.
//   CCurveFromParamOverTime           samples a parameter; its value is the
//                                     curve f(t) = the parameter's value t
//                                     seconds ago (t <= 0, 0 is the newest
//                                     sample), over a CSweptValues history
//   CCaptureSurfaceFromCurveOverTime  samples a curve; its value is the
//                                     surface f(t, x) = the curve's value at
//                                     x, t seconds ago, over a
//                                     CSweptCurvesFunction history
// Skins draw them as a scrolling curve or a spectrogram-like picture.
//
// Sampling: on every tick of the timer, while a source is connected and the
// object is not paused, the history receives (seconds since construction,
// the source's value) and the value-changed event is notified. Sample times
// are doubles: a single-precision time would stop advancing by a tick's
// length after some days of running, and every later sample would be
// refused as not newer than the last. The history holds duration / refresh
// time samples (rounded up to a power of two), kMaxValueHistoryCount at
// most (kMaxCurveHistoryCount for curves: the recorder then keeps the newest
// samples only); a change of either empties it.
//
// Reading: at t >= 0 the newest sample; between samples, linear
// interpolation; older than the oldest sample, or with fewer than two, the
// default (the source's default value, or 0 without source).
//
// The timer provider and the source are not owned: the provider must outlive
// the object, and owners disconnect the object before the source dies. The
// clock is that of the stopwatch that times the samples (tests give their
// own).
//
// Thread safety: no lock. Construction, connection, ticks and reads happen
// on the thread that runs the provider's timers; the source must be readable
// there. Real-time safety: none (a curve sample allocates a clone).

#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/RefreshTime.h>
#include <Omber/DataModel/CaptureObjectWrapper.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>
#include <Omber/Math/SweptCurvesFunction.h>
#include <Omber/Math/SweptValuesFunction.h>
#include <Omber/System/MonotonicClock.h>
#include <Omber/System/PreciseCPUWatch.h>
#include <Omber/System/TimerProvider.h>

namespace Omber::DataModel::Objects {

namespace Detail {

// The timing shared by the two recorders: the timer and its period, the
// window length, the paused state and the stopwatch that dates the samples.
class COverTimeRecorder : public virtual Core::IRefreshTime {
 public:
  COverTimeRecorder(const COverTimeRecorder&) = delete;
  COverTimeRecorder& operator=(const COverTimeRecorder&) = delete;

  // Restarts the timer with period `milliseconds` (given to the provider as
  // it is) and empties the history; the history is sized with at least 1 ms.
  void SetRefreshTime(int milliseconds) override;
  // At least 1.
  int GetRefreshTime() const override;
  // The most samples a history holds, whatever its duration and refresh
  // time ask: more than a graph has pixels, and a few megabytes at most (a
  // curve's history stores one copy of the curve a sample).
  static constexpr int kMaxValueHistoryCount = 1 << 16;
  static constexpr int kMaxCurveHistoryCount = 1 << 12;
  // Whether duration / refresh time asks for more samples than the history
  // holds.
  bool IsHistoryLimited() const;
  int GetMaxHistoryCount() const { return _MaxHistoryCount(); }
  // The window length: sets the time axis from -milliseconds / 1000 to 0 s
  // and empties the history.
  void SetDuration(int milliseconds);
  int GetDuration() const { return durationMs_; }
  // Stops or resumes sampling; the clock runs on, so that a pause shows as a
  // gap bridged by interpolation.
  void Pause(bool pause) { running_ = !pause; }
  bool IsPaused() const { return !running_; }

 protected:
  COverTimeRecorder(System::ITimerProvider& timers, System::IMonotonicClock& clock, double refreshMs);
  ~COverTimeRecorder() override;

  // The derived constructor's last step: sample times count from here.
  void _StartClock() { watch_.Start(); }
  // The derived destructor's first step.
  void _StopTimer();
  // The history's size for the current duration and refresh time.
  int _HistoryCount() const;
  // The most samples the derived history holds.
  virtual int _MaxHistoryCount() const = 0;
  // A real-valued info named "time" in seconds from -duration to 0.
  static CParamInfo _TimeAxis(int durationMs);

  // Empties the history and sizes it for `count` samples.
  virtual void _InitHistory(int count) = 0;
  // Sets the history's duration and the time axis of the info.
  virtual void _ApplyDuration(int durationMs) = 0;
  // Takes one sample at `seconds` when a source is connected.
  virtual void _Sample(double seconds) = 0;

 private:
  void OnTick();

  System::ITimerProvider& timers_;
  Core::ICommand* timerCommand_ = nullptr;
  double refreshMs_;
  int durationMs_ = 0;
  bool running_ = true;
  System::CPreciseCPUWatch watch_;
};

}  // namespace Detail

class CCurveFromParamOverTime
    : public virtual TIConstCaptureObjectWrapper<const Math::IFunction&, IConstCurveInfo>,
      public Detail::COverTimeRecorder {
 public:
  // Refresh time 50 ms, duration 10000 ms (a history of 200 samples).
  explicit CCurveFromParamOverTime(TIConstCaptureObject<double, IConstParamInfo>* param,
                                   System::ITimerProvider& timers,
                                   System::IMonotonicClock& clock = System::GetMonotonicClock());
  ~CCurveFromParamOverTime() override;

  // Follows another parameter: the Y axis and the default become its info's.
  // The recorded samples stay; nothing is notified.
  void ConnectParam(TIConstCaptureObject<double, IConstParamInfo>& param);
  // Leaves the parameter; the default becomes 0, the samples stay.
  void DisconnectParam();
  void Disconnect() override { DisconnectParam(); }

  const Math::IFunction& GetValue() const override { return history_; }
  const IConstCurveInfo& GetInfo() const override { return info_; }
  IConstCurveInfo& GetInfo() override { return info_; }
  Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  // Never notified: a recorder does not capture.
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  bool IsCapturing() const override { return false; }

 protected:
  void _InitHistory(int count) override { history_.Init(count); }
  int _MaxHistoryCount() const override { return kMaxValueHistoryCount; }
  void _ApplyDuration(int durationMs) override;
  void _Sample(double seconds) override;

 private:
  void OnSourceInfoChanged();

  TIConstCaptureObject<double, IConstParamInfo>* source_ = nullptr;
  Core::CEventProvider valueChangedEvent_;
  Core::CEventProvider beginCaptureEvent_;
  Core::CEventProvider endCaptureEvent_;
  Math::CSweptValues history_;
  CCurveInfo info_;
  Core::TCommand<CCurveFromParamOverTime> infoListener_;
};

class CCaptureSurfaceFromCurveOverTime
    : public virtual TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, IConstSurfaceInfo>,
      public Detail::COverTimeRecorder {
 public:
  // Refresh time 100 ms, duration 10000 ms (a history of 100 curves).
  explicit CCaptureSurfaceFromCurveOverTime(
      TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>* curve, System::ITimerProvider& timers,
      System::IMonotonicClock& clock = System::GetMonotonicClock());
  ~CCaptureSurfaceFromCurveOverTime() override;

  // Follows another curve: the surface's Y axis becomes the curve's X axis,
  // its Z axis the curve's Y axis, and the default a constant curve at the Y
  // default. The recorded curves stay. Notifies the value-changed event (the
  // default, which widgets draw where there is no sample, has changed).
  void ConnectCurve(TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>& curve);
  // Leaves the curve; the default becomes the constant 0 curve; notifies.
  void DisconnectCurve();
  void Disconnect() override { DisconnectCurve(); }

  const Math::IBinaryFunction& GetValue() const override { return history_; }
  const IConstSurfaceInfo& GetInfo() const override { return info_; }
  IConstSurfaceInfo& GetInfo() override { return info_; }
  Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  bool IsCapturing() const override { return false; }

 protected:
  void _InitHistory(int count) override { history_.Init(count); }
  int _MaxHistoryCount() const override { return kMaxCurveHistoryCount; }
  // Notifies the value-changed event: the history was emptied.
  void _ApplyDuration(int durationMs) override;
  void _Sample(double seconds) override;

 private:
  void _LeaveCurve();
  void OnSourceInfoChanged();

  TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>* source_ = nullptr;
  Core::CEventProvider valueChangedEvent_;
  Core::CEventProvider beginCaptureEvent_;
  Core::CEventProvider endCaptureEvent_;
  Math::CSweptCurvesFunction history_;
  CSurfaceInfo info_;
  Core::TCommand<CCaptureSurfaceFromCurveOverTime> infoListener_;
};

}  // namespace Omber::DataModel::Objects
