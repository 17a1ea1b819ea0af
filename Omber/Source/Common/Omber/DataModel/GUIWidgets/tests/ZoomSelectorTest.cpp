// The XY zoom selector on the widget bench: a drag zooms onto the selection,
// a right click resets the view, each gesture one capture per parameter.

#include <Omber/DataModel/GUIWidgets/ZoomSelector.h>
#include <Omber/DataModel/GUIWidgets/tests/WidgetTestSupport.h>
#include <Omber/GUI/tests/support/WidgetBench.h>

#include <gtest/gtest.h>

#include <vector>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using Objects::CCaptureParam;

// Where the selector sits in the bench. Bench events take bench coordinates, so the tests add
// these to a point inside the selector, while the selection rectangle is relative to the selector.
constexpr int kX = 50, kY = 50;

class ZoomSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bench.IsReady());
    Testing::Prepare(x, Objects::kParamTypeReal, 0, 1, 0.5, 0.5);
    Testing::Prepare(y, Objects::kParamTypeReal, 0, 1, 0.5, 0.5);
    for (CCaptureParam* zoom : {&xZoom, &yZoom})
      Testing::Prepare(*zoom, Objects::kParamTypeReal, 1, 10, 1, 1);
    for (CCaptureParam* offset : {&xOffset, &yOffset})
      Testing::Prepare(*offset, Objects::kParamTypeReal, 0, 1, 0, 0);
    // The counters cover the four view parameters. The coordinates x and y are not followed, so
    // their changes during a drag do not enter the gesture counts.
    for (CCaptureParam* view : {&xZoom, &yZoom, &xOffset, &yOffset}) counters.push_back(&bench.Follow(*view));
  }
  void TearDown() override { EXPECT_TRUE(bench.AllGesturesBalanced()); }
  // The counts run from SetUp on, so this holds for a test that makes a single gesture before
  // calling it. Setting a value directly does not count as a gesture.
  void ExpectOneGestureEach() {
    for (auto* counter : counters) {
      EXPECT_EQ(counter->begins, 1);
      EXPECT_EQ(counter->ends, 1);
    }
  }

  CCaptureParam x, y, xZoom, yZoom, xOffset, yOffset;
  GUI::Testing::CWidgetBench bench{300, 300};
  std::vector<DataModel::Testing::CGestureCounter*> counters;
};

TEST_F(ZoomSelectorTest, ADragZoomsOntoTheSelectionAndTheCoordinatesFollow) {
  CGUIXYZoomSelector selector(&x, &y, &xZoom, &xOffset, &yZoom, &yOffset);
  selector.SetSize(C2DSize(101, 101));
  bench.Add(selector, C2DPoint(kX, kY));
  // The drag runs from the lower right to the upper left, so the selection has to be put in order:
  // its corner is the end point (25, 25) and its size 50 x 50, never negative.
  bench.Press(kX + 75, kY + 75);
  bench.DragTo(kX + 25, kY + 25);
  EXPECT_DOUBLE_EQ(x.GetValue(), 0.25);
  // A size of 101 gives positions 0 to 100. The vertical axis points up, so pixel 25 from the top
  // is 1 - 25 / 100 = 0.75, while the same pixel across is 0.25.
  EXPECT_DOUBLE_EQ(y.GetValue(), 0.75);
  EXPECT_EQ(selector.GetSelectorGraphics().GetRectangle(), Core::C2DRectangle(25, 25, 50, 50));
  bench.Release(kX + 25, kY + 25);
  // The zoom is the full size of 101 pixels over the 50 selected, 2.02, and not 100 / 50. The
  // selection leaves 25 positions free on either side of 0 to 100, so the view is centred and both
  // offsets are 0.5.
  for (CCaptureParam* zoom : {&xZoom, &yZoom}) EXPECT_DOUBLE_EQ(zoom->GetValue(), 101.0 / 50.0);
  for (CCaptureParam* offset : {&xOffset, &yOffset}) EXPECT_NEAR(offset->GetValue(), 0.5, 1e-12);
  EXPECT_EQ(selector.GetSelectorGraphics().GetRectangle().width, 0);
  ExpectOneGestureEach();
  bench.Remove(selector);
}

TEST_F(ZoomSelectorTest, ARightClickResetsTheViewInOneGestureEach) {
  CGUIXYZoomSelector selector(&x, &y, &xZoom, &xOffset, &yZoom, &yOffset);
  selector.SetSize(C2DSize(101, 101));
  bench.Add(selector, C2DPoint(kX, kY));
  // The four values all differ from their defaults, so each check after the click proves a reset.
  xZoom.SetValue(4);
  yZoom.SetValue(3);
  xOffset.SetValue(0.5);
  yOffset.SetValue(0.25);
  bench.RightPress(kX + 10, kY + 10);
  bench.RightRelease(kX + 10, kY + 10);
  EXPECT_EQ(xZoom.GetValue(), 1.0);
  EXPECT_EQ(yZoom.GetValue(), 1.0);
  EXPECT_EQ(xOffset.GetValue(), 0.0);
  EXPECT_EQ(yOffset.GetValue(), 0.0);
  ExpectOneGestureEach();
  bench.Remove(selector);
}

// A mouse event handed straight to a mouse control: a pixel that the bench
// cannot reach (a widget's left column and top row lie outside it).
class CDirectMouseEvent : public virtual GUI::IMouseEvent, public virtual GUI::INativeEvent {
 public:
  explicit CDirectMouseEvent(C2DPoint const& point) : point_(point) {}
  Core::C2DPoint GetPoint() const override { return point_; }
  bool IsKeyDown(GUI::Keys::EVirtualModifierKey) const override { return false; }
  // Reports the left button as down for every event, even the one passed to OnLButtonUp. The
  // handler that is called tells press, drag and release apart, not this answer.
  bool IsButtonDown(EMouseButton button) const override { return button == kLeftButton; }
  bool IsAnyButtonDown() const override { return true; }
  // One object plays both roles, so the native event is valid just as long as the mouse event
  // itself.
  GUI::INativeEvent const& GetNativeEvent() const override { return *this; }
  void SendToSuperClass(objc_class*) override {}
  void SendToTarget(objc_object*) override {}
  objc_object* GetObject() const override { return nullptr; }
  objc_selector* GetSelector() const override { return nullptr; }
  objc_object* GetNSEvent() const override { return nullptr; }
  void* GetArgument() const override { return nullptr; }

 private:
  C2DPoint point_;
};

TEST_F(ZoomSelectorTest, ATinySelectorChangesNothingAndEndsItsGestures) {
  CGUIXYZoomSelector selector(&x, &y, &xZoom, &xOffset, &yZoom, &yOffset);
  // One pixel has the single position 0, so its range of positions, 1 - 1 = 0, leaves nothing to
  // divide by when a point is turned into a value.
  selector.SetSize(C2DSize(1, 1));
  // Set away from its default of 1, so that an unwanted reset would show as well as an unwanted
  // zoom.
  xZoom.SetValue(2);
  CGUIXYZoomSelectorMouseControl& mouse = selector.GetMouseControl();
  mouse.OnLButtonDown(CDirectMouseEvent(C2DPoint(0, 0)));
  mouse.OnMouseDrag(CDirectMouseEvent(C2DPoint(40, 40)));
  mouse.OnLButtonUp(CDirectMouseEvent(C2DPoint(40, 40)));
  EXPECT_EQ(xZoom.GetValue(), 2.0);
  EXPECT_EQ(yZoom.GetValue(), 1.0);
  EXPECT_EQ(xOffset.GetValue(), 0.0);
  EXPECT_EQ(yOffset.GetValue(), 0.0);
  // Although no view value changed, the gestures begun by the press must be ended by the release.
  ExpectOneGestureEach();
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
