/*
 * Checks a two-way connection between two capture parameters: a value or gesture on one side must
 * reach the other without coming back as an echo. Tests set ranges and options, enable the
 * connection, write to one parameter and read the other. CConnected supplies the pair, the
 * connection and a recorder whose log shows the order of events as well as their number. The
 * connection aligns its parameters on enabling, on resuming and on setting changes, so several
 * tests write differing values beforehand to make that visible.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureParamConnection.h>
#include <Omber/DataModel/Objects/tests/LinkTestObjects.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Objects::CCaptureParam;
using Omber::DataModel::Objects::CCaptureParamConnection;
using Omber::DataModel::Objects::EParamValueCurve;
using Omber::DataModel::Testing::SetRange;

namespace {

// Two parameters over 0 to 1, their changes and gestures recorded as
// "1v", "1b", "1e", "2v", "2b", "2e", and a connection (first, second).
struct CConnected {
  CConnected() : connection(&second, &first) {
    SetRange(first, 0, 1);
    SetRange(second, 0, 1);
    recorder.Listen(first.GetValueChangedEvent(), "1v");
    recorder.Listen(first.GetBeginCaptureEvent(), "1b");
    recorder.Listen(first.GetEndCaptureEvent(), "1e");
    recorder.Listen(second.GetValueChangedEvent(), "2v");
    recorder.Listen(second.GetBeginCaptureEvent(), "2b");
    recorder.Listen(second.GetEndCaptureEvent(), "2e");
  }
  // Compares begins with ends instead of fixed numbers, so a script may cause as many gestures as
  // it needs. The name tells which table row failed.
  void ExpectBalanced(const char* name) {
    EXPECT_EQ(recorder.Count("1b"), recorder.Count("1e")) << name;
    EXPECT_EQ(recorder.Count("2b"), recorder.Count("2e")) << name;
    EXPECT_FALSE(first.IsCapturing()) << name;
    EXPECT_FALSE(second.IsCapturing()) << name;
  }

  // Members are destroyed in reverse order: the connection first, then the recorder, and the
  // parameters last. Declared below the connection, the parameters would be gone while it still
  // pointed to them.
  CCaptureParam first, second;
  CEventRecorder recorder;
  CCaptureParamConnection connection;
};

struct CaptureParamConnection : ::testing::Test, CConnected {};

}  // namespace

TEST_F(CaptureParamConnection, EnablingAlignsTheSecondOnTheFirst) {
  EXPECT_EQ(connection.GetParam1(), &first);
  EXPECT_EQ(connection.GetParam2(), &second);
  first.SetValue(0.3);
  second.SetValue(0.8);
  connection.Enable(true);
  EXPECT_EQ(first.GetValue(), 0.3);
  EXPECT_EQ(second.GetValue(), 0.3);
}

TEST_F(CaptureParamConnection, CarriesEachChangeOnceWithoutEcho) {
  connection.Enable(true);
  recorder.log.clear();
  second.SetValue(0.6);
  EXPECT_EQ(first.GetValue(), 0.6);
  // The written parameter reports first, then the follower. A change echoed back would add a third
  // entry.
  EXPECT_EQ(recorder.log, std::vector<std::string>({"2v", "1v"}));
  recorder.log.clear();
  first.SetValue(0.2);
  EXPECT_EQ(second.GetValue(), 0.2);
  EXPECT_EQ(recorder.log, std::vector<std::string>({"1v", "2v"}));
}

TEST_F(CaptureParamConnection, KeepsWorkingAfterReEntrantUpdates) {
  // Every change of the first is answered by a stopped nested update; a
  // counter left behind by one of them would silence the connection.
  connection.Enable(true);
  // The largest value written is 0.3 + 0.5 = 0.8, inside 0 to 1, so no clamping disturbs the exact
  // comparisons.
  for (double value : {0.1, 0.2, 0.3}) {
    first.SetValue(value);
    EXPECT_EQ(second.GetValue(), value);
    second.SetValue(value + 0.5);
    EXPECT_EQ(first.GetValue(), value + 0.5);
  }
  connection.SetConstraintMode(true);
  connection.SetDiffMode(true);
  first.SetValue(0.5);
  second.SetValue(0.1);
  connection.SetDiffMode(false);
  connection.SetConstraintMode(false);
  first.SetValue(0.9);
  EXPECT_EQ(second.GetValue(), 0.9);
}

// Setting the first applies the curve, then the reversal: with square, 0.5 gives 0.25, reversed
// 0.75, which is 7.5 in 0 to 10. Reversing before the curve would give 2.5. Writing the second
// must undo the steps backwards: 7.5, 0.75, 0.25, 0.5.
TEST_F(CaptureParamConnection, TwoWayMappingUsesTheInverseBackwards) {
  struct Case {
    bool normalized, reverse;
    EParamValueCurve curve;
    double min1, max1, min2, max2;
    double value1, expected2;  // setting the first
  };
  const auto linear = Omber::DataModel::Objects::kParamValueCurveLinear;
  const auto square = Omber::DataModel::Objects::kParamValueCurveSquare;
  const auto exp2 = Omber::DataModel::Objects::kParamValueCurveExp2;
  // Without normalizing, the curve takes the raw value and the mirror is the second's minimum plus
  // maximum minus the value: 1.5 squared is 2.25, and 0 + 8 - 2.25 = 5.75. In the row over 2 to 5,
  // 3 becomes 7 and 10 - 7 leads back to 3.
  const Case cases[] = {
      {true, false, square, 0, 1, 0, 10, 0.5, 2.5},
      {true, true, square, 0, 1, 0, 10, 0.5, 7.5},
      {true, false, linear, 0, 10, 100, 200, 2, 120},
      {true, true, linear, 0, 10, 100, 200, 2, 180},
      {false, true, linear, 2, 5, 0, 10, 3, 7},  // mirrored in the second's range both ways
      {false, true, square, 0, 2, 0, 8, 1.5, 5.75},
      {true, false, exp2, 0, 1, 0, 1, 0.3, -1},  // -1: only the round trip is checked
  };
  for (const Case& c : cases) {
    CConnected f;
    SetRange(f.first, c.min1, c.max1);
    SetRange(f.second, c.min2, c.max2);
    f.connection.SetNormalized(c.normalized);
    f.connection.SetReverse(c.reverse);
    f.connection.SetValueCurve(c.curve);
    f.connection.Enable(true);
    f.first.SetValue(c.value1);
    const double mapped = f.second.GetValue();
    if (c.expected2 >= 0) {
      EXPECT_DOUBLE_EQ(mapped, c.expected2) << "curve " << c.curve << " reverse " << c.reverse;
    }
    // Moving the second away and back brings the first home.
    f.second.SetValue(c.min2);
    f.second.SetValue(mapped);
    EXPECT_NEAR(f.first.GetValue(), c.value1, 1e-12) << "curve " << c.curve << " reverse " << c.reverse;
  }
}

TEST_F(CaptureParamConnection, ConstraintModeBringsARefusedValueBack) {
  SetRange(second, 0, 0.5);
  connection.Enable(true);
  connection.SetConstraintMode(true);  // no immediate effect
  EXPECT_EQ(first.GetValue(), 0.0);
  // The second clamps 0.7 to its maximum 0.5, and constraint mode then writes that 0.5 back to the
  // first.
  first.SetValue(0.7);
  EXPECT_EQ(second.GetValue(), 0.5);
  EXPECT_EQ(first.GetValue(), 0.5);

  // Without constraint mode the two stay apart.
  connection.SetConstraintMode(false);
  // The second clamps 0.9 to the 0.5 it already holds, so its value does not change and the first
  // keeps 0.9.
  first.SetValue(0.9);
  EXPECT_EQ(second.GetValue(), 0.5);
  EXPECT_EQ(first.GetValue(), 0.9);
}

TEST_F(CaptureParamConnection, DiffModeMovesByTheChange) {
  first.SetValue(0.25);
  connection.Enable(true);
  second.SetValue(0.5);  // first follows: 0.5
  connection.SetDiffMode(true);
  second.SetValue(0.6);  // the first moves by 0.1
  EXPECT_DOUBLE_EQ(first.GetValue(), 0.6);
  // The change counts, not the value: 0.85 - 0.6 = 0.25 is added to the second's 0.6.
  first.SetValue(0.85);
  EXPECT_DOUBLE_EQ(second.GetValue(), 0.85);

  // In constraint mode with diff mode nothing comes back.
  SetRange(second, 0, 0.9);
  connection.SetConstraintMode(true);
  // The change of 0.15 would take the second to 1.0, but it clamps to 0.9. The first must still
  // keep its 1.0.
  first.SetValue(1.0);
  EXPECT_DOUBLE_EQ(second.GetValue(), 0.9);
  EXPECT_DOUBLE_EQ(first.GetValue(), 1.0);
}

TEST_F(CaptureParamConnection, WritesNothingWhilePausedOrDisabled) {
  connection.Enable(true);
  connection.Pause(true);
  first.SetValue(0.4);
  second.SetValue(0.7);
  // On an active connection these setters would re-align the second. That it still holds 0.7 shows
  // that pausing holds them back.
  connection.SetReverse(true);
  connection.SetNormalized(true);
  connection.SetValueCurve(Omber::DataModel::Objects::kParamValueCurveSquare);
  EXPECT_EQ(first.GetValue(), 0.4);
  EXPECT_EQ(second.GetValue(), 0.7);

  // Gestures still pass while paused.
  first.BeginCapture();
  EXPECT_TRUE(second.IsCapturing());
  first.EndCapture();
  EXPECT_FALSE(second.IsCapturing());

  CEventRecorder enableEvents;
  enableEvents.Listen(connection.GetEnableChangedEvent(), "enable");
  connection.Pause(false);  // disable and enable: the second re-aligned
  EXPECT_EQ(enableEvents.log.size(), 2u);
  // Resuming applies the settings made during the pause: 0.4 squared is 0.16, reversed 0.84.
  EXPECT_DOUBLE_EQ(second.GetValue(), 1.0 - 0.4 * 0.4);
  enableEvents.StopAll();

  connection.Enable(false);
  connection.SetReverse(false);
  connection.SetValueCurve(Omber::DataModel::Objects::kParamValueCurveLinear);
  first.SetValue(0.1);
  EXPECT_DOUBLE_EQ(second.GetValue(), 1.0 - 0.4 * 0.4);
}

TEST_F(CaptureParamConnection, SettingChangesReAlignTheSecond) {
  connection.Enable(true);
  connection.Enable(false);
  first.SetValue(0.3);
  connection.Enable(true);
  EXPECT_EQ(second.GetValue(), 0.3);
  connection.Pause(true);
  connection.Pause(false);
  second.GetWritableInfo().SetMax(2);  // not followed by the connection
  // The second now spans 0 to 2, so normalizing turns 0.3 into 0.6.
  connection.SetNormalized(true);
  EXPECT_DOUBLE_EQ(second.GetValue(), 0.6);
  // The value 0.3 still fits into 0 to 0.6, so the first does not change. The next setter call
  // picks up the new range: 0.3 / 0.6 = 0.5, and half of 0 to 2 is 1.0.
  first.GetWritableInfo().SetMax(0.6);
  connection.SetValueCurve(Omber::DataModel::Objects::kParamValueCurveLinear);
  EXPECT_DOUBLE_EQ(second.GetValue(), 1.0);
}

// Gestures: each parameter ends with as many ends as begins, whatever
// happens to the connection during the gesture, and a gesture the connection
// did not open is not ended by it.
TEST(CaptureParamConnectionGestures, BalancedOnEveryPath) {
  struct Case {
    const char* name;
    void (*run)(CConnected& f);
  };
  // Static because the lambdas must stay without captures to convert to the plain function pointer
  // in Case, and such lambdas can use only variables with static storage.
  static CCaptureParam other;
  const Case cases[] = {
      {"first's gesture",
       [](CConnected& f) {
         f.first.BeginCapture();
         EXPECT_TRUE(f.second.IsCapturing());
         f.first.EndCapture();
       }},
      {"second's gesture",
       [](CConnected& f) {
         f.second.BeginCapture();
         EXPECT_TRUE(f.first.IsCapturing());
         f.second.EndCapture();
       }},
      {"disabled during the first's gesture",
       [](CConnected& f) {
         f.first.BeginCapture();
         f.connection.Enable(false);
         EXPECT_FALSE(f.second.IsCapturing());
         f.first.EndCapture();
       }},
      {"enabled during the second's gesture, then disconnected",
       [](CConnected& f) {
         f.connection.Enable(false);
         f.second.BeginCapture();
         f.connection.Enable(true);
         EXPECT_TRUE(f.first.IsCapturing());
         f.connection.Disconnect();
         EXPECT_FALSE(f.first.IsCapturing());
         f.second.EndCapture();
       }},
      {"first replaced during its gesture",
       [](CConnected& f) {
         f.first.BeginCapture();
         f.connection.SetParam1(&other);
         EXPECT_FALSE(f.second.IsCapturing());
         f.first.EndCapture();
         // Detaches the shared static parameter, which outlives this row's connection.
         f.connection.SetParam1(nullptr);
       }},
      {"the other parameter ends the forwarded gesture itself",
       [](CConnected& f) {
         f.first.BeginCapture();
         // The later end of the first must not be forwarded again, or the second would count more
         // ends than begins.
         f.second.EndCapture();  // the first keeps its own gesture
         EXPECT_TRUE(f.first.IsCapturing());
         f.first.EndCapture();
       }},
      {"both capturing on their own",
       [](CConnected& f) {
         f.connection.Enable(false);
         f.first.BeginCapture();
         f.second.BeginCapture();
         f.connection.Enable(true);
         // Both gestures were open before enabling, so neither this end nor the disabling below
         // may close the second's.
         f.first.EndCapture();
         EXPECT_TRUE(f.second.IsCapturing());  // not the connection's to end
         f.connection.Enable(false);
         EXPECT_TRUE(f.second.IsCapturing());
         f.second.EndCapture();
       }},
  };
  for (const Case& c : cases) {
    CConnected f;
    f.connection.Enable(true);
    c.run(f);
    f.ExpectBalanced(c.name);
    f.connection.Disconnect();
  }
}
