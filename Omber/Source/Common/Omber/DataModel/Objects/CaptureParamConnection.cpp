/*
 * Keeps two parameters in step in both directions: the value, begin and end events of one reach a
 * handler that writes to the other, or opens or closes a gesture on it. Enable registers these
 * handlers and makes the first alignment, and the parameter setters go through it so that no
 * listener stays on a replaced parameter. Value changes end in one shared update routine, where
 * the depth counter decides whether a nested call may write and where both last values are
 * refreshed for diff mode.
 */
#include <Omber/DataModel/Objects/CaptureParamConnection.h>

#include <Omber/Math/FunctionsLibrary.h>

#include <algorithm>

namespace Omber::DataModel::Objects {

namespace {

// Counts one running update for as long as it runs, whichever way it ends.
class CDepthGuard {
 public:
  explicit CDepthGuard(int& depth) : depth_(depth) { ++depth_; }
  CDepthGuard(const CDepthGuard&) = delete;
  CDepthGuard& operator=(const CDepthGuard&) = delete;
  ~CDepthGuard() { --depth_; }

 private:
  int& depth_;
};

}  // namespace

CCaptureParamConnection::CCaptureParamConnection(Param* a, Param* b)
    : param1_(b),
      param2_(a),
      valueChanged1_(this, &CCaptureParamConnection::OnValueChanged1),
      beginCapture1_(this, &CCaptureParamConnection::OnBeginCapture1),
      endCapture1_(this, &CCaptureParamConnection::OnEndCapture1),
      valueChanged2_(this, &CCaptureParamConnection::OnValueChanged2),
      beginCapture2_(this, &CCaptureParamConnection::OnBeginCapture2),
      endCapture2_(this, &CCaptureParamConnection::OnEndCapture2) {
  // ConvertValue uses both function pointers without a null test, so they must be set before the
  // connection can be enabled.
  EParamValueCurveUtils::GetFunctions(kParamValueCurveLinear, curve_, inverseCurve_);
}

CCaptureParamConnection::~CCaptureParamConnection() {
  // Unregisters while both parameters still exist; an enabled connection also raises its
  // enable-changed event from here.
  Enable(false);
}

void CCaptureParamConnection::SetParam1(Param* param) {
  const bool wasEnabled = enabled_;
  Enable(false);
  param1_ = param;
  Enable(wasEnabled);
}

void CCaptureParamConnection::SetParam2(Param* param) {
  const bool wasEnabled = enabled_;
  Enable(false);
  param2_ = param;
  Enable(wasEnabled);
}

// The enabled flag survives: Enable(true) with a null parameter registers nothing but still stores
// the flag, so setting both parameters again starts the connection without another Enable call.
void CCaptureParamConnection::Disconnect() {
  SetParam1(nullptr);
  SetParam2(nullptr);
}

void CCaptureParamConnection::Enable(bool enable) {
  // Taken first because the branch below already sets enabled_ before it writes.
  const bool changed = enable != enabled_;
  if (enable && !enabled_ && param1_ != nullptr && param2_ != nullptr) {
    // A gesture already running raises no new begin event, so it is forwarded by hand. The second
    // parameter has no listeners yet, so opening a gesture on it does not come back here.
    if (param1_->IsCapturing()) OnBeginCapture1();
    _AddListeners(*param1_, beginCapture1_, valueChanged1_, endCapture1_);
    if (!param1_->IsCapturing() && param2_->IsCapturing()) OnBeginCapture2();
    _AddListeners(*param2_, beginCapture2_, valueChanged2_, endCapture2_);
    listening_ = true;
    enabled_ = true;
    // Both last values are seeded before the first update. In diff mode the change is therefore 0,
    // and the second parameter keeps its value apart from being limited to its range.
    last1_ = param1_->GetValue();
    last2_ = param2_->GetValue();
    OnValueChanged1();
  } else if (!enable) {
    if (listening_) {
      listening_ = false;
      _RemoveListeners(*param1_, beginCapture1_, valueChanged1_, endCapture1_);
      _RemoveListeners(*param2_, beginCapture2_, valueChanged2_, endCapture2_);
    }
    // The listeners are gone: closing these gestures raises nothing here.
    if (captureOpened2_) {
      captureOpened2_ = false;
      if (param2_ != nullptr) param2_->EndCapture();
    }
    if (captureOpened1_) {
      captureOpened1_ = false;
      if (param1_ != nullptr) param1_->EndCapture();
    }
  }
  enabled_ = enable;
  if (changed) enableChangedEvent_.Notify();
}

void CCaptureParamConnection::Pause(bool pause) {
  if (pause == paused_) return;
  paused_ = pause;
  if (!pause && enabled_) {
    // Updates skipped during the pause left the last values old; enabling afresh reads them again,
    // so a move made while paused is not replayed in diff mode.
    Enable(false);
    Enable(true);
  }
}

void CCaptureParamConnection::SetReverse(bool reverse) {
  if (reverse == reverse_) return;
  reverse_ = reverse;
  if (enabled_) OnValueChanged1();
  reverseChangedEvent_.Notify();
}

void CCaptureParamConnection::SetDiffMode(bool diffMode) {
  if (diffMode == diffMode_) return;
  diffMode_ = diffMode;
  if (!diffMode_ && enabled_) OnValueChanged1();
}

void CCaptureParamConnection::SetNormalized(bool normalized) {
  if (normalized == normalized_) return;
  normalized_ = normalized;
  if (enabled_) OnValueChanged1();
}

void CCaptureParamConnection::SetValueCurve(EParamValueCurve curve) {
  EParamValueCurveUtils::GetFunctions(curve, curve_, inverseCurve_);
  if (enabled_) OnValueChanged1();
}

double CCaptureParamConnection::ConvertValue(const Param& from, const Param& to, double x) const {
  const double fromMin = from.GetInfo().GetMin();
  const double fromMax = from.GetInfo().GetMax();
  const double toMin = to.GetInfo().GetMin();
  const double toMax = to.GetInfo().GetMax();
  // The second-to-first direction undoes the first-to-second one step by
  // step in reverse order: the mirror first, then the inverse function.
  const bool inverse = &from != param1_ && &to == param1_;
  if (normalized_) {
    double n = Math::FunctionsLibrary::Normalize(x, fromMin, fromMax);
    if (inverse) {
      if (reverse_) n = 1.0 - n;
      return Math::FunctionsLibrary::DeNormalize(inverseCurve_->f(n), toMin, toMax);
    }
    double y = curve_->f(n);
    if (reverse_) y = 1.0 - y;
    return Math::FunctionsLibrary::DeNormalize(y, toMin, toMax);
  }
  // Without normalizing, the mirror lies in the second parameter's range both ways. With a curve
  // that returns its input and a second range of 0 to 100, 2 becomes 100 - 2 + 0 = 98, and on the
  // way back 100 - 98 + 0 = 2.
  if (inverse) return inverseCurve_->f(reverse_ ? fromMax - x + fromMin : x);
  const double y = curve_->f(x);
  return reverse_ ? toMax - y + toMin : y;
}

void CCaptureParamConnection::OnValueChanged1() {
  OnValueChanged(param1_, param2_, last1_);
}

void CCaptureParamConnection::OnValueChanged2() {
  OnValueChanged(param2_, param1_, last2_);
}

void CCaptureParamConnection::OnValueChanged(Param* from, Param* to, double last) {
  if (paused_) return;
  const int depth = depth_;
  const CDepthGuard guard(depth_);
  // Depth is the count before this call, so 0 is a change from outside and passes. Constraint mode
  // runs nested updates at depths 1 to 15.
  if (depth > 0 && (!constraintMode_ || diffMode_ || depth >= kMaxNesting)) return;
  if (from == nullptr || to == nullptr) return;
  const double value = from->GetValue();
  if (diffMode_) {
    const double toMin = to->GetInfo().GetMin();
    const double toMax = to->GetInfo().GetMax();
    // With an unchanged scale, a move from 2 to 5 takes a receiver at 20 to 5 - 2 + 20 = 23.
    double target = ConvertValue(*from, *to, value) - ConvertValue(*from, *to, last) + to->GetValue();
    target = std::max(std::min(target, toMax), toMin);
    to->SetValue(target);
  } else {
    const double mapped = ConvertValue(*from, *to, value);
    // A receiver already at its limit may raise no change when it refuses a value, hence the
    // comparison afterwards: at a maximum of 5 and sent 8, it still reads 5, and 5 is mapped back.
    // The 0.0 passed there is not read outside diff mode.
    to->SetValue(mapped);
    // The outermost update carries a value that `to` refused back to `from`.
    if (!ParamFloatEquals()(to->GetValue(), mapped) && constraintMode_ && depth_ <= 1)
      OnValueChanged(to, from, 0.0);
  }
  // Both are refreshed, since the write moved the receiver too. Otherwise the receiver's next own
  // move in diff mode would include the distance it was just carried.
  if (param1_ != nullptr) last1_ = param1_->GetValue();
  if (param2_ != nullptr) last2_ = param2_->GetValue();
}

void CCaptureParamConnection::OnBeginCapture1() {
  _OpenCapture(param2_, captureOpened2_);
}

void CCaptureParamConnection::OnEndCapture1() {
  _CloseCapture(param2_, captureOpened1_, captureOpened2_);
}

void CCaptureParamConnection::OnBeginCapture2() {
  _OpenCapture(param1_, captureOpened1_);
}

void CCaptureParamConnection::OnEndCapture2() {
  _CloseCapture(param1_, captureOpened2_, captureOpened1_);
}

void CCaptureParamConnection::_AddListeners(Param& param, Core::ICommand& begin, Core::ICommand& value,
                                            Core::ICommand& end) {
  param.GetValueChangedEvent().AddListener(value);
  param.GetBeginCaptureEvent().AddListener(begin);
  param.GetEndCaptureEvent().AddListener(end);
}

void CCaptureParamConnection::_RemoveListeners(Param& param, Core::ICommand& begin, Core::ICommand& value,
                                               Core::ICommand& end) {
  param.GetValueChangedEvent().RemoveListener(value);
  param.GetBeginCaptureEvent().RemoveListener(begin);
  param.GetEndCaptureEvent().RemoveListener(end);
}

void CCaptureParamConnection::_OpenCapture(Param* to, bool& opened) {
  if (to == nullptr || opened || to->IsCapturing()) return;
  opened = true;
  to->BeginCapture();
  // A parameter that did not start capturing leaves nothing to close later.
  if (!to->IsCapturing()) opened = false;
}

void CCaptureParamConnection::_CloseCapture(Param* to, bool& openedOnFrom, bool& openedOnTo) {
  openedOnFrom = false;
  if (!openedOnTo) return;
  // Cleared before EndCapture, whose end event can call back into the opposite handler; with both
  // flags already false, that call closes nothing.
  openedOnTo = false;
  if (to != nullptr) to->EndCapture();
}

}  // namespace Omber::DataModel::Objects
