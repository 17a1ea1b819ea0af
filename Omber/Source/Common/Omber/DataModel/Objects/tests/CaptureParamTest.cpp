/*
 * Checks that a capture parameter keeps its value inside the range given by its own info, and
 * which events it raises on the way. Values enter through SetValue or are moved by a range change
 * made through GetWritableInfo, and both paths clamp. Recorders are attached after the starting
 * values are set, so the logs hold only the steps under test.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/CaptureParam.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Objects::CCaptureParam;
using Omber::DataModel::Objects::CParamInfo;
using Omber::DataModel::Objects::EParamType;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sets the maximum first: a new parameter spans 0 to 0, so with a positive minimum the reverse
// order would pass through a range whose minimum lies above its maximum.
void SetRange(CCaptureParam& param, double minimum, double maximum,
              EParamType type = Omber::DataModel::Objects::kParamTypeReal) {
  CParamInfo& info = param.GetWritableInfo();
  info.SetType(type);
  info.SetMax(maximum);
  info.SetMin(minimum);
}

}  // namespace

TEST(CaptureParam, StartsAsARealParameterOverZeroToZero) {
  CCaptureParam param;
  EXPECT_EQ(param.GetValue(), 0.0);
  EXPECT_EQ(param.GetInfo().GetType(), Omber::DataModel::Objects::kParamTypeReal);
  EXPECT_EQ(param.GetInfo().GetMin(), 0.0);
  EXPECT_EQ(param.GetInfo().GetMax(), 0.0);
  EXPECT_FALSE(param.IsCapturing());
  param.SetValue(5.0);  // the default range holds only 0
  EXPECT_EQ(param.GetValue(), 0.0);
}

TEST(CaptureParam, ClampsIntoTheRange) {
  struct Case {
    double minimum, maximum;
    EParamType type;
    double value, stored;
  };
  // With 5 above 1 the result is as if the maximum were applied last: 0 is raised to 5, then
  // lowered to 1, and 7 is lowered to 1 directly.
  const Case cases[] = {
      {0, 1, Omber::DataModel::Objects::kParamTypeReal, 2, 1},
      {0, 1, Omber::DataModel::Objects::kParamTypeReal, -1, 0},
      {0, 1, Omber::DataModel::Objects::kParamTypeReal, 0.25, 0.25},
      {0, 10, Omber::DataModel::Objects::kParamTypeInteger, 2.4, 2.4},  // the type is not applied
      {0, 1, Omber::DataModel::Objects::kParamTypeBoolean, 0.3, 0.3},
      {5, 1, Omber::DataModel::Objects::kParamTypeReal, 0, 1},  // minimum above maximum: the maximum
      {5, 1, Omber::DataModel::Objects::kParamTypeReal, 7, 1},
      {0, 1, Omber::DataModel::Objects::kParamTypeReal, std::numeric_limits<double>::infinity(), 1},
  };
  for (const Case& c : cases) {
    CCaptureParam param;
    SetRange(param, c.minimum, c.maximum, c.type);
    param.SetValue(c.value);
    EXPECT_EQ(param.GetValue(), c.stored) << c.minimum << ".." << c.maximum << " set " << c.value;
  }
}

TEST(CaptureParam, ClampedChangesAreNotifiedOnceAndEverySetIsNotified) {
  CCaptureParam param;
  SetRange(param, 0, 1);
  param.SetValue(0.5);
  CEventRecorder events;
  events.Listen(param.GetValueChangedEvent(), "changed");
  events.Listen(param.GetValueSetEvent(), "set");
  param.SetValue(0.5);
  param.SetValue(2.0);
  param.SetValue(3.0);  // clamps to the stored 1
  param.SetValue(-1.0);
  // The repeated 0.5 gives only "set". Then 2.0 is stored as 1 and gives "changed" before "set",
  // 3.0 clamps to the same 1 and gives "set", and -1.0 moves the value to 0 and gives both again.
  EXPECT_EQ(events.log, (std::vector<std::string>{"set", "changed", "set", "set", "changed", "set"}));
  EXPECT_EQ(param.GetValue(), 0.0);
}

TEST(CaptureParam, NaNLeavesTheValueUnchanged) {
  CCaptureParam param;
  SetRange(param, 0, 1);
  param.SetValue(0.2);
  CEventRecorder events;
  events.Listen(param.GetValueChangedEvent(), "changed");
  events.Listen(param.GetValueSetEvent(), "set");
  // NaN is unequal even to itself, so once stored it would look like a change on each comparison.
  // The set is still notified.
  param.SetValue(kNaN);
  EXPECT_EQ(param.GetValue(), 0.2);
  EXPECT_EQ(events.log, (std::vector<std::string>{"set"}));
}

TEST(CaptureParam, NaNBoundIsIgnoredByTheClamp) {
  // A NaN bound leaves its side open while the other bound still works; with two NaN bounds the
  // value passes through.
  EXPECT_EQ(CCaptureParam::ClampToRange(3.0, kNaN, 2.0), 2.0);
  EXPECT_EQ(CCaptureParam::ClampToRange(-3.0, 0.0, kNaN), 0.0);
  EXPECT_EQ(CCaptureParam::ClampToRange(3.0, kNaN, kNaN), 3.0);
}

TEST(CaptureParam, NarrowedRangeMovesTheStoredValueAndNotifies) {
  CCaptureParam param;
  SetRange(param, 0, 10);
  param.SetValue(8.0);
  CEventRecorder events;
  events.Listen(param.GetValueChangedEvent(), "changed");
  events.Listen(param.GetValueSetEvent(), "set");
  param.GetWritableInfo().SetMax(20.0);  // widening keeps the value
  EXPECT_EQ(param.GetValue(), 8.0);
  param.GetWritableInfo().SetMax(5.0);
  EXPECT_EQ(param.GetValue(), 5.0);
  param.GetWritableInfo().SetMin(6.0);  // minimum 6 above maximum 5: the maximum
  EXPECT_EQ(param.GetValue(), 5.0);
  // The range is now 6 to 9, so the stored 5 rises to the minimum.
  param.GetWritableInfo().SetMax(9.0);
  EXPECT_EQ(param.GetValue(), 6.0);
  param.GetWritableInfo().SetName("Gain");  // not a range change: nothing moves
  // The two entries come from 8 to 5 and from 5 to 6. No "set" appears, since a range change moves
  // the value without a SetValue call.
  EXPECT_EQ(events.log, (std::vector<std::string>{"changed", "changed"}));
}

TEST(CaptureParam, InfoCopiedFromAnotherInfoReclampsOnce) {
  CCaptureParam param;
  SetRange(param, 0, 100);
  param.SetValue(50.0);
  CEventRecorder events;
  events.Listen(param.GetValueChangedEvent(), "changed");
  CParamInfo other(Omber::DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.5, "Mix");
  param.GetWritableInfo().SetInfo(other);
  EXPECT_EQ(param.GetValue(), 1.0);
  // Several fields are replaced together, yet the move from 50 to 1 must be reported once and not
  // once per field.
  EXPECT_EQ(events.Count("changed"), 1);
}

TEST(CaptureParam, CopyFollowsItsOwnInfo) {
  CCaptureParam param;
  SetRange(param, 0, 10);
  param.SetValue(7.0);
  CCaptureParam copy(param);
  EXPECT_EQ(copy.GetValue(), 7.0);
  EXPECT_EQ(copy.GetInfo().GetMax(), 10.0);
  // The copy must react to its own info. If it still listened to the original's, this call would
  // leave it at 7, and the later change to 5 would reach the wrong object.
  copy.GetWritableInfo().SetMax(3.0);
  EXPECT_EQ(copy.GetValue(), 3.0);
  EXPECT_EQ(param.GetValue(), 7.0);
  param.GetWritableInfo().SetMax(5.0);
  EXPECT_EQ(param.GetValue(), 5.0);
  EXPECT_EQ(copy.GetValue(), 3.0);
}

TEST(CaptureParam, WorksThroughTheInterfaces) {
  CCaptureParam param;
  SetRange(param, 0, 1);
  // Both references name the same object, so the 4.0 written through one is read through the other
  // as the clamped 1.0.
  Omber::DataModel::TICaptureObject<double, Omber::DataModel::Objects::IConstParamInfo>& writable = param;
  writable.SetValue(4.0);
  const Omber::DataModel::TIConstCaptureObject<double, Omber::DataModel::Objects::IConstParamInfo>& readable =
      param;
  EXPECT_EQ(readable.GetValue(), 1.0);
  EXPECT_EQ(readable.GetInfo().GetMax(), 1.0);
}
