/*
 * Samples a parameter, or a whole curve, on each timer tick into a history that spans a set
 * duration, giving a curve or a surface over time. The base class holds the timer, the stopwatch
 * and the arithmetic for the history's size; the derived classes supply _ApplyDuration and
 * _Sample, and take axes and default values from the source's info. Their constructors connect the
 * source, set period and duration, and start the clock last.
 */
#include <Omber/DataModel/Objects/CurveFromParamOverTime.h>
#include <Omber/Math/ConstantFunction.h>

#include <algorithm>

namespace Omber::DataModel::Objects {

namespace Detail {

COverTimeRecorder::COverTimeRecorder(System::ITimerProvider& timers, System::IMonotonicClock& clock,
                                     double refreshMs)
    : timers_(timers), refreshMs_(refreshMs), watch_(clock) {}

COverTimeRecorder::~COverTimeRecorder() {
  _StopTimer();
}

void COverTimeRecorder::_StopTimer() {
  if (timerCommand_ == nullptr) return;
  timers_.KillTimer(timerCommand_, true);
  timerCommand_ = nullptr;
}

void COverTimeRecorder::SetRefreshTime(int milliseconds) {
  // The lower bound of 1 keeps the divisor in _HistoryCount above zero.
  refreshMs_ = std::max(milliseconds, 1);
  _StopTimer();
  timerCommand_ = new Core::TCommand<COverTimeRecorder>(this, &COverTimeRecorder::OnTick);
  timers_.SetTimer(milliseconds, timerCommand_);
  _InitHistory(_HistoryCount());
}

int COverTimeRecorder::GetRefreshTime() const {
  return static_cast<int>(refreshMs_);
}

void COverTimeRecorder::SetDuration(int milliseconds) {
  durationMs_ = milliseconds;
  _InitHistory(_HistoryCount());
  _ApplyDuration(milliseconds);
}

int COverTimeRecorder::_HistoryCount() const {
  double const count = durationMs_ / refreshMs_;
  // 10000 ms at a 50 ms period gives 200 samples. The limit is applied while the count is still a
  // double, so a huge quotient cannot overflow the int, and a zero or negative duration gives 0.
  return count > 0.0 ? static_cast<int>(std::min(count, double(_MaxHistoryCount()))) : 0;
}

bool COverTimeRecorder::IsHistoryLimited() const {
  return durationMs_ / refreshMs_ > _MaxHistoryCount();
}

CParamInfo COverTimeRecorder::_TimeAxis(int durationMs) {
  // The axis ends at 0 and reaches back into the past: 10000 ms becomes the range -10 s to 0 s.
  return CParamInfo(kParamTypeReal, durationMs / -1000.0, 0.0, 0.0, "time", "s");
}

void COverTimeRecorder::OnTick() {
  if (!running_) return;
  // Seconds since construction in double precision: the history refuses a
  // sample that is not later than the newest one, so the times must keep
  // their resolution however long the object runs.
  _Sample(watch_.GetElapsedMs() / 1000.0);
}

}  // namespace Detail

// ---- curve from a parameter ----

CCurveFromParamOverTime::CCurveFromParamOverTime(TIConstCaptureObject<double, IConstParamInfo>* param,
                                                 System::ITimerProvider& timers,
                                                 System::IMonotonicClock& clock)
    : COverTimeRecorder(timers, clock, 50.0),
      info_("", ""),
      infoListener_(this, &CCurveFromParamOverTime::OnSourceInfoChanged) {
  if (param != nullptr) ConnectParam(*param);
  SetRefreshTime(50);
  SetDuration(10000);
  _StartClock();
}

CCurveFromParamOverTime::~CCurveFromParamOverTime() {
  DisconnectParam();
  // Not left to the base destructor, because a tick calls _Sample, which belongs to this class.
  // The base's second call then finds a null command and does nothing.
  _StopTimer();
}

void CCurveFromParamOverTime::ConnectParam(TIConstCaptureObject<double, IConstParamInfo>& param) {
  // Leaving the old parameter first keeps the info listener from staying registered on it, or from
  // being added twice when the same parameter is connected again.
  DisconnectParam();
  source_ = &param;
  OnSourceInfoChanged();
  param.GetInfo().GetInfoChangedEvent().AddListener(infoListener_);
}

void CCurveFromParamOverTime::DisconnectParam() {
  // Only a plain pointer is held, so a connected parameter must still exist when it is
  // disconnected or this object is destroyed.
  if (source_ != nullptr) source_->GetInfo().GetInfoChangedEvent().RemoveListener(infoListener_);
  source_ = nullptr;
  history_.SetDefaultValue(0.0);
}

void CCurveFromParamOverTime::OnSourceInfoChanged() {
  if (source_ == nullptr) return;
  info_.SetYInfo(source_->GetInfo());
  history_.SetDefaultValue(source_->GetInfo().GetDefault());
}

void CCurveFromParamOverTime::_ApplyDuration(int durationMs) {
  // The history works in seconds, the unit in which OnTick passes its sample times.
  history_.SetDuration(durationMs / 1000.0);
  info_.SetXInfo(_TimeAxis(durationMs));
}

void CCurveFromParamOverTime::_Sample(double seconds) {
  // Without a source the tick adds no sample and raises no event.
  if (source_ == nullptr) return;
  history_.PushValue(seconds, source_->GetValue());
  valueChangedEvent_.Notify();
}

// ---- surface from a curve ----

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(
    TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>* curve, System::ITimerProvider& timers,
    System::IMonotonicClock& clock)
    : COverTimeRecorder(timers, clock, 100.0),
      info_("", ""),
      infoListener_(this, &CCaptureSurfaceFromCurveOverTime::OnSourceInfoChanged) {
  if (curve != nullptr) ConnectCurve(*curve);
  SetRefreshTime(100);
  SetDuration(10000);
  _StartClock();
}

CCaptureSurfaceFromCurveOverTime::~CCaptureSurfaceFromCurveOverTime() {
  DisconnectCurve();
  _StopTimer();
}

// The silent part shared by ConnectCurve and DisconnectCurve, each of which raises the
// value-changed event itself afterwards.
void CCaptureSurfaceFromCurveOverTime::_LeaveCurve() {
  if (source_ != nullptr) source_->GetInfo().GetInfoChangedEvent().RemoveListener(infoListener_);
  source_ = nullptr;
  history_.SetDefaultValue(Math::CConstantFunction(0.0));
}

void CCaptureSurfaceFromCurveOverTime::ConnectCurve(
    TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>& curve) {
  _LeaveCurve();
  valueChangedEvent_.Notify();
  source_ = &curve;
  OnSourceInfoChanged();
  curve.GetInfo().GetInfoChangedEvent().AddListener(infoListener_);
}

void CCaptureSurfaceFromCurveOverTime::DisconnectCurve() {
  _LeaveCurve();
  valueChangedEvent_.Notify();
}

void CCaptureSurfaceFromCurveOverTime::OnSourceInfoChanged() {
  if (source_ == nullptr) return;
  const IConstCurveInfo& curveInfo = source_->GetInfo();
  // Takes the curve's default height as a flat curve: a y default of 0.5 becomes the constant
  // function 0.5.
  history_.SetDefaultValue(Math::CConstantFunction(curveInfo.GetYInfo().GetDefault()));
  // Time occupies the surface's X axis, so the curve's own axes move up by one: its x becomes Y
  // and its y becomes Z.
  info_.SetYInfo(curveInfo.GetXInfo());
  info_.SetZInfo(curveInfo.GetYInfo());
}

void CCaptureSurfaceFromCurveOverTime::_ApplyDuration(int durationMs) {
  history_.SetDuration(durationMs / 1000.0);
  info_.SetXInfo(_TimeAxis(durationMs));
  // A new duration counts as a change of the surface, so listeners hear of it without waiting for
  // the next sample.
  valueChangedEvent_.Notify();
}

void CCaptureSurfaceFromCurveOverTime::_Sample(double seconds) {
  if (source_ == nullptr) return;
  history_.PushCurve(seconds, source_->GetValue());
  valueChangedEvent_.Notify();
}

}  // namespace Omber::DataModel::Objects
