// The parameter scratch pad: drags move x and y from the anchor, the wheel
// moves z, the keys move all three, resets reset all three.

#include <Omber/DataModel/GUIWidgets/ScratchPad.h>
#include <Omber/DataModel/GUIWidgets/tests/XYZBenchTest.h>
#include <Omber/GUI/tests/support/WidgetBench.h>

#include <gtest/gtest.h>

#include <functional>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Core::C2DPoint;
using Objects::CCaptureParam;
namespace Keys = GUI::Testing::BenchKeys;

constexpr int kX = 50, kY = 50;
// The middle of the 40 x 40 pad, where the gestures start.
constexpr int kInX = kX + 20, kInY = kY + 20;

class ScratchPadTest : public Testing::XYZBenchTest {
 protected:
  ScratchPadTest() : XYZBenchTest(400, 500, 0) {}
  void SetUp() override {
    XYZBenchTest::SetUp();
    // A fatal failure in the base's SetUp returns from that function alone, so without this test
    // the pad would be added to a bench that is not ready.
    if (HasFatalFailure()) return;
    pad.SetSize(Core::C2DSize(40, 40));
    bench.Add(pad, C2DPoint(kX, kY));
  }
  void TearDown() override {
    XYZBenchTest::TearDown();
    bench.Remove(pad);
  }

  // A member of the derived fixture, so it is built after the x, y and z it points at and
  // destroyed before them.
  CParamScratchPad pad{&x, &y, &z};
};

TEST_F(ScratchPadTest, InputMovesTheAxesOneGestureEach) {
  // The values and gesture counts expected when starting from 0. Gestures on y are not counted,
  // which is why PgUp, moving y alone, has 0 for both.
  struct Case {
    const char* name;
    std::function<void()> input;
    double x, y, z;
    int xGestures, zGestures;
  } cases[] = {
      {"40 px right and up",
       [&] {
         // The pad's range is 40 px, so this drag takes x and y from 0 to 1. Moving up lowers the
         // screen coordinate and raises y.
         bench.Press(kInX, kInY);
         bench.DragTo(kInX + 40, kInY - 40);
         bench.Release(kInX + 40, kInY - 40);
       },
       1, 1, 0, 1, 0},
      {"400 px right with Shift",
       [&] {
         // With Shift the drag is ten times finer: 200 px of a 40-px range would be 5, and a tenth
         // of that is 0.5. Without Shift, x would reach its end after 40 px.
         bench.Press(kInX, kInY, NSEventModifierFlagShift);
         bench.DragTo(kInX + 200, kInY, NSEventModifierFlagShift);
         bench.Release(kInX + 200, kInY, NSEventModifierFlagShift);
       },
       0.5, 0, 0, 1, 0},
      {"one wheel notch", [&] { bench.Wheel(kInX, kInY, 1); }, 0, 0, 1.0 / 40, 0, 1},
      // A key begins a gesture on the control it moves only.
      {"ArrowRight", [&] { bench.Type(Keys::kArrowRight); }, 1.0 / 40, 0, 0, 1, 0},
      {"PgUp moves y by 5/40", [&] { bench.Type(Keys::kPageUp); }, 0, 5.0 / 40, 0, 0, 0},
      {"'+' raises z", [&] { bench.Type("+"); }, 0, 0, 1.0 / 40, 0, 1},
  };
  bench.Focus(pad);
  for (const Case& k : cases) {
    // The values go back to 0 before the counters are made, so a case neither builds on the last
    // one nor counts this change.
    for (CCaptureParam* p : {&x, &y, &z}) p->SetValue(0);
    DataModel::Testing::CGestureCounter gx(x), gz(z);
    k.input();
    EXPECT_NEAR(x.GetValue(), k.x, 1e-9) << k.name;
    EXPECT_NEAR(y.GetValue(), k.y, 1e-9) << k.name;
    EXPECT_NEAR(z.GetValue(), k.z, 1e-9) << k.name;
    EXPECT_EQ(gx.begins, k.xGestures) << k.name;
    EXPECT_EQ(gz.begins, k.zGestures) << k.name;
    EXPECT_FALSE(pad.GetPushableState().IsPushed()) << k.name;
  }
}

TEST_F(ScratchPadTest, TheZRangeSetsTheWheelStep) {
  bench.Focus(pad);  // the wheel goes to the focus
  pad.SetZPixelsRange(80);
  EXPECT_EQ(pad.GetZPixelsRange(), 80);
  bench.Wheel(kInX, kInY, 1);
  // One notch counts as one pixel of the z range: 1/80 here, against 1/40 in the test above.
  EXPECT_NEAR(z.GetValue(), 1.0 / 80, 1e-12);
  pad.GetMouseControl().SetMouseWheelReverse(true);
  // Reversed, two notches up ask for 1/80 - 2/80, which is below the range, so z stops at exactly
  // 0 and can be compared without a tolerance.
  bench.Wheel(kInX, kInY, 2);
  EXPECT_EQ(z.GetValue(), 0.0);
}

TEST_F(ScratchPadTest, ResetsAllThreeWithTheResetClickTheRightClickAndD) {
  bench.Focus(pad);
  for (auto reset : std::initializer_list<std::function<void()>>{
           [&] { bench.Click(kInX, kInY, NSEventModifierFlagOption); },
           [&] {
             bench.RightPress(kInX, kInY);
             bench.RightRelease(kInX, kInY);
           },
           [&] { bench.Type("d"); }}) {
    // Moves the values away from 0.5 before the next way to reset; otherwise the second and third
    // would find nothing to change.
    for (CCaptureParam* p : {&x, &y, &z}) p->SetValue(0.9);
    DataModel::Testing::CGestureCounter gx(x), gy(y), gz(z);
    reset();
    for (CCaptureParam* p : {&x, &y, &z}) EXPECT_EQ(p->GetValue(), 0.5);
    // Three gestures in all across the axes, although a reset is a single click or key.
    EXPECT_EQ(gx.begins + gy.begins + gz.begins, 3);
    EXPECT_FALSE(pad.GetPushableState().IsPushed());
  }
}

TEST_F(ScratchPadTest, WithoutZNoFineEditDialogOpens) {
  pad.EnableFineEdit(false);
  bench.DoubleClick(kInX, kInY);
  EXPECT_EQ(pad.GetMouseControl().GetFineEditDialog(), nullptr);
  pad.EnableFineEdit(true);
  bench.DoubleClick(kInX, kInY);
  CGUISysParamFineEditDialog* dialog = pad.GetMouseControl().GetFineEditDialog();
  ASSERT_NE(dialog, nullptr);
  // z is held in a capture for as long as the dialog is open, and closing it has to end that.
  EXPECT_TRUE(z.IsCapturing());
  // The key goes to the dialog's own window, not to the bench's.
  bench.KeyDown("\x1b", 0, 0, dialog->GetOSRef());  // Escape closes it
  EXPECT_FALSE(z.IsCapturing());
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
