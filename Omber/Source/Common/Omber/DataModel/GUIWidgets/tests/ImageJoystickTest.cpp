// The image parameter joystick: where the thumb sits, how a drag moves it,
// and what a press beside it or a margin change does.

#include <Omber/DataModel/GUIWidgets/ImageJoystick.h>
#include <Omber/DataModel/GUIWidgets/tests/XYZBenchTest.h>
#include <Omber/GUI/tests/support/WidgetBench.h>

#include <gtest/gtest.h>

#include <vector>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Graphics::Testing::MakeBitmap;

constexpr int kX = 50, kY = 50;
constexpr std::uint32_t kThumb = 0xFFFFFFFFu;

class ImageJoystickTest : public Testing::XYZBenchTest {
 protected:
  ImageJoystickTest() : XYZBenchTest(300, 300, 0) {}
  void SetUp() override {
    XYZBenchTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function only, so this one has to
    // check for it before going on.
    if (HasFatalFailure()) return;
    CImageJoystickGraphics& g = joystick.GetJoystickGraphics();
    for (int state = 0; state < PushableWidget::kStatesCount; ++state)
      g.SetThumbImage(PushableWidget::EStateValue(state), *MakeBitmap(20, 20, kThumb), nullptr);
    // With a 20 pixel thumb, margins of 10 keep its centre 10 pixels from the edges. Its corner
    // then travels from 0 to 80 in the 100 pixel joystick.
    g.SetXMargin(10);
    g.SetYMargin(10);
    joystick.SetSize(C2DSize(100, 100));
    bench.Add(joystick, C2DPoint(kX, kY));
  }
  void TearDown() override {
    XYZBenchTest::TearDown();
    bench.Remove(joystick);
  }

  CGUIImageParamJoystick joystick{&x, &y, &z};
};

TEST_F(ImageJoystickTest, TheThumbTravelsBetweenTheMarginsAndFollowsTheDrag) {
  CImageJoystickGraphics& g = joystick.GetJoystickGraphics();
  struct Case {
    double x, y;
    // The y axis runs upwards, so y = 1 puts the thumb at the top. Halfway is 0.5 x 80 = 40.
    C2DPoint thumb;
  } cases[] = {{0, 1, {0, 0}}, {1, 0, {80, 80}}, {0.5, 0.5, {40, 40}}};
  for (const Case& k : cases) {
    x.SetValue(k.x);
    y.SetValue(k.y);
    EXPECT_EQ(g.GetThumbPosition(), k.thumb) << k.x << "," << k.y;
    // Adding 10 reads the middle of the thumb.
    EXPECT_EQ(bench.PixelAt(kX + k.thumb.x + 10, kY + k.thumb.y + 10), kThumb);
  }
  x.SetValue(0);
  y.SetValue(0);
  // The thumb at (0, 80): grabbed at its middle and dragged 40 px right.
  bench.Press(kX + 10, kY + 90);
  EXPECT_TRUE(joystick.GetPushableState().IsPushed());
  bench.DragTo(kX + 50, kY + 90);
  bench.Release(kX + 50, kY + 90);
  // 40 pixels of the 80 pixel travel is 0.5.
  EXPECT_DOUBLE_EQ(x.GetValue(), 0.5);
  EXPECT_EQ(y.GetValue(), 0);
  EXPECT_EQ(g.GetThumbPosition(), C2DPoint(40, 80));  // it stays where it was left
}

TEST_F(ImageJoystickTest, APressBesideTheThumbStartsNoDrag) {
  // With x at 0 the thumb covers columns 0 to 19, so column 60 misses it.
  bench.Press(kX + 60, kY + 20);
  EXPECT_FALSE(joystick.GetMouseControl().IsDragging());
  bench.Release(kX + 60, kY + 20);
  EXPECT_EQ(x.GetValue(), 0);
}

TEST_F(ImageJoystickTest, AMarginChangeRepaintsAllAndChangesTheRanges) {
  CImageJoystickGraphics& g = joystick.GetJoystickGraphics();
  std::vector<C2DRectangle> repainted;
  struct CRecord : Core::TIArgCommand<C2DRectangle const&> {
    std::vector<C2DRectangle>* list;
    void Execute(C2DRectangle const& r) override { list->push_back(r); }
  } record;
  record.list = &repainted;
  g.GetGraphicsChangedEvent().AddListener(record);
  g.SetXMargin(20);
  // The recorder is a local that the joystick outlives, so it must be detached. Doing so here also
  // keeps the later y margin change out of the list.
  g.GetGraphicsChangedEvent().RemoveListener(record);
  // Fatal, because front() on an empty list is undefined.
  ASSERT_EQ(repainted.size(), 1u);
  EXPECT_EQ(repainted.front(), C2DRectangle(0, 0, 100, 100));
  // 100 - 2 x 20 = 60.
  EXPECT_EQ(joystick.GetMouseControl().GetXPixelsRange(), 60);
  // A margin that would leave no travel keeps one pixel of it.
  g.SetYMargin(60);
  // Two margins of 60 would need 120 of the 100 pixels. The value is cut to 49, which leaves 100 -
  // 2 x 49 = 2 as the range.
  EXPECT_EQ(g.GetYMargin(), 49);
  EXPECT_EQ(joystick.GetMouseControl().GetYPixelsRange(), 2);
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
