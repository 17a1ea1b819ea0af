// The image action button: when its action runs, and its gestures.

#include <Omber/DataModel/GUIWidgets/ImageActionButton.h>
#include <Omber/DataModel/GUIWidgets/tests/WidgetTestSupport.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/GUI/tests/support/WidgetBench.h>

#include <gtest/gtest.h>

#include <functional>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Core::C2DPoint;
using Graphics::Testing::MakeBitmap;
using GUI::Testing::CWidgetBench;

constexpr int kX = 40, kY = 40;
// The middle of the 20 x 20 button. Adding 100 to kInX gives a point well outside it.
constexpr int kInX = kX + 10, kInY = kY + 10;

// Counts its runs; can disable its action when it runs.
class CRun : public Core::ICommand {
 public:
  void Execute() override {
    ++count;
    // Runs inside the button's own press or release handling, so the button sees its action
    // disabled in the middle of a gesture.
    if (disable != nullptr) disable->Enable(false);
  }
  int count = 0;
  Objects::CAction* disable = nullptr;
};

class ImageActionButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes googletest skip the test body.
    ASSERT_TRUE(bench.IsReady());
    // Each state gets its own image, so a pixel read from the bench tells which state is drawn.
    for (int state = 0; state < PushableWidget::kStatesCount; ++state)
      button.GetButtonGraphics().SetImage(PushableWidget::EStateValue(state),
                                          *MakeBitmap(20, 20, Testing::FrameColour(0, state)), nullptr);
    // Called once the images are set, so that the size can come from them.
    button.GetButtonGraphics().AutoSize();
    bench.Add(button, C2DPoint(kX, kY));
    bench.Follow(button.GetActionControl());
    bench.Follow(button.GetRightClickActionControl());
  }
  void TearDown() override {
    EXPECT_TRUE(bench.AllGesturesBalanced());
    bench.Remove(button);
  }

  // Commands come first, then the actions that point at them, then the button that points at the
  // actions, so that destruction takes the users before what they use.
  CRun run, rightRun;
  Objects::CAction action{&run};
  Objects::CAction rightAction{&rightRun};
  // Before the bench, whose gesture counters follow its action controls.
  CGUIImageActionButton button{&action, &rightAction};
  CWidgetBench bench;
};

TEST_F(ImageActionButtonTest, RunsOnceAtTheReleaseOverItOrAtThePressWhenAsked) {
  struct Case {
    const char* name;
    bool onMouseDown;
    std::function<void()> gesture;
    int atPress;  // runs seen while the button is still down
    int runs, rightRuns;
  } cases[] = {
      {"a click", false, [&] { bench.Press(kInX, kInY); }, 0, 1, 0},
      {"execute_on_mouse_down", true, [&] { bench.Press(kInX, kInY); }, 1, 1, 0},
      {"released outside", false,
       [&] {
         bench.Press(kInX, kInY);
         bench.DragTo(kInX + 100, kInY);
       },
       0, 0, 0},
      {"a right click", false, [&] { bench.RightPress(kInX, kInY); }, 0, 0, 1},
  };
  for (const Case& k : cases) {
    // The commands are shared by the cases, so their counts start again for each.
    run.count = rightRun.count = 0;
    button.GetUserControl().SetExecuteOnMouseDown(k.onMouseDown);
    k.gesture();
    // The sum catches either command running too early, whichever mouse button is down.
    EXPECT_EQ(run.count + rightRun.count, k.atPress) << k.name;
    if (k.rightRuns != 0) {
      EXPECT_TRUE(button.GetPushableState().IsPushed()) << k.name;
      bench.RightRelease(kInX, kInY);
    } else {
      // In this branch, no expected run means that the gesture dragged off the button, so the
      // release has to happen out there too.
      const bool outside = k.runs == 0;
      if (!outside) {
        EXPECT_EQ(bench.PixelAt(kInX, kInY), Testing::FrameColour(0, PushableWidget::kPushed)) << k.name;
      }
      bench.Release(outside ? kInX + 100 : kInX, kInY);
    }
    EXPECT_EQ(run.count, k.runs) << k.name;
    EXPECT_EQ(rightRun.count, k.rightRuns) << k.name;
    EXPECT_FALSE(button.GetPushableState().IsPushed()) << k.name;
    // Takes the pointer off the button, so that the next case does not start with it hovering.
    bench.MouseMove(kInX + 100, kInY);
  }
}

TEST_F(ImageActionButtonTest, FollowsItsActionAndEndsAPressThatDisablesIt) {
  action.Enable(false);
  EXPECT_FALSE(button.IsEnabled());
  action.Enable(true);
  EXPECT_TRUE(button.IsEnabled());

  // An action that disables itself at the press.
  run.disable = &action;
  button.GetUserControl().SetExecuteOnMouseDown(true);
  // The action runs within the press and disables itself, so the button must drop its pushed state
  // and its mouse capture at once, without waiting for the release.
  bench.Press(kInX, kInY);
  EXPECT_EQ(run.count, 1);
  EXPECT_FALSE(button.IsEnabled());
  EXPECT_FALSE(button.GetUserControl().IsPushed());
  EXPECT_FALSE(button.GetPushableState().IsPushed());
  EXPECT_FALSE(button.GetActionControl().IsCapturing());
  bench.Release(kInX, kInY);
  // The late release finds no press to finish, so the count stays at 1.
  EXPECT_EQ(run.count, 1);

  CGUIImageActionButton none;  // no action: disabled
  EXPECT_FALSE(none.IsEnabled());
}

TEST_F(ImageActionButtonTest, EnterRunsTheActionAtItsRelease) {
  // The key events below are meant for the button, so it takes the focus first.
  bench.Focus(button);
  bench.KeyDown(GUI::Testing::BenchKeys::kReturn);
  // The key press alone runs nothing; as with a click, the run comes at the release.
  EXPECT_EQ(run.count, 0);
  bench.KeyUp(GUI::Testing::BenchKeys::kReturn);
  EXPECT_EQ(run.count, 1);
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
