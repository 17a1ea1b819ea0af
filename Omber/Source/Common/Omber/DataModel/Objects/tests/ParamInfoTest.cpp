/*
 * These tests check what a CParamInfo stores, when it raises its changed event, and who deletes
 * its text builder and position mapper. Two helper classes count their live instances, and the
 * fixture requires both counts to be back at zero after each test, so a leak or a double delete
 * shows up even where a test body doesn't look for it. Copies are checked for independence: a
 * built-in mapper must follow the range of its new owner, while a mapper that was set explicitly
 * is cloned.
 */
#include <Omber/DataModel/Objects/ParamInfo.h>

#include <Omber/Core/Command.h>

#include "TextTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Omber::Core::kNotOwned;
using Omber::Core::kOwned;
using Omber::DataModel::Objects::CLinearPositionMapper;
using Omber::DataModel::Objects::CParamInfo;
using Omber::DataModel::Objects::CParamValueToText;
using Omber::DataModel::Objects::EParamType;
using Omber::DataModel::Objects::IConstParamInfo;
using Omber::DataModel::Objects::IParamPositionMapper;
using Omber::DataModel::Objects::IParamValueToText;
using Omber::DataModel::Objects::kParamTypeBoolean;
using Omber::DataModel::Objects::kParamTypeInteger;
using Omber::DataModel::Objects::kParamTypeReal;
using Omber::DataModel::Objects::kParamTypeTrigger;
using TextTestUtils::Text;

namespace {

// A mapper that counts its live instances and maps through a fixed square law.
class CSquareMapper : public IParamPositionMapper {
 public:
  CSquareMapper() { ++alive; }
  // The copy constructor has to count too: an implicit one would skip the increment, and
  // destroying a clone would then push the count below zero.
  CSquareMapper(const CSquareMapper&) : IParamPositionMapper() { ++alive; }
  ~CSquareMapper() override { --alive; }
  // The range of the info plays no part here, so a result such as 0.25 to 0.5 can be told from a
  // linear one.
  double ValueToPosition(double value) const override { return std::sqrt(value); }
  double PositionToValue(double position) const override { return position * position; }
  IParamPositionMapper* Clone() const override { return new CSquareMapper(*this); }
  static int alive;
};
int CSquareMapper::alive = 0;

// A builder that counts its live instances.
class CCountedText : public CParamValueToText {
 public:
  // The angle brackets and three decimals mark text written by this builder, as no default builder
  // here prints that way.
  CCountedText() : CParamValueToText("%.3f", false, "<{value}>") { ++alive; }
  // The interface is a virtual base, so the most derived class initialises it itself, even when
  // copying.
  CCountedText(const CCountedText& other) : IParamValueToText(), CParamValueToText(other) { ++alive; }
  ~CCountedText() override { --alive; }
  IParamValueToText* Clone() const override { return new CCountedText(*this); }
  static int alive;
};
int CCountedText::alive = 0;

struct CCounter {
  void Count() { ++count; }
  int count = 0;
};

class ParamInfo : public ::testing::Test {
 protected:
  void Listen(CParamInfo& info) { info.GetInfoChangedEvent().AddListener(command_); }
  // Runs after the locals of the test body are destroyed, so any builder or mapper still counted
  // here was never deleted.
  void TearDown() override {
    EXPECT_EQ(CSquareMapper::alive, 0);
    EXPECT_EQ(CCountedText::alive, 0);
  }
  // Must stay declared before the command, which takes its address. Both outlive the infos local
  // to a test.
  CCounter counter_;
  Omber::Core::TCommand<CCounter> command_{&counter_, &CCounter::Count};
};

}  // namespace

TEST_F(ParamInfo, DefaultTextBuilderFollowsTheType) {
  CParamInfo real;
  EXPECT_EQ(real.GetType(), kParamTypeReal);
  EXPECT_EQ(Text(real.GetTextValueBuilder(), 0.5), "0.50");
  // These three types print without decimals, while a real or an unknown type prints two.
  for (EParamType type : {kParamTypeBoolean, kParamTypeInteger, kParamTypeTrigger}) {
    CParamInfo info(type, 0, 10, 0);
    EXPECT_EQ(Text(info.GetTextValueBuilder(), 3), "3") << type;
  }
  CParamInfo other(EParamType(17));
  EXPECT_EQ(Text(other.GetTextValueBuilder(), 3), "3.00");
  // Changing the type keeps the builder.
  real.SetType(kParamTypeInteger);
  // The builder was chosen at construction for a real, so the integer type still shows two
  // decimals.
  EXPECT_EQ(Text(real.GetTextValueBuilder(), 3), "3.00");
}

TEST_F(ParamInfo, ConstructorStoresFieldsAndAdoptsWhatItIsGiven) {
  {
    // The info adopts both new objects, and leaving this block must delete them.
    CParamInfo info(kParamTypeReal, 20, 20000, 1000, "Cutoff", "Hz", "Filter cutoff", new CCountedText,
                    new CSquareMapper);
    EXPECT_STREQ(info.GetName(), "Cutoff");
    EXPECT_STREQ(info.GetUnit(), "Hz");
    EXPECT_STREQ(info.GetComment(), "Filter cutoff");
    EXPECT_EQ(info.GetMin(), 20);
    EXPECT_EQ(info.GetMax(), 20000);
    EXPECT_EQ(info.GetDefault(), 1000);
    EXPECT_EQ(Text(info.GetTextValueBuilder(), 1), "<1.000>");
    EXPECT_DOUBLE_EQ(info.GetPositionMapper().ValueToPosition(0.25), 0.5);
    EXPECT_FALSE(info.UsesBuiltInPositionMapper());
  }
  // Unordered bounds and a default outside the range are kept as given.
  CParamInfo odd(kParamTypeReal, 5, -5, 12);
  EXPECT_EQ(odd.GetMin(), 5);
  EXPECT_EQ(odd.GetMax(), -5);
  EXPECT_EQ(odd.GetDefault(), 12);
  // A text that was not given reads as an empty string, not as null.
  EXPECT_STREQ(odd.GetUnit(), "");
}

TEST_F(ParamInfo, BuiltInMapperFollowsTheRangeAtOnce) {
  CParamInfo info(kParamTypeReal, 0, 1, 0);
  EXPECT_TRUE(info.UsesBuiltInPositionMapper());
  info.SetMin(-10);
  info.SetMax(10);
  // The range is now -10 to 10, so 5 lies at 15 / 20.
  EXPECT_DOUBLE_EQ(info.GetPositionMapper().ValueToPosition(5), 0.75);
  info.SetType(kParamTypeBoolean);
  // A boolean snaps first: 5 is above the midpoint 0, becomes 10 and so maps to the end.
  EXPECT_DOUBLE_EQ(info.GetPositionMapper().ValueToPosition(5), 1.0);
}

TEST_F(ParamInfo, NumericSettersNotifyOnlyOnRealChange) {
  CParamInfo info(kParamTypeReal, 0, 1, 0.5);
  Listen(info);
  info.SetMin(0);
  // NaN is ignored: the minimum stays 0 and no event is raised.
  info.SetMin(std::nan(""));
  info.SetMax(1);
  info.SetDefault(0.5);
  info.SetType(kParamTypeReal);
  EXPECT_EQ(counter_.count, 0);
  EXPECT_EQ(info.GetMin(), 0);
  info.SetUnit("dB");
  // Unlike the numeric setters, the unit setter notifies even when the text is unchanged.
  info.SetUnit("dB");
  EXPECT_EQ(counter_.count, 2);
  info.SetMin(-1);
  info.SetMax(2);
  info.SetDefault(0);
  info.SetType(kParamTypeInteger);
  info.SetUnit(nullptr);
  // Two events from the repeated unit plus one from each of the five setters above.
  EXPECT_EQ(counter_.count, 7);
  EXPECT_STREQ(info.GetUnit(), "");
}

TEST_F(ParamInfo, SettingBuildersAndMappersHonoursOwnership) {
  CParamInfo info;
  Listen(info);
  auto* first = new CCountedText;
  info.SetTextValueBuilder(*first, kOwned);
  info.SetTextValueBuilder(*first, kOwned);  // the same builder stays alive
  EXPECT_EQ(CCountedText::alive, 1);
  CCountedText second;
  info.SetTextValueBuilder(second, kNotOwned);  // deletes the first
  EXPECT_EQ(CCountedText::alive, 1);

  auto* mapper = new CSquareMapper;
  info.SetPositionMapper(*mapper, kOwned);
  EXPECT_EQ(&info.GetPositionMapper(), mapper);
  info.ResetPositionMapper();
  EXPECT_EQ(CSquareMapper::alive, 0);
  EXPECT_TRUE(info.UsesBuiltInPositionMapper());
  // Three builder calls, one mapper call and one reset. Setting the same builder again counts as
  // well.
  EXPECT_EQ(counter_.count, 5);
  CParamInfo info2;  // an unowned builder must outlive its info: reset before `second` dies
  // A clone is needed because info2 owns its builder and is destroyed before info.
  info.SetTextValueBuilder(*info2.GetTextValueBuilder().Clone(), kOwned);
}

TEST_F(ParamInfo, CopiesOwnClonesAndFollowTheirOwnRangeWithTheBuiltInMapper) {
  CParamInfo source(kParamTypeReal, 0, 10, 5, "Gain", "dB", "Level", new CCountedText);
  CParamInfo copy(source);
  EXPECT_STREQ(copy.GetName(), "Gain");
  EXPECT_STREQ(copy.GetUnit(), "dB");
  EXPECT_EQ(copy.GetDefault(), 5);
  EXPECT_NE(&copy.GetTextValueBuilder(), &source.GetTextValueBuilder());
  EXPECT_EQ(Text(copy.GetTextValueBuilder(), 2), "<2.000>");
  EXPECT_EQ(CCountedText::alive, 2);
  EXPECT_TRUE(copy.UsesBuiltInPositionMapper());
  copy.SetMax(20);
  // The copy maps 10 over 0 to 20, while the source still maps it over 0 to 10.
  EXPECT_DOUBLE_EQ(copy.GetPositionMapper().ValueToPosition(10), 0.5);
  EXPECT_DOUBLE_EQ(source.GetPositionMapper().ValueToPosition(10), 1.0);

  // Through the interface, and by SetInfo, the same holds.
  CParamInfo viaInterface(static_cast<const IConstParamInfo&>(source));
  EXPECT_TRUE(viaInterface.UsesBuiltInPositionMapper());
  CParamInfo target;
  target.SetInfo(source);
  EXPECT_TRUE(target.UsesBuiltInPositionMapper());
  target.SetMin(5);
  // The copied maximum of 10 and the new minimum of 5 give 2.5 / 5.
  EXPECT_DOUBLE_EQ(target.GetPositionMapper().ValueToPosition(7.5), 0.5);
}

TEST_F(ParamInfo, CopiesCloneAMapperOfTheirOwn) {
  CParamInfo source(kParamTypeReal, 0, 1, 0, "x", nullptr, nullptr, nullptr, new CSquareMapper);
  CParamInfo copy(source);
  EXPECT_FALSE(copy.UsesBuiltInPositionMapper());
  EXPECT_NE(&copy.GetPositionMapper(), &source.GetPositionMapper());
  EXPECT_EQ(CSquareMapper::alive, 2);
  // A separate linear mapper over another range is a mapper of its own too.
  CParamInfo linear(kParamTypeReal, 0, 1, 0);
  linear.SetPositionMapper(*new CLinearPositionMapper(kParamTypeReal, 0, 100), kOwned);
  CParamInfo linearCopy(static_cast<const IConstParamInfo&>(linear));
  EXPECT_FALSE(linearCopy.UsesBuiltInPositionMapper());
  // The cloned mapper spans 0 to 100. A built-in one over the info's 0 to 1 would give 50.
  EXPECT_DOUBLE_EQ(linearCopy.GetPositionMapper().ValueToPosition(50), 0.5);
}

TEST_F(ParamInfo, SetInfoCopiesEverythingAndNotifiesOnce) {
  CParamInfo source(kParamTypeInteger, -5, 5, 1, "Steps", "st", "Count", new CCountedText, new CSquareMapper);
  CParamInfo target(kParamTypeReal, 0, 1, 0, "Other");
  Listen(target);
  target.SetInfo(source);
  // Many fields change, yet listeners hear a single event.
  EXPECT_EQ(counter_.count, 1);
  EXPECT_EQ(target.GetType(), kParamTypeInteger);
  EXPECT_EQ(target.GetMin(), -5);
  EXPECT_EQ(target.GetMax(), 5);
  EXPECT_EQ(target.GetDefault(), 1);
  EXPECT_STREQ(target.GetName(), "Steps");
  EXPECT_STREQ(target.GetUnit(), "st");
  EXPECT_STREQ(target.GetComment(), "Count");
  EXPECT_EQ(Text(target.GetTextValueBuilder(), 1), "<1.000>");
  EXPECT_DOUBLE_EQ(target.GetPositionMapper().ValueToPosition(4), 2);

  target = target;  // self-assignment keeps every field
  EXPECT_STREQ(target.GetUnit(), "st");
  EXPECT_EQ(Text(target.GetTextValueBuilder(), 1), "<1.000>");
  // Self-assignment raises an event too, though nothing changes.
  EXPECT_EQ(counter_.count, 2);

  // Assignment through the object-info base copies the parameter fields too.
  CParamInfo third;
  // The static type is the base, so the maximum arrives only if the assignment dispatches to the
  // parameter info.
  static_cast<Omber::DataModel::CObjectInfo&>(third) = source;
  EXPECT_EQ(third.GetMax(), 5);
  third.SetInfoWithoutMetadata(CParamInfo(kParamTypeBoolean, 0, 1, 1, "B"));
  EXPECT_EQ(third.GetType(), kParamTypeBoolean);
  EXPECT_STREQ(third.GetName(), "B");
}
