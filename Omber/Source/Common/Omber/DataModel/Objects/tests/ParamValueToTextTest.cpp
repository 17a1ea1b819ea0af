#include <Omber/DataModel/Objects/ParamValueToText.h>

#include <Omber/Core/Command.h>

#include <Omber/Core/tests/support/CommaLocale.h>
#include "TextTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using Omber::DataModel::Objects::CParamValueToText;
using Omber::DataModel::Objects::EParamType;
using Omber::DataModel::Objects::kParamTypeBoolean;
using Omber::DataModel::Objects::kParamTypeInteger;
using Omber::DataModel::Objects::kParamTypeReal;
using Omber::DataModel::Objects::kParamTypeTrigger;
namespace ParamValueTextUtils = Omber::DataModel::Objects::ParamValueTextUtils;
using TextTestUtils::Text;

namespace {

struct TextCase {
  const char* content;
  const char* format;
  bool prefix;
  int digits;
  bool dropZeros;
  bool space;
  double value;
  const char* expected;
};

CParamValueToText Build(const TextCase& c) {
  CParamValueToText builder(c.format, c.prefix, c.content);
  builder.SetSignificantDigits(c.digits);
  builder.DropTrailingZeros(c.dropZeros);
  builder.AddSpaceAfterValue(c.space);
  return builder;
}

}  // namespace

TEST(ParamValueToText, WritesValuesThroughTemplateFormatPrefixesAndDigits) {
  const double nan = std::nan("");
  const TextCase cases[] = {
      // Template scan.
      {"{value}", "%.2f", false, -1, false, false, 0.5, "0.50"},
      {"{{value}}", "%.0f", false, -1, false, false, 1, "{value}}"},
      {"Gain {value} dB {x}", "%.1f", false, -1, false, false, -6, "Gain -6.0 dB {x}"},
      {"no token", "%.1f", false, -1, false, false, 3, "no token"},
      {"", "%.1f", false, -1, false, false, 3, ""},
      {"{value", "%.1f", false, -1, false, false, 3, "{value"},
      {"ab{cd", "%.1f", false, -1, false, false, 3, "ab{cd"},
      {"a}b{value}", "%.0f", false, -1, false, false, 3, "a}b3"},
      {"{value}{value}", "%.0f", false, -1, false, false, 3, "33"},
      {"{a{value}", "%.0f", false, -1, false, false, 3, "{a{value}"},
      {"{{{value}", "%.0f", false, -1, false, false, 3, "{3"},
      // Unit prefixes, with the space between number and prefix.
      {"{value}Hz", "%.1f", true, -1, false, true, 12500, "12.5 kHz"},
      {"{value}", "%.1f", true, -1, false, false, 0.0005, "0.5m"},
      {"{value}", "%.3f", true, -1, false, false, 0.002, "0.002"},
      {"{value}", "%.1f", true, -1, false, false, 999, "999.0"},
      {"{value}", "%.1f", true, -1, false, false, 1000, "1.0k"},
      {"{value}", "%.1f", true, -1, false, false, 999999, "1000.0k"},
      {"{value}", "%.1f", true, -1, false, false, 2.5e6, "2.5M"},
      {"{value}", "%.1f", true, -1, false, false, 3e9, "3.0G"},
      {"{value}", "%.1f", true, -1, false, false, 4e12, "4.0T"},
      {"{value}", "%.1f", true, -1, false, false, 5e15, "5000000000000000.0"},
      {"{value}", "%.1f", true, -1, false, false, 2e-6, "0.0m"},
      {"{value}", "%.1f", true, -1, false, false, 5e-7, "0.5u"},
      {"{value}", "%.1f", true, -1, false, false, 1e-9, "1.0n"},
      {"{value}", "%.1f", true, -1, false, false, 5e-10, "0.5n"},
      {"{value}", "%.1f", true, -1, false, false, 1e-13, "0.0"},
      {"{value}", "%.1f", true, -1, false, false, -5000, "-5000.0"},
      {"{value}", "%.1f", true, -1, false, false, 0, "0.0"},
      {"{value}", "%.1f", true, -1, false, false, nan, "nan"},
      {"{value}", "%.8f", true, -1, false, false, 12500, "12.50000000k"},
      // Significant digits and dropped zeros.
      {"{value}", "%.3f", false, 3, false, false, 1234.5678, "1230.000"},
      {"{value}", "%.3f", false, 3, true, false, 1234.5678, "1230"},
      {"{value}", "%.3f", true, 3, false, false, 1234.5678, "1.230k"},
      {"{value}", "%.3f", true, 3, true, false, 1234.5678, "1.23k"},
      {"{value}", "%.3f", false, -1, true, false, 2.5, "2.5"},
      {"{value}", "%.3f", false, -1, true, false, 3, "3"},
      {"{value}", "%.0f", false, -1, true, false, 100, "100"},
      {"{value}", "%.3f", false, -1, true, false, 0, "0"},
      {"{value}", "%.4f", false, 2, true, false, 0.0123, "0.01"},
      {"{value}", "%.3f", false, 5, true, false, 10, "10.000"},
      {"{value} s", "%.2f", false, -1, true, true, 1.5, "1.5  s"},
      // Formats: flags, width, precision, e and g, literal text and %%.
      {"{value}", "%+.1f", false, -1, false, false, 6, "+6.0"},
      {"{value}", "%08.3f", false, -1, false, false, -1.5, "-001.500"},
      {"{value}", "%.2e", false, -1, false, false, 12345, "1.23e+04"},
      {"{value}", "%g", false, -1, false, false, 0.0001, "0.0001"},
      {"{value}", "%.1f%%", false, -1, false, false, 50, "50.0%"},
      {"{value}", "x=%.1lf dB", false, -1, false, false, 2, "x=2.0 dB"},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(Text(Build(c), c.value), c.expected) << c.content << " " << c.format << " " << c.value;
}

TEST(ParamValueToText, UnsafeFormatsPrintAsTwoDecimals) {
  for (const char* format : {"%s", "%d", "%n", "%x", "%.2f %s", "%f%f", "%*f", "%.*f", "no conversion", "%",
                             "%5", "%1234f", "%.1234f", "%Lf", "%hf", "%p", "%.2f%", ""}) {
    CParamValueToText builder(format, false, "{value}");
    EXPECT_EQ(Text(builder, 1.5), "1.50") << format;
  }
  EXPECT_TRUE(CParamValueToText::IsSafeValueFormat("%-+ #0499.99e"));
  EXPECT_FALSE(CParamValueToText::IsSafeValueFormat(nullptr));
}

// A format whose text could pass the 511 characters of a number text is
// refused rather than cut; the longest accepted ones print whole.
TEST(ParamValueToText, FormatsAreBoundedToWhatANumberTextHolds) {
  for (const char* format : {"%622f", "%999.999f", "%.201f", "%999e", "%.500e"}) {
    EXPECT_FALSE(CParamValueToText::IsSafeValueFormat(format)) << format;
    EXPECT_EQ(Text(CParamValueToText(format, false, "[{value}]"), 1.5), "[1.50]") << format;
  }
  for (const char* format : {"%511f", "%.200g", "%.200f", "%.499e"}) {
    EXPECT_TRUE(CParamValueToText::IsSafeValueFormat(format)) << format;
    CParamValueToText builder(format, false, "{value}");
    for (double value : {-1.7976931348623157e308, 1.5}) {
      double read = 0;
      ASSERT_TRUE(builder.TextToParamValue(Text(builder, value).c_str(), read)) << format;
      EXPECT_NEAR(read, value, std::fabs(value) * 1e-6) << format;
    }
  }
}

// Exponent forms with unit prefixes and dropped zeros, and significant
// digits at the limit of an int, give texts that read back as their value.
TEST(ParamValueToText, ValueTextsReadBackAsTheirValue) {
  const TextCase cases[] = {
      {"{value}", "%e", true, -1, false, false, 1500, "1.500000e+00k"},
      {"{value}", "%.2e", false, -1, true, false, 1e10, "1e+10"},
      {"{value}", "%.3E", true, -1, true, true, 2.5e7, "2.5E+01 M"},
      {"{value}", "%.3f", false, std::numeric_limits<int>::max(), true, false, 2.5, "2.500"},
  };
  for (const TextCase& c : cases) {
    const CParamValueToText builder = Build(c);
    const std::string text = Text(builder, c.value);
    EXPECT_EQ(text, c.expected) << c.format;
    double read = 0;
    ASSERT_TRUE(builder.TextToParamValue(text.c_str(), read)) << text;
    EXPECT_DOUBLE_EQ(read, c.value) << text;
  }
}

// The builder's own reading: the leading number, and with unit prefixes the first letter after it
// picks the factor whatever the unit; the content's unit plays no part.
TEST(ParamValueToText, ReadsTheLeadingNumberAndTheLetterAfterIt) {
  struct ReadCase {
    const char* text;
    bool prefix;
    bool ok;
    double expected;
  };
  const ReadCase cases[] = {
      {"12.5 kHz", true, true, 12500}, {"3 ms", true, true, 0.003}, {"1.5k", true, true, 1500},
      {"1.5k", false, true, 1.5},      {"2M", true, true, 2e6},     {"2 G", true, true, 2e9},
      {"1T", true, true, 1e12},        {"7u", true, true, 7e-6},    {"4n", true, true, 4e-9},
      {"4p", true, true, 4},           {"-2 k", true, true, -2000}, {"5 dB", true, true, 5},
      {"5 dB", false, true, 5},        {"3 ms", false, true, 3},    {"6kHz", false, true, 6},
      {"6 K", true, true, 6},          {"1,5k", true, true, 1000},  {"1e3k", true, true, 1e6},
      {"  8", true, true, 8},          {"abc", true, false, 0},     {"", true, false, 0},
      {"kHz", true, false, 0},
  };
  for (const ReadCase& c : cases) {
    CParamValueToText builder("%.1f", c.prefix, "{value}Hz");
    double value = -1;
    EXPECT_EQ(builder.TextToParamValue(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.expected) << c.text << (c.prefix ? " (prefixes)" : "");
    }
  }
  CParamValueToText builder("%.1f", true, "{value}");
  double value = 0;
  EXPECT_FALSE(builder.TextToParamValue(nullptr, value));
}

// A typed value: a number, then nothing, the unit or a prefix and the unit, whether or not the
// builder writes prefixes, the unit being the parameter's or the content's; any other text after
// the number is refused, saying why.
TEST(ParamValueTextUtils, ReadsATypedValueInItsUnitAndNothingElse) {
  struct TypedCase {
    const char* text;
    bool ok;
    double expected;  // or, refused, the reason
    const char* reason;
  };
  const TypedCase cases[] = {
      {"6000", true, 6000, nullptr},
      {"6 kHz", true, 6000, nullptr},
      {"6kHz", true, 6000, nullptr},
      {"6k", true, 6000, nullptr},
      {"6 KHZ", true, 6000, nullptr},
      {"6 K", true, 6000, nullptr},
      {"6 Hz", true, 6, nullptr},
      {"2.5 MHz", true, 2.5e6, nullptr},
      {"7u", true, 7e-6, nullptr},
      {"-2 k", true, -2000, nullptr},
      {"1e3k", true, 1e6, nullptr},
      {"6 dB", false, 0, "'6 dB' is not a value in Hz"},
      {"3 ms", false, 0, "'3 ms' is not a value in Hz"},
      {"4p", false, 0, "'4p' is not a value in Hz"},
      {"6 k Hz x", false, 0, "'6 k Hz x' is not a value in Hz"},
      {"1,5k", false, 0, "'1,5k' is not a value in Hz (numbers are written with a decimal point)"},
      {"6,0 Hz", false, 0, "'6,0 Hz' is not a value in Hz (numbers are written with a decimal point)"},
      {"0x10", true, 16, nullptr},
      {"1e400", true, std::numeric_limits<double>::max(), nullptr},
      {"-1e400 Hz", true, -std::numeric_limits<double>::max(), nullptr},
      {"nan", false, 0, "'nan' is not a number"},
      {"NaN Hz", false, 0, "'NaN Hz' is not a number"},
      {"inf", false, 0, "'inf' is not a number"},
      {"-Infinity kHz", false, 0, "'-Infinity kHz' is not a number"},
      {"abc", false, 0, "'abc' is not a number"},
      {"", false, 0, "'' is not a number"},
      {nullptr, false, 0, "'' is not a number"},
  };
  // The unit given by the parameter, or written by the content; prefixes written or not.
  const struct {
    const char* content;
    const char* unit;
    bool prefix;
  } builders[] = {{"{value}", "Hz", true}, {"{value}", "Hz", false}, {"{value} Hz", nullptr, false}};
  for (const auto& b : builders) {
    const CParamValueToText builder("%.1f", b.prefix, b.content);
    for (const TypedCase& c : cases) {
      const std::string shown = c.text != nullptr ? c.text : "null";
      SCOPED_TRACE(shown + " with " + b.content + (b.prefix ? " (prefixes)" : ""));
      double value = -1;
      Omber::Core::CCharString reason;
      EXPECT_EQ(ParamValueTextUtils::ReadValueWithUnit(builder, b.unit, c.text, value, &reason), c.ok);
      if (c.ok)
        EXPECT_DOUBLE_EQ(value, c.expected);
      else
        EXPECT_STREQ(reason.GetChar(), c.reason);
    }
  }
  // A unit that is itself a prefix and a unit is read as the unit first.
  const CParamValueToText seconds("%.1f", false, "{value}");
  double value = 0;
  ASSERT_TRUE(ParamValueTextUtils::ReadValueWithUnit(seconds, "ms", "3 ms", value, nullptr));
  EXPECT_DOUBLE_EQ(value, 3);
  ASSERT_TRUE(ParamValueTextUtils::ReadValueWithUnit(seconds, "ms", "3 kms", value, nullptr));
  EXPECT_DOUBLE_EQ(value, 3000);
}

TEST(ParamValueToText, WrittenTextsReadBack) {
  CParamValueToText builder("%.3f", true, "{value}Hz");
  builder.AddSpaceAfterValue(true);
  for (double v : {0.0005, 0.25, 12.5, 1500.0, 2.25e6, 3.5e-7, 4.5e-10}) {
    double read = 0;
    ASSERT_TRUE(builder.TextToParamValue(Text(builder, v).c_str(), read)) << v;
    EXPECT_NEAR(read, v, std::fabs(v) * 1e-9) << Text(builder, v);
  }
}

TEST(ParamValueToText, NumbersStayInTheCLocale) {
  Omber::Core::Testing::CCommaLocale locale;
  if (!locale.IsActive()) GTEST_SKIP() << "no locale with a decimal comma installed";
  CParamValueToText builder("%.2f", true, "{value}");
  EXPECT_EQ(Text(builder, 1.5), "1.50");
  EXPECT_EQ(Text(builder, 1500), "1.50k");
  double value = 0;
  ASSERT_TRUE(builder.TextToParamValue("2.5k", value));
  EXPECT_DOUBLE_EQ(value, 2500);
  char* text = nullptr;
  ParamValueTextUtils::ParamValueToText(0.25, text, kParamTypeReal);
  EXPECT_STREQ(text, "0.25");
  delete[] text;
}

TEST(ParamValueToText, FloatValueFormatFollowsTheValueFormat) {
  CParamValueToText builder("%.2f", false, "{value}");
  EXPECT_STREQ(builder.GetFloatValueFormat(), "");
  builder.SetFloatValueFormat("abc");
  EXPECT_STREQ(builder.GetValueFormat(), "%.2f");
  builder.SetFloatValueFormat(".3");
  EXPECT_STREQ(builder.GetValueFormat(), "%.3f");
  EXPECT_STREQ(builder.GetFloatValueFormat(), ".3");
  builder.SetFloatValueFormat("");
  EXPECT_STREQ(builder.GetValueFormat(), "%.1f");
  EXPECT_STREQ(builder.GetFloatValueFormat(), "");

  builder.SetValueFormat("%+08.4f");
  EXPECT_STREQ(builder.GetFloatValueFormat(), "+08.4");
  builder.SetValueFormat("%d");
  EXPECT_STREQ(builder.GetFloatValueFormat(), "");
  builder.SetValueFormat("%.2e");
  EXPECT_STREQ(builder.GetFloatValueFormat(), ".2");
  builder.SetValueFormat("%s dB");
  EXPECT_STREQ(builder.GetFloatValueFormat(), "");
  EXPECT_TRUE(CParamValueToText::IsValidFloatValueFormat(""));
  EXPECT_TRUE(CParamValueToText::IsValidFloatValueFormat("-#12.5"));
  EXPECT_FALSE(CParamValueToText::IsValidFloatValueFormat(".2l"));
}

TEST(ParamValueToText, FloatValueFormatMustBeFlagsWidthAndPrecisionOnly) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},      {".2", true},     {"+08.4", true}, {"- #0", true},   {"12", true},
      {"%.2f", false}, {".2f%s", false}, {"%n", false},   {"1.2.3", false}, {".", false},
      {"2-", false},   {".2 ", false},   {"0.-2", false}, {"*", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CParamValueToText::IsValidFloatValueFormat(c.text), c.valid) << "'" << c.text << "'";
    CParamValueToText builder("%.1f", false, "{value}");
    builder.SetFloatValueFormat(c.text);
    EXPECT_STREQ(builder.GetFloatValueFormat(), c.valid ? c.text : "") << "'" << c.text << "'";
  }
}

namespace {
struct CCounter {
  void Count() { ++count; }
  int count = 0;
};
}  // namespace

TEST(ParamValueToText, SettersNotifyOnlyOnChangeAndCopiesHaveTheirOwnEvent) {
  CParamValueToText builder("%.2f", false, "{value}");
  CCounter counter;
  Omber::Core::TCommand<CCounter> command(&counter, &CCounter::Count);
  builder.GetModifiedEvent().AddListener(command);
  builder.SetContent("{value}");
  builder.SetValueFormat("%.2f");
  builder.SetUseUnitPrefix(false);
  builder.SetSignificantDigits(-1);
  builder.DropTrailingZeros(false);
  builder.AddSpaceAfterValue(false);
  builder.SetFloatValueFormat("");
  EXPECT_EQ(counter.count, 0);
  builder.SetContent("{value} dB");
  builder.SetValueFormat("%.1f");
  builder.SetUseUnitPrefix(true);
  builder.SetSignificantDigits(2);
  builder.DropTrailingZeros(true);
  builder.AddSpaceAfterValue(true);
  builder.SetFloatValueFormat(".3");
  EXPECT_EQ(counter.count, 7);

  std::unique_ptr<Omber::DataModel::Objects::IParamValueToText> clone(builder.Clone());
  EXPECT_EQ(Text(*clone, 1234), Text(builder, 1234));
  EXPECT_EQ(Text(*clone, 1234), "1.2 k dB");
  dynamic_cast<CParamValueToText&>(*clone).SetContent("x");
  EXPECT_EQ(counter.count, 7);
  EXPECT_STREQ(dynamic_cast<CParamValueToText&>(*clone).GetFloatValueFormat(), "");
}

TEST(ParamValueTextUtils, WritesEachType) {
  const struct {
    EParamType type;
    double value;
    const char* expected;
  } cases[] = {{kParamTypeBoolean, 1, "1"},
               {kParamTypeInteger, 2.6, "3"},
               {kParamTypeReal, 0.5, "0.50"},
               {kParamTypeTrigger, 0, "0"},
               {EParamType(7), 1.234, "1.23"}};
  for (const auto& c : cases) {
    char* text = nullptr;
    ParamValueTextUtils::ParamValueToText(c.value, text, c.type);
    EXPECT_STREQ(text, c.expected);
    delete[] text;
  }
}

TEST(ParamValueTextUtils, ReadsEachType) {
  const struct {
    const char* text;
    EParamType type;
    bool ok;
    double expected;
  } cases[] = {
      {"1", kParamTypeBoolean, true, 1},        {"yes", kParamTypeBoolean, true, 1},
      {"true", kParamTypeTrigger, true, 1},     {"0", kParamTypeBoolean, true, 0},
      {"no", kParamTypeBoolean, true, 0},       {"false", kParamTypeBoolean, true, 0},
      {"2", kParamTypeBoolean, true, 2},        {"True", kParamTypeBoolean, false, 0},
      {"yes ", kParamTypeBoolean, false, 0},    {"1.7", kParamTypeInteger, true, 1},
      {"-3x", kParamTypeInteger, true, -3},     {"x3", kParamTypeInteger, false, 0},
      {"yes", kParamTypeInteger, false, 0},     {"1.5e2", kParamTypeReal, true, 150},
      {" -0.25dB", EParamType(9), true, -0.25}, {"dB", kParamTypeReal, false, 0},
  };
  for (const auto& c : cases) {
    double value = -100;
    EXPECT_EQ(ParamValueTextUtils::TextToParamValue(c.text, value, c.type), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
    }
  }
  double value = 0;
  for (EParamType type : {kParamTypeBoolean, kParamTypeInteger, kParamTypeReal, kParamTypeTrigger})
    EXPECT_FALSE(ParamValueTextUtils::TextToParamValue(nullptr, value, type));
}
