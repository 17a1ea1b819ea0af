/*
 * Checks how numbers become text or a packed integer, how names are shortened to a maximum length,
 * and how strings are hashed. Small wrappers return std::string, so results compare by content and
 * a failure prints both texts. One test repeats the number conversions under a locale with a
 * decimal comma, because the output must not depend on it.
 */
#include <Omber/Core/tests/support/CommaLocale.h>
#include <Omber/CoreUtilities/StdCharStringUtils.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <locale>
#include <string>

using Omber::Core::CCharString;
namespace Utils = Omber::CoreUtilities::StdCharStringUtils;

namespace {

using Omber::Core::Testing::CCommaLocale;

template <typename T>
std::string Format(T value, int flags = 0) {
  CCharString result;
  EXPECT_TRUE(Utils::ConvertToString(value, result, false, flags));
  return result.GetChar();
}

// By default a double gets up to 20 significant digits without trailing zeros, which shows the
// stored binary value: 0.1 ends in 555. At 1e21 the exponent exceeds that precision, so the
// exponent form is used. Fixed notation writes 20 decimals and keeps the zeros.
TEST(StdCharStringUtils, ConvertDoubles) {
  struct Case {
    double value;
    int flags;
    const char* expected;
  } cases[] = {
      {100.0, 0, "100"},
      {1e-7, 0, "9.9999999999999995475e-08"},
      {0.5, 0, "0.5"},
      {0.1, 0, "0.10000000000000000555"},
      {1e21, 0, "1e+21"},
      {-2.25, 0, "-2.25"},
      {0.0, 0, "0"},
      {0.5, Utils::kFixedNotation, "0.50000000000000000000"},
      {-3.0, Utils::kFixedNotation, "-3.00000000000000000000"},
      {std::numeric_limits<double>::infinity(), 0, "inf"},
      {-std::numeric_limits<double>::infinity(), 0, "-inf"},
  };
  // The sum after this loop counts the sign, 309 digits before the point, the point and 20
  // decimals: 331 characters.
  for (const Case& c : cases) EXPECT_EQ(Format(c.value, c.flags), c.expected);
  // The widest fixed text fits.
  EXPECT_EQ(Format(-std::numeric_limits<double>::max(), Utils::kFixedNotation).size(), 1u + 309u + 1u + 20u);
}

TEST(StdCharStringUtils, ConvertIntegers) {
  EXPECT_EQ(Format(-42), "-42");
  EXPECT_EQ(Format(0), "0");
  EXPECT_EQ(Format(INT_MIN), "-2147483648");
  // This value does not fit an int; taken as one it would print as -294967296.
  EXPECT_EQ(Format(4000000000u), "4000000000");
  // Flags do not change integers.
  EXPECT_EQ(Format(12, Utils::kFixedNotation), "12");
}

TEST(StdCharStringUtils, ConvertReplacesTheText) {
  CCharString result("a much longer previous text");
  // With the third argument true the buffer shrinks too: the old text had 27 characters, and the
  // capacity has to fall below 10.
  EXPECT_TRUE(Utils::ConvertToString(7, result, true, 0));
  EXPECT_STREQ(result, "7");
  EXPECT_LT(result.GetCapacity(), 10);
}

TEST(StdCharStringUtils, NumbersAreWrittenInTheCLocale) {
  CCommaLocale locale;
  if (!locale.IsActive()) GTEST_SKIP() << "no locale with a decimal comma is installed";
  EXPECT_EQ(Format(0.5), "0.5");
  // Guards against thousands separators, which a locale can add besides changing the decimal sign.
  EXPECT_EQ(Format(1234567.0), "1234567");
  EXPECT_EQ(Format(0.25, Utils::kFixedNotation), "0.25000000000000000000");
  EXPECT_EQ(Format(1234567), "1234567");
}

// The last four characters of the decimal text are packed with the first one in the highest byte,
// and shorter texts are filled with '0' on the left. So -5 becomes "00-5", the bytes 30 30 2D 35,
// and 12345 keeps "2345".
TEST(StdCharStringUtils, ConvertToCharInteger) {
  struct Case {
    int value;
    unsigned expected;
  } cases[] = {
      {0, 0x30303030u},     {7, 0x30303037u},       {10, 0x30303130u},
      {12345, 0x32333435u}, {-5, 0x30302D35u},      {-123, 0x2D313233u},
      {1000, 0x31303030u},  {INT_MIN, 0x33363438u},  // "-2147483648": its last four characters
  };
  for (const Case& c : cases)
    EXPECT_EQ(unsigned(Utils::ConvertToCharInteger(c.value)), c.expected) << c.value;
}

std::string Abbreviate(const char* text, int maxLength, bool removePunctuation,
                       const Utils::AbbreviationMap* map = nullptr) {
  return Utils::BuildAbbreviatedMultiWord(CCharString(text), maxLength, map, removePunctuation).GetChar();
}

// Shortening works from the right and stops as soon as the text fits. "Low Pass Filter Cutoff" has
// 22 characters: for 20 the last two spaces go; for 16 all three go, leaving 19, then the vowels
// o, u and e. Further lower-case letters follow, down to "LPFC" for 4. Capitals and digits are
// lost just by the final cut, as in "ABC1".
TEST(StdCharStringUtils, BuildAbbreviatedMultiWord) {
  struct Case {
    const char* text;
    int maxLength;
    bool removePunctuation;
    const char* expected;
  } cases[] = {
      {"Low Pass Filter Cutoff", 20, true, "Low PassFilterCutoff"},
      {"Low Pass Filter Cutoff", 16, true, "LowPassFiltrCtff"},
      {"Low Pass Filter Cutoff", 8, true, "LwPsFlrC"},
      {"Low Pass Filter Cutoff", 4, true, "LPFC"},
      {"Input Gain", 8, true, "InputGan"},
      {"Input Gain", 4, true, "IntG"},
      {"Feedback Amount", 8, true, "FdbckAmt"},
      {"Dry/Wet Mix", 6, true, "DrWtMx"},
      {"Dry/Wet Mix", 6, false, "Dr/WtM"},
      {"Exactly8", 8, true, "Exactly8"},
      {"Short", 8, true, "Short"},
      {"ABC123XYZ", 4, true, "ABC1"},    // nothing removable: cut from the right
      {"a b c d", 5, true, "a bcd"},     // the rightmost spaces go first
      {"Freq (Hz)", 6, true, "Frq(H)"},  // parentheses stay
      {"Gain", 0, true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Abbreviate(c.text, c.maxLength, c.removePunctuation), c.expected)
        << c.text << " to " << c.maxLength;
}

TEST(StdCharStringUtils, AbbreviationMapIsAppliedBeforeLettersGo) {
  Utils::AbbreviationMap map;
  map.emplace(CCharString("Frequency"), CCharString("Freq"));
  // 13 characters to 7: the map saves five, then one space goes.
  EXPECT_EQ(Abbreviate("Low Frequency", 7, true, &map), "LowFreq");
  // Not enough: letters go from the replaced text.
  EXPECT_EQ(Abbreviate("Low Frequency", 5, true, &map), "LwFrq");
  // An empty map must give the same result as no map.
  Utils::AbbreviationMap empty;
  EXPECT_EQ(Abbreviate("Low Pass Filter Cutoff", 16, true, &empty), "LowPassFiltrCtff");
}

TEST(StdCharStringUtils, HashOfStringsIsByBytes) {
  Omber::CoreUtilities::CCharStringHash hash;
  // Comparing with a fixed value makes a change of the hash algorithm fail here, even if equal
  // strings would still hash alike.
  EXPECT_EQ(hash(CCharString("a")), 0xE40C292Cu);
  EXPECT_EQ(hash(CCharString()), hash(CCharString("")));
}

}  // namespace
