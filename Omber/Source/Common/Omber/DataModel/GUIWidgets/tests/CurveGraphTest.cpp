/*
 * Draws curves into small bitmaps and checks both the pixels painted and the positions at which
 * the curve was evaluated. CurveFixture chains a recording function, a curve and a viewer;
 * constructing a CPicture sizes the graphics and draws it once, so function.asked fills only when
 * a picture is made. Sampling is held back in three ways here: by the over-sampling ratio, by a
 * replaceable clock, and by the work budget in scope. The later tests turn to discrete and
 * vertical axes, infinite values, change notifications and hit testing.
 */
#include <Omber/Core/WorkBudget.h>
#include <Omber/DataModel/GUIWidgets/CurveGraph.h>
#include <Omber/DataModel/GUIWidgets/tests/GraphTestSupport.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/Graphics/tests/support/GraphicsChangeRecorder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Objects::CCaptureCurve;
using Objects::CParamInfo;
using Testing::CPicture;
using Testing::CProbeFunction;
using Testing::Range;

// Opaque red as a 0xAARRGGBB word; the 0u used in the checks below is a pixel that stayed
// transparent.
constexpr std::uint32_t kRed = 0xFFFF0000u;

// A curve over an x axis and a 0 to 1 y axis whose default is `yDefault`.
struct CurveFixture {
  explicit CurveFixture(std::function<double(double)> f,
                        CParamInfo const& x = CParamInfo(Objects::kParamTypeReal, 0, 1, 0),
                        double yDefault = 0.0)
      : function(std::move(f)), curve(&function, Core::kNotOwned), widget(&curve) {
    curve.GetWritableInfo().SetXInfo(x);
    curve.GetWritableInfo().SetYInfo(CParamInfo(Objects::kParamTypeReal, 0, 1, yDefault));
    // A pure colour without antialiasing lets the tests compare whole pixel words for equality
    // instead of allowing for blended edges.
    graphics().SetColor(Core::CColor(255, 0, 0));
    graphics().SetAntialias(false);
  }
  CCurveGraphics& graphics() { return widget.GetCurveGraphics(); }

  // Declared in order of dependence: the curve points at the function without owning it, and the
  // widget points at the curve. Destruction runs in reverse, so neither pointer outlives its
  // target.
  CProbeFunction function;
  CCaptureCurve curve;
  CGUICurveViewer widget;
};

TEST(CurveGraph, ConstantLineFillsOneRowAndBarsFillDownToTheBaseline) {
  CurveFixture fixture([](double) { return 0.5; });
  {
    CPicture picture(fixture.graphics(), 101, 101);
    // With y from 0 to 1 over 101 rows, 0.5 falls on row (1 - 0.5) x 100 = 50.
    EXPECT_EQ(picture.PaintedRows(), std::set<int>{50});
    for (int x = 1; x <= 99; ++x) EXPECT_EQ(picture.At(x, 50), kRed) << x;
  }
  fixture.graphics().SetGraphStyle(CCurveGraphics::kBargraph);
  CPicture bars(fixture.graphics(), 101, 101);
  for (int y = 51; y <= 99; ++y) {
    for (int x = 0; x <= 100; ++x) ASSERT_EQ(bars.At(x, y), kRed) << x << ", " << y;
  }
  for (int y = 0; y < 50; ++y) EXPECT_EQ(bars.At(50, y), 0u) << y;
}

TEST(CurveGraph, SamplesFollowThePixelsOrTheDiscretePositions) {
  struct Case {
    const char* name;
    CParamInfo x;
    float ratio;
    std::vector<double> firstAsked;
    size_t count;
  };
  // At ratio 1 there is one sample per column, 101 of them, 1 / 100 apart. Ratio 2 halves the step
  // to 0.005 and doubles the count to 202. An integer axis ignores the width: 0 to 4 gives five
  // samples.
  const Case cases[] = {
      {"continuous, ratio 1", CParamInfo(Objects::kParamTypeReal, 0, 1, 0), 1.0f, {0.0, 0.01, 0.02}, 101},
      {"continuous, ratio 2", CParamInfo(Objects::kParamTypeReal, 0, 1, 0), 2.0f, {0.0, 0.005, 0.01}, 202},
      {"five integer positions", CParamInfo(Objects::kParamTypeInteger, 0, 4, 0), 1.0f, {0, 1, 2, 3, 4}, 5},
  };
  for (const Case& c : cases) {
    CurveFixture fixture([](double x) { return x; }, c.x);
    fixture.graphics().SetOverSamplingRatio(c.ratio);
    CPicture picture(fixture.graphics(), 101, 101);
    auto const& asked = fixture.function.asked;
    // Fatal, because the loop below indexes the samples and would read past the end if there were
    // too few.
    ASSERT_EQ(asked.size(), c.count) << c.name;
    for (size_t i = 0; i < c.firstAsked.size(); ++i) EXPECT_NEAR(asked[i], c.firstAsked[i], 1e-9) << c.name;
    // At ratio 2 a step of 0.005 already reaches 1.0 at sample 201 of 202, so the end position is
    // checked for the 101 count only.
    if (c.count == 101) {
      EXPECT_NEAR(asked.back(), 1.0, 1e-9);
    }
  }
}

TEST(CurveGraph, AHugeOverSamplingRatioIsBoundedAndANonPositiveOneDrawsNothing) {
  struct Case {
    float ratio;
    size_t samples;
  };
  // The ceiling is 256 samples a pixel, 101 x 256 = 25,856 in all. A limit of 0 means that the
  // curve is not evaluated once. NaN has its own case because it compares false with everything,
  // so a plain test for ratio <= 0 lets it through.
  for (Case c : {Case{1e9f, 101u * 256u}, Case{0.0f, 0u}, Case{-1.0f, 0u}, Case{std::nanf(""), 0u}}) {
    for (auto style : {CCurveGraphics::kCurve, CCurveGraphics::kBargraph}) {
      CurveFixture fixture([](double x) { return x; });
      fixture.graphics().SetOverSamplingRatio(c.ratio);
      fixture.graphics().SetGraphStyle(style);
      CPicture picture(fixture.graphics(), 101, 101);
      EXPECT_LE(fixture.function.asked.size(), c.samples) << c.ratio;
    }
  }
}

// A paint of a curve that costs a millisecond an evaluation (on a clock that the evaluations
// advance) over 16,000 pixels samples a few hundred points, not 16,000, and still draws the curve
// across the whole width, in every style.
TEST(CurveGraph, ACostlyCurveIsSampledWithinThePaintsBudgetAcrossTheWholeWidth) {
  // Static, so that the clock lambda can read it without a capture. It runs on from one style to
  // the next and is never reset, so only differences in it matter.
  static double now = 0.0;
  CCurveGraphics::SetSamplingClock([] { return now; });
  constexpr int kWidth = 16000;
  for (auto style : {CCurveGraphics::kCurve, CCurveGraphics::kFilled, CCurveGraphics::kBargraph}) {
    CurveFixture fixture([](double) {
      now += 0.001;
      return 0.5;
    });
    fixture.graphics().SetGraphStyle(style);
    CPicture picture(fixture.graphics(), kWidth, 11);
    // At 1 ms an evaluation, fewer than 1000 samples keeps the paint below one simulated second,
    // and more than 100 shows that it did not give up early. A last sample beyond 0.9 shows that
    // the samples were spread over the axis, not spent on its left end.
    EXPECT_LT(fixture.function.asked.size(), 1000u) << style;
    EXPECT_GT(fixture.function.asked.size(), 100u) << style;
    EXPECT_GT(fixture.function.asked.back(), 0.9) << style;
    EXPECT_EQ(picture.At(10, 5), kRed) << style;
    // Bars are not held to the right edge; for them the last sampled position above has to show
    // that the width was covered.
    if (style != CCurveGraphics::kBargraph) {
      EXPECT_EQ(picture.At(kWidth - 2, 5), kRed) << style;
    }
  }
  // The clock is set on the class, not on one graphics, so it would otherwise stay in use for the
  // tests that follow.
  CCurveGraphics::SetSamplingClock(nullptr);
}

// Costly curves drawn in one paint share the deadline of the work that the paint belongs to: once it
// is past, the curve being drawn samples no further (what was sampled is drawn, the rest is left
// blank) and the curves after it sample nothing, in every style.
TEST(CurveGraph, CurvesStopSamplingOnceThePaintsWorkIsPastItsDeadline) {
  for (auto style : {CCurveGraphics::kCurve, CCurveGraphics::kFilled, CCurveGraphics::kBargraph}) {
    // The 100 seconds are far more than the test takes, so it is the Stop() call in the first
    // curve that ends the work. The scope is declared after the budget and so ends before it.
    Core::CWorkBudget work(std::chrono::seconds(100), nullptr, "a paint");
    Core::CWorkBudget::CScope const scope(&work);
    CurveFixture first([&work](double x) {
      if (x >= 0.5) work.Stop();
      return 0.5;
    });
    CurveFixture second([](double) { return 0.5; });
    first.graphics().SetGraphStyle(style);
    second.graphics().SetGraphStyle(style);
    // The order matters: drawing the first curve is what stops the shared work, and the second
    // must find it already stopped.
    CPicture drawn(first.graphics(), 101, 11);
    CPicture blank(second.graphics(), 101, 11);
    // Position 0.5 is the 51st of 101 samples, so at least 51 are taken. The upper limit allows
    // five more before the stop is noticed.
    EXPECT_GE(first.function.asked.size(), 51u) << style;
    EXPECT_LE(first.function.asked.size(), 56u) << style;
    EXPECT_EQ(drawn.At(10, 5), kRed) << style;
    // Column 90 stands for x = 0.9, well past the stop at 0.5.
    EXPECT_EQ(drawn.At(90, 5), 0u) << style;
    EXPECT_TRUE(second.function.asked.empty()) << style;
    EXPECT_EQ(blank.At(10, 5), 0u) << style;
  }
}

TEST(CurveGraph, DiscretePositionsAreDrawnOnTheirColumns) {
  // Bars of an integer axis 0 to 4 over a 101 pixel wide graph.
  CurveFixture fixture([](double) { return 1.0; }, CParamInfo(Objects::kParamTypeInteger, 0, 4, 0));
  fixture.graphics().SetGraphStyle(CCurveGraphics::kBargraph);
  CPicture picture(fixture.graphics(), 101, 101);
  // Position p lands on column p x 100 / 4. Comparing the whole set also shows that a bar is a
  // single column wide.
  EXPECT_EQ(picture.PaintedColumns(), (std::set<int>{0, 25, 50, 75, 100}));
}

TEST(CurveGraph, InfiniteValuesLeaveTheArea) {
  double const inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    int row;  // the row the spike reaches at its column
  };
  // NaN is expected to leave at the top, as positive infinity does.
  for (Case c : {Case{inf, 0}, Case{-inf, 100}, Case{std::nan(""), 0}}) {
    // Only the sample at 0.5 gets the odd value; the tolerance absorbs rounding in the computed
    // position.
    CurveFixture fixture([&](double x) { return std::abs(x - 0.5) < 1e-9 ? c.value : 0.5; });
    CPicture picture(fixture.graphics(), 101, 101);
    // The line climbs (or falls) steeply out of the area around column 50.
    bool reached = false;
    for (int x = 49; x <= 51; ++x) reached = reached || picture.At(x, c.row) == kRed;
    EXPECT_TRUE(reached) << c.value;
    // Away from the spike the edge row stays empty, so the line does not run along the border.
    EXPECT_EQ(picture.At(20, c.row), 0u) << c.value;
  }
}

TEST(CurveGraph, VerticalGraphRunsDownwardsWithValuesToTheRight) {
  CurveFixture fixture([](double x) { return x; });
  fixture.widget.GetViewer().SetVertical(true);
  CPicture picture(fixture.graphics(), 50, 100);
  // Row 50 is x = 50 / 99 of the curve, drawn at 50 / 99 x 49 = 24.7.
  std::set<int> row50;
  for (auto const& [x, y] : picture.Painted()) {
    if (y == 50) row50.insert(x);
  }
  EXPECT_EQ(row50, std::set<int>{25});
  // The curve ends at the bottom right. Were the axis to run upwards, the line would pass near
  // (48, 2) instead.
  EXPECT_EQ(picture.At(48, 98), kRed);
  EXPECT_EQ(picture.At(48, 2), 0u);
}

TEST(CurveGraph, SettersRepaintOnlyOnChangeAndHitTestFollowsTheLine) {
  CurveFixture fixture([](double) { return 0.5; });
  // Sized before the recorder is attached, so that the sizing is not among the recorded changes.
  fixture.graphics().SetSize(Core::C2DSize(101, 101));
  Graphics::Testing::CGraphicsChangeRecorder changes(fixture.graphics());
  fixture.graphics().SetColor(Core::CColor(0, 0, 255));
  fixture.graphics().SetColor(Core::CColor(0, 0, 255));
  fixture.graphics().SetAntialiasMode(Graphics::kAntialiasDefault);
  // The one change is the first switch to blue; repeating it and setting the antialias mode must
  // notify nothing.
  EXPECT_EQ(changes.changes.size(), 1u);
  EXPECT_EQ(fixture.graphics().GetAntialiasMode(), Graphics::kAntialiasDefault);
  // The line lies on row 50: one row above it still hits, three rows above it misses.
  EXPECT_TRUE(fixture.graphics().ContainsPoint(Core::C2DPoint(30, 49)));
  EXPECT_FALSE(fixture.graphics().ContainsPoint(Core::C2DPoint(30, 47)));
  fixture.widget.GetViewer().GetXParamConfig().SetZoomFactor(2.0);
  // Zoom 2 makes the 101 pixel graph 202 wide, 101 more than its area.
  EXPECT_DOUBLE_EQ(fixture.graphics().GetXExtraPixels(), 101.0);
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
