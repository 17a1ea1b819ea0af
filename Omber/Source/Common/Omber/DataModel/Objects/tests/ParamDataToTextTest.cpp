/*
 * Each test gives a CParamDataToText an info through SetParamInfo, then writes values with the
 * Text helper or reads them back with TextToParamValue or ReadValueWithUnit. The object's own
 * number format writes {value}, {min}, {max} and {default}, while {text_value} comes from the
 * builder inside the held info, and the name, unit and comment come from the info's fields.
 * Reading goes through the held info as well, so replacing that info changes both directions.
 */
#include <Omber/DataModel/Objects/ParamDataToText.h>

#include <Omber/Core/Command.h>
#include <Omber/DataModel/Objects/EnumToText.h>

#include "TextTestUtils.h"

#include <gtest/gtest.h>

#include <memory>

using Omber::DataModel::Objects::CEnumToText;
using Omber::DataModel::Objects::CParamDataToText;
using Omber::DataModel::Objects::CParamInfo;
using Omber::DataModel::Objects::CParamValueToText;
using Omber::DataModel::Objects::IParamValueToText;
using Omber::DataModel::Objects::kParamTypeBoolean;
using Omber::DataModel::Objects::kParamTypeInteger;
using Omber::DataModel::Objects::kParamTypeReal;
using TextTestUtils::Text;

namespace {

// The builder prints one decimal while the token test's own format prints two, so the output shows
// which of them wrote a number. The info takes ownership of the new builder.
CParamInfo GainInfo(const char* unit) {
  return CParamInfo(kParamTypeReal, -60, 12, 0, "Gain", unit, "Output level",
                    new CParamValueToText("%.1f", false, "{value}"));
}

CParamInfo SwitchInfo() {
  return CParamInfo(kParamTypeInteger, 0, 1, 0, "Bypass", nullptr, nullptr, new CEnumToText("Off;On", 0));
}

}  // namespace

// A null unit writes as nothing, so the blank before it stays. A doubled brace becomes one literal
// brace, and an unknown or unclosed token is copied unchanged.
TEST(ParamDataToText, WritesEveryTokenOfTheHeldInfo) {
  const struct {
    const char* content;
    bool unit;
    double value;
    const char* expected;
  } cases[] = {
      {"{text_value} {unit}", true, -6, "-6.0 dB"},
      {"{text_value} {unit}", false, -6, "-6.0 "},
      {"{name}: {value}", true, 1.25, "Gain: 1.25"},
      {"{comment}", true, 0, "Output level"},
      {"{min} to {max}, default {default}", true, 0, "-60.00 to 12.00, default 0.00"},
      {"{{unit}} {other} {unit", true, 0, "{unit}} {other} {unit"},
  };
  for (const auto& c : cases) {
    CParamDataToText text("%.2f", false, c.content);
    // The argument is a temporary that is gone after this statement, so the text object must hold
    // its own copy.
    text.SetParamInfo(GainInfo(c.unit ? "dB" : nullptr));
    EXPECT_EQ(Text(text, c.value), c.expected) << c.content;
  }
}

TEST(ParamDataToText, UsesTheEnumerationOfTheHeldInfo) {
  CParamDataToText text("%.0f", false, "{name}: {text_value}");
  text.SetParamInfo(SwitchInfo());
  EXPECT_EQ(Text(text, 1), "Bypass: On");
  double value = 0;
  ASSERT_TRUE(text.TextToParamValue("On", value));
  EXPECT_EQ(value, 1);
  // A plain number is accepted even though it names no entry and lies above the maximum of 1.
  ASSERT_TRUE(text.TextToParamValue("3", value));
  EXPECT_EQ(value, 3);
  EXPECT_FALSE(text.TextToParamValue("maybe", value));
}

TEST(ParamDataToText, ReadsWithTheTypeWhenTheBuilderFails) {
  // A boolean info whose builder reads only numbers: "yes" reads through the type.
  CParamDataToText text("%.0f", true, "{value}");
  text.SetParamInfo(CParamInfo(kParamTypeBoolean, 0, 1, 0));
  double value = 0;
  ASSERT_TRUE(text.TextToParamValue("yes", value));
  EXPECT_EQ(value, 1);
  // Unit prefixes of this object play no part in reading.
  ASSERT_TRUE(text.TextToParamValue("2k", value));
  // The result is neither clamped to the maximum of 1 nor snapped to a boolean end.
  EXPECT_EQ(value, 2);
}

// Typed, the held info's builder reads in the info's unit; a real number it refuses is refused,
// another type falls back to its plain reading.
TEST(ParamDataToText, ReadsATypedValueInTheHeldInfosUnit) {
  namespace ParamValueTextUtils = Omber::DataModel::Objects::ParamValueTextUtils;
  CParamDataToText text("%.1f", false, "{text_value} {unit}");
  text.SetParamInfo(CParamInfo(kParamTypeReal, 20, 20000, 1000, "Cutoff", "Hz", nullptr,
                               new CParamValueToText("%.1f", false, "{value}")));
  double value = 0;
  Omber::Core::CCharString reason;
  ASSERT_TRUE(ParamValueTextUtils::ReadValueWithUnit(text, nullptr, "6 kHz", value, &reason));
  // The prefix scales the number into the info's unit: 6 times 1000.
  EXPECT_EQ(value, 6000);
  EXPECT_FALSE(ParamValueTextUtils::ReadValueWithUnit(text, nullptr, "6 dB", value, &reason));
  EXPECT_STREQ(reason.GetChar(), "'6 dB' is not a value in Hz");
  // The builder's own reading takes the leading number.
  ASSERT_TRUE(text.TextToParamValue("6 dB", value));
  EXPECT_EQ(value, 6);
  text.SetParamInfo(CParamInfo(kParamTypeBoolean, 0, 1, 0));
  // This info has no unit, and the reason pointer may be null.
  ASSERT_TRUE(ParamValueTextUtils::ReadValueWithUnit(text, nullptr, "yes", value, nullptr));
  EXPECT_EQ(value, 1);
}

TEST(ParamDataToText, BlankInfoBeforeSetParamInfo) {
  CParamDataToText text("%.1f", false, "[{text_value}|{unit}|{name}]");
  // The two decimals come from the default real builder of the blank info, not from the
  // one-decimal format given here.
  EXPECT_EQ(Text(text, 0.5), "[0.50||]");
}

namespace {
struct CCounter {
  void Count() { ++count; }
  int count = 0;
};
}  // namespace

TEST(ParamDataToText, ClonesKeepSettingsAndTheHeldInfo) {
  CParamDataToText text("%.1f", true, "{value}{unit} ({text_value})");
  // The template has no blank between value and unit, so this setting supplies the one in "2.0
  // kHz", ahead of the prefix.
  text.AddSpaceAfterValue(true);
  CCounter counter;
  Omber::Core::TCommand<CCounter> command(&counter, &CCounter::Count);
  text.GetModifiedEvent().AddListener(command);
  text.SetParamInfo(GainInfo("Hz"));
  EXPECT_EQ(counter.count, 1);
  std::unique_ptr<IParamValueToText> clone(text.Clone());
  EXPECT_EQ(Text(*clone, 2000), "2.0 kHz (2000.0)");
  // Replacing the info of the original must leave the clone on Hz, which shows that the two share
  // no info.
  text.SetParamInfo(GainInfo("dB"));
  EXPECT_EQ(Text(*clone, 2000), "2.0 kHz (2000.0)");
  EXPECT_EQ(Text(text, 2000), "2.0 kdB (2000.0)");
}
