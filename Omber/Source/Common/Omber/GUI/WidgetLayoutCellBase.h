#pragma once
// TWidgetLayoutCell: what a layout cell that stands for one widget does,
// shared by the light widget's cell (CLightWidgetLayoutCell) and the native
// widget's (CWidgetLayoutCell). The layout computes the cell's size and
// position in layout units, and the cell moves, sizes, shows and hides its
// widget in pixels (units times the cell's absolute scale factor, rounded
// half away from zero). A change of the widget's own size sets the cell's
// fixed size, or forces the cell's size when resizing is enabled. The cell is
// a group too: its child cells are laid out in the widget's own coordinates.
//
// Sizes from the widget's pixels: units = rnd(pixels / scale), (0, 0) when
// the absolute scale factor is 0 or less.
//
// TWidget offers GetSize, Show, MoveTo and GetSizeChangedEvent; the derived
// cell says how the widget's size is set (SetWidgetSize).
//
// Thread safety: main thread only, like all layout and widget work.

#include <Omber/Core/Command.h>
#include <Omber/Layout/GroupLayoutCell.h>

#include <algorithm>

namespace Omber::GUI {

template <class TWidget>
class TWidgetLayoutCell : public Layout::CGroupLayoutCell {
 public:
  // The fixed size is `size` (the widget's current size) and automatic size
  // is off on both axes. The widget is not owned and must outlive the cell.
  TWidgetLayoutCell(TWidget& widget, Core::C2DSize const& size, int xMargin, int yMargin, int spacing,
                    Layout::ELayoutType type)
      : CGroupLayoutCell(size, xMargin, yMargin, spacing, type), widget_(widget), show_(widget.GetShow()) {
    autoSizeX_ = false;
    autoSizeY_ = false;
  }
  ~TWidgetLayoutCell() override {
    if (sizeListener_ != nullptr) widget_.GetSizeChangedEvent().RemoveListener(sizeListener_, true);
  }

  // Until SetFixedSize is called, the fixed size follows the widget's size.
  void ComputeSize() override {
    // Written directly: the size computation below uses it at once.
    if (!fixedSizeSet_) fixedSize_ = WidgetSizeInUnits();
    CBaseGroupLayoutCell::ComputeSize();
  }
  // Shows the widget when the cell is displayed and wants it shown.
  void AutoSetVisibility() override {
    widget_.Show(IsDisplayed() && show_);
    CGroupLayoutCell::AutoSetVisibility();
  }
  void AutoPosition(Core::C2DFloatPoint const& origin, Core::C2DPoint const& position) override {
    if (!IsDisplayed()) {
      widget_.Show(false);
      CGroupLayoutCell::AutoPosition(Core::C2DFloatPoint(0.0, 0.0), Core::C2DPoint(0, 0));
      return;
    }
    widget_.Show(show_);
    StoreCellPositionAttribute(position, true);
    const double scale = GetAbsoluteScaleFactor();
    const double factor = GetScaleFactor();
    const double ratio = factor != 0.0 ? scale / factor : 1.0;
    const Core::C2DVector offset = GetOffset();
    widget_.MoveTo(Core::C2DPoint(Core::RoundDoubleToInt(offset.x * ratio + origin.x),
                                  Core::RoundDoubleToInt(offset.y * ratio + origin.y)));
    const Core::C2DSize size = GetSize();
    // The size the cell gives its widget is not a change by the widget's user.
    applyingSize_ = true;
    SetWidgetSize(Core::C2DSize(Core::RoundDoubleToInt(std::max(size.width, 0) * scale),
                                Core::RoundDoubleToInt(std::max(size.height, 0) * scale)));
    applyingSize_ = false;
    // The child cells stand for the widget's children: they are placed in the
    // widget's own coordinates.
    CGroupLayoutCell::AutoPosition(Core::C2DFloatPoint(-offset.x * ratio, -offset.y * ratio), GetPosition());
    layoutOrigin_ = origin;
  }
  // Listens to the widget's size while automatic recompute is on.
  void SetAutoRecompute(bool on, bool recomputeNow) override {
    if (on && sizeListener_ == nullptr) {
      sizeListener_ = new Core::TCommand<TWidgetLayoutCell>(this, &TWidgetLayoutCell::OnWidgetSizeChanged);
      widget_.GetSizeChangedEvent().AddListener(sizeListener_);
    } else if (!on && sizeListener_ != nullptr) {
      widget_.GetSizeChangedEvent().RemoveListener(sizeListener_, true);
    }
    CGroupLayoutCell::SetAutoRecompute(on, recomputeNow);
  }
  // From now on the widget's size no longer sets the fixed size.
  void SetFixedSize(Core::C2DSize const& size) override {
    // Set first: the recompute the base class runs must keep the new size
    // instead of taking the widget's.
    fixedSizeSet_ = true;
    CBaseGroupLayoutCell::SetFixedSize(size);
  }
  // The cell's own wish to show the widget; a cell that is not displayed
  // keeps its widget hidden.
  virtual void Show(bool show) {
    show_ = show;
    widget_.Show(show && IsDisplayed());
  }
  virtual bool GetShow() const { return show_; }

  // When set (before the first layout), a change of the widget's size made
  // by its user forces the cell to that size.
  bool resizeEnabled = false;

 protected:
  // Gives the widget its size in pixels.
  virtual void SetWidgetSize(Core::C2DSize const& pixels) = 0;
  // The widget's size in the cell's units.
  Core::C2DSize WidgetSizeInUnits() const {
    const double scale = GetAbsoluteScaleFactor();
    if (!(scale > 0.0)) return Core::C2DSize(0, 0);
    const Core::C2DSize pixels = widget_.GetSize();
    return Core::C2DSize(Core::RoundDoubleToInt(pixels.width / scale),
                         Core::RoundDoubleToInt(pixels.height / scale));
  }

  TWidget& widget_;

 private:
  void OnWidgetSizeChanged() {
    const Core::C2DSize units = WidgetSizeInUnits();
    if (resizeEnabled) {
      // The user resized the widget; the size the cell applies itself is not news.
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

  Core::ICommand* sizeListener_ = nullptr;
  bool fixedSizeSet_ = false;
  bool show_;
  bool applyingSize_ = false;
};

}  // namespace Omber::GUI
