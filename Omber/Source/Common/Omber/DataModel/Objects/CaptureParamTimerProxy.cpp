/*
 * Moves a parameter's change and gesture events from the thread that writes it to the timer's
 * thread. Listeners on the source only raise atomic flags; OnIdle turns these into events through
 * UpdateProxyValue, under the lock that EnableProxyUpdate also takes. The writable class calls the
 * source directly and notifies at once, then brings flags and copy into step so that the next tick
 * does not repeat its own work.
 */
#include <Omber/DataModel/Objects/CaptureParamTimerProxy.h>

namespace Omber::DataModel::Objects {

namespace {

// Timer providers are asked for at least 1 ms, so that no timer spins.
int TimerPeriod(int milliseconds) {
  return milliseconds < 1 ? 1 : milliseconds;
}

// Exact comparison; a NaN on either side counts as equal.
bool Differs(double a, double b) {
  return a < b || b < a;
}

using CProxyCommand = Core::TCommand<CConstCaptureParamTimerProxy>;

}  // namespace

CConstCaptureParamTimerProxy::CConstCaptureParamTimerProxy(IConstCaptureParam& source,
                                                           System::ITimerProvider& timerProvider)
    : value_(source.GetValue()), source_(source), timerProvider_(timerProvider) {
  beginCaptureListener_ = new CProxyCommand(this, &CConstCaptureParamTimerProxy::OnParamBeginCapture);
  endCaptureListener_ = new CProxyCommand(this, &CConstCaptureParamTimerProxy::OnParamEndCapture);
  valueListener_ = new CProxyCommand(this, &CConstCaptureParamTimerProxy::OnParamUpdate);
  source_.GetBeginCaptureEvent().AddListener(beginCaptureListener_);
  source_.GetEndCaptureEvent().AddListener(endCaptureListener_);
  source_.GetValueChangedEvent().AddListener(valueListener_);
  timerCommand_ = new CProxyCommand(this, &CConstCaptureParamTimerProxy::OnIdle);
  timerProvider_.SetTimer(TimerPeriod(refreshTime_), timerCommand_);
  // Both flags start with the same state, so a proxy built during a gesture raises no begin event
  // but does raise the end event later.
  bool capturing = source_.IsCapturing();
  proxyCapturing_ = capturing;
  sourceCapturing_.store(capturing, std::memory_order_relaxed);
}

// The lock is not taken here because KillTimer may wait for a running OnIdle, which may itself be
// waiting for lock_ in UpdateProxyValue.
CConstCaptureParamTimerProxy::~CConstCaptureParamTimerProxy() {
  source_.GetBeginCaptureEvent().RemoveListener(beginCaptureListener_, true);
  source_.GetEndCaptureEvent().RemoveListener(endCaptureListener_, true);
  source_.GetValueChangedEvent().RemoveListener(valueListener_, true);
  timerProvider_.KillTimer(timerCommand_, true);
  timerCommand_ = nullptr;
}

void CConstCaptureParamTimerProxy::SetRefreshTime(int milliseconds) {
  timerProvider_.KillTimer(timerCommand_, true);
  timerCommand_ = new CProxyCommand(this, &CConstCaptureParamTimerProxy::OnIdle);
  timerProvider_.SetTimer(TimerPeriod(milliseconds), timerCommand_);
  refreshTime_ = milliseconds;
}

void CConstCaptureParamTimerProxy::OnIdle() {
  if (running_.load(std::memory_order_relaxed)) UpdateProxyValue();
}

void CConstCaptureParamTimerProxy::UpdateProxyValue() {
  Core::CLockGuard guard(lock_);
  // Returning before the flags are touched leaves them pending, so the first update after enabling
  // still finds a change announced meanwhile.
  if (!updateEnabled_) return;
  bool wasCapturing = proxyCapturing_;
  // Only the state at this moment counts: a gesture that begins and ends between two ticks raises
  // neither event.
  bool capturing = sourceCapturing_.load(std::memory_order_acquire);
  proxyCapturing_ = capturing;
  if (capturing && !wasCapturing) beginCaptureEvent_.Notify();
  bool polling = pollingMode_.load(std::memory_order_relaxed);
  // The flag is cleared before the value is read: a change announced while
  // this runs is taken over on the next tick.
  if (changed_.exchange(false, std::memory_order_acq_rel) || polling) {
    double previous = value_;
    value_ = source_.GetValue();
    // If the source goes 0.5, 0.7, 0.5 between two ticks, change-flag mode raises one event, while
    // polling sees equal values and raises none.
    if (!polling || Differs(previous, value_)) valueChangedEvent_.Notify();
  }
  if (!capturing && wasCapturing) endCaptureEvent_.Notify();
}

void CConstCaptureParamTimerProxy::EnableProxyUpdate(bool enable) {
  Core::CLockGuard guard(lock_);
  updateEnabled_ = enable;
}

CCaptureParamTimerProxy::CCaptureParamTimerProxy(ICaptureParam& source, System::ITimerProvider& timerProvider)
    : CConstCaptureParamTimerProxy(source, timerProvider), writableSource_(source) {}

void CCaptureParamTimerProxy::BeginCapture() {
  bool wasCapturing = IsCapturing();
  // Once the source's own event has set sourceCapturing_, the next tick finds both states equal
  // and raises no second begin event.
  _SetProxyCapturing(true);
  writableSource_.BeginCapture();
  if (!wasCapturing) _NotifyBeginCapture();
}

void CCaptureParamTimerProxy::EndCapture() {
  bool wasCapturing = IsCapturing();
  _SetProxyCapturing(false);
  writableSource_.EndCapture();
  if (wasCapturing) _NotifyEndCapture();
}

void CCaptureParamTimerProxy::SetValue(double value) {
  double previous = GetValue();
  bool wasChanged = _ExchangeChanged(false);
  writableSource_.SetValue(value);
  _ExchangeChanged(false);
  // The source may have altered the value (a parameter clamps it): show what
  // it kept.
  double kept = writableSource_.GetValue();
  _SetCopy(kept);
  // With a copy of 1.0 and a source limited to 1.0, writing 1.5 keeps 1.0 and raises nothing
  // unless wasChanged is set.
  if (Differs(previous, kept) || wasChanged) _NotifyValueChanged();
}

}  // namespace Omber::DataModel::Objects
