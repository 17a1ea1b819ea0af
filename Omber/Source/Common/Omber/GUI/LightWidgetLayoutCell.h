#pragma once
// A layout cell that stands for one light widget: the layout computes the
// cell's size and position in layout units, and the cell moves, sizes, shows
// and hides its widget in pixels (units times the cell's absolute scale
// factor, rounded half away from zero). A change of the widget's own size
// sets the cell's fixed size, or forces the cell's size when resizing is
// enabled. The cell is a group too: its child cells are laid out in the
// widget's own coordinates.
//
// Sizes from the widget's pixels: units = rnd(pixels / scale), (0, 0) when
// the absolute scale factor is 0 or less.
//
// Thread safety: main thread only, like all layout and widget work.

#include <Omber/GUI/LightWidget.h>
#include <Omber/Layout/GroupLayoutCell.h>

namespace Omber::GUI {

class CLightWidgetLayoutCell : public Layout::CGroupLayoutCell {
 public:
  // The fixed size is the widget's current size and automatic size is off
  // on both axes. The widget is not owned and must outlive the cell.
  CLightWidgetLayoutCell(ILightWidget& widget, int xMargin, int yMargin, int spacing,
                         Layout::ELayoutType type);
  ~CLightWidgetLayoutCell() override;

  // Until SetFixedSize is called, the fixed size follows the widget's size.
  void ComputeSize() override;
  // Shows the widget when the cell is displayed and wants it shown.
  void AutoSetVisibility() override;
  void AutoPosition(Core::C2DFloatPoint const& origin, Core::C2DPoint const& position) override;
  // Listens to the widget's size while automatic recompute is on.
  void SetAutoRecompute(bool on, bool recomputeNow) override;
  // From now on the widget's size no longer sets the fixed size.
  void SetFixedSize(Core::C2DSize const& size) override;
  // The cell's own wish to show the widget; a cell that is not displayed
  // keeps its widget hidden.
  virtual void Show(bool show);
  virtual bool GetShow() const { return show_; }

  // When set (before the first layout), a change of the widget's size made
  // by its user forces the cell to that size.
  bool resizeEnabled = false;

 private:
  void OnWidgetSizeChanged();
  // The widget's size in the cell's units.
  Core::C2DSize WidgetSizeInUnits() const;

  Core::ICommand* sizeListener_ = nullptr;
  ILightWidget& widget_;
  bool fixedSizeSet_ = false;
  bool show_;
  bool applyingSize_ = false;
};

}  // namespace Omber::GUI
