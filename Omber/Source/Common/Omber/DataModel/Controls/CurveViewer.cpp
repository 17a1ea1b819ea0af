#include <Omber/DataModel/Controls/CurveViewer.h>

#include <Omber/Math/Function.h>

namespace Omber::DataModel::Controls {

CCurveViewer::CCurveViewer(IConstCaptureCurve* curve)
    : valueListener_(this, &CCurveViewer::Update),
      beginListener_(this, &CCurveViewer::OnBeginCapture),
      endListener_(this, &CCurveViewer::OnEndCapture),
      configListener_(this, &CCurveViewer::OnConfigChanged),
      zoomListener_(this, &CCurveViewer::OnZoomChanged) {
  for (CParamViewerConfig* config : {&xConfig_, &yConfig_}) {
    config->GetConfigChangedEvent().AddListener(configListener_);
    config->GetZoomChangedEvent().AddListener(zoomListener_);
  }
  ConnectConstCaptureCurve(curve);
}

CCurveViewer::~CCurveViewer() {
  ConnectConstCaptureCurve(nullptr);
  for (CParamViewerConfig* config : {&xConfig_, &yConfig_}) {
    config->GetConfigChangedEvent().RemoveListener(configListener_);
    config->GetZoomChangedEvent().RemoveListener(zoomListener_);
  }
}

void CCurveViewer::ConnectConstCaptureCurve(IConstCaptureCurve* curve) {
  if (curve_ != nullptr) {
    curve_->GetValueChangedEvent().RemoveListener(valueListener_);
    curve_->GetBeginCaptureEvent().RemoveListener(beginListener_);
    curve_->GetEndCaptureEvent().RemoveListener(endListener_);
  }
  curve_ = curve;
  if (curve_ == nullptr) {
    xConfig_.Disconnect();
    yConfig_.Disconnect();
    return;
  }
  curve_->GetValueChangedEvent().AddListener(valueListener_);
  curve_->GetBeginCaptureEvent().AddListener(beginListener_);
  curve_->GetEndCaptureEvent().AddListener(endListener_);
  // The configurations announce their new infos; the connection itself is
  // announced once, below.
  connecting_ = true;
  xConfig_.ConnectParamInfo(curve_->GetInfo().GetXInfo());
  yConfig_.ConnectParamInfo(curve_->GetInfo().GetYInfo());
  connecting_ = false;
  viewChangedEvent_.Notify();
}

void CCurveViewer::SetVertical(bool vertical) {
  if (vertical == vertical_) return;
  vertical_ = vertical;
  viewSpecChangedEvent_.Notify();
  viewChangedEvent_.Notify();
}

void CCurveViewer::AutoSetPositionsCount() {
  xConfig_.AutoSetPositionsCount();
  yConfig_.AutoSetPositionsCount();
}

double CCurveViewer::GetPosition(double position, bool clip) const {
  const double x = xConfig_.PositionToValue(position);
  if (curve_ == nullptr) return yConfig_.GetDefaultPosition(true);
  return yConfig_.ValueToPosition(curve_->GetValue().f(x), clip);
}

void CCurveViewer::OnConfigChanged() {
  if (connecting_) return;
  viewSpecChangedEvent_.Notify();
  viewChangedEvent_.Notify();
}

}  // namespace Omber::DataModel::Controls
