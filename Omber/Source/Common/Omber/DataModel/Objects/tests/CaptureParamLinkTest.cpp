/*
 * Checks a one-way link that writes a source parameter's value, mapped through ranges, curve and
 * reversal, into a destination. The mapping is tested from a table, both through ConvertValue and
 * through the value the destination stores. The other tests cover when the link writes: on
 * enabling, on resuming, on source changes, on setting changes and on changes of the destination's
 * range, unless it is paused, disabled or set to modify only. The last one counts deletions to
 * check who owns a curve function.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureParamLink.h>
#include <Omber/DataModel/Objects/tests/LinkTestObjects.h>
#include <Omber/Math/FunctionObjectsLibrary.h>

#include <gtest/gtest.h>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Objects::CCaptureParam;
using Omber::DataModel::Objects::CCaptureParamLink;
using Omber::DataModel::Objects::EParamValueCurve;
using Omber::DataModel::Testing::CFakeSourceParam;
using Omber::DataModel::Testing::SetRange;

namespace {

// Counts the deletions of the functions a link owns.
int deletedCurves = 0;
class CCountedNegate : public Omber::Math::TFunction<&Omber::Math::FunctionsLibrary::Negate> {
 public:
  // The override compiles only because the base destructor is virtual, so deleting through a base
  // pointer also reaches this counter.
  ~CCountedNegate() override { ++deletedCurves; }
};

}  // namespace

TEST(CaptureParamLink, MapsThroughRangesCurvesAndReverse) {
  struct Case {
    bool normalized, reverse;
    EParamValueCurve curve;
    double sMin, sMax, dMin, dMax, x;
    double converted, stored;
  };
  const auto linear = Omber::DataModel::Objects::kParamValueCurveLinear;
  const auto square = Omber::DataModel::Objects::kParamValueCurveSquare;
  // The curve comes before the reversal, as the row with 7.5 shows: 0.5 squared is 0.25, reversed
  // 0.75. In the row over -1 to 1, 0 lies at 0.5, squared 0.25, which is 25 in 0 to 100.
  const Case cases[] = {
      {true, false, linear, 0, 10, 100, 200, 5, 150, 150},
      {true, true, linear, 0, 10, 100, 200, 5, 150, 150},
      {true, false, linear, 0, 10, 100, 200, 2, 120, 120},
      {true, true, linear, 0, 10, 100, 200, 2, 180, 180},
      {false, true, linear, 0, 10, 0, 1, 0.25, 0.75, 0.75},
      {false, true, linear, 0, 10, 0, 1, 2, -1, 0},  // the destination clamps
      {false, false, linear, 0, 10, 0, 1, 0.5, 0.5, 0.5},
      {true, false, square, 0, 1, 0, 10, 0.5, 2.5, 2.5},
      {true, true, square, 0, 1, 0, 10, 0.5, 7.5, 7.5},
      {true, false, square, -1, 1, 0, 100, 0, 25, 25},
      {true, false, linear, 3, 3, 0, 10, 3.5, 5,
       0},  // zero-width source: the plain offset (the source holds 3)
      {true, false, linear, 0, 1, 4, 4, 0.7, 4, 4},  // zero-width destination: its minimum
  };
  for (const Case& c : cases) {
    CCaptureParam source, destination;
    SetRange(source, c.sMin, c.sMax);
    SetRange(destination, c.dMin, c.dMax);
    CCaptureParamLink link(&source, &destination);
    link.SetNormalized(c.normalized);
    link.SetReverse(c.reverse);
    link.SetValueCurve(c.curve);
    link.Enable(true);
    source.SetValue(c.x);
    // ConvertValue takes the raw x and does not clamp its result, while the destination receives
    // the value the source stored and clamps it again. For the zero-width source, 3.5 - 3 = 0.5
    // converts to 5, but the source holds 3, offset 0, so 0 is stored.
    EXPECT_DOUBLE_EQ(link.ConvertValue(c.x), c.converted)
        << "x " << c.x << " normalized " << c.normalized << " reverse " << c.reverse << " curve " << c.curve;
    EXPECT_DOUBLE_EQ(destination.GetValue(), c.stored) << "x " << c.x;
  }
}

// Links are created inside the test bodies, so they are destroyed before the parameters held here.
struct CaptureParamLinkFixture : ::testing::Test {
  CaptureParamLinkFixture() {
    SetRange(source, 0, 1);
    SetRange(destination, 0, 1);
  }
  CCaptureParam source, destination;
};

TEST_F(CaptureParamLinkFixture, DiffModeMovesByTheChangeWithinTheRange) {
  source.SetValue(0.25);
  destination.SetValue(0.5);
  CCaptureParamLink link(&source, &destination);
  link.SetDiffMode(true);
  link.Enable(true);
  EXPECT_EQ(destination.GetValue(), 0.5);  // enabling moves nothing
  source.SetValue(0.5);
  EXPECT_EQ(destination.GetValue(), 0.75);
  source.SetValue(1.0);
  EXPECT_EQ(destination.GetValue(), 1.0);
  // The previous step asked for 0.75 + 0.5 = 1.25 and was clamped to 1.0. The excess is not
  // remembered: the change of -0.25 starts from 1.0 and gives 0.75.
  source.SetValue(0.75);
  EXPECT_EQ(destination.GetValue(), 0.75);

  link.SetDiffMode(false);  // the absolute mapping at once
  source.SetValue(0.2);
  EXPECT_EQ(destination.GetValue(), 0.2);
  // Moves the destination away from the source's 0.2, so that a write caused by the switch would
  // show.
  destination.SetValue(0.9);
  link.SetDiffMode(true);  // switching on writes nothing
  EXPECT_EQ(destination.GetValue(), 0.9);
}

TEST_F(CaptureParamLinkFixture, SettersReApplyOnlyWhileActive) {
  source.SetValue(0.25);
  CCaptureParamLink link(&source, &destination);
  CEventRecorder recorder;
  recorder.Listen(link.GetReverseChangedEvent(), "reverse", [&] {
    recorder.log.push_back(destination.GetValue() == 0.75 ? "applied" : "not applied");
  });

  // Disabled, then paused: nothing is written, whichever setter is called.
  for (bool paused : {false, true}) {
    // Pausing comes before enabling, so the second round enables the link without a write. The two
    // rounds also toggle reverse and normalized back to their starting values.
    link.Pause(paused);
    link.Enable(paused);
    link.SetReverse(!link.IsReverse());
    link.SetNormalized(!link.IsNormalized());
    link.SetValueCurve(Omber::DataModel::Objects::kParamValueCurveSquare);
    link.SetValueCurveFunction(Omber::Math::FunctionObjectsLibrary::Identity(), Omber::Core::kNotOwned);
    link.SetDiffMode(true);
    link.SetDiffMode(false);
    EXPECT_EQ(destination.GetValue(), 0.0) << "paused " << paused;
  }
  link.Pause(false);  // resuming synchronises (settings back to plain)
  EXPECT_EQ(destination.GetValue(), 0.25);

  link.SetReverse(true);
  EXPECT_EQ(destination.GetValue(), 0.75);
  link.SetReverse(true);  // unchanged: no event
  // One pair for each round of the loop and one for the active change. The last "applied" requires
  // the destination to be written before the event is raised, as the listener reads it there.
  const std::vector<std::string> expected = {"reverse",     "not applied", "reverse",
                                             "not applied", "reverse",     "applied"};
  EXPECT_EQ(recorder.log, expected);

  link.SetModifyOnly(true);
  link.SetReverse(false);
  EXPECT_EQ(destination.GetValue(), 0.75);
  recorder.StopAll();
}

TEST_F(CaptureParamLinkFixture, ModifyOnlyIgnoresANotificationWithTheSameValue) {
  // The fake can notify without a change of its value, which CCaptureParam does not do. The first
  // notification repeats the 0.4 present on enabling, so nothing is written; 0.6 is new and goes
  // through.
  CFakeSourceParam fake;
  fake.value = 0.4;
  CCaptureParamLink link(&fake, &destination);
  link.SetModifyOnly(true);
  link.Enable(true);
  EXPECT_EQ(destination.GetValue(), 0.0);
  fake.valueChanged.Notify();
  EXPECT_EQ(destination.GetValue(), 0.0);
  fake.value = 0.6;
  fake.valueChanged.Notify();
  EXPECT_EQ(destination.GetValue(), 0.6);
}

TEST_F(CaptureParamLinkFixture, DestinationRangeChangesReApplyTheMapping) {
  source.SetValue(0.5);
  CCaptureParam other;
  SetRange(other, 0, 1);
  // Given to the constructor, and given through SetTo.
  CCaptureParamLink constructed(&source, &destination);
  CCaptureParamLink connected(&source, nullptr);
  connected.SetTo(&other);
  for (CCaptureParamLink* link : {&constructed, &connected}) {
    link->SetNormalized(true);
    link->Enable(true);
  }
  EXPECT_EQ(destination.GetValue(), 0.5);
  destination.GetWritableInfo().SetMax(10);
  other.GetWritableInfo().SetMax(10);
  EXPECT_EQ(destination.GetValue(), 5.0);
  EXPECT_EQ(other.GetValue(), 5.0);

  constructed.SetModifyOnly(true);
  // Re-applying the mapping would give 2 + 0.5 * 8 = 6. The stored 5 also lies within 2 to 10, so
  // clamping does not move it either.
  destination.GetWritableInfo().SetMin(2);
  EXPECT_EQ(destination.GetValue(), 5.0);

  // A released destination is no longer followed.
  connected.SetTo(nullptr);
  other.GetWritableInfo().SetMax(20);
  EXPECT_EQ(other.GetValue(), 5.0);
}

TEST_F(CaptureParamLinkFixture, OwnsACurveFunctionGivenWithOwnership) {
  // The counter is global, so it is reset in case the test runs more than once in a process.
  deletedCurves = 0;
  {
    CCaptureParamLink link(&source, &destination);
    auto* first = new CCountedNegate;
    link.SetValueCurveFunction(*first, Omber::Core::kOwned);
    // Deleting the old function before comparing it with the new one would leave the link with a
    // destroyed object.
    link.SetValueCurveFunction(*first, Omber::Core::kOwned);  // the same object: kept
    EXPECT_EQ(deletedCurves, 0);
    EXPECT_EQ(link.ConvertValue(0.5), -0.5);
    link.SetValueCurveFunction(*new CCountedNegate, Omber::Core::kOwned);
    EXPECT_EQ(deletedCurves, 1);
  }
  EXPECT_EQ(deletedCurves, 2);
}
