/*
 * Couples a layout cell and a light widget in both directions. AutoPosition pushes the cell's
 * place and size into the widget, turning layout units into pixels, while ComputeSize and
 * OnWidgetSizeChanged bring the widget's size back as the cell's fixed size. applyingSize_ marks
 * changes the cell makes itself, and fixedSizeSet_ marks a size set by a caller. The widget is
 * shown only when both show_ and the cell's own display state allow it.
 */
#include <Omber/GUI/LightWidgetLayoutCell.h>

#include <algorithm>

namespace Omber::GUI {

using Core::C2DFloatPoint;
using Core::C2DPoint;
using Core::C2DSize;
using Core::RoundDoubleToInt;

CLightWidgetLayoutCell::CLightWidgetLayoutCell(ILightWidget& widget, int xMargin, int yMargin, int spacing,
                                               Layout::ELayoutType type)
    : CGroupLayoutCell(widget.GetGraphics().GetSize(), xMargin, yMargin, spacing, type),
      widget_(widget),
      show_(widget.GetShow()) {
  autoSizeX_ = false;
  autoSizeY_ = false;
}

CLightWidgetLayoutCell::~CLightWidgetLayoutCell() {
  // The listener calls back into this cell, so it must leave the widget's event before the cell is
  // gone.
  if (sizeListener_ != nullptr) widget_.GetSizeChangedEvent().RemoveListener(sizeListener_, true);
}

C2DSize CLightWidgetLayoutCell::WidgetSizeInUnits() const {
  const double scale = GetAbsoluteScaleFactor();
  // Written as a negation so that NaN is rejected along with zero and negative scales, before the
  // divisions.
  if (!(scale > 0.0)) return C2DSize(0, 0);
  const C2DSize pixels = widget_.GetSize();
  // Pixels to units: 300 pixels at a scale of 1.5 give 200.
  return C2DSize(RoundDoubleToInt(pixels.width / scale), RoundDoubleToInt(pixels.height / scale));
}

void CLightWidgetLayoutCell::ComputeSize() {
  // Written directly: the size computation below uses it at once.
  if (!fixedSizeSet_) fixedSize_ = WidgetSizeInUnits();
  CBaseGroupLayoutCell::ComputeSize();
}

void CLightWidgetLayoutCell::SetFixedSize(C2DSize const& size) {
  CBaseGroupLayoutCell::SetFixedSize(size);
  fixedSizeSet_ = true;
}

void CLightWidgetLayoutCell::AutoSetVisibility() {
  widget_.Show(IsDisplayed() && show_);
  CGroupLayoutCell::AutoSetVisibility();
}

void CLightWidgetLayoutCell::Show(bool show) {
  show_ = show;
  widget_.Show(show && IsDisplayed());
}

void CLightWidgetLayoutCell::AutoPosition(C2DFloatPoint const& origin, C2DPoint const& position) {
  if (!IsDisplayed()) {
    // show_ is left untouched, so the caller's choice returns when the cell is displayed again.
    widget_.Show(false);
    CGroupLayoutCell::AutoPosition(C2DFloatPoint(0.0, 0.0), C2DPoint(0, 0));
    return;
  }
  widget_.Show(show_);
  StoreCellPositionAttribute(position, true);
  const double scale = GetAbsoluteScaleFactor();
  const double factor = GetScaleFactor();
  // Takes the cell's own factor out of the absolute scale, because the offset is measured outside
  // the cell. With scale 3 and factor 1.5 the ratio is 2, so offset 10 and origin 5 place the
  // widget at 25.
  const double ratio = factor != 0.0 ? scale / factor : 1.0;
  const Core::C2DVector offset = GetOffset();
  widget_.MoveTo(
      C2DPoint(RoundDoubleToInt(offset.x * ratio + origin.x), RoundDoubleToInt(offset.y * ratio + origin.y)));
  const C2DSize size = GetSize();
  applyingSize_ = true;
  widget_.GetGraphics().SetSize(C2DSize(RoundDoubleToInt(std::max(size.width, 0) * scale),
                                        RoundDoubleToInt(std::max(size.height, 0) * scale)));
  applyingSize_ = false;
  // The child cells stand for the widget's children: they are placed in the
  // widget's own coordinates.
  CGroupLayoutCell::AutoPosition(C2DFloatPoint(-offset.x * ratio, -offset.y * ratio), GetPosition());
  layoutOrigin_ = origin;
}

void CLightWidgetLayoutCell::SetAutoRecompute(bool on, bool recomputeNow) {
  if (on && sizeListener_ == nullptr) {
    sizeListener_ =
        new Core::TCommand<CLightWidgetLayoutCell>(this, &CLightWidgetLayoutCell::OnWidgetSizeChanged);
    widget_.GetSizeChangedEvent().AddListener(sizeListener_);
  } else if (!on && sizeListener_ != nullptr) {
    widget_.GetSizeChangedEvent().RemoveListener(sizeListener_, true);
  }
  CGroupLayoutCell::SetAutoRecompute(on, recomputeNow);
}

void CLightWidgetLayoutCell::OnWidgetSizeChanged() {
  const C2DSize units = WidgetSizeInUnits();
  if (resizeEnabled) {
    // The user resized the widget; the size the cell applies itself is not news.
    if (!applyingSize_) ForceSize(units);
    return;
  }
  if (fixedSizeSet_) return;
  if (applyingSize_) {
    fixedSize_ = units;
  } else {
    // The base method is called directly so that fixedSizeSet_ stays false and later widget sizes
    // are still followed.
    CBaseGroupLayoutCell::SetFixedSize(units);
  }
}

}  // namespace Omber::GUI
