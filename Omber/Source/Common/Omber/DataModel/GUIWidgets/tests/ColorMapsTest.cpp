#include <Omber/DataModel/GUIWidgets/ColorMaps.h>
#include <Omber/DataModel/GUIWidgets/GraphUtils.h>
#include <Omber/DataModel/GUIWidgets/tests/GraphTestSupport.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

#include <Omber/Core/WorkBudget.h>
#include <Omber/Core/tests/support/EventRecorder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <vector>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Objects::CParamInfo;
using Testing::CPicture;

const std::vector<std::uint32_t> kGreys = {0xFF000000u, 0xFF3F3F3Fu, 0xFF7F7F7Fu, 0xFFBFBFBFu, 0xFFFFFFFFu};

std::vector<std::uint32_t> Row(CPicture const& picture, int width, int y) {
  std::vector<std::uint32_t> words;
  for (int x = 0; x < width; ++x) words.push_back(picture.At(x, y));
  return words;
}

TEST(ColorScale, SamplesGreyFromBlackToWhiteWithTheOpacityBakedIn) {
  CParamInfo info(Objects::kParamTypeReal, 0, 1, 0);
  CGUIColorScaleViewer widget(&info);
  CColorScaleGraphics& scale = widget.GetScaleGraphics();
  EXPECT_EQ(Row(CPicture(scale, 5, 1), 5, 0), kGreys);
  scale.HandleOpacity(0.5);
  EXPECT_EQ(CPicture(scale, 5, 1).At(4, 0), 0x80808080u);
  scale.HandleOpacity(1.0);
  widget.GetConfig().SetReverse(true);
  EXPECT_EQ(CPicture(scale, 5, 1).At(0, 0), 0xFFFFFFFFu);
  widget.GetConfig().SetReverse(false);
  scale.SetOrientation(Core::kVertical);
  CPicture column(scale, 1, 100);
  EXPECT_EQ(column.At(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(column.At(0, 99), 0xFF000000u);
}

TEST(ColorScale, DrawsNothingWithoutAParameterAndCapsHugePositionCounts) {
  CGUIColorScaleViewer none;
  EXPECT_TRUE(CPicture(none.GetScaleGraphics(), 5, 1).Painted().empty());
  // An integer range of 2^40 positions: sampled at most 4,096 times.
  CParamInfo huge(Objects::kParamTypeInteger, 0, 1099511627776.0, 0);
  CGUIColorScaleViewer widget(&huge);
  CPicture picture(widget.GetScaleGraphics(), 5, 1);
  // Thousands of samples shrunk onto five pixels: dark to light.
  EXPECT_LT(picture.At(0, 0) & 0xFF, 0x20u);
  EXPECT_GT(picture.At(4, 0) & 0xFF, 0xE0u);
  EXPECT_EQ(ColorMapUtils::SamplesCount(1e300, 1.0), ColorMapUtils::kMaxSamplesPerAxis);
  EXPECT_EQ(ColorMapUtils::SamplesCount(std::numeric_limits<double>::quiet_NaN(), 1.0),
            ColorMapUtils::kMaxSamplesPerAxis);
}

struct SurfaceFixture {
  explicit SurfaceFixture(std::function<double(double, double)> f)
      : function(std::move(f)), surface(&function, Core::kNotOwned), widget(&surface) {
    auto& info = surface.GetWritableInfo();
    info.SetXInfo(CParamInfo(Objects::kParamTypeReal, 0, 1, 0));
    info.SetYInfo(CParamInfo(Objects::kParamTypeReal, 0, 1, 0));
    info.SetZInfo(CParamInfo(Objects::kParamTypeReal, 0, 1, 0));
  }
  Testing::CLambdaSurface function;
  Objects::CCaptureSurface surface;
  CGUISurfaceColorMap widget;
};

TEST(SurfaceColorMap, XRunsAlongTheWidthAndYUpwards) {
  SurfaceFixture byX([](double x, double) { return x; });
  CPicture picture(byX.widget.GetDrawer(), 5, 2);
  EXPECT_EQ(Row(picture, 5, 0), kGreys);
  EXPECT_EQ(Row(picture, 5, 1), kGreys);

  SurfaceFixture byY([](double, double y) { return y; });
  CPicture up(byY.widget.GetDrawer(), 2, 5);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(up.At(1, y), kGreys[4 - y]) << y;

  // Turned: x is sampled by the width and drawn up the height.
  byX.widget.GetDrawer().SetOrientation(Core::kVertical);
  CPicture turned(byX.widget.GetDrawer(), 5, 5);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(turned.At(2, y), kGreys[4 - y]) << y;
}

// A costly surface paints within the deadline of the work the paint belongs to: once the work is
// past it, no further cell is computed, and the cells not computed are left blank.
TEST(SurfaceColorMap, CellsPastThePaintsDeadlineAreLeftBlank) {
  Core::CWorkBudget work(std::chrono::seconds(100), nullptr, "a paint");
  Core::CWorkBudget::CScope const scope(&work);
  int asked = 0;
  // The cells are computed column by column: the work stops within the second column of five.
  SurfaceFixture fixture([&](double, double) {
    if (++asked == 7) work.Stop();
    return 1.0;
  });
  CPicture picture(fixture.widget.GetDrawer(), 5, 5);
  EXPECT_LE(asked, 7 + GraphUtils::CPaintDeadline::kSamplesPerCheck);
  EXPECT_EQ(picture.At(0, 2), 0xFFFFFFFFu);
  EXPECT_EQ(picture.At(4, 2), 0u);
  // A paint whose work is past its deadline from the start computes nothing.
  asked = 0;
  CPicture blank(fixture.widget.GetDrawer(), 5, 5);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(blank.At(0, 2), 0u);
}

TEST(SurfaceColorMap, ColoursOnlyModifyAndZoomReportsExtraPixels) {
  SurfaceFixture fixture([](double, double) { return 0.0; });
  CGUISurfaceColorMapDrawer& drawer = fixture.widget.GetDrawer();
  drawer.SetSize(Core::C2DSize(200, 10));
  Core::Testing::CEventRecorder events;
  events.Listen(drawer.GetModifyEvent(), "modify");
  events.Listen(drawer.GetExtraPixelsChangedEvent(), "extra");
  drawer.SetHighColor(Core::CColor(255, 0, 0));
  drawer.SetHighColor(Core::CColor(255, 0, 0));
  fixture.widget.GetViewer().GetXParamConfig().SetZoomFactor(2.0);
  EXPECT_EQ(events.log, (std::vector<std::string>{"modify", "extra"}));
  EXPECT_DOUBLE_EQ(drawer.GetXExtraPixels(), 200.0);
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
