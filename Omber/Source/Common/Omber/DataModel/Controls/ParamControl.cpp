/*
 * Turns widget positions into parameter values and brackets them with a gesture that is open at
 * most once. The capturing_ flag and param_ must agree: whatever replaces or drops param_ ends the
 * open gesture first, so the parameter that got BeginCapture also gets EndCapture. Fine mode
 * rescales the position count by the ratio.
 */
#include <Omber/DataModel/Controls/ParamControl.h>

#include <climits>

namespace Omber::DataModel::Controls {

CParamControl::CParamControl(ICaptureParam* param) : CBaseParamViewer(param), param_(param) {}

CParamControl::~CParamControl() {
  EndCapture();
}

void CParamControl::ConnectTo(ICaptureParam& param) {
  if (param_ != &param) EndCapture();
  param_ = &param;
  ConnectConstParam(&param);
}

void CParamControl::Disconnect() {
  EndCapture();
  param_ = nullptr;
  CBaseParamViewer::Disconnect();
}

void CParamControl::BeginCapture() {
  if (capturing_) return;
  capturing_ = true;
  beginCaptureEvent_.Notify();
  if (param_ != nullptr) param_->BeginCapture();
}

void CParamControl::EndCapture() {
  if (!capturing_) return;
  // Cleared before the calls below, so a listener that ends the capture again returns at once.
  capturing_ = false;
  if (param_ != nullptr) param_->EndCapture();
  endCaptureEvent_.Notify();
}

void CParamControl::SetPosition(double position) {
  if (!IsEnabled() || param_ == nullptr) return;
  if (position < 0.0) position = 0.0;
  if (position > 1.0) position = 1.0;
  param_->SetValue(PositionToValue(position));
}

void CParamControl::SetDefaultPosition() {
  if (!IsEnabled() || param_ == nullptr) return;
  param_->SetValue(param_->GetInfo().GetDefault());
}

void CParamControl::SetFineMode(bool fine) {
  if (fine == fineMode_) return;
  fineMode_ = fine;
  const int count = GetPositionsCount();
  // Continuous positions have no count to scale; only the flag changes.
  if (count == -1) return;
  if (fine) {
    // Computed wide so that a large count cannot overflow; a request above
    // INT_MAX cannot be stored and is refused like any other.
    const long long wanted = static_cast<long long>(count - 1) * fineModeRatio_ + 1;
    const int request = wanted > INT_MAX ? INT_MAX : static_cast<int>(wanted);
    SetPositionsCount(request);
    // The count is read back to detect a refusal, then the old one is restored.
    if (wanted > INT_MAX || GetPositionsCount() != request) {
      SetPositionsCount(count);
      fineMode_ = false;
    }
  } else {
    // Undoes the scaling of intervals: with ratio 10, 11 positions became 101, and 100 / 10 + 1
    // gives 11 again.
    _SetTotalPositionsCount((count - 1) / fineModeRatio_ + 1);
  }
}

void CParamControl::SetFineModeRatio(int ratio) {
  if (ratio < 1) ratio = 1;
  if (ratio == fineModeRatio_) return;
  if (fineMode_) {
    // Leaves fine mode while the old ratio is still stored, since the division must match the
    // earlier multiplication.
    SetFineMode(false);
    fineModeRatio_ = ratio;
    SetFineMode(true);
  } else {
    fineModeRatio_ = ratio;
  }
}

}  // namespace Omber::DataModel::Controls
