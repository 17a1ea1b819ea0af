// The image parameter knob: the frame it draws for a position and a state,
// and how the mouse, the wheel and the keys move its parameter, one gesture
// per change.

#include <Omber/DataModel/GUIWidgets/ParamKnob.h>
#include <Omber/DataModel/GUIWidgets/tests/WidgetTestSupport.h>
#include <Omber/GUI/tests/support/WidgetBench.h>

#include <gtest/gtest.h>

#include <functional>

namespace Omber::DataModel::GUIWidgets {
namespace {

using GUI::Testing::CWidgetBench;
using Objects::CCaptureParam;
using Testing::FrameColour;
using Testing::MakeStrip;
namespace Keys = GUI::Testing::BenchKeys;

constexpr int kSize = 20;
constexpr int kX = 50, kY = 50;  // the knob's corner in the bench
// The middle of the knob, where the gestures start and where the drawn frame is read.
constexpr int kMiddleX = kX + kSize / 2, kMiddleY = kY + kSize / 2;

class ParamKnobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bench.IsReady());
    // The default is 0.5 and the starting value 0.0, so a reset is visible in the value.
    Testing::Prepare(param, Objects::kParamTypeReal, 0.0, 1.0, 0.5, 0.0);
    bench.Follow(param);
  }
  void TearDown() override {
    EXPECT_TRUE(bench.AllGesturesBalanced());
    bench.Remove(knob);
  }
  // A knob of `frames` frames, normal and disabled strips, in the bench.
  void Build(int frames) {
    // Each call adds the knob to the bench, so a test that builds again must remove the knob
    // first. The disabled state gets strip 1 and the other four strip 0, so the colour shows
    // whether the disabled picture is in use.
    knob.GetKnobGraphics().SetStatesCount(frames);
    knob.GetKnobGraphics().SetImage(PushableWidget::kNormal, *MakeStrip(frames, kSize, 0), nullptr);
    knob.GetKnobGraphics().SetImage(PushableWidget::kDisabled, *MakeStrip(frames, kSize, 1), nullptr);
    knob.GetKnobGraphics().SetImage(PushableWidget::kPushed, *MakeStrip(frames, kSize, 0), nullptr);
    knob.GetKnobGraphics().SetImage(PushableWidget::kHover, *MakeStrip(frames, kSize, 0), nullptr);
    knob.GetKnobGraphics().SetImage(PushableWidget::kFocus, *MakeStrip(frames, kSize, 0), nullptr);
    knob.GetKnobGraphics().AutoSize();
    bench.Add(knob, Core::C2DPoint(kX, kY));
  }
  std::uint32_t Shown() { return bench.PixelAt(kMiddleX, kMiddleY); }

  CCaptureParam param;
  CWidgetBench bench;
  // Declared last, so it is destroyed before the parameter it points to and before the bench.
  CGUIImageParamKnob knob{&param};
};

TEST_F(ParamKnobTest, DrawsTheFrameOfThePositionFromTheStripOfTheState) {
  struct Case {
    // The frame is the whole part of (frames - 1) x value + 0.5. With 2 frames, 0.49 gives 0.99
    // and so frame 0, while 0.5 gives 1.0 and so frame 1.
    int frames;
    double value;
    bool enabled;
    int frame;
    int strip;
  } cases[] = {
      {64, 0.25, true, 16, 0},   // 63 x 0.25 + 0.5 = 16.25
      {64, 1.0, true, 63, 0},    //
      {2, 0.49, true, 0, 0},     // a 2-frame strip shows frame 1 from 0.5 up
      {2, 0.5, true, 1, 0},      //
      {64, 0.25, false, 16, 1},  // the "_disabled" strip at the same frame
      {128, 1.0, true, 127, 0},  //
  };
  for (const Case& k : cases) {
    Build(k.frames);
    knob.Enable(k.enabled);
    // Set after the enabling on purpose: a disabled knob must still follow its parameter to frame
    // 16.
    param.SetValue(k.value);
    EXPECT_EQ(knob.GetKnobGraphics().GetFrame(), k.frame) << k.frames << " frames at " << k.value;
    EXPECT_EQ(Shown(), FrameColour(k.frame, k.strip)) << k.frames << " frames at " << k.value;
    knob.Enable(true);
    // Needed before the next pass, where Build adds the same knob again with another number of
    // frames.
    bench.Remove(knob);
  }
  // Leaves a knob in the bench for the picture below and for the removal in TearDown.
  Build(64);
  param.SetValue(0.25);
  EXPECT_TRUE(bench.WritePNG(std::string(::testing::TempDir()) + "ParamKnobTest-frame16.png"));
}

TEST_F(ParamKnobTest, DraggingFollowsThePointerFromItsAnchor) {
  Build(64);
  struct Case {
    const char* name;
    std::function<void()> gesture;
    double value;
    double tolerance;  // the positions snap to the frames
  } cases[] = {
      {"60 px up gives the full range",
       [&] {
         bench.Press(kMiddleX, kMiddleY);
         bench.DragTo(kMiddleX, kMiddleY - 60);
         bench.Release(kMiddleX, kMiddleY - 60);
       },
       1.0, 1e-9},
      {"100 px past the top and 10 back stays at the top",
       [&] {
         bench.Press(kMiddleX, kMiddleY);
         bench.DragTo(kMiddleX, kMiddleY - 160);
         // The pointer is still 150 px above the anchor, more than the 60 px of the full range. If
         // the drag took a new anchor at the limit, the 10 px back would lower the value to about
         // 0.83.
         bench.DragTo(kMiddleX, kMiddleY - 150);
         bench.Release(kMiddleX, kMiddleY - 150);
       },
       1.0, 1e-9},
      {"with Shift, 60 px is a tenth",
       [&] {
         bench.Press(kMiddleX, kMiddleY, NSEventModifierFlagShift);
         // With Shift the full range takes 600 px. The result of 0.1 lies between two frames (63 x
         // 0.1 = 6.3), so the fine drag must not snap to the frames.
         bench.DragTo(kMiddleX, kMiddleY - 60, NSEventModifierFlagShift);
         bench.Release(kMiddleX, kMiddleY - 60, NSEventModifierFlagShift);
       },
       0.1, 1e-9},
      {"releasing Shift mid-drag continues without a jump",
       [&] {
         bench.Press(kMiddleX, kMiddleY, NSEventModifierFlagShift);
         bench.DragTo(kMiddleX, kMiddleY - 60, NSEventModifierFlagShift);
         // Shift is gone but the pointer has not moved, so the value must stay near 0.1. Measuring
         // the whole drag again at the normal rate would jump to 1.0.
         bench.DragTo(kMiddleX, kMiddleY - 60);
         // Another 6 px at the normal rate add 6/60 = 0.1. The target of 0.2 is not on a frame: it
         // snaps to 13/63, about 0.206, within the tolerance of half a frame step.
         bench.DragTo(kMiddleX, kMiddleY - 66);
         bench.Release(kMiddleX, kMiddleY - 66);
       },
       0.2, 0.5 / 63},
  };
  for (const Case& k : cases) {
    // Every drag is measured from zero, so the expected values are the distances moved.
    param.SetValue(0.0);
    DataModel::Testing::CGestureCounter gestures(param);
    k.gesture();
    EXPECT_NEAR(param.GetValue(), k.value, k.tolerance) << k.name;
    EXPECT_EQ(gestures.begins, 1) << k.name;
    EXPECT_TRUE(gestures.IsBalanced()) << k.name;
    EXPECT_FALSE(knob.GetPushableState().IsPushed()) << k.name;
  }
  // Depends on the case order: the last drag leaves the value at about 0.2.
  EXPECT_EQ(knob.GetKnobGraphics().GetFrame(), 13);  // 63 x 0.2 + 0.5
}

TEST_F(ParamKnobTest, ResetsWithTheModifierClickAndTheRightClickWithoutPushing) {
  Build(64);
  // With the modifier set to Ctrl, an Alt-click is an ordinary click: it opens a gesture, does not
  // move, and so leaves the value at 0.0.
  struct Case {
    const char* name;
    bool ctrlKey;  // the skin's "ctrl" reset modifier
    std::function<void()> gesture;
    double value;
  } cases[] = {
      {"Alt-click", false, [&] { bench.Click(kMiddleX, kMiddleY, NSEventModifierFlagOption); }, 0.5},
      {"Ctrl-click with \"ctrl\"", true, [&] { bench.Click(kMiddleX, kMiddleY, NSEventModifierFlagControl); },
       0.5},
      {"Alt-click with \"ctrl\" drags", true,
       [&] { bench.Click(kMiddleX, kMiddleY, NSEventModifierFlagOption); }, 0.0},
      {"right click", false,
       [&] {
         bench.RightPress(kMiddleX, kMiddleY);
         bench.RightRelease(kMiddleX, kMiddleY);
       },
       0.5},
  };
  for (const Case& k : cases) {
    param.SetValue(0.0);
    // Set again for each case, since the knob is shared and would keep the modifier of the case
    // before.
    knob.GetMouseControl().SetResetModifierKey(k.ctrlKey ? GUI::Keys::kModifierCtrl
                                                         : GUI::Keys::kModifierAlt);
    DataModel::Testing::CGestureCounter gestures(param);
    k.gesture();
    EXPECT_NEAR(param.GetValue(), k.value, 1e-9) << k.name;
    EXPECT_EQ(gestures.begins, 1) << k.name;
    EXPECT_TRUE(gestures.IsBalanced()) << k.name;
  }
}

TEST_F(ParamKnobTest, TheResetClickNeverPushesTheKnob) {
  Build(64);
  int pushes = 0;
  // Counts each change of the pushed state, in either direction, through a pointer to the test's
  // variable.
  struct CCount : Core::ICommand {
    int* count;
    void Execute() override { ++*count; }
  } count;
  count.count = &pushes;
  knob.GetPushableState().GetPushedChangedEvent().AddListener(count);
  bench.Click(kMiddleX, kMiddleY, NSEventModifierFlagOption);
  // Checking the state after the click would miss a short push and release; counting the events
  // does not.
  EXPECT_EQ(pushes, 0);
  bench.Click(kMiddleX, kMiddleY);
  EXPECT_EQ(pushes, 2);  // a plain click pushes and releases
  // The listener is local while the knob belongs to the fixture, so it must be removed before the
  // test ends.
  knob.GetPushableState().GetPushedChangedEvent().RemoveListener(count);
}

TEST_F(ParamKnobTest, KeysStepByPositionsAndAHeldKeyIsOneGesture) {
  Build(64);
  bench.Focus(knob);
  // With 64 frames there are 63 steps, so an arrow key moves 1/63. Shift divides each step into
  // ten, which gives 630 steps and 631 positions.
  struct Case {
    const char* name;
    bool reverse;
    std::function<void()> keys;
    double value;
  } cases[] = {
      {"ArrowUp moves one frame", false, [&] { bench.Type(Keys::kArrowUp); }, 1.0 / 63},
      {"with Shift there are 631 positions", false,
       [&] { bench.Type(Keys::kArrowUp, NSEventModifierFlagShift); }, 1.0 / 630},
      {"a held ArrowUp", false,
       [&] {
         // The press and its 4 repeats make 5 steps. The gesture stays open between them and ends
         // when the key goes up.
         bench.KeyDown(Keys::kArrowUp, 0, 4);
         bench.KeyUp(Keys::kArrowUp);
       },
       5.0 / 63},
      {"PgUp moves five frames", false, [&] { bench.Type(Keys::kPageUp); }, 5.0 / 63},
      {"'+' on a reversed knob raises the value", true, [&] { bench.Type("+"); }, 1.0 / 63},
      {"ArrowUp on a reversed knob lowers it", true,
       [&] {
         // Starts from the top, because on a reversed knob ArrowUp lowers the value and from 0.0
         // it would have nowhere to go.
         param.SetValue(1.0);
         bench.Type(Keys::kArrowUp);
       },
       62.0 / 63},
      {"'d' resets", false, [&] { bench.Type("d"); }, 0.5},
  };
  for (const Case& k : cases) {
    param.SetValue(0.0);
    knob.GetControl().SetReverse(k.reverse);
    DataModel::Testing::CGestureCounter gestures(param);
    k.keys();
    EXPECT_NEAR(param.GetValue(), k.value, 1e-9) << k.name;
    EXPECT_EQ(gestures.begins, 1) << k.name;
    EXPECT_TRUE(gestures.IsBalanced()) << k.name;
  }
  // Gives the knob back its normal direction after the last reversed setting.
  knob.GetControl().SetReverse(false);
}

TEST_F(ParamKnobTest, OneWheelNotchMovesOnePosition) {
  // Two frames make two positions, so one notch covers the whole range from 0.0 to 1.0.
  Build(2);
  bench.Focus(knob);
  DataModel::Testing::CGestureCounter gestures(param);
  bench.Wheel(kMiddleX, kMiddleY, 1);
  EXPECT_EQ(param.GetValue(), 1.0);
  knob.GetMouseControl().SetMouseWheelReverse(true);
  // The notch goes the same way as before; the reversal alone makes it lower the value.
  bench.Wheel(kMiddleX, kMiddleY, 1);
  EXPECT_EQ(param.GetValue(), 0.0);
  // Each notch is a gesture of its own, not one gesture for both.
  EXPECT_EQ(gestures.begins, 2);
}

TEST_F(ParamKnobTest, ASinglePositionMovesNothing) {
  Build(1);
  // One position leaves no interval between positions, yet the step must come out as a plain zero.
  EXPECT_EQ(ComputeStep(knob.GetControl(), 60.0), 0.0);
  bench.Focus(knob);
  // A drag of 30 px would move half the range on a knob with many positions, or a twentieth with
  // Shift, so an unwanted change would show.
  const auto drag = [&](NSEventModifierFlags flags) {
    bench.Press(kMiddleX, kMiddleY, flags);
    bench.DragTo(kMiddleX, kMiddleY - 30, flags);
    bench.Release(kMiddleX, kMiddleY - 30, flags);
  };
  struct Case {
    const char* name;
    std::function<void()> gesture;
  } cases[] = {
      {"ArrowUp", [&] { bench.Type(Keys::kArrowUp); }},
      {"ArrowLeft", [&] { bench.Type(Keys::kArrowLeft); }},
      {"Shift-ArrowDown", [&] { bench.Type(Keys::kArrowDown, NSEventModifierFlagShift); }},
      {"PgUp", [&] { bench.Type(Keys::kPageUp); }},
      {"PgDn", [&] { bench.Type(Keys::kPageDown); }},
      {"'+'", [&] { bench.Type("+"); }},
      {"'-'", [&] { bench.Type("-"); }},
      {"a wheel notch up", [&] { bench.Wheel(kMiddleX, kMiddleY, 1); }},
      {"a wheel notch down", [&] { bench.Wheel(kMiddleX, kMiddleY, -1); }},
      {"a drag", [&] { drag(0); }},
      {"a fine drag", [&] { drag(NSEventModifierFlagShift); }},
  };
  // Away from the minimum, where the single position would put the value.
  for (const Case& k : cases) {
    param.SetValue(0.3);
    DataModel::Testing::CGestureCounter gestures(param);
    k.gesture();
    EXPECT_EQ(param.GetValue(), 0.3) << k.name;
    // Input that cannot move the value must not open a gesture either, which differs from a click
    // on a knob with many positions.
    EXPECT_EQ(gestures.begins, 0) << k.name;
    EXPECT_FALSE(knob.GetPushableState().IsPushed()) << k.name;
  }
  param.SetValue(0.3);
  // The reset goes to the default and does not depend on the number of positions.
  bench.Type("d");
  EXPECT_EQ(param.GetValue(), 0.5) << "the reset still resets";
}

TEST_F(ParamKnobTest, AGestureOpenWhenTheKnobIsDisabledEnds) {
  Build(64);
  bench.Press(kMiddleX, kMiddleY);
  bench.DragTo(kMiddleX, kMiddleY - 30);
  EXPECT_TRUE(param.IsCapturing());
  knob.Enable(false);
  // The disabling itself must close the gesture that the drag left open; the release comes
  // afterwards and cannot be relied on for it.
  EXPECT_FALSE(param.IsCapturing());
  EXPECT_FALSE(knob.GetPushableState().IsPushed());
  bench.Release(kMiddleX, kMiddleY - 30);
  // Enabled again after the release, so the late mouse-up meets a disabled knob.
  knob.Enable(true);
}

TEST_F(ParamKnobTest, AGestureOpenWhenTheKnobIsDestroyedEnds) {
  Build(64);
  // On the heap, so the test can destroy it in the middle of a drag. It shares the parameter with
  // the fixture's knob, which stays in the bench for TearDown.
  auto other = std::make_unique<CGUIImageParamKnob>(&param);
  other->GetKnobGraphics().SetStatesCount(64);
  // Every state has its image: a state without one takes no mouse.
  for (int state = 0; state < PushableWidget::kStatesCount; ++state)
    other->GetKnobGraphics().SetImage(PushableWidget::EStateValue(state), *MakeStrip(64, kSize), nullptr);
  other->GetKnobGraphics().AutoSize();
  // Clear of the fixture's knob, which covers 50 to 69, so the press at (110, 110) reaches the
  // middle of this one.
  bench.Add(*other, Core::C2DPoint(100, 100));
  bench.Press(110, 110);
  bench.DragTo(110, 100);
  EXPECT_TRUE(param.IsCapturing());
  // The bench must let go of the knob before the next line destroys it.
  bench.Remove(*other);
  other.reset();
  // With the knob gone nothing else could end the capture, so it has to be over by now.
  EXPECT_FALSE(param.IsCapturing());
  // Lifts the bench's mouse button, with the knob that took the press already destroyed.
  bench.Release(110, 100);
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
