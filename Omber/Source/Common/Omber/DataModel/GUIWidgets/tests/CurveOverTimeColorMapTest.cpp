#include <Omber/Core/WorkBudget.h>
#include <Omber/DataModel/GUIWidgets/CurveOverTimeColorMap.h>
#include <Omber/DataModel/GUIWidgets/tests/GraphTestSupport.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/System/tests/support/FakeClock.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Objects::CParamInfo;
using Testing::CPicture;

// A 500 x 100 map of a curve whose value the test sets, on a fake clock; the
// history is 500 slots of 10 ms.
struct MapFixture {
  MapFixture()
      : function([this](double) {
          // A costly curve spends that much of its thread's processor time on each sample.
          long long const start = Core::CWorkBudget::ReadThreadClock();
          while (Core::CWorkBudget::ReadThreadClock() - start < costNs) {
          }
          return value;
        }),
        curve(&function, Core::kNotOwned),
        widget(timers, &curve, clock) {
    curve.GetWritableInfo().SetXInfo(CParamInfo(Objects::kParamTypeReal, 0, 1, 0));
    curve.GetWritableInfo().SetYInfo(CParamInfo(Objects::kParamTypeReal, 0, 1, 0));
    drawer().SetSize(Core::C2DSize(500, 100));
    // The history takes its size at a draw or a tick; the first sizing
    // starts it afresh.
    drawer().CheckSize();
  }
  CGUICurveOverTimeColorMapDrawer& drawer() { return widget.GetDrawer(); }
  void TickAfter(double ms) {
    clock.AdvanceMs(ms);
    timers.TickAll();
  }
  // The grey level of each column of the middle row, -1 where transparent.
  std::vector<int> Columns(int first, int last) {
    CPicture picture(drawer(), 500, 100);
    std::vector<int> levels;
    for (int x = first; x <= last; ++x) {
      std::uint32_t const word = picture.At(x, 50);
      levels.push_back(word == 0 ? -1 : static_cast<int>(word & 0xFF));
    }
    return levels;
  }

  double value = 1.0;
  long long costNs = 0;
  System::Testing::CFakeClock clock;
  System::Testing::CManualTimerProvider timers;
  Testing::CProbeFunction function;
  Objects::CCaptureCurve curve;
  CGUICurveOverTimeColorMap widget;
};

// Levels within one step of the colour conversion's rounding.
void ExpectLevels(std::vector<int> const& levels, std::vector<int> const& expected) {
  ASSERT_EQ(levels.size(), expected.size());
  for (size_t i = 0; i < levels.size(); ++i) EXPECT_NEAR(levels[i], expected[i], 1) << i;
}

TEST(CurveOverTimeColorMap, EachTickWritesTheNewColumnAndBlendsTheSlotsItCrossed) {
  MapFixture fixture;
  EXPECT_EQ(fixture.timers.GetPeriod(), 50);
  fixture.TickAfter(50.0);
  // Slot 0 stays empty; slots 1 to 4 fade in from the zeroed samples.
  ExpectLevels(fixture.Columns(494, 499), {-1, 51, 102, 153, 204, 255});
  EXPECT_EQ(fixture.function.asked.size(), 100u);
  fixture.value = 0.0;
  fixture.TickAfter(50.0);
  ExpectLevels(fixture.Columns(494, 499), {255, 204, 153, 102, 51, 0});
  EXPECT_EQ(fixture.function.asked.size(), 200u);
  // Less than half a slot later: nothing new.
  fixture.TickAfter(4.0);
  EXPECT_EQ(fixture.function.asked.size(), 200u);
}

// A tick of a costly curve samples it for at most a quarter of the refresh period of processor
// time: the samples past that are left blank, and the editor keeps most of its thread.
TEST(CurveOverTimeColorMap, ACostlyCurvesTickStopsSamplingAtItsBudget) {
  MapFixture fixture;
  // Each sample costs 2 ms of processor time; the 100 samples of a tick would cost 200 ms.
  fixture.costNs = 2000000;
  long long const start = Core::CWorkBudget::ReadThreadClock();
  fixture.TickAfter(50.0);
  double const spent = static_cast<double>(Core::CWorkBudget::ReadThreadClock() - start) * 1e-9;
  EXPECT_GT(fixture.function.asked.size(), 0u);
  EXPECT_LT(fixture.function.asked.size(), 100u);
  // 12.5 ms in the plain build, and a few samples more before the clock is read.
  EXPECT_LT(spent, 0.0125 * Core::CWorkBudget::kBuildSlowdown + 0.05) << spent;
  // The newest column: the bottom rows (the first samples) are drawn, the top ones blank.
  CPicture picture(fixture.drawer(), 500, 100);
  EXPECT_NE(picture.At(499, 99), 0u);
  EXPECT_EQ(picture.At(499, 0), 0u);
}

TEST(CurveOverTimeColorMap, ALongStallRewritesOneHistoryLength) {
  MapFixture fixture;
  fixture.value = 0.0;
  fixture.TickAfter(50.0);
  fixture.value = 1.0;
  fixture.TickAfter(10.0 * 60.0 * 1000.0 + 50.0);
  // The whole history is one ramp from the previous sampling to the new one.
  std::vector<int> const levels = fixture.Columns(0, 499);
  EXPECT_LT(levels.front(), 4);
  EXPECT_EQ(levels.back(), 255);
  EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
  EXPECT_EQ(fixture.function.asked.size(), 200u);
}

TEST(CurveOverTimeColorMap, PausedMapIgnoresTicksAndResumingStartsAfresh) {
  MapFixture fixture;
  fixture.drawer().Pause(true);
  fixture.TickAfter(50.0);
  EXPECT_TRUE(fixture.function.asked.empty());
  EXPECT_TRUE(CPicture(fixture.drawer(), 500, 100).Painted().empty());
  fixture.drawer().Pause(false);
  EXPECT_FALSE(fixture.drawer().IsPaused());
  fixture.TickAfter(50.0);
  EXPECT_EQ(fixture.Columns(499, 499), std::vector<int>{255});
}

TEST(CurveOverTimeColorMap, VerticalMapPutsTheNewestRowAtTheBottom) {
  MapFixture fixture;
  fixture.drawer().SetOrientation(Core::kVertical);
  fixture.drawer().SetSize(Core::C2DSize(100, 500));
  fixture.drawer().CheckSize();
  fixture.TickAfter(50.0);
  CPicture picture(fixture.drawer(), 100, 500);
  EXPECT_EQ(picture.At(50, 499), 0xFFFFFFFFu);
  EXPECT_EQ(picture.At(50, 494), 0u);
  EXPECT_EQ(picture.At(50, 100), 0u);
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
