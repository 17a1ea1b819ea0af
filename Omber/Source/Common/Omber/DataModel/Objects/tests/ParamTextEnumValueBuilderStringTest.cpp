#include <Omber/DataModel/Objects/ParamTextEnumValueBuilderString.h>

#include "TextTestUtils.h"

#include <gtest/gtest.h>

using Omber::DataModel::Objects::CParamInfo;
using Omber::DataModel::Objects::CParamTextEnumValueBuilderString;
using Omber::DataModel::Objects::CParamValueToText;
using Omber::DataModel::Objects::kParamTypeInteger;
using TextTestUtils::Text;

namespace {
struct CCounter {
  void Count() { ++count; }
  int count = 0;
};
}  // namespace

TEST(ParamTextEnumValueBuilderString, InstallsWordsOrTheFallback) {
  CParamInfo info(kParamTypeInteger, 0, 1, 0);
  {
    CParamTextEnumValueBuilderString words(&info, new CParamValueToText("%.0f", false, "#{value}"));
    EXPECT_EQ(Text(info.GetTextValueBuilder(), 1), "#1");
    CCounter counter;
    Omber::Core::TCommand<CCounter> command(&counter, &CCounter::Count);
    info.GetInfoChangedEvent().AddListener(command);

    words.SetValue("Off;On");
    EXPECT_EQ(&info.GetTextValueBuilder(), &words.GetEnumToText());
    EXPECT_EQ(Text(info.GetTextValueBuilder(), 1), "On");
    EXPECT_EQ(counter.count, 1);
    words.SetValue("Off;On");  // no change: nothing installed
    EXPECT_EQ(counter.count, 1);

    words.SetValue("");
    EXPECT_EQ(Text(info.GetTextValueBuilder(), 1), "#1");
    words.SetValue("A;B");
    EXPECT_EQ(Text(info.GetTextValueBuilder(), 0), "A");
    words.SetValue(nullptr);
    EXPECT_EQ(Text(info.GetTextValueBuilder(), 1), "#1");
    info.GetInfoChangedEvent().RemoveListener(command);
    info.ResetPositionMapper();
    info.SetTextValueBuilder(*new CParamValueToText("%.0f", false, "{value}"), Omber::Core::kOwned);
  }
  EXPECT_EQ(Text(info.GetTextValueBuilder(), 1), "1");
}

TEST(ParamTextEnumValueBuilderString, WordsFollowTheParameterMinimum) {
  CParamInfo info(kParamTypeInteger, 0, 3, 0);
  CParamTextEnumValueBuilderString words(&info);
  words.SetValue("Low;Mid;High");
  EXPECT_EQ(Text(info.GetTextValueBuilder(), 0), "Low");
  info.SetMin(2);
  EXPECT_EQ(words.GetEnumToText().GetMinValue(), 2);
  EXPECT_EQ(Text(info.GetTextValueBuilder(), 2), "Low");
  EXPECT_EQ(Text(info.GetTextValueBuilder(), 4), "High");
  info.SetMin(-1.5);
  EXPECT_EQ(Text(info.GetTextValueBuilder(), -2), "Low");

  words.SetCaseSensitive(true);
  double value = 0;
  EXPECT_FALSE(info.GetTextValueBuilder().TextToParamValue("mid", value));
  ASSERT_TRUE(info.GetTextValueBuilder().TextToParamValue("Mid", value));
  EXPECT_EQ(value, -1);

  // Without a fallback, an empty list installs the empty enumeration.
  words.SetValue("");
  EXPECT_EQ(Text(info.GetTextValueBuilder(), 0), "Out Of Bounds");

  words.Disconnect();
  info.SetMin(5);
  EXPECT_EQ(words.GetEnumToText().GetMinValue(), -2);
  words.SetValue("X");  // no longer attached: the info keeps its builder
  EXPECT_EQ(Text(info.GetTextValueBuilder(), -2), "Out Of Bounds");
  info.SetTextValueBuilder(*new CParamValueToText("%.0f", false, "{value}"), Omber::Core::kOwned);
}

TEST(ParamTextEnumValueBuilderString, WithoutParameterInfoOnlyHoldsTheList) {
  CParamTextEnumValueBuilderString words(nullptr, new CParamValueToText("%.0f", false, "{value}"));
  words.SetValue("A;B");
  EXPECT_STREQ(words.GetValue(), "A;B");
  EXPECT_EQ(words.GetEnumToText().GetItemsCount(), 0);
}
