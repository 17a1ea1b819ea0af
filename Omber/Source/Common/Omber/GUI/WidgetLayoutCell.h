#pragma once
// A layout cell that stands for one native widget, the native twin of the
// light widget cell (see TWidgetLayoutCell for what the cell does with its
// widget). On an automatically sized axis the cell adds the widget's
// non-client extent (frame, bars: its size less its client area) to what its
// child cells need.
//
// Thread safety: main thread only, like all layout and widget work.

#include <Omber/GUI/WidgetBase.h>
#include <Omber/GUI/WidgetLayoutCellBase.h>

namespace Omber::GUI {

class ILightWidget;

class CWidgetLayoutCell : public TWidgetLayoutCell<IWidget> {
 public:
  // The fixed size is the widget's current size and automatic size is off
  // on both axes. The widget is not owned and must outlive the cell.
  CWidgetLayoutCell(IWidget& widget, int xMargin, int yMargin, int spacing, Layout::ELayoutType type)
      : TWidgetLayoutCell(widget, widget.GetSize(), xMargin, yMargin, spacing, type) {}

  // The light widget the native widget is embedded in (kept, never read).
  void SetParentLightWidget(ILightWidget* widget) { parentLightWidget_ = widget; }
  ILightWidget* GetParentLightWidget() const { return parentLightWidget_; }
  // Until SetFixedSize is called, the fixed size follows the widget's size;
  // the non-client extent comes on top on automatically sized axes.
  void ComputeSize() override;

 protected:
  void SetWidgetSize(Core::C2DSize const& pixels) override { widget_.SetSize(pixels); }

 private:
  ILightWidget* parentLightWidget_ = nullptr;
};

}  // namespace Omber::GUI
