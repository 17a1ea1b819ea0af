#include <Omber/DataModel/Controls/SurfaceViewer.h>

#include <Omber/Math/Function.h>

namespace Omber::DataModel::Controls {

CSurfaceViewer::CSurfaceViewer(IConstCaptureSurface* surface)
    : valueListener_(this, &CSurfaceViewer::Update),
      beginListener_(this, &CSurfaceViewer::OnBeginCapture),
      endListener_(this, &CSurfaceViewer::OnEndCapture),
      configListener_(this, &CSurfaceViewer::OnConfigChanged),
      zoomListener_(this, &CSurfaceViewer::OnZoomChanged) {
  for (CParamViewerConfig* config : {&xConfig_, &yConfig_, &zConfig_}) {
    config->GetConfigChangedEvent().AddListener(configListener_);
    config->GetZoomChangedEvent().AddListener(zoomListener_);
  }
  CSurfaceViewer::ConnectConstCaptureSurface(surface);
}

CSurfaceViewer::~CSurfaceViewer() {
  CSurfaceViewer::ConnectConstCaptureSurface(nullptr);
  for (CParamViewerConfig* config : {&xConfig_, &yConfig_, &zConfig_}) {
    config->GetConfigChangedEvent().RemoveListener(configListener_);
    config->GetZoomChangedEvent().RemoveListener(zoomListener_);
  }
}

void CSurfaceViewer::ConnectConstCaptureSurface(IConstCaptureSurface* surface) {
  if (surface_ != nullptr) {
    surface_->GetValueChangedEvent().RemoveListener(valueListener_);
    surface_->GetBeginCaptureEvent().RemoveListener(beginListener_);
    surface_->GetEndCaptureEvent().RemoveListener(endListener_);
  }
  surface_ = surface;
  if (surface_ == nullptr) {
    xConfig_.Disconnect();
    yConfig_.Disconnect();
    zConfig_.Disconnect();
    return;
  }
  surface_->GetValueChangedEvent().AddListener(valueListener_);
  surface_->GetBeginCaptureEvent().AddListener(beginListener_);
  surface_->GetEndCaptureEvent().AddListener(endListener_);
  // Connecting is announced by no event, not even the configurations'.
  connecting_ = true;
  xConfig_.ConnectParamInfo(surface_->GetInfo().GetXInfo());
  yConfig_.ConnectParamInfo(surface_->GetInfo().GetYInfo());
  zConfig_.ConnectParamInfo(surface_->GetInfo().GetZInfo());
  connecting_ = false;
}

void CSurfaceViewer::AutoSetPositionsCount() {
  xConfig_.AutoSetPositionsCount();
  yConfig_.AutoSetPositionsCount();
  zConfig_.AutoSetPositionsCount();
}

double CSurfaceViewer::GetPosition(double xPosition, double yPosition, bool clip) const {
  if (surface_ == nullptr) return 0.0;
  const double x = xConfig_.PositionToValue(xPosition);
  const double y = yConfig_.PositionToValue(yPosition);
  return zConfig_.ValueToPosition(surface_->GetValue().f(x, y), clip);
}

void CSurfaceViewer::OnConfigChanged() {
  if (connecting_) return;
  viewSpecChangedEvent_.Notify();
  viewChangedEvent_.Notify();
}

}  // namespace Omber::DataModel::Controls
