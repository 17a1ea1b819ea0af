/*
 * Plots one curve against another into small pictures and checks the exact pixels, the arguments
 * at which the curves were sampled, and the limits on points and time. XYFixture wraps two
 * functions of t in probes that record each argument, puts the probes behind capture curves and
 * gives the curves to the viewer. Building a CPicture paints the graphics, so colour, point count,
 * line width and style have to be set before it. After that, a test reads the pixels from the
 * picture and the samples from the probes.
 */
#include <Omber/Core/WorkBudget.h>
#include <Omber/DataModel/GUIWidgets/XYCurves.h>
#include <Omber/DataModel/GUIWidgets/tests/GraphTestSupport.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Objects::CParamInfo;
using Testing::CPicture;
using Testing::Range;

struct XYFixture {
  XYFixture(std::function<double(double)> fx, std::function<double(double)> fy)
      : xFunction(std::move(fx)),
        yFunction(std::move(fy)),
        xCurve(&xFunction, Core::kNotOwned),
        yCurve(&yFunction, Core::kNotOwned),
        widget(&xCurve, &yCurve) {
    for (Objects::CCaptureCurve* curve : {&xCurve, &yCurve}) {
      curve->GetWritableInfo().SetXInfo(CParamInfo(Objects::kParamTypeReal, 0, 1, 0));
      curve->GetWritableInfo().SetYInfo(CParamInfo(Objects::kParamTypeReal, 0, 1, 0));
    }
    graphics().SetColor(Core::CColor(255, 0, 0));
  }
  CXYCurvesGraphics& graphics() { return widget.GetXYGraphics(); }

  // The order of these members matters: the curves point to the probes and the widget to the
  // curves, with the probes marked as not owned. Members are built in this order and destroyed in
  // reverse, so each object outlives its user.
  Testing::CProbeFunction xFunction, yFunction;
  Objects::CCaptureCurve xCurve, yCurve;
  CXYCurvesViewer widget;
};

TEST(XYCurves, DotsOfAConstantAgainstTheIdentityFillTwoColumns) {
  XYFixture fixture([](double) { return 0.5; }, [](double t) { return t; });
  fixture.graphics().SetPointsCount(101);
  fixture.graphics().SetLineWidth(2.0);
  CPicture picture(fixture.graphics(), 101, 101);
  // On 101 pixels a value v lies at 100 x v, so 0.5 is at 50, and a dot 2 wide covers 49 to 51,
  // that is columns 49 and 50. The 101 dots lie one row apart and overlap, which fills both
  // columns from top to bottom.
  EXPECT_EQ(picture.PaintedColumns(), (std::set<int>{49, 50}));
  EXPECT_EQ(picture.PaintedRows(), Range(0, 100));
  EXPECT_EQ(picture.Painted().size(), 2u * 101u);
}

TEST(XYCurves, TwoPointsAsACurveDrawOneSegment) {
  XYFixture fixture([](double t) { return t; }, [](double t) { return t; });
  fixture.graphics().SetPointsCount(2);
  fixture.graphics().SetGraphStyle(CXYCurvesGraphics::kCurve);
  CPicture picture(fixture.graphics(), 11, 11);
  EXPECT_EQ(fixture.xFunction.asked, (std::vector<double>{0.0, 1.0}));
  // The diagonal from (0, 10) to (10, 0): pixels whose centres lie on it.
  for (int x : {0, 4, 8}) EXPECT_EQ(picture.At(x, 9 - x), 0xFFFF0000u) << x;
  EXPECT_EQ(picture.At(9, 9), 0u);
}

// Points are computed only while the work the paint belongs to is within its deadline: a plot whose
// deadline passes half-way draws the points computed so far, and a plot drawn after it none.
TEST(XYCurves, PointsStopOnceThePaintsWorkIsPastItsDeadline) {
  // The limit of 100 seconds is far longer than the test needs, so the work ends through Stop()
  // below and not through the speed of the machine.
  Core::CWorkBudget work(std::chrono::seconds(100), nullptr, "a paint");
  Core::CWorkBudget::CScope const scope(&work);
  XYFixture first([](double t) { return t; },
                  [&work](double t) {
                    if (t >= 0.5) work.Stop();
                    return 0.5;
                  });
  first.graphics().SetPointsCount(101);
  first.graphics().SetLineWidth(2.0);
  CPicture drawn(first.graphics(), 101, 101);
  // With 101 points t is i / 100, so the work is stopped at i = 50, when 51 values have been asked
  // for. The upper bound allows a few more points before the plot notices.
  EXPECT_GE(first.xFunction.asked.size(), 51u);
  EXPECT_LE(first.xFunction.asked.size(), 56u);
  EXPECT_EQ(drawn.At(10, 50), 0xFFFF0000u);
  // Column 90 belongs to t = 0.9, which was never computed, while column 10 belongs to t = 0.1,
  // before the stop.
  EXPECT_EQ(drawn.At(90, 50), 0u);
  XYFixture second([](double t) { return t; }, [](double) { return 0.5; });
  CPicture blank(second.graphics(), 101, 101);
  // The scope is still open and its work stays stopped, so this plot does not ask for even its
  // first point.
  EXPECT_TRUE(second.xFunction.asked.empty());
  EXPECT_TRUE(blank.Painted().empty());
}

TEST(XYCurves, NonFinitePositionsAndHugeCountsStayBounded) {
  double const nan = std::numeric_limits<double>::quiet_NaN();
  XYFixture fixture([](double) { return 0.5; }, [&](double t) { return t < 0.5 ? nan : 0.5; });
  fixture.graphics().SetPointsCount(1 << 30);
  fixture.graphics().SetLineWidth(2.0);
  // The setter keeps the count as given. The limit is applied when painting, as the number of
  // samples below shows.
  EXPECT_EQ(fixture.graphics().GetPointsCount(), 1 << 30);
  CPicture picture(fixture.graphics(), 101, 101);
  EXPECT_EQ(fixture.xFunction.asked.size(), static_cast<size_t>(CXYCurvesGraphics::kMaxPointsCount));
  // The finite half is drawn as a dot at the centre; NaN lies above the top
  // and the surface keeps drawing.
  EXPECT_EQ(picture.Painted(), (std::set<std::pair<int, int>>{{49, 49}, {49, 50}, {50, 49}, {50, 50}}));
}

TEST(XYCurves, FirstCurvesValueZoomOverflowsTheWidth) {
  XYFixture fixture([](double) { return 0.0; }, [](double) { return 0.0; });
  fixture.graphics().SetSize(Core::C2DSize(200, 50));
  fixture.widget.GetXViewer().GetYParamConfig().SetZoomFactor(2.0);
  // The first curve's values run along the horizontal axis, so their zoom stretches the width: 200
  // x 2 = 400 pixels, 200 more than the widget has. The height of 50 differs so that a mix-up of
  // the axes would show.
  EXPECT_DOUBLE_EQ(fixture.graphics().GetXExtraPixels(), 200.0);
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
