/*
 * Checks a read-only style of parameter whose value is a curve evaluated at an x parameter, or a
 * surface evaluated at x and y. While a source is missing, the value is the default of its info,
 * which follows the curve's Y axis or the surface's Z axis. Changes and gestures of the sources
 * are passed on as the parameter's own, with overlapping gestures merged into one. The tests
 * change the sources and compare the event log with the values read.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/DataModel/Objects/CaptureCurveValueParam.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/tests/TestFunctions.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Omber::Core::kNotOwned;
using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Objects::CCaptureCurve;
using Omber::DataModel::Objects::CCaptureCurveValueParam;
using Omber::DataModel::Objects::CCaptureParam;
using Omber::DataModel::Objects::CCaptureSurface;
using Omber::DataModel::Objects::CCaptureSurfaceValueParam;
using Omber::DataModel::Testing::CPlaneSurface;
using Omber::DataModel::Testing::CSlopeCurve;
using Log = std::vector<std::string>;

namespace {

// A parameter over 0..1 at `value`.
struct SUnitParam : CCaptureParam {
  // The range is widened first, so that the value set next lies inside it.
  explicit SUnitParam(double value) {
    GetWritableInfo().SetMax(1.0);
    SetValue(value);
  }
};

// f(x) = 2x over a Y axis from -1 to 1 with default 0.5.
struct SDoublingCurve : CCaptureCurve {
  SDoublingCurve() : CCaptureCurve(new CSlopeCurve(2.0)) {
    // Both ends come before the default, so that 0.5 already lies inside the range when it is set.
    GetWritableInfo().GetWritableYInfo().SetMin(-1.0);
    GetWritableInfo().GetWritableYInfo().SetMax(1.0);
    GetWritableInfo().GetWritableYInfo().SetDefault(0.5);
  }
};

// Takes the base class, so that the curve and the surface parameter can share it.
void ListenAll(CEventRecorder& events, Omber::DataModel::Objects::Detail::CFunctionValueParamBase& param) {
  events.Listen(param.GetValueChangedEvent(), "changed");
  events.Listen(param.GetBeginCaptureEvent(), "begin");
  events.Listen(param.GetEndCaptureEvent(), "end");
}

}  // namespace

TEST(CaptureCurveValueParam, MissingSourceReadsTheInfoDefault) {
  SDoublingCurve curve;
  CCaptureCurveValueParam value;
  EXPECT_EQ(value.GetValue(), 0.0);
  // Connecting the curve alone brings in the range and default of its Y axis. Without an x the
  // curve is not evaluated, so the value goes from 0.0 to 0.5.
  value.ConnectCurve(&curve);
  EXPECT_EQ(value.GetValue(), 0.5);  // the curve's Y default, no x yet
  EXPECT_EQ(value.GetInfo().GetMin(), -1.0);
  EXPECT_EQ(value.GetInfo().GetMax(), 1.0);
  value.Disconnect();
  EXPECT_EQ(value.GetValue(), 0.5);  // the info keeps its last contents
}

TEST(CaptureCurveValueParam, ReadsTheCurveAtXAndIsNotClamped) {
  SDoublingCurve curve;
  SUnitParam x(0.25);
  CCaptureCurveValueParam value(&curve, &x);
  EXPECT_EQ(value.GetValue(), 0.5);
  CEventRecorder events;
  ListenAll(events, value);
  // The value moves from 2 * 0.25 = 0.5 to 2 * 0.75 = 1.5, and one change of x gives one event.
  x.SetValue(0.75);
  EXPECT_EQ(events.log, Log{"changed"});
  EXPECT_EQ(value.GetValue(), 1.5);  // above the Y maximum of 1, returned as it is
  // Replacing the function notifies as a change of x does. At x = 0.75 the slope of -1 gives
  // -0.75.
  curve.SetValue(CSlopeCurve(-1.0));
  EXPECT_EQ(events.log, (Log{"changed", "changed"}));
  EXPECT_EQ(value.GetValue(), -0.75);
}

TEST(CaptureCurveValueParam, GesturesOfAllSourcesMergeIntoOne) {
  SDoublingCurve curve;
  SUnitParam x(0.0);
  CCaptureCurveValueParam value(&curve, &x);
  CEventRecorder events;
  ListenAll(events, value);
  x.BeginCapture();
  curve.BeginCapture();
  EXPECT_TRUE(value.IsCapturing());
  // The curve's gesture is still open, so the merged one goes on; it ends with the last source,
  // whichever began first.
  x.EndCapture();
  EXPECT_TRUE(value.IsCapturing());
  curve.EndCapture();
  EXPECT_FALSE(value.IsCapturing());
  EXPECT_EQ(events.log, (Log{"begin", "end"}));
}

TEST(CaptureCurveValueParam, ReplacedSourceIsNoLongerFollowedAndItsOpenGestureEnds) {
  SDoublingCurve curve;
  SUnitParam oldX(0.5);
  SUnitParam newX(0.25);
  CCaptureCurveValueParam value(&curve, &oldX);
  CEventRecorder events;
  ListenAll(events, value);
  oldX.BeginCapture();
  // The old x can no longer end its gesture here, so the switch has to close it. The value goes
  // from 2 * 0.5 = 1.0 to 2 * 0.25 = 0.5, but the switch itself logs no "changed".
  value.ConnectXParam(&newX);
  EXPECT_FALSE(value.IsCapturing());
  EXPECT_EQ(value.GetValue(), 0.5);
  // Neither this change nor the end of the old gesture may reach the parameter, or the log would
  // hold a "changed" or a second "end".
  oldX.SetValue(1.0);
  oldX.EndCapture();
  EXPECT_EQ(events.log, (Log{"begin", "end"}));
  newX.SetValue(0.5);
  EXPECT_EQ(events.log, (Log{"begin", "end", "changed"}));
  EXPECT_EQ(value.GetValue(), 1.0);
}

TEST(CaptureCurveValueParam, InfoFollowsTheCurvesYInfo) {
  SDoublingCurve curve;
  SDoublingCurve other;
  CCaptureCurveValueParam value(&curve);
  curve.GetWritableInfo().GetWritableYInfo().SetUnit("dB");
  curve.GetWritableInfo().GetWritableYInfo().SetDefault(-0.5);
  EXPECT_STREQ(value.GetInfo().GetUnit(), "dB");
  EXPECT_EQ(value.GetValue(), -0.5);
  // From here on the info comes from the other curve, whose Y default is 0.5, so setting 0.0 on
  // the first curve has no effect.
  value.ConnectCurve(&other);
  curve.GetWritableInfo().GetWritableYInfo().SetDefault(0.0);  // no longer followed
  EXPECT_EQ(value.GetInfo().GetDefault(), 0.5);
}

TEST(CaptureSurfaceValueParam, ReadsTheSurfaceAtXAndYOrTheZDefault) {
  CPlaneSurface plane;
  CCaptureSurface surface(&plane, kNotOwned);
  // The range is widened so that the default of 7 and the surface's values of 3 and 10 fit into
  // it.
  surface.GetWritableInfo().GetWritableZInfo().SetMax(20.0);
  surface.GetWritableInfo().GetWritableZInfo().SetDefault(7.0);
  SUnitParam x(0.5);
  SUnitParam y(0.25);
  // With y still missing the surface is not evaluated, and the Z default of 7 is read.
  CCaptureSurfaceValueParam value(&surface, &x);
  EXPECT_EQ(value.GetValue(), 7.0);
  CEventRecorder events;
  ListenAll(events, value);
  // The value goes from 7.0 to 3.0 without a "changed"; the two in the log come from setting y and
  // x below.
  value.ConnectYParam(&y);
  EXPECT_EQ(value.GetValue(), 3.0);
  y.SetValue(1.0);
  x.SetValue(0.0);
  EXPECT_EQ(value.GetValue(), 10.0);
  // The three gestures overlap and end in another order than they began. Only the first begin and
  // the last end, both of y, are passed on.
  y.BeginCapture();
  surface.BeginCapture();
  x.BeginCapture();
  surface.EndCapture();
  x.EndCapture();
  y.EndCapture();
  EXPECT_EQ(events.log, (Log{"changed", "changed", "begin", "end"}));
}
