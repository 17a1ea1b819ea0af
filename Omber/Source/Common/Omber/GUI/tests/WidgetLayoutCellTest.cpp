/*
 * Checks the layout cell that ties a widget to the layout, in both directions. Going up, the cell
 * takes its size from its children plus the widget's frame, or from the widget itself; going down,
 * a layout pass positions, sizes and shows the widget. A widget double with a settable client area
 * stands for the native one, and its size notification is what lets the cell follow a resize.
 */
#include <Omber/GUI/WidgetLayoutCell.h>
#include <Omber/GUI/tests/GUITestDoubles.h>

#include <gtest/gtest.h>

namespace Omber::GUI {
namespace {

using Core::C2DFloatPoint;
using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

// A native widget with a frame around its client area. A size change is
// notified the way the native view's frame change notifies it.
class CFramedWidget : public Testing::CTestNativeWidget {
 public:
  C2DRectangle GetClientArea() const override { return client; }
  void SetSize(C2DSize const& size) override {
    // An unchanged size raises no event, so a layout pass that writes the same size back does not
    // set off another change.
    if (size == GetSize()) return;
    CTestNativeWidget::SetSize(size);
    sizeChangedEvent_.Notify();
  }
  C2DRectangle client;
};

TEST(WidgetLayoutCell, AnAutomaticAxisAddsTheWidgetsFrameToWhatTheChildrenNeed) {
  struct Case {
    C2DRectangle client;
    C2DSize expected;
  };
  // What is added is the part of the 200 x 120 widget beyond the client area's right and bottom
  // edges. In the last case 200 - (5 + 190) = 5 gives 150 + 5 = 155, and 120 - (20 + 90) = 10
  // gives 80 + 10 = 90. The offset of 20 at the top in the second case adds nothing.
  Case const cases[] = {
      {C2DRectangle(0, 0, 200, 120), C2DSize(150, 80)},
      {C2DRectangle(0, 20, 200, 100), C2DSize(150, 80)},
      {C2DRectangle(0, 0, 180, 120), C2DSize(170, 80)},
      {C2DRectangle(5, 20, 190, 90), C2DSize(155, 90)},
  };
  for (Case const& c : cases) {
    CFramedWidget widget;
    widget.SetSize(C2DSize(200, 120));
    widget.client = c.client;
    CWidgetLayoutCell cell(widget, 0, 0, 0, Layout::kHorizontal);
    cell.SetAutoSizeX(true);
    cell.SetAutoSizeY(true);
    auto* child = new Layout::CGroupLayoutCell(150, 80, 0, 0, 0, Layout::kHorizontal);
    child->SetAutoSize(false);
    cell.AddCell(child, Layout::CLayoutOptions(), Core::kOwned);
    cell.ComputeSize();
    EXPECT_EQ(cell.GetSize(), c.expected) << c.client.x << "," << c.client.y;
    cell.ComputeSize();  // nothing changed: the frame is not added twice
    EXPECT_EQ(cell.GetSize(), c.expected);
  }
}

TEST(WidgetLayoutCell, FollowsTheWidgetsSizeUntilAFixedSizeIsSetAndSizesItInPixels) {
  CFramedWidget widget;
  widget.SetSize(C2DSize(100, 40));
  widget.client = C2DRectangle(0, 0, 100, 40);
  Layout::CGroupLayoutCell parent(0, 0, 0, 0, 0, Layout::kVertical);
  // Cell sizes are in layout units, widget sizes in pixels: at factor 2 the 100 x 40 widget makes
  // a 50 x 20 cell. The position passed to AutoLayout reaches the widget unscaled.
  parent.SetScaleFactor(2.0);
  // The parent owns the cell, and the cell refers to the widget, so the widget is declared first
  // and outlives both.
  auto* cell = new CWidgetLayoutCell(widget, 0, 0, 0, Layout::kVertical);
  parent.AddCell(cell, Layout::CLayoutOptions(), Core::kOwned);
  parent.SetAutoRecompute(true, false);
  parent.AutoLayout(C2DFloatPoint(3.0, 4.0));
  EXPECT_EQ(cell->GetSize(), C2DSize(50, 20));
  EXPECT_EQ(widget.GetPosition(), C2DPoint(3, 4));

  widget.SetSize(C2DSize(60, 20));  // the user resized the widget
  parent.AutoLayout(C2DFloatPoint(0.0, 0.0));
  EXPECT_EQ(cell->GetSize(), C2DSize(30, 10));

  // From here the cell leads: the 10 x 10 given to the widget is overridden by the next layout,
  // which makes it 40 * 2 = 80 pixels each way.
  cell->SetFixedSize(C2DSize(40, 40));
  widget.SetSize(C2DSize(10, 10));
  parent.AutoLayout(C2DFloatPoint(0.0, 0.0));
  EXPECT_EQ(cell->GetSize(), C2DSize(40, 40));
  EXPECT_EQ(widget.GetSize(), C2DSize(80, 80));

  cell->Show(false);
  EXPECT_FALSE(widget.GetShow());
  cell->Show(true);
  EXPECT_TRUE(widget.GetShow());
}

}  // namespace
}  // namespace Omber::GUI
