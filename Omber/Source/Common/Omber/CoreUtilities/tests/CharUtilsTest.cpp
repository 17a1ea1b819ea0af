/*
 * Checks the helpers for null-terminated text in CharUtils against exact results, mostly with a
 * table of cases walked by a loop. Searches return an index counted from the start of the text,
 * while number readers return how many characters they consumed and hand back the value through a
 * reference. Null has its own cases in most groups, because the answer differs by helper: zero,
 * -1, null again or an untouched value. The tests share no variables, so their order does not
 * matter.
 */
#include <Omber/Core/tests/support/CommaLocale.h>
#include <Omber/CoreUtilities/CharUtils.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace CharUtils = Omber::CoreUtilities::CharUtils;

namespace {

using Omber::Core::Testing::CCommaLocale;

TEST(CharUtils, NullTextsReadAsEmpty) {
  EXPECT_TRUE(CharUtils::IsEmpty(nullptr));
  EXPECT_TRUE(CharUtils::IsEmpty(""));
  EXPECT_FALSE(CharUtils::IsEmpty("a"));
  EXPECT_EQ(CharUtils::GetLength(nullptr), 0);
  EXPECT_EQ(CharUtils::GetLength("abc"), 3);
  EXPECT_STREQ(CharUtils::NonNullString(nullptr), "");
  // Null duplicates to null, not to an allocated empty text, so a copy keeps the difference that
  // Equals makes between the two.
  EXPECT_EQ(CharUtils::Duplicate(nullptr), nullptr);
  EXPECT_FALSE(CharUtils::IsWildCard(nullptr));
  EXPECT_EQ(CharUtils::Count(nullptr, "a"), 0);
  EXPECT_EQ(CharUtils::Count("aaa", ""), 0);
  EXPECT_EQ(CharUtils::Count("aaa", nullptr), 0);
  // Case functions do nothing on null.
  CharUtils::Capitalize(nullptr);
  CharUtils::ToUpper(nullptr);
  CharUtils::ToLower(nullptr);
  CharUtils::RFC1034CharsCleanup(nullptr);
}

TEST(CharUtils, EqualsTreatsNullApartFromEmpty) {
  EXPECT_TRUE(CharUtils::Equals(nullptr, nullptr));
  EXPECT_FALSE(CharUtils::Equals(nullptr, ""));
  EXPECT_FALSE(CharUtils::Equals("", nullptr));
  EXPECT_TRUE(CharUtils::Equals("ab", "ab"));
  EXPECT_FALSE(CharUtils::Equals("ab", "aB"));
}

// Counting resumes after the whole match. In "aaaa" the matches at 0 and 2 count and the one at 1
// does not; in "aaa" a single 'a' is left after the first match.
TEST(CharUtils, CountIsNonOverlapping) {
  EXPECT_EQ(CharUtils::Count("aaaa", "aa"), 2);
  EXPECT_EQ(CharUtils::Count("aaa", "aa"), 1);
  EXPECT_EQ(CharUtils::Count("a;b;c", ";"), 2);
}

TEST(CharUtils, ReplaceWithCopiesAndFreesTheOldText) {
  // The target has to own a heap copy, as Duplicate gives, since ReplaceWith frees the old text; a
  // literal would not do here.
  char* target = CharUtils::Duplicate("old");
  CharUtils::ReplaceWith(target, "new");
  EXPECT_STREQ(target, "new");
  // The same pointer changes nothing (and frees nothing).
  char* same = target;
  CharUtils::ReplaceWith(target, same);
  EXPECT_EQ(target, same);
  // A pointer into the old buffer is read before the buffer goes.
  CharUtils::ReplaceWith(target, target + 1);
  EXPECT_STREQ(target, "ew");
  // Replacing with null leaves the target null, so the test has no buffer left to free at its end.
  CharUtils::ReplaceWith(target, nullptr);
  EXPECT_EQ(target, nullptr);
}

TEST(CharUtils, CaseConversionsTouchOnlyAsciiLetters) {
  // The bytes C3 A9 are one accented letter in UTF-8. A conversion that took them for Latin-1
  // would turn C3 into E3 when lowering and break the sequence. The escape \xA9 ends before 'Z'
  // because Z is no hexadecimal digit.
  char text[] = "abc \xC3\xA9Z1";
  CharUtils::ToUpper(text);
  EXPECT_STREQ(text, "ABC \xC3\xA9Z1");
  CharUtils::ToLower(text);
  EXPECT_STREQ(text, "abc \xC3\xA9z1");
  char word[] = "preset";
  CharUtils::Capitalize(word);
  EXPECT_STREQ(word, "Preset");
  // Here the first character is the terminator, which has to stay as it is.
  char empty[] = "";
  CharUtils::Capitalize(empty);
  EXPECT_STREQ(empty, "");
}

// The start index is inclusive and the result still counts from the beginning of the text: from 2
// in "abcabc" the 'b' at 1 is skipped and 4 comes back. For "abc" a start of 3 is the terminator's
// own place, while 4 lies past it and gives -1, as a negative start does.
TEST(CharUtils, FindChar) {
  struct Case {
    const char* text;
    char c;
    int from;
    int expected;
  } cases[] = {
      {"abcabc", 'b', 0, 1}, {"abcabc", 'b', 2, 4}, {"abc", '\0', 0, 3},  // the terminator is found
      {"abc", 'a', 3, -1},   {"abc", 'c', 4, -1},   {"abc", 'x', 0, -1},
      {nullptr, 'a', 0, -1}, {"abc", 'a', -1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CharUtils::Find(c.text, c.c, c.from), c.expected)
        << (c.text ? c.text : "null") << " from " << c.from;
}

// An empty search text matches right at the start index, as from 1 in "abc", but not in an empty
// text, where no start lies before the end. From 5 in "abcabc" one character remains, too few for
// "bc".
TEST(CharUtils, FindText) {
  struct Case {
    const char* text;
    const char* what;
    int from;
    int expected;
  } cases[] = {
      {"abcabc", "bc", 0, 1}, {"abcabc", "bc", 2, 4}, {"abcabc", "bc", 5, -1}, {"abc", "abc", 3, -1},
      {"", "", 0, -1},        {nullptr, "a", 0, -1},  {"abc", "", 1, 1},       {"abc", "a", -1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CharUtils::Find(c.text, c.what, c.from), c.expected)
        << (c.text ? c.text : "null") << " / " << c.what;
}

// Without a match the result is the length and not -1, so it can serve as the end of the last
// piece of a split text. The value -1 is left for null and for a start at the end. The literal
// "a/b\\c" has five characters, with the backslash at 3.
TEST(CharUtils, FindAnyCharGivesTheLengthWhenNoneOccurs) {
  EXPECT_EQ(CharUtils::FindAnyChar("a/b\\c", "/\\", 0), 1);
  EXPECT_EQ(CharUtils::FindAnyChar("a/b\\c", "/\\", 2), 3);
  EXPECT_EQ(CharUtils::FindAnyChar("abc", "/", 1), 3);
  EXPECT_EQ(CharUtils::FindAnyChar("abc", "/", 3), -1);
  EXPECT_EQ(CharUtils::FindAnyChar(nullptr, "/", 0), -1);
}

// The start is the highest index looked at, inclusive: in "a/b/c" both 2 and 1 find the slash at
// 1. Zero, a negative start and one beyond the end mean the whole text, which is why 0 gives 3
// there and why the terminator of "abc" is found.
TEST(CharUtils, ReverseFindFromZeroSearchesTheWholeText) {
  struct Case {
    const char* text;
    char c;
    int from;
    int expected;
  } cases[] = {
      {"a/b/c", '/', 0, 3},  {"a/b/c", '/', 2, 1}, {"a/b/c", '/', 1, 1},
      {"a/b/c", '/', -1, 3}, {"a/b/c", '/', 9, 3}, {"a/b/c", 'a', 4, 0},
      {"abc", '\0', 0, 3},   {"abc", 'x', 0, -1},  {nullptr, 'a', 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CharUtils::ReverseFind(c.text, c.c, c.from), c.expected)
        << (c.text ? c.text : "null") << " from " << c.from;
}

// Counting stops at the first difference. "/usr/lib" and "/usr/local" share "/usr/l", six
// characters, while "abc" and "xbc" share none despite their equal endings.
TEST(CharUtils, IdenticalCharactersCount) {
  EXPECT_EQ(CharUtils::GetIdenticalCharactersCount("/usr/lib", "/usr/local"), 6);
  EXPECT_EQ(CharUtils::GetIdenticalCharactersCount("abc", "abc"), 3);
  EXPECT_EQ(CharUtils::GetIdenticalCharactersCount("abc", "xbc"), 0);
  EXPECT_EQ(CharUtils::GetIdenticalCharactersCount("", "abc"), 0);
  EXPECT_EQ(CharUtils::GetIdenticalCharactersCount(nullptr, "abc"), 0);
  EXPECT_EQ(CharUtils::GetIdenticalCharactersCount("abc", nullptr), 0);
}

// Leading blanks and the sign count as consumed, so "  -7" gives 4. Base 0 takes the base from the
// prefix, making "0x1F" 31. A number out of range is clamped but still read to its end: 2147483648
// is one above INT_MAX, yet its ten digits are consumed.
TEST(CharUtils, ToIntCountsConsumedCharactersAndSaturates) {
  struct Case {
    const char* text;
    int base;
    int expected;
    int consumed;
  } cases[] = {
      {"12ab", 10, 12, 2},
      {"  -7", 10, -7, 4},
      {"ff", 16, 255, 2},
      {"0x1F", 0, 31, 4},
      {"2147483647", 10, INT_MAX, 10},
      {"2147483648", 10, INT_MAX, 10},
      {"-99999999999999999999", 10, INT_MIN, 21},
      {"ab", 10, 0, 0},
  };
  for (const Case& c : cases) {
    // No row expects this start value, so the "ab" row proves that zero is written even when
    // nothing is consumed.
    int value = 12345;
    EXPECT_EQ(CharUtils::ToInt(c.text, value, c.base), c.consumed) << c.text;
    EXPECT_EQ(value, c.expected) << c.text;
  }
  // Null is different from text without digits: the value keeps what it held.
  int untouched = 5;
  EXPECT_EQ(CharUtils::ToInt(nullptr, untouched, 10), 0);
  EXPECT_EQ(untouched, 5);
}

TEST(CharUtils, ToDoubleCountsConsumedCharacters) {
  double value = 1;
  EXPECT_EQ(CharUtils::ToDouble("2.5e3x", value), 5);
  EXPECT_EQ(value, 2500.0);
  EXPECT_EQ(CharUtils::ToDouble("x", value), 0);
  // The number is too large for a double, so it becomes HUGE_VAL, with its five characters still
  // consumed.
  EXPECT_EQ(CharUtils::ToDouble("1e999", value), 5);
  EXPECT_EQ(value, HUGE_VAL);
  value = 7;
  EXPECT_EQ(CharUtils::ToDouble(nullptr, value), 0);
  EXPECT_EQ(value, 7);
}

TEST(CharUtils, NumbersAreReadInTheCLocale) {
  CCommaLocale locale;
  // Without such a locale the decimal point would be read correctly anyway, and a pass would show
  // nothing.
  if (!locale.IsActive()) GTEST_SKIP() << "no locale with a decimal comma is installed";
  double value = 0;
  EXPECT_EQ(CharUtils::ToDouble("0.25", value), 4);
  EXPECT_EQ(value, 0.25);
  // The comma ends the number even though the locale uses it as decimal sign: one character, "0",
  // is consumed.
  EXPECT_EQ(CharUtils::ToDouble("0,25", value), 1);
  EXPECT_EQ(value, 0.0);
}

// The pattern has to cover the whole text, so "a?" fails on "abc". A non-zero endChar ends the
// text as the terminator does, but not the pattern: "abc;xyz" is matched as "abc", hence "abc;x*"
// fails. Brackets are plain characters, not sets. Null text matches "*" just as empty text does,
// while a null pattern fails.
TEST(CharUtils, WildCardMatch) {
  struct Case {
    const char* text;
    const char* pattern;
    bool caseSensitive;
    char endChar;
    bool expected;
  } cases[] = {
      {"Preset.XML", "*.xml", false, 0, true},
      {"Preset.XML", "*.xml", true, 0, false},
      {"abc", "a?c", true, 0, true},
      {"abc", "a?", true, 0, false},
      {"abc", "*", true, 0, true},
      {"abc", "", true, 0, false},
      {"", "", true, 0, true},
      {"", "*", true, 0, true},
      {"", "?", true, 0, false},
      {"aaab", "*aab", true, 0, true},  // the star gives back characters
      {"ab", "a*b*", true, 0, true},
      {"baba", "*?", true, 0, false},  // backtracking lands on the '?'
      {"abaaa", "*?a", true, 0, false},
      {"abc;xyz", "abc", true, ';', true},
      {"abc;xyz", "a*", true, ';', true},
      {"abc;xyz", "abc;x*", true, ';', false},
      {"dsp.input12", "dsp.input*", true, 0, true},
      {"dsp.output1", "dsp.input*", true, 0, false},
      {"a/b/c.wav", "*.wav", false, 0, true},
      {"*b", "*", true, 0, true},  // a '*' in the text is no wildcard
      {"a*b", "a*", true, 0, true},
      {"abc", "ABC", false, 0, true},
      {"[x]", "[X]", false, 0, true},
      {"ab", "abc", true, 0, false},
      {nullptr, "*", true, 0, true},
      {"a", nullptr, true, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CharUtils::WildCardMatch(c.text, c.pattern, c.caseSensitive, c.endChar), c.expected)
        << (c.text ? c.text : "null") << " ~ " << (c.pattern ? c.pattern : "null") << " case "
        << c.caseSensitive;
}

TEST(CharUtils, IsWildCard) {
  EXPECT_TRUE(CharUtils::IsWildCard("*.wav"));
  EXPECT_TRUE(CharUtils::IsWildCard("a?"));
  EXPECT_FALSE(CharUtils::IsWildCard("plain"));
}

// An item has to fill the whole space between separators: "b" is not in "ab;c". A partial hit must
// not end the search either, as in "xaa;aa", where "aa" first shows up inside another item. With
// ';' as separator "a,b" is one single item.
TEST(CharUtils, IsItemInList) {
  struct Case {
    const char* item;
    const char* list;
    char separator;
    bool expected;
  } cases[] = {
      {"b", "a;b;c", ';', true},   {"b", "ab;c", ';', false},  {"ab", "ab", ';', true},
      {"", "a", ';', false},       {nullptr, "a", ';', false}, {"a", nullptr, ';', false},
      {"abc", "ab", ';', false},   {"c", "a;b;c", ';', true},  {"a", "a;b;c", ';', true},
      {"aa", "xaa;aa", ';', true}, {"b", "a,b", ';', false},   {"public.utf8", "x,public.utf8", ',', true},
      {"b", "a;bb;b;", ';', true}, {"b", "a;bb", ';', false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CharUtils::IsItemInList(c.item, c.list, c.separator), c.expected)
        << (c.item ? c.item : "null") << " in " << (c.list ? c.list : "null");
}

// Letters are lowered; digits, dots and hyphens stay; other bytes become a hyphen. The replacement
// goes byte by byte, so the accented letter, two bytes in UTF-8, leaves two hyphens.
TEST(CharUtils, RFC1034CharsCleanup) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"My Plug_in 2.0", "my-plug-in-2.0"},
      {"ABC-def.9", "abc-def.9"},
      {"caf\xC3\xA9", "caf--"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // The cleanup writes into the string's own buffer, which works because the length does not
    // change.
    CharUtils::RFC1034CharsCleanup(text.data());
    EXPECT_EQ(text, c.expected);
  }
}

}  // namespace
