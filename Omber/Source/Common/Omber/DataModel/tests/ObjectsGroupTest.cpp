/*
 * Exercises a group of named dynamic objects that relays its members' value changes and gestures
 * as events of its own. The tests add Param objects by name, act on a member or on the group, and
 * compare the recorder's log of words with the expected sequence. Further tests store the group's
 * content in an in-memory data object, read it back in priority order, and empty the members
 * through the group.
 */
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/DataModelUtils.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/DynamicObjectsFactory.h>
#include <Omber/DataModel/ObjectsGroup.h>
#include <Omber/Serialization/MemDataObject.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <Omber/Core/tests/support/EventRecorder.h>
#include "FakeMetadata.h"

namespace Omber::DataModel {
namespace {

using Objects::CCaptureParam;
using Objects::CDynamicObjectsFactory;

// A parameter over [0, 1] published as a dynamic object, as a skin model publishes it.
struct Param {
  explicit Param(double value = 0.0) {
    param.GetWritableInfo().SetMax(1.0);
    param.SetValue(value);
  }
  CCaptureParam param;
  // Declared after param because its initializer refers to it; it is also destroyed first. With
  // kNotOwned the parameter stays a plain member of this struct.
  std::unique_ptr<Runtime::IDynamicObject> object{
      CDynamicObjectsFactory().BuildDynamicObject(static_cast<ICaptureParam&>(param), Core::kNotOwned)};
};

struct ObjectsGroup : ::testing::Test {
  ObjectsGroup() {
    events.Listen(group.GetValueChangedEvent(), "changed");
    events.Listen(group.GetBeginCaptureEvent(), "begin");
    events.Listen(group.GetEndCaptureEvent(), "end");
  }
  // Members are declared first so that they outlive the group.
  Param a, b, urgent;
  CObjectsGroup group;
  // Declared after the group, so the recorder is destroyed while the group's events still exist.
  Omber::Core::Testing::CEventRecorder events;
};

TEST_F(ObjectsGroup, EveryMemberChangeIsNotifiedOnce) {
  ASSERT_TRUE(group.AddObject("a", *a.object));
  ASSERT_TRUE(group.AddObject("b", *b.object));
  a.param.SetValue(0.5);
  b.param.SetValue(0.25);
  a.param.SetValue(0.5);  // no change, no notification
  EXPECT_EQ(events.log, (std::vector<std::string>{"changed", "changed"}));
}

TEST_F(ObjectsGroup, OverlappingMemberGesturesMakeOneGroupGesture) {
  group.AddObject("a", *a.object);
  group.AddObject("b", *b.object);
  a.param.BeginCapture();
  b.param.BeginCapture();
  EXPECT_TRUE(group.IsCapturing());
  a.param.EndCapture();
  // The end of a's gesture adds nothing because b's is still open, just as b's begin added nothing
  // to a's. The group's gesture spans from the first begin to the last end.
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin"}));
  b.param.EndCapture();
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin", "end"}));
  EXPECT_FALSE(group.IsCapturing());
}

TEST_F(ObjectsGroup, GroupGestureBracketsEveryMember) {
  group.AddObject("a", *a.object);
  group.AddObject("b", *b.object);
  group.BeginCapture();
  EXPECT_TRUE(a.param.IsCapturing());
  EXPECT_TRUE(b.param.IsCapturing());
  group.EndCapture();
  EXPECT_FALSE(a.param.IsCapturing());
  EXPECT_FALSE(b.param.IsCapturing());
  // The members' own begin and end notifications, raised while the group opens and closes them, do
  // not show up as further group gestures.
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(ObjectsGroup, CapturingMembersJoiningOrLeavingOpenOrCloseTheGesture) {
  a.param.BeginCapture();
  // The gesture was already running, so it is joining that makes the group begin. Removing the
  // only capturing member ends the group's gesture before the member's own EndCapture is called.
  group.AddObject("a", *a.object);
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin"}));
  group.RemoveObject("a");
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin", "end"}));
  EXPECT_FALSE(group.IsCapturing());
  a.param.EndCapture();  // no longer followed
  EXPECT_EQ(events.log.size(), 2u);
}

TEST_F(ObjectsGroup, RemovedAndDisconnectedMembersLiveOnUnfollowed) {
  group.AddObject("a", *a.object);
  group.AddObject("b", *b.object);
  group.RemoveObject("a");
  EXPECT_EQ(group.GetObjects().FindObject("a"), nullptr);
  a.param.SetValue(0.75);
  // RemoveObject stopped only a from being followed; b is still a member until Disconnect drops
  // whatever is left.
  EXPECT_TRUE(events.log.empty());
  group.Disconnect();
  EXPECT_EQ(group.GetObjects().FindObject("b"), nullptr);
  b.param.SetValue(0.75);
  b.param.BeginCapture();
  EXPECT_TRUE(events.log.empty());
  EXPECT_EQ(b.param.GetValue(), 0.75);
}

TEST_F(ObjectsGroup, ADuplicateNameKeepsTheFirstMember) {
  ASSERT_TRUE(group.AddObject("a", *a.object));
  EXPECT_FALSE(group.AddObject("a", *b.object));
  // The refused object must not be followed either, so its change leaves the log empty.
  b.param.SetValue(0.5);
  EXPECT_TRUE(events.log.empty());
  EXPECT_EQ(group.GetObjects().FindObject("a"), a.object.get());
}

TEST_F(ObjectsGroup, ContentIsStoredMemberByMemberAndReadPriorityFirst) {
  urgent.param.SetValue(0.125);
  Testing::CFakeMetadata priority;
  priority.Param("persistence_priority", 1);
  urgent.param.GetWritableInfo().SetMetadata(&priority);
  // The member without priority is added first, so reading in order of insertion would give "a"
  // before "urgent" and fail the order check below.
  group.AddObject("a", *a.object);
  group.AddObject("urgent", *urgent.object);
  a.param.SetValue(0.5);

  Serialization::CMemDataObject stream;
  ASSERT_TRUE(CObjectsGroupContentSerializer(group, nullptr).SerializeTo(stream));
  double value = 0;
  EXPECT_TRUE(stream.ReadAttribute("a", value));
  EXPECT_EQ(value, 0.5);
  EXPECT_TRUE(stream.ReadAttribute("urgent", value));
  EXPECT_EQ(value, 0.125);

  // The priority member is read first: when it is read, the other still has its old value.
  std::vector<double> seenByUrgent;
  Omber::Core::Testing::CEventRecorder order;
  // The callback runs inside urgent's change notification and samples a at that moment, which
  // shows whether a has been read yet.
  order.Listen(urgent.param.GetValueChangedEvent(), "urgent",
               [&] { seenByUrgent.push_back(a.param.GetValue()); });
  order.Listen(a.param.GetValueChangedEvent(), "a");
  // Both values must differ from the stored 0.5 and 0.125, since setting an equal value raises no
  // notification. These resets are themselves recorded, hence the clearing of both logs before the
  // read.
  a.param.SetValue(0.0);
  urgent.param.SetValue(0.0);
  order.log.clear();
  seenByUrgent.clear();
  CObjectsGroupContentDeSerializer reader(group, nullptr);
  EXPECT_TRUE(reader.DeSerializeFrom(stream));
  EXPECT_TRUE(reader.WasCalled());
  EXPECT_EQ(order.log, (std::vector<std::string>{"urgent", "a"}));
  // Reading a first would have made this sample 0.5 instead of 0.0.
  EXPECT_EQ(seenByUrgent, std::vector<double>{0.0});
  EXPECT_EQ(a.param.GetValue(), 0.5);
}

TEST_F(ObjectsGroup, ReadingReportsAMemberThatFailed) {
  group.AddObject("a", *a.object);
  group.AddObject("b", *b.object);
  Serialization::CMemDataObject stream;
  stream.WriteAttribute("a", 0.5);  // "b" is missing from a complete stream
  a.param.GetWritableInfo().SetDefault(0.0);
  b.param.GetWritableInfo().SetDefault(0.25);
  // Starts away from the default of 0.25, so that falling back to the default can be told from
  // leaving the value untouched.
  b.param.SetValue(1.0);
  // One failed member makes the whole result false but does not undo the others: a takes 0.5 from
  // the stream while b goes from 1.0 to its default.
  EXPECT_FALSE(CObjectsGroupContentDeSerializer(group, nullptr).DeSerializeFrom(stream));
  EXPECT_EQ(a.param.GetValue(), 0.5);
  EXPECT_EQ(b.param.GetValue(), 0.25);
}

TEST_F(ObjectsGroup, EmptyingAGroupEmptiesItsMembers) {
  Param param(0.75);
  param.param.GetWritableInfo().SetDefault(0.25);
  Objects::CCaptureString text("words");
  std::unique_ptr<Runtime::IDynamicObject> textObject(
      CDynamicObjectsFactory().BuildDynamicObject(static_cast<ICaptureString&>(text), Core::kNotOwned));
  // Hides the fixture's group, and is declared after its members so that it is destroyed before
  // them.
  CObjectsGroup group;
  group.AddObject("param", *param.object);
  group.AddObject("text", *textObject);
  std::unique_ptr<Runtime::IDynamicObject> groupObject(
      CDynamicObjectsFactory().BuildDynamicObject(static_cast<IObjectsGroup&>(group), Core::kNotOwned));
  // The utility gets only the group's dynamic object and reaches the members through it. Empty
  // means the default for a parameter, so 0.75 becomes 0.25 and not 0, and "" for a string.
  EXPECT_TRUE(DataModelUtils::EmptyObjectValue(*groupObject));
  EXPECT_EQ(param.param.GetValue(), 0.25);
  EXPECT_STREQ(text.GetValue(), "");
  group.Disconnect();
}

}  // namespace
}  // namespace Omber::DataModel
