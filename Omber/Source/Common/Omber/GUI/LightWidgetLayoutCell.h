#pragma once
// A layout cell that stands for one light widget (see TWidgetLayoutCell for
// what the cell does with its widget): the widget is sized through its
// graphics.
//
// Thread safety: main thread only, like all layout and widget work.

#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/WidgetLayoutCellBase.h>

namespace Omber::GUI {

class CLightWidgetLayoutCell : public TWidgetLayoutCell<ILightWidget> {
 public:
  // The fixed size is the widget's current size and automatic size is off
  // on both axes. The widget is not owned and must outlive the cell.
  CLightWidgetLayoutCell(ILightWidget& widget, int xMargin, int yMargin, int spacing,
                         Layout::ELayoutType type)
      : TWidgetLayoutCell(widget, widget.GetGraphics().GetSize(), xMargin, yMargin, spacing, type) {}

 protected:
  void SetWidgetSize(Core::C2DSize const& pixels) override { widget_.GetGraphics().SetSize(pixels); }
};

}  // namespace Omber::GUI
