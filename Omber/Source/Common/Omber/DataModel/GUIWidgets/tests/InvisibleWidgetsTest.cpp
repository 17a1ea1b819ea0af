// Invisible widgets: the click pad, the slider whose range follows its size,
// the mouse-coordinates area, and hit areas that draw nothing.

#include <Omber/DataModel/GUIWidgets/InvisibleWidgets.h>
#include <Omber/DataModel/GUIWidgets/tests/XYZBenchTest.h>
#include <Omber/GUI/tests/support/WidgetBench.h>

#include <gtest/gtest.h>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Core::C2DPoint;
using Core::C2DSize;

constexpr int kX = 50, kY = 50;

class InvisibleWidgetsTest : public Testing::XYZBenchTest {
 protected:
  InvisibleWidgetsTest() : XYZBenchTest(400, 300, 0.25) {}
};

TEST_F(InvisibleWidgetsTest, AClickPadPutsXAndYAtThePoint) {
  // X grows to the right and y grows upward: a click at (1, 1) on this 100 by 50 pad gives x =
  // 1/100 = 0.01 and y = 1 - 1/50 = 0.98.
  CGUIInvisibleParamPad pad(&x, &y, &z);
  pad.SetSize(C2DSize(100, 50));
  bench.Add(pad, C2DPoint(kX, kY));
  struct Case {
    const char* name;
    int px, py;
    NSEventModifierFlags flags;
    double x, y;
  } cases[] = {
      {"the middle", 50, 25, 0, 0.5, 0.5},
      // The adapter leaves a widget's left and top edges outside it.
      {"next to the top-left corner", 1, 1, 0, 0.01, 0.98},
      {"Alt: a reset, not the point", 10, 10, NSEventModifierFlagOption, 0.5, 0.5},
  };
  for (const Case& k : cases) {
    // No case expects 0.25, so a click that did nothing cannot pass. The Alt case would read 0.1
    // and 0.8 if the point were used instead of the reset.
    x.SetValue(0.25);
    y.SetValue(0.25);
    bench.Click(kX + k.px, kY + k.py, k.flags);
    EXPECT_DOUBLE_EQ(x.GetValue(), k.x) << k.name;
    EXPECT_DOUBLE_EQ(y.GetValue(), k.y) << k.name;
  }
  // The drag goes on from the point over the pad's size.
  bench.Press(kX + 50, kY + 25);
  // The press has already put x at 0.5; 25 px of the 100-px width add 0.25.
  bench.DragTo(kX + 75, kY + 25);
  bench.Release(kX + 75, kY + 25);
  EXPECT_DOUBLE_EQ(x.GetValue(), 0.75);
  bench.Remove(pad);
}

TEST_F(InvisibleWidgetsTest, ASliderDragCoversItsWholeArea) {
  CGUIInvisibleParamLinearSlider slider(&x);
  slider.SetHorizontal(true);
  slider.SetSize(C2DSize(100, 20));
  // The second size must replace the range taken from the first: with 100 px still in force, the
  // 50-px drag below would end at 1.0, not 0.75.
  slider.SetSize(C2DSize(200, 20));
  bench.Add(slider, C2DPoint(kX, kY));
  bench.Press(kX + 100, kY + 10);
  EXPECT_DOUBLE_EQ(x.GetValue(), 0.5);
  bench.DragTo(kX + 150, kY + 10);  // 50 px of 200
  EXPECT_DOUBLE_EQ(x.GetValue(), 0.75);
  bench.Release(kX + 150, kY + 10);
  bench.Remove(slider);

  // Without a SetHorizontal call the slider is vertical, with its maximum at the top, so a click
  // at 75 of 100 px gives 1 - 0.75.
  CGUIInvisibleParamLinearSlider vertical(&y);
  vertical.SetSize(C2DSize(20, 100));
  bench.Add(vertical, C2DPoint(kX, kY));
  bench.Click(kX + 10, kY + 75);  // 3/4 of the height from the top
  EXPECT_DOUBLE_EQ(y.GetValue(), 0.25);
  bench.Remove(vertical);
}

TEST_F(InvisibleWidgetsTest, TheyDrawNothingAndTakeClicksOnlyInside) {
  // Read before the knob is added, and at a point outside it, as the colour to expect where the
  // knob draws nothing.
  const std::uint32_t background = bench.PixelAt(5, 5);
  CGUIInvisibleParamKnob knob(&x);
  knob.SetSize(C2DSize(30, 30));
  bench.Add(knob, C2DPoint(kX, kY));
  EXPECT_TRUE(knob.GetGraphics().IsTransparent());
  EXPECT_EQ(bench.PixelAt(kX + 15, kY + 15), background);
  EXPECT_TRUE(knob.GetGraphics().ContainsPoint(C2DPoint(29, 29)));
  // The right edge is excluded: a width of 30 covers 0 to 29.
  EXPECT_FALSE(knob.GetGraphics().ContainsPoint(C2DPoint(30, 0)));
  // A real parameter stays continuous: 60 px for the whole range.
  bench.Press(kX + 15, kY + 15);
  // From 0.25, 12 px up add 12/60 = 0.2.
  bench.DragTo(kX + 15, kY + 3);
  bench.Release(kX + 15, kY + 3);
  EXPECT_DOUBLE_EQ(x.GetValue(), 0.45);
  DataModel::Testing::CGestureCounter gestures(x);
  bench.Click(kX + 40, kY + 15);  // beside it
  EXPECT_EQ(gestures.begins, 0);
  bench.Remove(knob);
}

TEST_F(InvisibleWidgetsTest, TheMouseCoordinatesFollowThePointerWithoutGestures) {
  CGUIParamMouseCoordinates area(&x, &y);
  // 101 px give 100 steps between the first and the last pixel, so offset 100 is exactly 1.0 in x
  // and 0.0 in y.
  area.SetSize(C2DSize(101, 101));
  bench.Add(area, C2DPoint(kX, kY));
  DataModel::Testing::CGestureCounter gx(x), gy(y);
  // The order matters: the last point lies just outside the area, so it must leave the 0.5 and 0.5
  // of the case before it.
  struct Case {
    int px, py;
    double x, y;
  } cases[] = {{1, 1, 0.01, 0.99}, {100, 100, 1.0, 0.0}, {50, 50, 0.5, 0.5}, {101, 20, 0.5, 0.5}};
  for (const Case& k : cases) {
    bench.MouseMove(kX + k.px, kY + k.py);
    EXPECT_DOUBLE_EQ(x.GetValue(), k.x) << k.px << "," << k.py;
    EXPECT_DOUBLE_EQ(y.GetValue(), k.y) << k.px << "," << k.py;
  }
  EXPECT_EQ(gx.begins + gy.begins, 0);
  bench.Remove(area);
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
