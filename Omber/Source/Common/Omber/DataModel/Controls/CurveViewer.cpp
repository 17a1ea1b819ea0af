#include <Omber/DataModel/Controls/CurveViewer.h>

#include <Omber/Math/Function.h>

namespace Omber::DataModel::Controls {

CCurveViewer::CCurveViewer(IConstCaptureCurve* curve) {
  ConnectConstCaptureCurve(curve);
}

CCurveViewer::~CCurveViewer() {
  ConnectConstCaptureCurve(nullptr);
}

void CCurveViewer::ConnectConstCaptureCurve(IConstCaptureCurve* curve) {
  // The configurations' announcements of their new infos are not relayed;
  // the connection itself is announced once, below.
  Follow(curve);
  if (curve != nullptr) viewChangedEvent_.Notify();
}

void CCurveViewer::SetVertical(bool vertical) {
  if (vertical == vertical_) return;
  vertical_ = vertical;
  viewSpecChangedEvent_.Notify();
  viewChangedEvent_.Notify();
}

double CCurveViewer::GetPosition(double position, bool clip) const {
  const double x = GetXParamConfig().PositionToValue(position);
  if (object_ == nullptr) return GetYParamConfig().GetDefaultPosition(true);
  return GetYParamConfig().ValueToPosition(object_->GetValue().f(x), clip);
}

}  // namespace Omber::DataModel::Controls
