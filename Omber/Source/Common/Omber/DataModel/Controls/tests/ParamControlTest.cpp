/*
 * Checks that a parameter and its viewer or control stay in step: the viewer turns the value into
 * a position within the range, and the control turns a set position back into a value and passes
 * its gestures on. The tests also cover range changes, disabling, fine mode, disconnection and
 * gestures cut short. Prepare gives a parameter its range and starting value, a viewer or control
 * is connected to it, and the effects are read from the parameter, the position or the recorded
 * events.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Controls/ParamControl.h>
#include <Omber/DataModel/Controls/ParamViewer.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/tests/support/GestureCounter.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Controls::CBaseParamViewer;
using Omber::DataModel::Controls::CParamControl;
using Omber::DataModel::Objects::CCaptureParam;
using Omber::DataModel::Objects::CParamInfo;
using Omber::DataModel::Objects::EParamType;
namespace Objects = Omber::DataModel::Objects;

namespace {

// The range is set before the value, because SetValue clamps to the range in force. The default
// doubles as the starting value.
void Prepare(CCaptureParam& param, EParamType type, double minimum, double maximum, double defaultValue) {
  param.GetWritableInfo().SetInfo(CParamInfo(type, minimum, maximum, defaultValue));
  param.SetValue(defaultValue);
}

}  // namespace

TEST(ParamViewer, FollowsValueConfigurationAndGestures) {
  CCaptureParam param;
  Prepare(param, Objects::kParamTypeReal, 0, 10, 5);
  CBaseParamViewer viewer(&param);
  EXPECT_EQ(viewer.GetPosition(), 0.5);
  CEventRecorder events;
  events.Listen(viewer.GetPositionChangedEvent(), "position");
  events.Listen(viewer.GetConstPositionCapture().GetBeginCaptureEvent(), "begin");
  events.Listen(viewer.GetConstPositionCapture().GetEndCaptureEvent(), "end");
  param.BeginCapture();
  param.SetValue(7.5);
  param.SetValue(20);  // clamped to 10
  viewer.SetReverse(true);
  param.EndCapture();
  // The three position events stand for 0.75 (7.5 of 10), 1 (the clamped 10) and 0 (that same 10
  // once reversed).
  EXPECT_EQ(viewer.GetPosition(), 0.0);
  EXPECT_FALSE(viewer.IsCapturing());  // only a control drives the viewer's own gesture
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin", "position", "position", "position", "end"}));
}

TEST(ParamViewer, NarrowedRangeMovesThePosition) {
  CCaptureParam param;
  Prepare(param, Objects::kParamTypeReal, 0, 10, 8);
  CBaseParamViewer viewer(&param);
  param.GetWritableInfo().SetMax(4);  // the value is clamped to 4, the new maximum
  EXPECT_EQ(param.GetValue(), 4.0);
  // 4 is now the top of the range, so the position moved from 0.8 to 1 without any call on the
  // viewer.
  EXPECT_EQ(viewer.GetPosition(), 1.0);
}

TEST(ParamViewer, DisconnectedViewerStopsFollowing) {
  CCaptureParam param;
  Prepare(param, Objects::kParamTypeReal, 0, 10, 5);
  {
    CBaseParamViewer viewer(&param);
    viewer.Disconnect();
    EXPECT_EQ(viewer.GetConstParam(), nullptr);
    EXPECT_EQ(viewer.GetParamInfo(), nullptr);
    param.SetValue(1);
    // The position stays at the 0.5 computed for 5 although the parameter now holds 1;
    // reconnecting brings it to 1 / 10 = 0.1.
    EXPECT_EQ(viewer.GetPosition(), 0.5);
    viewer.ConnectConstParam(&param);
    EXPECT_EQ(viewer.GetPosition(), 0.1);
  }
  param.SetValue(2);  // the destroyed viewer left no listener behind
  param.GetWritableInfo().SetMax(20);
}

TEST(ParamControl, SetsPositionsThroughTheConfiguration) {
  struct Case {
    EParamType type;
    double maximum;
    double position;
    double value;
  };
  // The integer case takes 0.26 * 10 = 2.6 to the nearest whole value, 3; the boolean case takes
  // 0.4 to the nearer end, 0.
  const Case cases[] = {
      {Objects::kParamTypeReal, 10, 1.7, 10},  // limited to 1
      {Objects::kParamTypeReal, 10, 0.25, 2.5},
      {Objects::kParamTypeBoolean, 1, 0.4, 0},
      {Objects::kParamTypeInteger, 10, 0.26, 3},
  };
  for (const Case& c : cases) {
    CCaptureParam param;
    // The starting value 1 is none of the expected results, so a SetPosition without effect would
    // fail each case.
    Prepare(param, c.type, 0, c.maximum, 1);
    CParamControl control(&param);
    control.SetPosition(c.position);
    EXPECT_EQ(param.GetValue(), c.value) << c.type << " at " << c.position;
  }
}

TEST(ParamControl, ResetsToTheDefaultUnsnapped) {
  CCaptureParam param;
  // 2.5 lies between two integers, so a reset that went through snapping would give a whole number
  // instead.
  Prepare(param, Objects::kParamTypeInteger, 0, 10, 2.5);
  param.SetValue(7);
  CParamControl control(&param);
  control.SetDefaultPosition();
  EXPECT_EQ(param.GetValue(), 2.5);
}

TEST(ParamControl, DisabledControlStillBracketsGestures) {
  CCaptureParam param;
  Prepare(param, Objects::kParamTypeReal, 0, 10, 5);
  CParamControl control(&param);
  CEventRecorder events;
  events.Listen(control.GetEnableChangedEvent(), "enable");
  control.Enable(false);
  control.Enable(false);
  control.SetPosition(1.0);
  param.SetValue(3);
  // This reset would bring 5. The 3 stays, since disabling blocks changes made through the
  // control, not those made on the parameter itself.
  control.SetDefaultPosition();
  control.BeginCapture();
  EXPECT_TRUE(param.IsCapturing());
  control.EndCapture();
  EXPECT_EQ(param.GetValue(), 3.0);
  // The second Enable(false) changes nothing and so raises no event.
  EXPECT_EQ(events.Count("enable"), 1);
}

TEST(ParamControl, GesturesAreCountedAndOrdered) {
  CCaptureParam param;
  Prepare(param, Objects::kParamTypeReal, 0, 1, 0);
  CParamControl control(&param);
  CEventRecorder events;
  events.Listen(control.GetBeginCaptureEvent(), "control begin");
  events.Listen(control.GetEndCaptureEvent(), "control end");
  events.Listen(param.GetBeginCaptureEvent(), "param begin");
  events.Listen(param.GetEndCaptureEvent(), "param end");
  events.Listen(param.GetValueChangedEvent(), "param changed");
  events.Listen(control.GetPositionChangedEvent(), "position");
  // This end has no gesture to close, and the doubled begin and end below make no second gesture:
  // each event is expected once, with the control's pair outside the parameter's.
  control.EndCapture();
  control.BeginCapture();
  control.BeginCapture();
  EXPECT_TRUE(control.IsCapturing());
  EXPECT_TRUE(control.GetPositionCapture().IsCapturing());
  control.SetPosition(0.5);
  control.EndCapture();
  control.EndCapture();
  // The viewer listened to the parameter before the recorder did.
  EXPECT_EQ(events.log, (std::vector<std::string>{"control begin", "param begin", "position", "param changed",
                                                  "param end", "control end"}));
}

TEST(ParamControl, FineModeMultipliesDiscretePositions) {
  CCaptureParam real;
  Prepare(real, Objects::kParamTypeReal, 0, 1, 0);
  CParamControl control(&real);
  control.SetPositionsCount(11);
  control.SetFineMode(true);
  EXPECT_TRUE(control.IsFineMode());
  // Fine mode divides each of the 10 steps by the ratio: 10 * 10 + 1 = 101 positions, and with the
  // ratio of 5 below, 10 * 5 + 1 = 51.
  EXPECT_EQ(control.GetPositionsCount(), 101);
  control.SetPosition(0.123);
  // 0.123 goes to the nearest of the 101 positions, 12 / 100; with 11 positions it would have been
  // 0.1.
  EXPECT_DOUBLE_EQ(real.GetValue(), 0.12);
  control.SetFineModeRatio(5);
  EXPECT_EQ(control.GetPositionsCount(), 51);
  control.SetFineMode(false);
  EXPECT_EQ(control.GetPositionsCount(), 11);
  control.SetFineModeRatio(0);
  // A ratio of 0 is raised to 1, which leaves the steps undivided.
  EXPECT_EQ(control.GetFineModeRatio(), 1);
}

TEST(ParamControl, FineModeIsRefusedBeyondTheNaturalCount) {
  CCaptureParam integer;
  Prepare(integer, Objects::kParamTypeInteger, 0, 10, 0);
  CParamControl control(&integer);
  EXPECT_EQ(control.GetPositionsCount(), 11);
  // The integers 0 to 10 already fill the 11 positions, so finer steps would have no values of
  // their own and the mode stays off.
  control.SetFineMode(true);
  EXPECT_FALSE(control.IsFineMode());
  EXPECT_EQ(control.GetPositionsCount(), 11);
}

TEST(ParamControl, FineModeLeavesContinuousPositionsAlone) {
  CCaptureParam real;
  Prepare(real, Objects::kParamTypeReal, 0, 1, 0);
  CParamControl control(&real);
  control.SetFineMode(true);
  EXPECT_TRUE(control.IsFineMode());
  // -1 is the count of continuous positions; it is not multiplied even though the mode is on.
  EXPECT_EQ(control.GetPositionsCount(), -1);
}

TEST(ParamControl, DisconnectedControlChangesNothing) {
  CCaptureParam param;
  Prepare(param, Objects::kParamTypeReal, 0, 10, 5);
  CParamControl control;
  control.ConnectTo(param);
  EXPECT_EQ(control.GetParam(), &param);
  control.Disconnect();
  control.SetPosition(1.0);
  control.SetDefaultPosition();
  // The control has no parameter to pass this gesture to, and the former one must not see it.
  control.BeginCapture();
  EXPECT_FALSE(param.IsCapturing());
  EXPECT_EQ(param.GetValue(), 5.0);
  EXPECT_EQ(control.GetLargeIncrementFactor(), 5.0);
}

// A gesture that nobody will end (the control leaves its parameter or dies
// during it) ends on the parameter that it began on.
TEST(ParamControl, LeavingTheParameterMidGestureEndsTheGesture) {
  struct Case {
    const char* name;
    // Takes the pointer by reference so that the destroyed case can reset it; the other two cases
    // keep the control.
    std::function<void(std::unique_ptr<CParamControl>&, CCaptureParam&)> leave;
  } cases[] = {
      {"disconnected", [](std::unique_ptr<CParamControl>& c, CCaptureParam&) { c->Disconnect(); }},
      {"rebound", [](std::unique_ptr<CParamControl>& c, CCaptureParam& other) { c->ConnectTo(other); }},
      {"destroyed", [](std::unique_ptr<CParamControl>& c, CCaptureParam&) { c.reset(); }},
  };
  for (const Case& k : cases) {
    CCaptureParam param, other;
    Prepare(param, Objects::kParamTypeReal, 0, 1, 0);
    Prepare(other, Objects::kParamTypeReal, 0, 1, 0);
    Omber::DataModel::Testing::CGestureCounter onParam(param), onOther(other);
    auto control = std::make_unique<CParamControl>(&param);
    control->BeginCapture();
    k.leave(control, other);
    EXPECT_TRUE(onParam.IsBalanced()) << k.name;
    // One begin rules out a balance of no gestures at all, and none on the other parameter shows
    // that rebinding does not carry the gesture over.
    EXPECT_EQ(onParam.begins, 1) << k.name;
    EXPECT_EQ(onOther.begins, 0) << k.name;
    // Null in the destroyed case.
    if (control) {
      EXPECT_FALSE(control->IsCapturing()) << k.name;
    }
  }
}
