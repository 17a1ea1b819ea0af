#include <Omber/DataModel/Objects/ParamValueToTextWithOffThreshold.h>

#include "TextTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using Omber::DataModel::Objects::CParamValueToText;
using Omber::DataModel::Objects::CParamValueToTextWithOffCeiling;
using Omber::DataModel::Objects::CParamValueToTextWithOffThreshold;
using Omber::DataModel::Objects::IParamValueToText;
using TextTestUtils::Text;

namespace {
const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::nan("");
}  // namespace

TEST(ParamValueToTextWithOff, WritesTheOffTextAtTheirEnd) {
  CParamValueToTextWithOffThreshold threshold(-60, "%.1f", "Off", false, "{value}");
  CParamValueToTextWithOffCeiling ceiling(20000, "%.0f", "Bypass", false, "{value}");
  const struct {
    const IParamValueToText* builder;
    double value;
    const char* expected;
  } cases[] = {
      {&threshold, -60, "Off"},      {&threshold, -1000, "Off"},  {&threshold, -kInf, "Off"},
      {&threshold, -59.99, "-60.0"}, {&threshold, kNan, "nan"},   {&threshold, 3, "3.0"},
      {&ceiling, 20000, "Bypass"},   {&ceiling, 25000, "Bypass"}, {&ceiling, kInf, "Bypass"},
      {&ceiling, 19999.7, "20000"},  {&ceiling, kNan, "Bypass"},  {&ceiling, 440, "440"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(*c.builder, c.value), c.expected) << c.value;
}

TEST(ParamValueToTextWithOff, OffTextIgnoresTemplatePrefixAndSpace) {
  CParamValueToTextWithOffThreshold threshold(20, "%.1f", "Off", true, "{value}Hz");
  threshold.AddSpaceAfterValue(true);
  EXPECT_EQ(Text(threshold, 10), "Off");
  EXPECT_EQ(Text(threshold, 12500), "12.5 kHz");
  CParamValueToTextWithOffCeiling ceiling(20000, "%.1f", "Max", true, "{value}Hz");
  EXPECT_EQ(Text(ceiling, 20000), "Max");
  EXPECT_EQ(Text(ceiling, 1500), "1.5kHz");
}

// The off text is read exactly; any other text as the standard builder reads it (the leading number
// and its prefix letter) or, typed, as a value in the unit (Hz for the typed ceiling, the
// content's dB for the typed threshold).
TEST(ParamValueToTextWithOff, ReadsTheOffTextExactlyAndOtherTextsAsNumbers) {
  namespace ParamValueTextUtils = Omber::DataModel::Objects::ParamValueTextUtils;
  CParamValueToTextWithOffThreshold threshold(-60, "%.1f", "-inf dB", false, "{value}");
  CParamValueToTextWithOffCeiling ceiling(100, "%.1f", "20 max", true, "{value}");
  CParamValueToTextWithOffThreshold typedThreshold(-60, "%.1f", "Off", false, "{value} dB");
  CParamValueToTextWithOffCeiling typedCeiling(20000, "%.0f", "Bypass", true, "{value}");
  const struct {
    const IParamValueToText* builder;
    const char* text;
    bool ok;
    double expected;
  } cases[] = {
      {&threshold, "-inf dB", true, -60},     {&threshold, "-INF DB", true, -kInf},
      {&threshold, "-75", true, -75},         {&threshold, " -inf dB", true, -kInf},
      {&threshold, "Off", false, 0},          {&threshold, nullptr, false, 0},
      {&ceiling, "20 max", true, 100},        {&ceiling, "20 Max", true, 20e6},
      {&ceiling, "150", true, 150},           {&ceiling, "max", false, 0},
      {&typedThreshold, "Off", true, -60},    {&typedThreshold, "-6 dB", true, -6},
      {&typedThreshold, "-6", true, -6},      {&typedThreshold, "-6 Hz", false, 0},
      {&typedThreshold, "off", false, 0},     {&typedCeiling, "Bypass", true, 20000},
      {&typedCeiling, "2.5 kHz", true, 2500}, {&typedCeiling, "2.5 dB", false, 0},
  };
  for (const auto& c : cases) {
    double value = 0;
    const bool typed = c.builder == &typedThreshold || c.builder == &typedCeiling;
    const char* unit = c.builder == &typedCeiling ? "Hz" : nullptr;
    EXPECT_EQ(typed ? ParamValueTextUtils::ReadValueWithUnit(*c.builder, unit, c.text, value, nullptr)
                    : c.builder->TextToParamValue(c.text, value),
              c.ok)
        << (c.text ? c.text : "null");
    if (c.ok) {
      EXPECT_EQ(value, c.expected) << c.text;
    }
  }
}

TEST(ParamValueToTextWithOff, EmptyOffTextWritesAndReadsEmpty) {
  CParamValueToTextWithOffThreshold threshold(0, "%.1f", nullptr, false, "{value}");
  CParamValueToTextWithOffCeiling ceiling(1, "%.1f", "", false, "{value}");
  EXPECT_EQ(Text(threshold, -1), "");
  EXPECT_EQ(Text(ceiling, 2), "");
  double value = 5;
  EXPECT_TRUE(threshold.TextToParamValue(nullptr, value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(ceiling.TextToParamValue("", value));
  EXPECT_EQ(value, 1);
}

TEST(ParamValueToTextWithOff, ClonesAreIndependentCopies) {
  CParamValueToTextWithOffThreshold threshold(-60, "%.2f", "Off", false, "{value} dB");
  std::unique_ptr<IParamValueToText> thresholdClone(threshold.Clone());
  CParamValueToTextWithOffCeiling ceiling(10, "%.2f", "Full", false, "{value} s");
  std::unique_ptr<IParamValueToText> ceilingClone(ceiling.Clone());
  for (IParamValueToText* clone : {thresholdClone.get(), ceilingClone.get()})
    dynamic_cast<CParamValueToText&>(*clone).SetValueFormat("%.0f");
  EXPECT_EQ(Text(threshold, -6), "-6.00 dB");
  EXPECT_EQ(Text(*thresholdClone, -6), "-6 dB");
  EXPECT_EQ(Text(*thresholdClone, -70), "Off");
  EXPECT_EQ(Text(*ceilingClone, 3), "3 s");
  EXPECT_EQ(Text(*ceilingClone, 10), "Full");
  double value = 0;
  ASSERT_TRUE(ceilingClone->TextToParamValue("Full", value));
  EXPECT_EQ(value, 10);
}
