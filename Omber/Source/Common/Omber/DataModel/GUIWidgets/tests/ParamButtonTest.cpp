// The image parameter button and toggle switch, and the image group box.

#include <Omber/DataModel/GUIWidgets/ImageGroupBox.h>
#include <Omber/DataModel/GUIWidgets/ParamButton.h>
#include <Omber/DataModel/GUIWidgets/tests/WidgetTestSupport.h>
#include <Omber/GUI/tests/support/WidgetBench.h>

#include <gtest/gtest.h>

#include <functional>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Core::C2DPoint;
using Graphics::Testing::MakeBitmap;
using GUI::Testing::CWidgetBench;
using Objects::CCaptureParam;
using Testing::FrameColour;
using Testing::MakeStrip;

constexpr int kX = 40, kY = 40, kSize = 20;
// The middle of the 20-px button, used both for the mouse and for reading the colour of the frame
// shown.
constexpr int kInX = kX + 10, kInY = kY + 10;

class ParamButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bench.IsReady());
    // The range is 0 to 3, the default 1 and the starting value 0, so a reset and an untouched
    // value differ.
    Testing::Prepare(param, Objects::kParamTypeInteger, 0, 3, 1, 0);
    bench.Follow(param);
    CParamKnobGraphics& g = button.GetButtonGraphics();
    // Four frames for the four values 0 to 3, so the number of the frame equals the value.
    g.SetStatesCount(4);
    // The comparison passes 1 as the strip for the pushed state and 0 for the others, so a pixel
    // read tells whether the button is drawn pushed.
    for (int state = 0; state < PushableWidget::kStatesCount; ++state)
      g.SetImage(PushableWidget::EStateValue(state), *MakeStrip(4, kSize, state == PushableWidget::kPushed),
                 nullptr);
    g.AutoSize();
    bench.Add(button, C2DPoint(kX, kY));
  }
  // The button is removed before the members are destroyed, since it goes first and the bench
  // would outlive it.
  void TearDown() override {
    EXPECT_TRUE(bench.AllGesturesBalanced());
    bench.Remove(button);
  }

  CCaptureParam param;
  CWidgetBench bench;
  CGUIImageParamButton button{&param};
};

TEST_F(ParamButtonTest, EachClickStepsToTheNextPositionAndWrapsWithLoopOn) {
  // At the last position the loop decides: 3 goes to 0 with it and stays at 3 without it. Below
  // the last position both settings step alike.
  struct Case {
    bool loop;
    double from;
    double to;
  } cases[] = {{true, 0, 1}, {true, 1, 2}, {true, 2, 3}, {true, 3, 0}, {false, 2, 3}, {false, 3, 3}};
  for (const Case& k : cases) {
    button.EnableLoop(k.loop);
    param.SetValue(k.from);
    DataModel::Testing::CGestureCounter gestures(param);
    bench.Click(kInX, kInY);
    EXPECT_EQ(param.GetValue(), k.to) << k.from << (k.loop ? " loop" : "");
    // Holds for the case 3 to 3 as well: a click that cannot step still opens a gesture.
    EXPECT_EQ(gestures.begins, 1);
    // The button draws the frame of its value (the mouse over it: hover).
    EXPECT_EQ(bench.PixelAt(kInX, kInY), FrameColour(static_cast<int>(k.to), 0));
  }
}

TEST_F(ParamButtonTest, LeavingResettingAndKeysBracketOneGestureEach) {
  struct Case {
    const char* name;
    std::function<void()> gesture;
    double value;
  } cases[] = {
      {"press, leave, release: unchanged",
       [&] {
         bench.Press(kInX, kInY);
         // Frame 2 is still the old value: the press changes the look, and the step waits for the
         // release.
         EXPECT_EQ(bench.PixelAt(kInX, kInY), FrameColour(2, 1));  // the "_pushed" strip
         // 100 px to the right is well outside the 20-px button, so the release there must not
         // step.
         bench.DragTo(kInX + 100, kInY);
         bench.Release(kInX + 100, kInY);
       },
       2},
      {"Alt-press: the default, unpushed; the release does not step",
       [&] {
         // The reset happens at the press and gives 1. If the release stepped as usual, the value
         // would end at 2.
         bench.Press(kInX, kInY, NSEventModifierFlagOption);
         EXPECT_FALSE(button.GetUserControl().IsPushed());
         bench.Release(kInX, kInY, NSEventModifierFlagOption);
       },
       1},
      {"'d' resets", [&] { bench.Type("d"); }, 1},
      {"'D' resets", [&] { bench.Type("D"); }, 1},
      {"Enter steps at its release", [&] { bench.Type(GUI::Testing::BenchKeys::kReturn); }, 3},
      {"a right click resets",
       [&] {
         bench.RightPress(kInX, kInY);
         bench.RightRelease(kInX, kInY);
       },
       1},
  };
  // The cases that type need the keyboard focus on the button; the mouse cases are not affected by
  // it.
  bench.Focus(button);
  for (const Case& k : cases) {
    // Starting at 2 keeps the outcomes apart: a reset gives 1, no change 2 and a step 3.
    param.SetValue(2);
    DataModel::Testing::CGestureCounter gestures(param);
    k.gesture();
    EXPECT_EQ(param.GetValue(), k.value) << k.name;
    EXPECT_EQ(gestures.begins, 1) << k.name;
    EXPECT_TRUE(gestures.IsBalanced()) << k.name;
    EXPECT_FALSE(button.GetPushableState().IsPushed()) << k.name;
  }
}

TEST_F(ParamButtonTest, AButtonDisabledWhilePressedEndsItsGestureUnpushed) {
  bench.Press(kInX, kInY);
  EXPECT_TRUE(param.IsCapturing());
  button.Enable(false);
  // The gesture must end with the disabling itself and not wait for the release, which comes
  // later.
  EXPECT_FALSE(param.IsCapturing());
  EXPECT_FALSE(button.GetUserControl().IsPushed());
  EXPECT_FALSE(button.GetPushableState().IsPushed());
  bench.Release(kInX, kInY);
  // The late release must not step: the value is still the one from before the press.
  EXPECT_EQ(param.GetValue(), 0);
  button.Enable(true);
}

TEST(ParamToggleSwitchTest, HeldItHoldsPositionOneAndShowsItsPushedImage) {
  CCaptureParam param;
  Testing::Prepare(param, Objects::kParamTypeBoolean, 0, 1, 0, 0);
  CWidgetBench bench;
  ASSERT_TRUE(bench.IsReady());
  bench.Follow(param);
  CGUIImageParamToggleSwitch toggle(&param);
  // Each state has its own colour here, so the pixel read below names the state that is drawn.
  for (int state = 0; state < PushableWidget::kStatesCount; ++state)
    toggle.GetSwitchGraphics().SetImage(PushableWidget::EStateValue(state),
                                        *MakeBitmap(kSize, kSize, FrameColour(0, state)), nullptr);
  toggle.GetSwitchGraphics().AutoSize();
  bench.Add(toggle, C2DPoint(kX, kY));
  bench.Focus(toggle);
  bench.KeyDown(GUI::Testing::BenchKeys::kReturn, 0, 3);  // held, with auto-repeat
  // The repeats of a held key must not flip the value back and forth; it stays at 1 until the key
  // goes up.
  EXPECT_EQ(param.GetValue(), 1);
  EXPECT_EQ(bench.PixelAt(kInX, kInY), FrameColour(0, PushableWidget::kPushed));
  bench.KeyUp(GUI::Testing::BenchKeys::kReturn);
  EXPECT_EQ(param.GetValue(), 0);
  bench.DoubleClick(kInX, kInY);
  // The value is 1 just while the switch is held, so two quick clicks also end at 0.
  EXPECT_EQ(param.GetValue(), 0);
  EXPECT_TRUE(bench.AllGesturesBalanced());
  bench.Remove(toggle);
}

// Each piece one colour: corners red, edges green, the centre blue.
TEST(ImageGroupBoxTest, NineSlicesFillTheBoxAndTakeNoClick) {
  CWidgetBench bench(240, 140);
  ASSERT_TRUE(bench.IsReady());
  constexpr std::uint32_t kCorner = 0xFFFF0000u, kEdge = 0xFF00FF00u, kCentre = 0xFF0000FFu;
  CGUIImageGroupBox box;
  CImageGroupBoxGraphics& g = box.GetBoxGraphics();
  using P = CImageGroupBoxGraphics;
  for (P::EBitmaps corner : {P::kTopLeft, P::kTopRight, P::kBottomLeft, P::kBottomRight})
    g.SetImage(corner, *MakeBitmap(10, 10, kCorner), nullptr);
  EXPECT_TRUE(g.IsTransparent());  // corners only: holes
  for (P::EBitmaps edge : {P::kTop, P::kLeft, P::kRight, P::kBottom})
    g.SetImage(edge, *MakeBitmap(10, 10, kEdge), nullptr);
  // Neither 180 nor 80 is a multiple of 7, so the centre must also cover the remainder, which the
  // sample at (189, 89) checks.
  g.SetImage(P::kCenter, *MakeBitmap(7, 7, kCentre), nullptr);
  g.SetSize(Core::C2DSize(200, 100));
  EXPECT_FALSE(g.IsTransparent());
  // The corners take 10 px at each end, so a box of 200 by 100 leaves 180 px for the top edge and
  // 80 px for the left one.
  EXPECT_EQ(g.GetPieceRectangle(P::kTop), Core::C2DRectangle(10, 0, 180, 10));
  EXPECT_EQ(g.GetPieceRectangle(P::kLeft), Core::C2DRectangle(0, 10, 10, 80));
  EXPECT_EQ(g.GetPieceRectangle(P::kCenter), Core::C2DRectangle(10, 10, 180, 80));
  bench.Add(box, C2DPoint(20, 20));
  // The points sit on both sides of the borders between pieces, such as 9 and 10 or 189 and 190,
  // so a piece that is one pixel off shows up.
  struct Case {
    int x, y;  // in the box
    std::uint32_t colour;
  } cases[] = {
      {0, 0, kCorner}, {9, 9, kCorner}, {10, 0, kEdge},    {189, 9, kEdge},    {190, 0, kCorner},
      {0, 10, kEdge},  {9, 89, kEdge},  {10, 10, kCentre}, {189, 89, kCentre}, {199, 99, kCorner},
  };
  for (const Case& k : cases) EXPECT_EQ(bench.PixelAt(20 + k.x, 20 + k.y), k.colour) << k.x << "," << k.y;
  EXPECT_FALSE(box.IsMouseSensitive());
  EXPECT_TRUE(bench.WritePNG(std::string(::testing::TempDir()) + "ImageGroupBoxTest.png"));
  bench.Remove(box);

  CImageGroupBoxGraphics empty;
  EXPECT_TRUE(empty.IsTransparent());
  CImageGroupBoxGraphics centreOnly;
  centreOnly.SetImage(P::kCenter, *MakeBitmap(7, 7, kCentre), nullptr);
  // A centre with no borders around it counts as complete, while the four corners alone above left
  // the box transparent.
  EXPECT_FALSE(centreOnly.HasHoles());
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
