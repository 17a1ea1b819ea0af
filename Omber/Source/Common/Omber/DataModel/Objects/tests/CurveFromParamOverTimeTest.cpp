/*
 * Checks objects that record a parameter as a curve, and a curve as a surface, over a sliding
 * stretch of time. Each timer tick reads the source and stores a sample stamped by the clock, so
 * the clock has to be moved before the timers run. Right after a tick the newest sample lies at
 * time 0 and older ones at negative seconds, with straight lines between them. Times older than
 * the history read the source's default, or 0 without a source.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CurveFromParamOverTime.h>
#include <Omber/DataModel/Objects/tests/TestFunctions.h>
#include <Omber/Math/SweptCurvesFunction.h>
#include <Omber/Math/SweptValuesFunction.h>
#include <Omber/System/tests/support/FakeClock.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

#include <gtest/gtest.h>

#include <memory>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Objects::CCaptureCurve;
using Omber::DataModel::Objects::CCaptureParam;
using Omber::DataModel::Objects::CCaptureSurfaceFromCurveOverTime;
using Omber::DataModel::Objects::CCurveFromParamOverTime;
using Omber::DataModel::Objects::kParamTypeReal;
using Omber::DataModel::Testing::CSlopeCurve;
using Omber::Math::CSweptCurvesFunction;
using Omber::Math::CSweptValues;
using Omber::System::Testing::CFakeClock;
using Omber::System::Testing::CManualTimerProvider;

namespace {

// A parameter over -10..10 with default -1.
struct SParam : CCaptureParam {
  // The default differs from 0, so a read that falls back to it can be told from one without a
  // source.
  SParam() {
    GetWritableInfo().SetMin(-10.0);
    GetWritableInfo().SetMax(10.0);
    GetWritableInfo().SetDefault(-1.0);
    SetValue(-1.0);
  }
};

class CurveFromParamOverTime : public ::testing::Test {
 protected:
  // Moves the clock by `ms` and runs the timer once.
  void TickAfter(double ms) {
    // The clock goes first because the sample takes its time from it; in the other order each
    // sample would carry the time of the tick before.
    clock_.AdvanceMs(ms);
    timers_.TickAll();
  }
  const CSweptValues& History(const CCurveFromParamOverTime& curve) {
    // The cast gives access to the capacity and the sample count. On a reference it throws if the
    // curve holds another kind of function, which fails the test.
    return dynamic_cast<const CSweptValues&>(curve.GetValue());
  }

  CFakeClock clock_;
  CManualTimerProvider timers_;
  SParam param_;
};

}  // namespace

TEST_F(CurveFromParamOverTime, WithoutSourceReadsZeroOverTheDefaultAxes) {
  CCurveFromParamOverTime curve(nullptr, timers_, clock_);
  EXPECT_EQ(curve.GetRefreshTime(), 50);
  EXPECT_EQ(timers_.GetPeriod(), 50);
  EXPECT_EQ(curve.GetDuration(), 10000);
  // Capacities are rounded up to a power of two, here from 200 to 256.
  EXPECT_EQ(History(curve).GetCapacity(), 256);  // 10000 / 50 = 200 samples asked
  EXPECT_FALSE(curve.IsPaused());
  EXPECT_FALSE(curve.IsCapturing());
  const auto& time = curve.GetInfo().GetXInfo();
  EXPECT_STREQ(time.GetName(), "time");
  EXPECT_STREQ(time.GetUnit(), "s");
  EXPECT_EQ(time.GetType(), kParamTypeReal);
  // The time axis ends at 0 and starts at minus the duration, converted from 10000 ms to 10 s.
  EXPECT_EQ(time.GetMin(), -10.0);
  EXPECT_EQ(time.GetMax(), 0.0);
  EXPECT_EQ(curve.GetInfo().GetYInfo().GetMax(), 0.0);
  TickAfter(50);
  TickAfter(50);
  for (double t : {-5.0, -0.05, 0.0, 1.0}) EXPECT_EQ(curve.GetValue().f(t), 0.0) << t;
}

TEST_F(CurveFromParamOverTime, SamplesTheParameterOnEveryTick) {
  CCurveFromParamOverTime curve(&param_, timers_, clock_);
  EXPECT_EQ(curve.GetInfo().GetYInfo().GetMin(), -10.0);
  EXPECT_EQ(curve.GetValue().f(0.0), -1.0);  // no sample yet: the parameter's default
  CEventRecorder events;
  events.Listen(curve.GetValueChangedEvent(), "changed");
  param_.SetValue(2.0);
  EXPECT_TRUE(events.log.empty());  // the parameter is read on ticks only
  TickAfter(50);
  EXPECT_EQ(curve.GetValue().f(0.0), 2.0);
  EXPECT_EQ(curve.GetValue().f(-0.01), -1.0);  // one sample: the default before it
  param_.SetValue(4.0);
  TickAfter(50);
  EXPECT_EQ(events.Count("changed"), 2);
  EXPECT_EQ(curve.GetValue().f(0.0), 4.0);
  // Halfway between 2 at -0.05 s and 4 at 0 s, which gives 3. At -0.06 s the time is older than
  // the first sample, so the default returns.
  EXPECT_DOUBLE_EQ(curve.GetValue().f(-0.025), 3.0);
  EXPECT_EQ(curve.GetValue().f(-0.05), 2.0);
  EXPECT_EQ(curve.GetValue().f(-0.06), -1.0);
}

TEST_F(CurveFromParamOverTime, PauseLeavesAGapBridgedByInterpolation) {
  CCurveFromParamOverTime curve(&param_, timers_, clock_);
  param_.SetValue(0.0);
  TickAfter(50);
  curve.Pause(true);
  EXPECT_TRUE(curve.IsPaused());
  // Attached after the first sample, so the log stays empty unless a paused tick raises an event.
  CEventRecorder events;
  events.Listen(curve.GetValueChangedEvent(), "changed");
  for (int i = 0; i < 4; ++i) TickAfter(50);
  EXPECT_TRUE(events.log.empty());
  EXPECT_EQ(History(curve).GetPointsCount(), 1);
  curve.Pause(false);
  param_.SetValue(5.0);
  TickAfter(50);  // 250 ms after the first sample
  EXPECT_EQ(History(curve).GetPointsCount(), 2);
  // The samples are 0 at -0.25 s and 5 at 0 s, a rise of 20 per second: 5 - 20 * 0.05 = 4 here,
  // and 5 - 20 * 0.2 = 1 below.
  EXPECT_DOUBLE_EQ(curve.GetValue().f(-0.05), 4.0);
  EXPECT_DOUBLE_EQ(curve.GetValue().f(-0.2), 1.0);
}

TEST_F(CurveFromParamOverTime, DurationAndRefreshTimeResizeAndEmptyTheHistory) {
  CCurveFromParamOverTime curve(&param_, timers_, clock_);
  TickAfter(50);
  TickAfter(50);
  // Resizing drops the old samples, because the history is built anew for 3000 / 50 = 60 of them.
  curve.SetDuration(3000);
  EXPECT_EQ(curve.GetDuration(), 3000);
  EXPECT_EQ(History(curve).GetCapacity(), 64);  // 60 asked
  EXPECT_EQ(History(curve).GetPointsCount(), 0);
  EXPECT_EQ(curve.GetInfo().GetXInfo().GetMin(), -3.0);
  param_.SetValue(3.0);
  TickAfter(50);
  // One sample after the reset does not reach back to -0.01 s, so the default is read. The second
  // tick closes that gap.
  EXPECT_EQ(curve.GetValue().f(-0.01), -1.0);
  TickAfter(50);
  EXPECT_EQ(curve.GetValue().f(-0.01), 3.0);

  // The curve counts a period of 0 as 1 ms for its own getter and for the size of the history,
  // which avoids a division by zero, while the timer is given the 0 unchanged.
  curve.SetRefreshTime(0);
  EXPECT_EQ(curve.GetRefreshTime(), 1);
  EXPECT_EQ(timers_.GetPeriod(), 0);  // the provider decides what a period of 0 means
  EXPECT_EQ(History(curve).GetPointsCount(), 0);
  EXPECT_EQ(History(curve).GetCapacity(), 4096);  // 3000 samples at 1 ms
  // One timer remains, so the former one was released when the period changed. The history now
  // needs 3000 / 25 samples.
  curve.SetRefreshTime(25);
  EXPECT_EQ(timers_.GetTimerCount(), 1u);
  EXPECT_EQ(History(curve).GetCapacity(), 128);  // 120 asked
}

TEST_F(CurveFromParamOverTime, KeepsSamplingAfterWeeksOfRunning) {
  CCurveFromParamOverTime curve(&param_, timers_, clock_);
  // 40 days are 3,456,000,000 ms, more than a signed 32-bit count holds.
  clock_.AdvanceMs(40.0 * 24 * 3600 * 1000);
  for (int i = 0; i < 5; ++i) {
    param_.SetValue(i);
    TickAfter(50);
  }
  EXPECT_EQ(History(curve).GetPointsCount(), 5);
  EXPECT_EQ(curve.GetValue().f(0.0), 4.0);
  // The values 0 to 4 lie 50 ms apart, so -0.075 s is midway between 2 at -0.1 s and 3 at -0.05 s.
  // The tolerance leaves room for rounding in large clock times.
  EXPECT_NEAR(curve.GetValue().f(-0.075), 2.5, 1e-6);
}

TEST_F(CurveFromParamOverTime, FollowsTheSourceInfoUntilDisconnected) {
  CCurveFromParamOverTime curve(&param_, timers_, clock_);
  // The new default reaches both the info of the y axis and the value read where no samples exist.
  param_.GetWritableInfo().SetDefault(2.5);
  EXPECT_EQ(curve.GetInfo().GetYInfo().GetDefault(), 2.5);
  EXPECT_EQ(curve.GetValue().f(-1.0), 2.5);
  param_.SetValue(6.0);
  TickAfter(50);
  curve.Disconnect();
  EXPECT_EQ(curve.GetValue().f(0.0), 6.0);  // the samples stay
  // Without a source the fallback is 0, although the y axis keeps the last default it was given.
  EXPECT_EQ(curve.GetValue().f(-1.0), 0.0);
  param_.GetWritableInfo().SetDefault(1.0);
  EXPECT_EQ(curve.GetInfo().GetYInfo().GetDefault(), 2.5);
  // The timer may still tick after the disconnection, but there is nothing to read and the count
  // stays at 1.
  TickAfter(50);
  EXPECT_EQ(History(curve).GetPointsCount(), 1);
}

TEST_F(CurveFromParamOverTime, DestructionStopsTheTimer) {
  auto curve = std::make_unique<CCurveFromParamOverTime>(&param_, timers_, clock_);
  EXPECT_EQ(timers_.GetTimerCount(), 1u);
  curve.reset();
  EXPECT_EQ(timers_.GetTimerCount(), 0u);
}

TEST_F(CurveFromParamOverTime, HistoriesAreBoundedWhateverTheDurationAsks) {
  // A skin's numbers size the history: a day at 1 ms would be 86,400,000
  // samples, 2e9 ms more than a 32-bit count holds.
  struct Case {
    // The third row asks for exactly the maximum and is therefore not limited. The last has a
    // negative duration and still gets room for one sample.
    int durationMs, refreshMs, capacity;
    bool limited;
  };
  Case const cases[] = {{86400000, 1, CCurveFromParamOverTime::kMaxValueHistoryCount, true},
                        {2000000000, 1, CCurveFromParamOverTime::kMaxValueHistoryCount, true},
                        {65536, 1, CCurveFromParamOverTime::kMaxValueHistoryCount, false},
                        {-5, 1, 1, false}};
  for (Case const& c : cases) {
    CCurveFromParamOverTime curve(&param_, timers_, clock_);
    curve.SetRefreshTime(c.refreshMs);
    curve.SetDuration(c.durationMs);
    EXPECT_EQ(History(curve).GetCapacity(), c.capacity) << c.durationMs;
    EXPECT_EQ(curve.IsHistoryLimited(), c.limited) << c.durationMs;
    // The newest samples are kept.
    param_.SetValue(2.0);
    TickAfter(1);
    TickAfter(1);
    // Two equal samples make the value at 0 certain; a history of a single entry is left out of
    // this check.
    if (c.capacity > 1) {
      EXPECT_EQ(curve.GetValue().f(0.0), 2.0) << c.durationMs;
    }
    // The parameter is shared by all rounds, so it is put back to its starting value.
    param_.SetValue(-1.0);
  }
  CCaptureSurfaceFromCurveOverTime surface(nullptr, timers_, clock_);
  surface.SetRefreshTime(1);
  surface.SetDuration(2000000000);
  // Surfaces store a whole curve per sample and have a maximum of their own.
  EXPECT_EQ(dynamic_cast<const CSweptCurvesFunction&>(surface.GetValue()).GetCapacity(),
            CCaptureSurfaceFromCurveOverTime::kMaxCurveHistoryCount);
  EXPECT_TRUE(surface.IsHistoryLimited());
}

TEST(CaptureSurfaceFromCurveOverTime, RecordsCopiesOfTheCurve) {
  CFakeClock clock;
  CManualTimerProvider timers;
  // The curve is its slope times x. In the surface, x becomes the time, y the curve's x and z the
  // curve's y.
  CCaptureCurve source(new CSlopeCurve(1.0));
  source.GetWritableInfo().GetWritableYInfo().SetMax(8.0);
  source.GetWritableInfo().GetWritableYInfo().SetDefault(0.5);
  source.GetWritableInfo().GetWritableXInfo().SetMax(2.0);
  CCaptureSurfaceFromCurveOverTime surface(nullptr, timers, clock);
  EXPECT_EQ(timers.GetPeriod(), 100);
  EXPECT_EQ(dynamic_cast<const CSweptCurvesFunction&>(surface.GetValue()).GetCapacity(), 128);
  EXPECT_EQ(surface.GetValue().f(-1.0, 0.7), 0.0);
  CEventRecorder events;
  events.Listen(surface.GetValueChangedEvent(), "changed");
  // Connecting counts as a change of value, because the surface takes over the curve's axes and
  // its default of 0.5 even before the first sample.
  surface.ConnectCurve(source);
  EXPECT_EQ(events.Count("changed"), 1);
  EXPECT_EQ(surface.GetInfo().GetYInfo().GetMax(), 2.0);
  EXPECT_EQ(surface.GetInfo().GetZInfo().GetMax(), 8.0);
  EXPECT_EQ(surface.GetValue().f(-1.0, 0.7), 0.5);
  clock.AdvanceMs(100);
  timers.TickAll();
  // The first sample has to be a copy with slope 1, or this write would alter it too. At x = 2 the
  // samples then give 2 at -0.1 s and 6 at 0 s, and 4 halfway between.
  source.SetValue(CSlopeCurve(3.0));
  clock.AdvanceMs(100);
  timers.TickAll();
  EXPECT_EQ(events.Count("changed"), 3);
  EXPECT_EQ(surface.GetValue().f(0.0, 2.0), 6.0);
  EXPECT_EQ(surface.GetValue().f(-0.1, 2.0), 2.0);
  EXPECT_DOUBLE_EQ(surface.GetValue().f(-0.05, 2.0), 4.0);
  // A new duration empties the surface and raises one event. Disconnecting raises another, since
  // the fallback drops from 0.5 to 0.
  surface.SetDuration(5000);
  EXPECT_EQ(events.Count("changed"), 4);
  EXPECT_EQ(surface.GetInfo().GetXInfo().GetMin(), -5.0);
  EXPECT_EQ(surface.GetValue().f(0.0, 2.0), 0.5);  // emptied: the default curve
  surface.Disconnect();
  EXPECT_EQ(events.Count("changed"), 5);
  EXPECT_EQ(surface.GetValue().f(0.0, 2.0), 0.0);
}
