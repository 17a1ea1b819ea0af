/*
 * Checks properties that hold a value of any class behind an interface, the info with their
 * default, and the empty value they start with. A property stores clones and, when it has a
 * factory, builds an initialiser on the first SetValue and lets it prepare each new value before
 * storing it. The helpers write these steps into a shared log. A counter of living number values,
 * read after the objects under test are gone, shows whether a clone was left behind.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/DataModel/tests/support/NumberPropertyValue.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/EmptyDataObject.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Objects::CCaptureCustomProperty;
using Omber::DataModel::Objects::CCustomPropertyInfo;
using Omber::DataModel::Objects::CEmptyDynamicPropertyValue;
using Omber::DataModel::Objects::IConstCustomPropertyInfo;
using Omber::DataModel::Objects::ICustomPropertyInit;
using Omber::DataModel::Objects::ICustomPropertyInitFactory;
using Omber::DataModel::Objects::IDynamicPropertyValue;

namespace {

using CNumberValue = Omber::DataModel::Testing::CNumberPropertyValue;

// Shared by the factory and the initialisers it builds, which keep references to it, so tests
// declare it before both.
struct CInitLog {
  std::vector<std::string> entries;
  int built = 0;
};

class CRecordingInit : public ICustomPropertyInit {
 public:
  explicit CRecordingInit(CInitLog& log) : log_(log) {}
  void ConnectTo(const IConstCustomPropertyInfo& info) override {
    log_.entries.push_back(std::string("connect ") + info.GetName());
  }
  // Writes to the value it is given, which is how a test can tell a prepared clone from the
  // original. The value must be a number value, since the result of the cast is used directly.
  void Execute(IDynamicPropertyValue* value) override {
    auto* number = static_cast<CNumberValue*>(value->CastTo(CNumberValue::kId));
    ++number->prepared;
    log_.entries.push_back("prepare " + std::to_string(number->number));
  }

 private:
  CInitLog& log_;
};

class CInitFactory : public ICustomPropertyInitFactory {
 public:
  explicit CInitFactory(CInitLog& log, int nullsFirst = 0) : log_(log), nullsFirst_(nullsFirst) {}
  ICustomPropertyInit* BuildPropertyInit() const override {
    // Counted before the null case, so this is the number of requests and not of initialisers
    // handed out.
    ++log_.built;
    if (nullsFirst_ > 0) {
      --nullsFirst_;
      return nullptr;
    }
    return new CRecordingInit(log_);
  }

 private:
  CInitLog& log_;
  // Mutable because BuildPropertyInit is const but has to count down.
  mutable int nullsFirst_;
};

// Only for a property that holds a number value; the empty value casts to null here.
const CNumberValue& NumberOf(const CCaptureCustomProperty& property) {
  return *static_cast<const CNumberValue*>(property.GetValue().CastTo(CNumberValue::kId));
}

}  // namespace

TEST(DynamicPropertyValue, EmptyValueEqualsOnlyEmptyValues) {
  CEmptyDynamicPropertyValue empty;
  CEmptyDynamicPropertyValue other;
  CNumberValue number;
  EXPECT_TRUE(empty.Equals(other));
  EXPECT_FALSE(empty.Equals(number));
  EXPECT_FALSE(number.Equals(empty));
  // A null id and a foreign id both give null; only the value's own type id gives the object back.
  EXPECT_EQ(empty.CastTo(nullptr), nullptr);
  EXPECT_EQ(empty.CastTo("{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}"), nullptr);
  EXPECT_EQ(empty.CastTo(empty.GetType()), &empty);
  EXPECT_STREQ(empty.GetType(), "{161949FE-1A10-44e5-80F6-0B946CA65F5B}");
  Omber::Serialization::CEmptyDataObject stream(false, nullptr);
  EXPECT_TRUE(empty.DeSerializeFrom(stream));
}

TEST(DynamicPropertyValue, EmptyValueIsBuiltFromItsTypeId) {
  void* built = Omber::Runtime::Utils::BuildObjectWithType("{161949FE-1A10-44e5-80F6-0B946CA65F5B}",
                                                           "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}");
  ASSERT_NE(built, nullptr);
  // The builder returns a void pointer, so this cast holds only if it was made from a pointer to
  // this interface. The caller owns the object and deletes it.
  auto* value = static_cast<IDynamicPropertyValue*>(built);
  EXPECT_TRUE(value->Equals(CEmptyDynamicPropertyValue()));
  delete value;
}

TEST(CustomPropertyInfo, DefaultIsAClone) {
  {
    CCustomPropertyInfo info("State");
    EXPECT_TRUE(info.GetDefault().Equals(CEmptyDynamicPropertyValue()));
    CEventRecorder events;
    events.Listen(info.GetInfoChangedEvent(), "changed");
    CNumberValue number(3);
    info.SetDefault(number);
    // Changes the original after it was handed over; the default must stay at 3.
    number.number = 4;
    EXPECT_TRUE(info.GetDefault().Equals(CNumberValue(3)));
    // The argument is the stored default itself, so it has to be cloned before the old one is
    // deleted.
    info.SetDefault(info.GetDefault());
    CCustomPropertyInfo copy(info);
    EXPECT_NE(&copy.GetDefault(), &info.GetDefault());
    EXPECT_TRUE(copy.GetDefault().Equals(CNumberValue(3)));
    CCustomPropertyInfo other("Other");
    info = other;
    EXPECT_STREQ(info.GetName(), "Other");
    EXPECT_TRUE(info.GetDefault().Equals(CEmptyDynamicPropertyValue()));
    // The two SetDefault calls and the assignment make three. The assignment counts once, although
    // it changes both the name and the default.
    EXPECT_EQ(events.Count("changed"), 3);
  }
  // Read after the scope has closed, when the infos and their clones must all be gone.
  EXPECT_EQ(CNumberValue::alive, 0);
}

TEST(CaptureCustomProperty, StartsEmptyAndStoresClonesOfUnequalValues) {
  {
    CCaptureCustomProperty property;
    EXPECT_TRUE(property.GetValue().Equals(CEmptyDynamicPropertyValue()));
    CEventRecorder events;
    events.Listen(property.GetValueChangedEvent(), "changed");
    CNumberValue one(1);
    property.SetValue(one);
    EXPECT_NE(&property.GetValue(), &one);
    // Equal to the stored value though a different object, so it does not notify. Unlike curves,
    // properties compare by content.
    property.SetValue(CNumberValue(1));
    property.SetValue(CNumberValue(2));
    EXPECT_EQ(NumberOf(property).number, 2);
    EXPECT_EQ(events.Count("changed"), 2);
  }
  EXPECT_EQ(CNumberValue::alive, 0);
}

TEST(CaptureCustomProperty, InitialiserPreparesEveryValueBeforeItIsStored) {
  CInitLog log;
  CInitFactory factory(log);
  {
    CCaptureCustomProperty property(&factory);
    // Renamed before the first SetValue, so the entry "connect State" also shows that the
    // initialiser is connected only when it is first needed.
    property.GetWritableInfo().SetName("State");
    EXPECT_EQ(log.built, 0);  // the default does not pass through it
    CEventRecorder events;
    events.Listen(property.GetValueChangedEvent(), "changed");
    // The first value builds the initialiser, connects it to the info and then has the value
    // prepared, in that order. The second value uses the same initialiser again.
    property.SetValue(CNumberValue(5));
    const IDynamicPropertyValue* first = &property.GetValue();
    EXPECT_EQ(NumberOf(property).prepared, 1);
    property.SetValue(CNumberValue(5));  // equal: prepared and stored, not notified
    EXPECT_NE(&property.GetValue(), first);
    // Still 1 and not 2, because the new clone is made from the argument and not from the value
    // prepared before.
    EXPECT_EQ(NumberOf(property).prepared, 1);
    EXPECT_EQ(log.built, 1);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"connect State", "prepare 5", "prepare 5"}));
    EXPECT_EQ(events.Count("changed"), 1);

    // The factory is shared with the copy but the initialiser is not: it is connected to the first
    // property's info.
    CCaptureCustomProperty copy(property);
    EXPECT_EQ(copy.GetInitFactory(), &factory);
    copy.SetValue(CNumberValue(6));  // the copy builds its own initialiser
    EXPECT_EQ(log.built, 2);
  }
  EXPECT_EQ(CNumberValue::alive, 0);
}

TEST(CaptureCustomProperty, FactoryThatBuildsNothingIsAskedAgain) {
  CInitLog log;
  // The first request gives null, so the value 1 is stored unprepared. The null is not remembered
  // as an answer, so the second SetValue asks again and its value is prepared.
  CInitFactory factory(log, 1);
  CCaptureCustomProperty property(&factory);
  property.SetValue(CNumberValue(1));
  EXPECT_EQ(NumberOf(property).prepared, 0);
  property.SetValue(CNumberValue(2));
  EXPECT_EQ(NumberOf(property).prepared, 1);
  EXPECT_EQ(log.built, 2);
}
