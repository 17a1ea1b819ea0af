// The multi-bitmap linear drawer, the image meter, and the linear meter and
// slider: geometry, pixels, the jump of a click on the bar and the
// rectangles a change of value repaints.

#include <Omber/DataModel/GUIWidgets/ImageParamMeter.h>
#include <Omber/DataModel/GUIWidgets/LinearMeter.h>
#include <Omber/DataModel/GUIWidgets/tests/WidgetTestSupport.h>
#include <Omber/GUI/tests/support/WidgetBench.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Graphics::Testing::MakeBitmap;
using GUI::Testing::CWidgetBench;
using Objects::CCaptureParam;
using Testing::FrameColour;
using Testing::MakeStrip;

constexpr std::uint32_t kNormal = 0xFF2040A0u;    // the normal look
constexpr std::uint32_t kSelected = 0xFFE0C020u;  // the selected look
constexpr std::uint32_t kThumb = 0xFFFFFFFFu;

// A light widget showing a drawer, to see it through the bench.
class CDrawerWidget : public GUI::CLightWidget {
 public:
  explicit CDrawerWidget(Graphics::I2DGraphics& graphics) : graphics_(graphics) {}
  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }

 private:
  // Held by reference, so the drawer must outlive the widget. The test declares the drawer first
  // for that reason, and locals die in reverse order.
  Graphics::I2DGraphics& graphics_;
};

struct ColourRun {
  int from, to;  // along the travel axis, end excluded
  std::uint32_t colour;
};

TEST(MultiBitmapLinearDrawerTest, FillsFromTheStartWithCapsThatSwitchAtTheEnds) {
  // With margins of 10 at both ends, a bar of 120 px has 100 px to fill. At a half, the start cap
  // and 50 px are selected, so the colour changes at 10 + 50 = 60.
  struct Case {
    const char* name;
    bool horizontal;
    bool reverse;
    float progress;
    int length;  // of the bar, margins included
    std::vector<ColourRun> runs;
  } cases[] = {
      {"empty: all normal, caps included", true, false, 0.0f, 120, {{0, 120, kNormal}}},
      {"full: all selected", true, false, 1.0f, 120, {{0, 120, kSelected}}},
      {"half of 100 px: the start cap selected, the end cap not",
       true,
       false,
       0.5f,
       120,
       {{0, 60, kSelected}, {60, 120, kNormal}}},
      {"reversed and empty: all selected", true, true, 0.0f, 120, {{0, 120, kSelected}}},
      // Vertical rows from the top: filled 25 px from y 85 to 110, the start
      // cap from 110 to 120.
      {"vertical, a quarter of 100 px", false, false, 0.25f, 120, {{0, 85, kNormal}, {85, 120, kSelected}}},
  };
  for (const Case& k : cases) {
    CMultiBitmapLinearDrawer drawer(1);
    // The bar is 16 px across its travel, so the pixel reads at 8 below fall in the middle of it.
    const int w = k.horizontal ? k.length : 16, h = k.horizontal ? 16 : k.length;
    drawer.GetNormalLook().SetImage(0, *MakeBitmap(w, h, kNormal), nullptr);
    drawer.GetSelectedLook().SetImage(0, *MakeBitmap(w, h, kSelected), nullptr);
    drawer.SetHorizontal(k.horizontal);
    drawer.SetMarginBefore(10);
    drawer.SetMarginAfter(10);
    drawer.SetReverse(k.reverse);
    drawer.SetProgress(k.progress);
    drawer.AutoSize();
    CWidgetBench bench(160, 160);
    ASSERT_TRUE(bench.IsReady());
    CDrawerWidget widget(drawer);
    bench.Add(widget, C2DPoint(0, 0));
    for (const ColourRun& run : k.runs) {
      // The first and the last pixel of a run are both read. As neighbouring runs share a border,
      // this pins the change of colour to the exact pixel: 59 selected and 60 normal for the
      // half-filled bar.
      for (int at : {run.from, run.to - 1}) {
        const std::uint32_t pixel = k.horizontal ? bench.PixelAt(at, 8) : bench.PixelAt(8, at);
        EXPECT_EQ(pixel, run.colour) << k.name << " at " << at;
      }
    }
    // Taken out while the widget still exists, as it is destroyed before the bench at the end of
    // each pass.
    bench.Remove(widget);
  }
}

TEST(MultiBitmapLinearDrawerTest, AnEqualValueRepaintsNothing) {
  CMultiBitmapLinearDrawer drawer(1);
  drawer.SetSize(C2DSize(100, 10));
  int changes = 0;
  // A local struct cannot use the test's automatic variables, so it counts through a pointer,
  // which must be set before the first event arrives.
  struct CCount : Core::TIArgCommand<C2DRectangle const&> {
    int* count;
    void Execute(C2DRectangle const&) override { ++*count; }
  } count;
  count.count = &changes;
  drawer.GetGraphicsChangedEvent().AddListener(count);
  drawer.SetProgress(0.5f);
  drawer.SetProgress(0.5f);
  drawer.SetHorizontal(false);
  drawer.SetHorizontal(false);
  // The one event belongs to the first SetProgress. The repeated 0.5 adds none, and neither
  // SetHorizontal(false) counts, since the drawer is vertical from the start.
  EXPECT_EQ(changes, 1);
  // The listener was registered by reference and is destroyed before the drawer, so it is taken
  // off first.
  drawer.GetGraphicsChangedEvent().RemoveListener(count);
}

TEST(ImageParamMeterTest, ShowsTheFrameOfThePositionAndTheDisabledStripAndLetsTheMousePass) {
  CCaptureParam param;
  Testing::Prepare(param, Objects::kParamTypeReal, 0.0, 1.0, 0.0, 0.55);
  CWidgetBench bench;
  ASSERT_TRUE(bench.IsReady());
  CGUIImageParamMeter meter(&param);
  EXPECT_FALSE(meter.IsMouseSensitive());
  CGUIImageParamMeterGraphics& graphics = meter.GetMeterGraphics();
  graphics.SetImage(InactiveWidget::kNormal, *MakeStrip(10, 20, 0), nullptr);  // dropped: no catalog yet
  graphics.SetStatesCount(10);
  graphics.SetImage(InactiveWidget::kNormal, *MakeStrip(10, 20, 0), nullptr);
  // The second strip has other colours for the same frames, so a pixel tells both which frame and
  // which strip was drawn.
  graphics.SetImage(InactiveWidget::kDisabled, *MakeStrip(10, 20, 1), nullptr);
  graphics.AutoSize();
  bench.Add(meter, C2DPoint(10, 10));
  EXPECT_EQ(graphics.GetFrame(), 5);  // 9 x 0.55 + 0.5 = 5.45
  // The meter's corner is at (10, 10) and a frame is 20 px wide, so this is the middle of the
  // frame.
  EXPECT_EQ(bench.PixelAt(20, 20), FrameColour(5, 0));
  // Disabling swaps the strip but keeps the frame, as the value has not changed.
  meter.Enable(false);
  EXPECT_EQ(bench.PixelAt(20, 20), FrameColour(5, 1));
  meter.Enable(true);
  graphics.SetStatesCount(0);  // counts as 1: the first frame, whatever the value
  EXPECT_EQ(graphics.GetStatesCount(), 1);
  EXPECT_EQ(graphics.GetFrame(), 0);
  bench.Remove(meter);
}

// A horizontal slider of 200 px with margins of 10 and a 20-px thumb at
// (kX, kY) in the bench.
class LinearSliderTest : public ::testing::Test {
 protected:
  static constexpr int kX = 20, kY = 40;
  void SetUp() override {
    ASSERT_TRUE(bench.IsReady());
    // The default is 0.5 and the starting value 0.0, so a reset cannot be mistaken for a parameter
    // nobody touched.
    Testing::Prepare(param, Objects::kParamTypeReal, 0.0, 1.0, 0.5, 0.0);
    bench.Follow(param);
    CSkinParamLinearSliderGraphics& g = slider.GetSliderGraphics();
    CMultiBitmapLinearDrawer& channel = g.GetChannel();
    slider.SetHorizontal(true);
    channel.SetMarginBefore(10);
    channel.SetMarginAfter(10);
    // Each of the four states gets the same pictures, so hovering or pressing does not alter the
    // colours that the pixel checks compare.
    for (int state = 0; state < 4; ++state) {
      channel.GetNormalLook().SetImage(state, *MakeBitmap(200, 10, kNormal), nullptr);
      channel.GetSelectedLook().SetImage(state, *MakeBitmap(200, 10, kSelected), nullptr);
      g.GetThumb().catalog.SetImage(state, *MakeBitmap(20, 10, kThumb), nullptr);
    }
    // The order counts: the parts take their sizes from the images set above, the total size comes
    // from the parts, and the slider is sized from that total before it enters the bench.
    channel.AutoSize();
    g.GetThumb().AutoSize();
    slider.SetSize(g.GetTotalSize());
    g.OnModelChanged();
    bench.Add(slider, C2DPoint(kX, kY));
  }
  // The slider leaves the bench while both are alive; as the last member declared, it is the first
  // one destroyed.
  void TearDown() override {
    EXPECT_TRUE(bench.AllGesturesBalanced());
    bench.Remove(slider);
  }

  // Declared before the slider, which is built on its address, so the parameter is destroyed after
  // it.
  CCaptureParam param;
  CWidgetBench bench{300, 100};
  CSkinLinearParamSlider slider{&param};
};

TEST_F(LinearSliderTest, PlacesTheThumbAlongTheTravel) {
  CSkinParamLinearSliderGraphics& g = slider.GetSliderGraphics();
  EXPECT_EQ(g.GetChannelPosition(), C2DPoint(0, 0));
  // The 9 is (20 - 1) / 2 for the 20-px thumb, which centres the thumb on the start of the travel,
  // 10 px in.
  EXPECT_EQ(g.GetThumbPosition().x, 1);  // 10 - 9 + 0
  EXPECT_EQ(g.GetTotalSize(), C2DSize(200, 10));
  // The travel is the bar without its margins, 200 - 10 - 10 = 180 px, and the mouse and the
  // keyboard must agree on it.
  EXPECT_EQ(slider.GetMouseTarget().GetPixelRange(), 180);
  EXPECT_EQ(slider.GetKeyboardControl().GetPixelRange(), 180);
  param.SetValue(1.0);
  // The 180 px of travel have offsets 0 to 179, so the full value adds 179 and the thumb ends
  // flush with the bar, covering 180 to 199.
  EXPECT_EQ(g.GetThumbPosition().x, 180);  // 10 - 9 + 179
  EXPECT_EQ(bench.PixelAt(kX + 185, kY + 5), kThumb);
  // At 100 the thumb is out of the way at both extremes, so this pixel shows the channel: selected
  // when full, normal when empty.
  EXPECT_EQ(bench.PixelAt(kX + 100, kY + 5), kSelected);
  param.SetValue(0.0);
  EXPECT_EQ(bench.PixelAt(kX + 5, kY + 5), kThumb);
  EXPECT_EQ(bench.PixelAt(kX + 100, kY + 5), kNormal);
  param.SetValue(0.5);
  EXPECT_TRUE(bench.WritePNG(std::string(::testing::TempDir()) + "LinearSliderTest-half.png"));
}

TEST_F(LinearSliderTest, AClickOnTheBarJumpsThereAndDragsOnInOneGesture) {
  DataModel::Testing::CGestureCounter gestures(param);
  bench.Press(kX + 100, kY + 5);  // the middle of the 180-px travel
  // The press alone sets the value: (100 - 10) / 180 = 0.5.
  EXPECT_DOUBLE_EQ(param.GetValue(), 0.5);
  bench.DragTo(kX + 118, kY + 5);
  // From the jump, 18 px of 180 add 0.1. The drag continues the gesture that the press opened, so
  // the count below stays at one.
  EXPECT_NEAR(param.GetValue(), 0.6, 1e-9);
  bench.Release(kX + 118, kY + 5);
  EXPECT_EQ(gestures.begins, 1);

  // A click on the thumb only drags; an Alt-click on the bar resets.
  const int thumbX = kX + slider.GetSliderGraphics().GetThumbPosition().x + 5;
  // The click lands 5 px into the thumb, off its middle. If it jumped as on the bar, the value
  // would move to about 0.57.
  bench.Click(thumbX, kY + 5);
  EXPECT_NEAR(param.GetValue(), 0.6, 1e-9);
  // A plain click here would jump to (30 - 10) / 180, about 0.11; with Alt the value goes to the
  // default.
  bench.Click(kX + 30, kY + 5, NSEventModifierFlagOption);
  EXPECT_DOUBLE_EQ(param.GetValue(), 0.5);
  // The drag, the click on the thumb and the reset open one gesture each, even though the thumb
  // click changes no value.
  EXPECT_EQ(gestures.begins, 3);
}

TEST_F(LinearSliderTest, AValueChangeRepaintsTheOldAndNewThumbAndTheStripBetween) {
  // Set before the listener is attached, so that the list holds just the rectangles of the move
  // from 0.25 to 0.75.
  param.SetValue(0.25);
  std::vector<C2DRectangle> repainted;
  struct CRecord : Core::TIArgCommand<C2DRectangle const&> {
    std::vector<C2DRectangle>* list;
    void Execute(C2DRectangle const& r) override { list->push_back(r); }
  } record;
  record.list = &repainted;
  CSkinParamLinearSliderGraphics& g = slider.GetSliderGraphics();
  g.GetGraphicsChangedEvent().AddListener(record);
  // Read before the value changes, because the thumb's old place is gone afterwards.
  const int oldThumb = g.GetThumbPosition().x;
  param.SetValue(0.75);
  const int newThumb = g.GetThumbPosition().x;
  g.GetGraphicsChangedEvent().RemoveListener(record);
  // Filled ends: 10 + trunc(180 x p + 0.5).
  const std::vector<C2DRectangle> expected = {C2DRectangle(oldThumb, 0, 20, 10),
                                              C2DRectangle(newThumb, 0, 20, 10), C2DRectangle(55, 0, 90, 10)};
  // The vectors compare in order: old thumb, new thumb, then the strip. The filled end moves from
  // 10 + 45 = 55 to 10 + 135 = 145, which makes the strip 90 px wide.
  EXPECT_EQ(repainted, expected);

  // Reversing repaints the whole channel once.
  repainted.clear();
  g.GetGraphicsChangedEvent().AddListener(record);
  slider.GetControl().SetReverse(true);
  g.GetGraphicsChangedEvent().RemoveListener(record);
  // Counts the full-channel rectangle alone, so other rectangles may be in the list without
  // failing the test.
  EXPECT_EQ(std::count(repainted.begin(), repainted.end(), C2DRectangle(0, 0, 200, 10)), 1);
}

TEST(LinearMeterGeometryTest, AVerticalThumbAtTheTopAtFullScale) {
  CCaptureParam param;
  Testing::Prepare(param, Objects::kParamTypeReal, 0.0, 1.0, 0.0, 1.0);
  CGUIImageParamLinearMeter meter(&param);
  EXPECT_FALSE(meter.IsMouseSensitive());
  CGUIImageParamLinearMeterGraphics& g = meter.GetMeterGraphics();
  // On this vertical bar the margin before is at the bottom and the one after at the top, leaving
  // 100 - 6 - 4 = 90 px of travel.
  g.GetChannel().SetMarginBefore(6);
  g.GetChannel().SetMarginAfter(4);
  g.GetChannel().GetNormalLook().SetImage(1, *MakeBitmap(10, 100, kNormal), nullptr);
  g.GetThumb().catalog.SetImage(1, *MakeBitmap(10, 8, kThumb), nullptr);
  g.GetChannel().AutoSize();
  g.GetThumb().AutoSize();
  // Called by hand because the margins, images and sizes were set after the meter was built. The
  // value change further down moves the thumb without such a call.
  g.OnModelChanged();
  // ty = 3: the channel sits at y = max(3 - 4, 0) = 0, the thumb at 0 - 3 + 4.
  EXPECT_EQ(g.GetChannelPosition(), C2DPoint(0, 0));
  EXPECT_EQ(g.GetThumbPosition(), C2DPoint(0, 1));
  param.SetValue(0.0);
  // Zero is at the bottom: the 90 px of travel have offsets 0 to 89, counted from the top position
  // of 1.
  EXPECT_EQ(g.GetThumbPosition(), C2DPoint(0, 90));  // 1 + 89
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
