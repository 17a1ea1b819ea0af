/*
 * Turns two graph positions into surface inputs, evaluates the connected surface there and turns
 * the result into a Z position; the inherited Follow does the connecting.
 */
#include <Omber/DataModel/Controls/SurfaceViewer.h>

#include <Omber/Math/Function.h>

namespace Omber::DataModel::Controls {

CSurfaceViewer::CSurfaceViewer(IConstCaptureSurface* surface) {
  CSurfaceViewer::ConnectConstCaptureSurface(surface);
}

CSurfaceViewer::~CSurfaceViewer() {
  CSurfaceViewer::ConnectConstCaptureSurface(nullptr);
}

void CSurfaceViewer::ConnectConstCaptureSurface(IConstCaptureSurface* surface) {
  // Connecting is announced by no event, not even the configurations'.
  Follow(surface);
}

double CSurfaceViewer::GetPosition(double xPosition, double yPosition, bool clip) const {
  if (object_ == nullptr) return 0.0;
  const double x = GetXParamConfig().PositionToValue(xPosition);
  const double y = GetYParamConfig().PositionToValue(yPosition);
  // clip goes to the Z mapping alone; x and y are converted as given.
  return GetZParamConfig().ValueToPosition(object_->GetValue().f(x, y), clip);
}

}  // namespace Omber::DataModel::Controls
