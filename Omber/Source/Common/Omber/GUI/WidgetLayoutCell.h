#pragma once
// A layout cell that stands for one native widget: the native twin of the
// light widget cell. The layout computes the cell's size and position in
// layout units, and the cell moves, sizes, shows and hides its widget in
// pixels (units times the absolute scale factor, rounded half away from
// zero); a change of the widget's own size sets the cell's fixed size, or
// forces the cell's size when resizing is enabled. On an automatically sized
// axis the cell adds the widget's non-client extent (frame, bars: its size
// less its client area) to what its child cells need.
//
// Thread safety: main thread only, like all layout and widget work.

#include <Omber/GUI/WidgetBase.h>
#include <Omber/Layout/GroupLayoutCell.h>

namespace Omber::GUI {

class ILightWidget;

class CWidgetLayoutCell : public Layout::CGroupLayoutCell {
 public:
  // The fixed size is the widget's current size and automatic size is off
  // on both axes. The widget is not owned and must outlive the cell.
  CWidgetLayoutCell(IWidget& widget, int xMargin, int yMargin, int spacing, Layout::ELayoutType type);
  ~CWidgetLayoutCell() override;

  // The light widget the native widget is embedded in (kept, never read).
  void SetParentLightWidget(ILightWidget* widget) { parentLightWidget_ = widget; }
  ILightWidget* GetParentLightWidget() const { return parentLightWidget_; }
  // Until SetFixedSize is called, the fixed size follows the widget's size.
  void ComputeSize() override;
  void AutoSetVisibility() override;
  void AutoPosition(Core::C2DFloatPoint const& origin, Core::C2DPoint const& position) override;
  void SetAutoRecompute(bool on, bool recomputeNow) override;
  void SetFixedSize(Core::C2DSize const& size) override;
  virtual void Show(bool show);
  virtual bool GetShow() const { return show_; }

  // When set (before the first layout), a change of the widget's size made
  // by its user forces the cell to that size.
  bool resizeEnabled = false;

 private:
  void OnWidgetSizeChanged();
  Core::C2DSize WidgetSizeInUnits() const;

  Core::ICommand* sizeListener_ = nullptr;
  IWidget& widget_;
  ILightWidget* parentLightWidget_ = nullptr;
  bool fixedSizeSet_ = false;
  bool show_;
  bool applyingSize_ = false;
};

}  // namespace Omber::GUI
