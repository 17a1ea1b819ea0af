/*
 * Keeps the pen and antialiasing settings that curve graphics draw with and turns changes to them
 * into repaints. A setter that receives the stored value again raises nothing. A change of size
 * takes another path: it raises the extra pixels event, through a listener that stays registered
 * from constructor to destructor.
 */
#include <Omber/DataModel/GUIWidgets/CurveStyleGraphics.h>
#include <Omber/DataModel/GUIWidgets/GraphUtils.h>

namespace Omber::DataModel::GUIWidgets {

using GraphUtils::Change;

CCurveStyleGraphics::CCurveStyleGraphics()
    : sizeOrZoomChanged_(this, &CCurveStyleGraphics::OnSizeOrZoomChanged),
      modelChanged_(this, &CCurveStyleGraphics::OnModelChanged) {
  GetSizeChangedEvent().AddListener(sizeOrZoomChanged_);
}

CCurveStyleGraphics::~CCurveStyleGraphics() {
  GetSizeChangedEvent().RemoveListener(sizeOrZoomChanged_);
}

void CCurveStyleGraphics::SetColor(Core::CColor const& color) {
  if (Change(color_, color)) NotifyGraphicsChanged();
}
void CCurveStyleGraphics::SetPenStyle(Graphics::EPenStyle style) {
  if (Change(penStyle_, style)) NotifyGraphicsChanged();
}
void CCurveStyleGraphics::SetClipCurve(bool clip) {
  if (Change(clipCurve_, clip)) NotifyGraphicsChanged();
}
void CCurveStyleGraphics::SetAntialias(bool antialias) {
  if (Change(antialias_, antialias)) NotifyGraphicsChanged();
}
void CCurveStyleGraphics::SetLineWidth(double width) {
  if (Change(lineWidth_, width)) NotifyGraphicsChanged();
}
// Change runs first, so the mode is stored even when kAntialiasDefault then keeps the repaint from
// being raised.
void CCurveStyleGraphics::SetAntialiasMode(Graphics::AntialiasMode mode) {
  if (Change(antialiasMode_, mode) && mode != Graphics::kAntialiasDefault) NotifyGraphicsChanged();
}

void CCurveStyleGraphics::ApplyPen(Graphics::IDrawSurface& surface) const {
  Graphics::DrawSurfaceLegacy::SetDrawColor(surface, color_, opacity_);
  surface.settings().SetLineWidth(lineWidth_);
  // The chosen mode counts only while antialias_ is on.
  surface.settings().SetAntialias(antialias_ ? antialiasMode_ : Graphics::kAntialiasNone);
}

}  // namespace Omber::DataModel::GUIWidgets
