/*
 * Converts between numbers and the words of a semicolon-separated list, in which the first word
 * stands for a given minimum value and each further word for one more. Tables of cases cover both
 * directions, with a fresh converter for each row; the remaining tests cover splitting and
 * cloning.
 */
#include <Omber/DataModel/Objects/EnumToText.h>

#include "TextTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using Omber::DataModel::Objects::CEnumToText;
using Omber::DataModel::Objects::IParamValueToText;
using TextTestUtils::Text;

TEST(EnumToText, WritesTheWordOfTheRoundedValue) {
  // The word's index is the rounded value less the minimum: with a minimum of -3, the value -2
  // gives index 1, "On". 0.6 rounds to 1 and -0.4 to 0, but 1.5 rounds to 2, past the end. An
  // empty list has no words at all, whereas ";A" starts with an empty one.
  const struct {
    const char* list;
    int minValue;
    double value;
    const char* expected;
  } cases[] = {
      {"Off;On", 0, 0, "Off"},
      {"Off;On", 0, 1, "On"},
      {"Off;On", 0, 0.6, "On"},
      {"Off;On", 0, -0.4, "Off"},
      {"Off;On", 0, 2, "Out Of Bounds"},
      {"Off;On", 0, -1, "Out Of Bounds"},
      {"Off;On", 0, 1.5, "Out Of Bounds"},
      {"Off;On", 1, 1, "Off"},
      {"Off;On", 1, 0, "Out Of Bounds"},
      {"Off;On", -3, -2, "On"},
      {"A;;B", 0, 1, ""},
      {";A", 0, 0, ""},
      {"A;", 0, 1, ""},
      {"", 0, 0, "Out Of Bounds"},
      {"Off;On", 0, std::nan(""), "Out Of Bounds"},
      {"Off;On", 0, 1e300, "Out Of Bounds"},
      {"Off;On", 0, -std::numeric_limits<double>::infinity(), "Out Of Bounds"},
  };
  for (const auto& c : cases) {
    CEnumToText text(c.list, c.minValue);
    EXPECT_EQ(Text(text, c.value), c.expected) << c.list << " " << c.value;
  }
}

TEST(EnumToText, SplitsListsWithoutTrimming) {
  CEnumToText text("A;;B", 0);
  // The empty piece keeps its place; dropping it would shift "B" from index 2 to 1.
  ASSERT_EQ(text.GetItemsCount(), 3);
  EXPECT_STREQ(text.GetItem(1), "");
  text.SetValues(" a ; b ", 4);
  ASSERT_EQ(text.GetItemsCount(), 2);
  EXPECT_STREQ(text.GetItem(0), " a ");
  EXPECT_EQ(text.GetMinValue(), 4);
  text.SetValues("", 0);
  EXPECT_EQ(text.GetItemsCount(), 0);
  text.SetValues(nullptr, 0);
  EXPECT_EQ(text.GetItemsCount(), 0);
}

TEST(EnumToText, ReadsWordsThenIntegers) {
  // Words go before integers: in "0;1" with minimum 5, the text "1" matches the second word and
  // gives 5 + 1 = 6. "2" matches no word of "Off;On" and is read as the integer 2, although the
  // list ends at 1.
  const struct {
    const char* list;
    int minValue;
    bool caseSensitive;
    const char* text;
    bool ok;
    double expected;
  } cases[] = {
      {"Off;On", 0, false, "on", true, 1},   {"Off;On", 0, true, "on", false, 0},
      {"Off;On", 0, true, "On", true, 1},    {"0;1", 5, false, "1", true, 6},
      {"Off;On", 0, false, "2", true, 2},    {"Off;On", 10, false, "OFF", true, 10},
      {"A;;B", 0, false, "", true, 1},       {"Off;On", 0, false, "Of", false, 0},
      {"Off;On", 0, false, " On", false, 0}, {"été;hiver", 0, false, "été", true, 0},
  };
  for (const auto& c : cases) {
    CEnumToText text(c.list, c.minValue);
    text.SetCaseSensitive(c.caseSensitive);
    // No case expects -100, so a conversion that reports success without storing a result is
    // caught.
    double value = -100;
    EXPECT_EQ(text.TextToParamValue(c.text, value), c.ok) << c.list << " '" << c.text << "'";
    if (c.ok) {
      EXPECT_EQ(value, c.expected) << c.text;
    }
  }
  CEnumToText text("Off;On", 0);
  double value = 0;
  EXPECT_FALSE(text.TextToParamValue(nullptr, value));
}

TEST(EnumToText, ClonesKeepWordsMinimumAndCase) {
  CEnumToText text("Low;High", 2);
  text.SetCaseSensitive(true);
  std::unique_ptr<IParamValueToText> clone(text.Clone());
  // Changes the original after cloning; the clone must still find 3 - 2 = 1, "High".
  text.SetValues("X", 0);
  EXPECT_EQ(Text(*clone, 3), "High");
  double value = 0;
  EXPECT_FALSE(clone->TextToParamValue("high", value));
}
