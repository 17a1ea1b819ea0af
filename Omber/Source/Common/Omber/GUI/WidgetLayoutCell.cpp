#include <Omber/GUI/WidgetLayoutCell.h>

#include <algorithm>

namespace Omber::GUI {

using Core::C2DFloatPoint;
using Core::C2DPoint;
using Core::C2DSize;
using Core::RoundDoubleToInt;

CWidgetLayoutCell::CWidgetLayoutCell(IWidget& widget, int xMargin, int yMargin, int spacing,
                                     Layout::ELayoutType type)
    : CGroupLayoutCell(widget.GetSize(), xMargin, yMargin, spacing, type),
      widget_(widget),
      show_(widget.GetShow()) {
  autoSizeX_ = false;
  autoSizeY_ = false;
}

CWidgetLayoutCell::~CWidgetLayoutCell() {
  if (sizeListener_ != nullptr) widget_.GetSizeChangedEvent().RemoveListener(sizeListener_, true);
}

C2DSize CWidgetLayoutCell::WidgetSizeInUnits() const {
  const double scale = GetAbsoluteScaleFactor();
  if (!(scale > 0.0)) return C2DSize(0, 0);
  const C2DSize pixels = widget_.GetSize();
  return C2DSize(RoundDoubleToInt(pixels.width / scale), RoundDoubleToInt(pixels.height / scale));
}

void CWidgetLayoutCell::ComputeSize() {
  const double scale = GetAbsoluteScaleFactor();
  // Written directly: the size computation below uses it at once.
  if (!fixedSizeSet_) fixedSize_ = WidgetSizeInUnits();
  // The extent is added once, to the size computed afresh.
  const bool dirty = sizeDirty_.IsDirty();
  CBaseGroupLayoutCell::ComputeSize();
  if (!dirty) return;
  if (!(scale > 0.0)) {
    SetSize(C2DSize(0, 0));
    sizeDirty_.UnDirty();
    return;
  }
  // The widget's frame and bars come on top of its content.
  const Core::C2DRectangle client = widget_.GetClientArea();
  const C2DSize widgetSize = widget_.GetSize();
  const C2DSize cell = GetSize();
  int width = RoundDoubleToInt(cell.width * scale);
  int height = RoundDoubleToInt(cell.height * scale);
  if (autoSizeX_) width += widgetSize.width - client.width - client.x;
  if (autoSizeY_) height += widgetSize.height - client.height - client.y;
  SetSize(C2DSize(RoundDoubleToInt(width / scale), RoundDoubleToInt(height / scale)));
  sizeDirty_.UnDirty();
}

void CWidgetLayoutCell::SetFixedSize(C2DSize const& size) {
  // Set first: the recompute the base class runs must keep the new size
  // instead of taking the widget's.
  fixedSizeSet_ = true;
  CBaseGroupLayoutCell::SetFixedSize(size);
}

void CWidgetLayoutCell::AutoSetVisibility() {
  widget_.Show(IsDisplayed() && show_);
  CGroupLayoutCell::AutoSetVisibility();
}

void CWidgetLayoutCell::Show(bool show) {
  show_ = show;
  widget_.Show(show && IsDisplayed());
}

void CWidgetLayoutCell::AutoPosition(C2DFloatPoint const& origin, C2DPoint const& position) {
  if (!IsDisplayed()) {
    widget_.Show(false);
    CGroupLayoutCell::AutoPosition(C2DFloatPoint(0.0, 0.0), C2DPoint(0, 0));
    return;
  }
  widget_.Show(show_);
  StoreCellPositionAttribute(position, true);
  const double scale = GetAbsoluteScaleFactor();
  const double factor = GetScaleFactor();
  const double ratio = factor != 0.0 ? scale / factor : 1.0;
  const Core::C2DVector offset = GetOffset();
  widget_.MoveTo(
      C2DPoint(RoundDoubleToInt(offset.x * ratio + origin.x), RoundDoubleToInt(offset.y * ratio + origin.y)));
  const C2DSize size = GetSize();
  applyingSize_ = true;
  widget_.SetSize(C2DSize(RoundDoubleToInt(std::max(size.width, 0) * scale),
                          RoundDoubleToInt(std::max(size.height, 0) * scale)));
  applyingSize_ = false;
  // The child cells stand for the widget's children: they are placed in the
  // widget's own coordinates.
  CGroupLayoutCell::AutoPosition(C2DFloatPoint(-offset.x * ratio, -offset.y * ratio), GetPosition());
  layoutOrigin_ = origin;
}

void CWidgetLayoutCell::SetAutoRecompute(bool on, bool recomputeNow) {
  if (on && sizeListener_ == nullptr) {
    sizeListener_ = new Core::TCommand<CWidgetLayoutCell>(this, &CWidgetLayoutCell::OnWidgetSizeChanged);
    widget_.GetSizeChangedEvent().AddListener(sizeListener_);
  } else if (!on && sizeListener_ != nullptr) {
    widget_.GetSizeChangedEvent().RemoveListener(sizeListener_, true);
  }
  CGroupLayoutCell::SetAutoRecompute(on, recomputeNow);
}

void CWidgetLayoutCell::OnWidgetSizeChanged() {
  const C2DSize units = WidgetSizeInUnits();
  if (resizeEnabled) {
    if (!applyingSize_) ForceSize(units);
    return;
  }
  if (fixedSizeSet_) return;
  if (applyingSize_) {
    fixedSize_ = units;
  } else {
    CBaseGroupLayoutCell::SetFixedSize(units);
  }
}

}  // namespace Omber::GUI
