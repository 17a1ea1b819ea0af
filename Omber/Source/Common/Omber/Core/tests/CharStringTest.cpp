/*
 * Pins down CCharString, which keeps its text and terminator in a char vector with exponential
 * growth. The helpers read the vector's own count and capacity, because the figures the string
 * reports leave out the terminator. Growth takes the larger of one and a half times the capacity
 * and the bytes needed; a permitted shrink happens when the bytes needed fall below two thirds of
 * the capacity; both round up to a multiple of 4. Several tests follow buffer ownership through
 * attaching, detaching and copying out, and others pass the string pieces of its own text.
 */
#include <Omber/Core/CharString.h>
#include <Omber/Core/tests/support/CommaLocale.h>

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <string>

using Omber::Core::CCharString;

namespace {

// Raw count of the vector underneath (terminator included).
int RawCount(const CCharString& s) {
  return s.GetCount();
}
// Bytes allocated (the vector's capacity, not the reported one).
int Allocated(const CCharString& s) {
  // The qualified name selects the base class's method; the string's own would report 3 for a
  // buffer of 4 bytes.
  return s.Omber::Core::TNCDynamicVector<char, Omber::Core::CExpGrowthStrategy>::GetCapacity();
}

char* NewText(const char* text) {
  // Allocates exactly the length plus one, so an attached buffer can have a capacity that is no
  // multiple of 4, such as 3 for "ab".
  char* copy = new char[std::strlen(text) + 1];
  std::strcpy(copy, text);
  return copy;
}

using Omber::Core::Testing::CCommaLocale;

}  // namespace

TEST(CharString, DefaultStringHasNoBufferAndReadsEmpty) {
  CCharString s;
  EXPECT_EQ(s.GetPointer(), nullptr);
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(s.GetCapacity(), 0);
  // GetChar gives a readable empty text even where GetPointer is null, so the two are not
  // interchangeable.
  EXPECT_STREQ(s.GetChar(), "");
  EXPECT_TRUE(s == "");
  EXPECT_TRUE(s == static_cast<const char*>(nullptr));
  EXPECT_TRUE(s == CCharString(""));
  EXPECT_FALSE(s != "");
  CCharString fromNull(static_cast<const char*>(nullptr));
  EXPECT_EQ(fromNull.GetPointer(), nullptr);
}

TEST(CharString, GrowthSequenceOfAssignments) {
  CCharString s;
  // Assigning "" stores one byte, the terminator, and the capacity is rounded up to 4.
  s = "";
  EXPECT_EQ(RawCount(s), 1);
  EXPECT_EQ(Allocated(s), 4);
  EXPECT_EQ(s.GetCapacity(), 3);
  s = "abcd";  // 5 bytes: max(4 * 3 / 2, 5) = 6, rounded up to 8
  EXPECT_EQ(Allocated(s), 8);
  EXPECT_STREQ(s.GetChar(), "abcd");
  s.Append("efgh");  // 9 bytes: max(12, 9) = 12
  EXPECT_EQ(Allocated(s), 12);
  EXPECT_STREQ(s.GetChar(), "abcdefgh");
  s.Append("ijklmnop");  // 17 bytes: max(18, 17) = 18, rounded up to 20
  EXPECT_EQ(Allocated(s), 20);
  EXPECT_STREQ(s.GetChar(), "abcdefghijklmnop");
}

TEST(CharString, ShrinkOnlyWhenAskedAndBelowTwoThirds) {
  CCharString s;
  s.SetLength(99);  // 100 bytes, a multiple of 4
  ASSERT_EQ(Allocated(s), 100);
  s.Copy("abc", false);
  EXPECT_EQ(Allocated(s), 100);
  s.Copy("abc", true);  // 4 < 2 * 100 / 3 = 66
  EXPECT_EQ(Allocated(s), 4);
  EXPECT_STREQ(s.GetChar(), "abc");

  CCharString big;
  big.SetLength(99);
  // In integers 2 * 100 / 3 is 66, and 66 is not below 66, so the buffer stays although shrinking
  // is allowed.
  big.Copy(std::string(65, 'x').c_str(), true);  // 66 bytes with the terminator
  EXPECT_EQ(Allocated(big), 100);
  big = std::string(64, 'y').c_str();  // assignment shrinks: 65 < 66
  // The 65 bytes needed are rounded up to 68.
  EXPECT_EQ(Allocated(big), 68);
}

TEST(CharString, AttachedBufferReallocatesToMultipleOfFour) {
  CCharString s;
  s.Attach(NewText("ab"));
  EXPECT_EQ(Allocated(s), 3);
  EXPECT_EQ(RawCount(s), 3);
  s.Truncate(0, false);  // count 1 is below 2 * 3 / 3 = 2: wanted 4 > 3
  EXPECT_EQ(Allocated(s), 4);
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_STREQ(s.GetChar(), "");
}

TEST(CharString, AttachDetachAndCopyOut) {
  CCharString s(NewText("hello"), true);
  EXPECT_STREQ(s.GetChar(), "hello");
  // Detach passes the buffer to the caller, who must delete[] it, and leaves the string without
  // one.
  char* buffer = s.Detach();
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(s.GetPointer(), nullptr);
  EXPECT_EQ(s.GetLength(), 0);
  delete[] buffer;
  EXPECT_EQ(s.Detach(), nullptr);

  s.Attach(nullptr);
  EXPECT_EQ(Allocated(s), 0);
  // Copy without arguments allocates a new buffer even for an empty string, and the caller has to
  // delete[] it.
  char* empty = s.Copy();
  EXPECT_STREQ(empty, "");
  delete[] empty;

  // A string emptied without freeing hands over "" rather than its old bytes.
  CCharString old("stale");
  old.Empty(false);
  char* detached = old.Detach();
  ASSERT_NE(detached, nullptr);
  EXPECT_STREQ(detached, "");
  delete[] detached;

  char text[] = "copied";
  // With false the text is copied; attaching would hand the string an array on the stack, which it
  // could not free.
  CCharString notAttached(text, false);
  EXPECT_NE(notAttached.GetPointer(), text);
  EXPECT_STREQ(notAttached.GetChar(), "copied");
}

TEST(CharString, CopyConstructorOfEmptySourceMakesBuffer) {
  CCharString none;
  // Copying a string without a buffer still allocates one that holds just the terminator, unlike
  // default construction.
  CCharString copy(none);
  EXPECT_EQ(Allocated(copy), 4);
  EXPECT_EQ(RawCount(copy), 1);
  CCharString text("abc");
  CCharString copy2(text);
  EXPECT_STREQ(copy2.GetChar(), "abc");
  EXPECT_NE(copy2.GetPointer(), text.GetPointer());
}

TEST(CharString, CopyOfNullFreesBufferOfTwoBytesOrMore) {
  CCharString s("abc");
  s.Copy(static_cast<const char*>(nullptr), false);
  EXPECT_EQ(s.GetPointer(), nullptr);
  EXPECT_EQ(RawCount(s), 0);
  CCharString one;
  // For a capacity of 1 the limit 2 * 1 / 3 is 0, and a count of 0 is not below it, so this buffer
  // survives.
  one.Attach(NewText(""));  // capacity 1 stays
  one.Copy(static_cast<const char*>(nullptr), false);
  EXPECT_NE(one.GetPointer(), nullptr);
  EXPECT_EQ(RawCount(one), 0);
}

TEST(CharString, EmptyKeepsOrFreesBuffer) {
  CCharString s("abcdef");
  char* buffer = s.GetPointer();
  s.Empty(false);
  EXPECT_EQ(s.GetPointer(), buffer);
  // Empty(false) resets the count and leaves the bytes, so GetPointer still shows the old text
  // while GetChar returns "".
  EXPECT_EQ(buffer[0], 'a');
  EXPECT_STREQ(s.GetChar(), "");
  EXPECT_EQ(s.GetLength(), 0);
  s.Empty(true);
  EXPECT_EQ(s.GetPointer(), nullptr);
}

TEST(CharString, TruncateAndSetLength) {
  CCharString s("abcdef");
  // A length beyond the text changes nothing, and a negative one counts as 0.
  s.Truncate(10);
  EXPECT_STREQ(s.GetChar(), "abcdef");
  s.Truncate(3);
  EXPECT_STREQ(s.GetChar(), "abc");
  s.Truncate(-4);
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_STREQ(s.GetChar(), "");

  CCharString reserved("abc");
  // SetLength makes room and does not lengthen the text: the length stays 3, and the buffer holds
  // at least 1024 characters plus the terminator.
  reserved.SetLength(1024, true);
  EXPECT_STREQ(reserved.GetChar(), "abc");
  EXPECT_EQ(reserved.GetLength(), 3);
  EXPECT_GE(Allocated(reserved), 1025);
  char* buffer = reserved.GetPointer();
  reserved = std::string(1000, 'z').c_str();  // fits: no reallocation
  EXPECT_EQ(reserved.GetPointer(), buffer);

  CCharString empty;
  empty.SetLength(256);
  ASSERT_NE(empty.GetPointer(), nullptr);
  EXPECT_EQ(empty.GetLength(), 0);
  EXPECT_EQ(empty.GetPointer()[0], 0);
  EXPECT_GE(empty.GetCapacity(), 256);

  // Shrinking below the text keeps the text whole.
  CCharString longer("abcdefghijklmnopqrstuvwxyz");
  longer.SetLength(2, true);
  EXPECT_STREQ(longer.GetChar(), "abcdefghijklmnopqrstuvwxyz");
}

TEST(CharString, AppendForms) {
  CCharString s;
  s.Append(static_cast<const char*>(nullptr));
  s.Append("");
  EXPECT_EQ(s.GetPointer(), nullptr);
  // Appending an empty CCharString creates a buffer with a terminator, whereas a null or empty C
  // string leaves the string without one.
  s.Append(CCharString());
  EXPECT_EQ(Allocated(s), 4);
  EXPECT_EQ(RawCount(s), 1);
  s.Append("ab");
  s.Append(CCharString("cd"));
  EXPECT_STREQ(s.GetChar(), "abcd");

  CCharString bytes;
  // AppendN goes by the given count, so the zero byte in the middle becomes part of the text.
  bytes.AppendN("x\0y", 3);
  EXPECT_EQ(bytes.GetLength(), 3);
  // Compares four bytes to include the terminator after the three characters.
  EXPECT_EQ(std::memcmp(bytes.GetChar(), "x\0y", 4), 0);
  // A negative count appends nothing; it does not mean "up to the terminator".
  bytes.AppendN("zz", -1);
  EXPECT_EQ(bytes.GetLength(), 3);
  bytes.AppendN("zz", 1);
  EXPECT_EQ(bytes.GetLength(), 4);
  EXPECT_EQ(bytes.GetChar()[3], 'z');
}

TEST(CharString, Insert) {
  CCharString s("held");
  s.Insert("wor", 0);
  EXPECT_STREQ(s.GetChar(), "worheld");
  s.Insert("-", 3);
  EXPECT_STREQ(s.GetChar(), "wor-held");
  // The length itself is a valid position and appends.
  s.Insert("!", s.GetLength());
  EXPECT_STREQ(s.GetChar(), "wor-held!");
  // Positions outside 0 to the length, and null text, leave the string as it is.
  s.Insert("x", -1);
  s.Insert("x", 100);
  s.Insert(nullptr, 0);
  EXPECT_STREQ(s.GetChar(), "wor-held!");
}

TEST(CharString, TextFromOwnBufferIsReadBeforeRelease) {
  CCharString s("abcdefgh");
  // The source is the buffer that growth may replace, so its text must be taken before the old
  // buffer goes.
  s.Append(s);
  EXPECT_STREQ(s.GetChar(), "abcdefghabcdefgh");
  s.Append(s.GetChar() + 12);
  EXPECT_STREQ(s.GetChar(), "abcdefghabcdefghefgh");
  // Offset 16 of the 20 characters is the last "efgh", which lands after "ab".
  s.Insert(s.GetChar() + 16, 2);
  EXPECT_STREQ(s.GetChar(), "abefghcdefghabcdefghefgh");
  // Shrinking replaces the very buffer that holds the four characters being copied.
  s.Copy(s.GetChar() + 20, true);
  EXPECT_STREQ(s.GetChar(), "efgh");
  s = s;
  EXPECT_STREQ(s.GetChar(), "efgh");
  s.Copy(s, true);
  EXPECT_STREQ(s.GetChar(), "efgh");
  s.CopyN(s, 1, 2, true);
  EXPECT_STREQ(s.GetChar(), "fg");
  s.SubString(1, -1, s);
  EXPECT_STREQ(s.GetChar(), "g");
  // Both arguments point into the string, so formatting has to be complete before the old text is
  // overwritten.
  s.PrintF("%s-%s", s.GetChar(), s.GetChar());
  EXPECT_STREQ(s.GetChar(), "g-g");
}

TEST(CharString, CopyNAndSubString) {
  const CCharString hello("hello");
  struct Case {
    // The end is inclusive, so 1 to 3 gives "ell", and an end of -1 means the last character. A
    // start below 0 is moved to 0, an end past the text is cut back, and a reversed range gives
    // "".
    int start, end;
    const char* expected;
  } cases[] = {{0, -1, "hello"}, {1, 3, "ell"}, {3, 1, ""},  {0, 99, "hello"},
               {4, 4, "o"},      {5, 5, ""},    {9, -1, ""}, {-3, 1, "he"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    CCharString out("previous");
    hello.SubString(c.start, c.end, out);
    EXPECT_STREQ(out.GetChar(), c.expected);
  }
  CCharString out;
  // A count beyond the source is cut to its 5 characters.
  out.CopyN(hello, 10);
  EXPECT_STREQ(out.GetChar(), "hello");
  EXPECT_EQ(out.GetLength(), 5);
  out.CopyN(hello, 2);
  EXPECT_STREQ(out.GetChar(), "he");
  // Copying no characters frees the buffer.
  out.CopyN(hello, 0);
  EXPECT_EQ(out.GetPointer(), nullptr);

  CCharString past("xyz");
  past.CopyN(hello, 5, -1);  // start past the source: buffer freed
  EXPECT_EQ(past.GetPointer(), nullptr);
  CCharString reversed("xyz");
  reversed.CopyN(hello, 3, 1, false);  // end before start: emptied, buffer kept
  EXPECT_NE(reversed.GetPointer(), nullptr);
  EXPECT_EQ(reversed.GetLength(), 0);

  EXPECT_STREQ(hello.SubString(1), "ello");
  EXPECT_STREQ(hello.SubString(5), "");
  EXPECT_STREQ(hello.SubString(-1), "");
  EXPECT_STREQ(hello.SubString(50), "");
}

TEST(CharString, Searching) {
  const CCharString abc("abc");
  EXPECT_EQ(abc.Find('\0', 0), 3);
  EXPECT_EQ(abc.Find('\0', 3), 3);  // from the length: the terminator is found
  EXPECT_EQ(abc.Find('c', 3), -1);
  EXPECT_EQ(abc.Find('b', 0), 1);
  EXPECT_EQ(abc.Find('b', 2), -1);
  EXPECT_EQ(abc.Find('a', 4), -1);
  EXPECT_EQ(abc.Find('a', -1), -1);
  // ReverseFind looks backwards from the given position. A position of -1 starts at the end and 17
  // is cut back to the terminator, while starting at 1 misses the 'c' at 2.
  EXPECT_EQ(abc.ReverseFind('a', 0), 0);
  EXPECT_EQ(abc.ReverseFind('c', -1), 2);
  EXPECT_EQ(abc.ReverseFind('c', 1), -1);
  EXPECT_EQ(abc.ReverseFind('\0', 17), 3);
  EXPECT_EQ(abc.Find("bc", 0), 1);
  EXPECT_EQ(abc.Find("bc", 2), -1);
  // An empty search text matches at the start position, but not when the searched string is itself
  // empty.
  EXPECT_EQ(abc.Find("", 1), 1);
  EXPECT_EQ(abc.Find("c", 3), -1);
  EXPECT_EQ(abc.Find(static_cast<const char*>(nullptr), 0), -1);
  EXPECT_EQ(CCharString("").Find("", 0), -1);
  EXPECT_EQ(CCharString().Find("", 0), -1);

  const CCharString path("dir/name.ext");
  EXPECT_EQ(path.FindAnyChar("./", 0), 3);
  EXPECT_EQ(path.FindAnyChar("./", 4), 4);  // an offset from `from`
  // From position 2 of the 12 characters, 10 remain.
  EXPECT_EQ(path.FindAnyChar("#", 2), 10);  // none: the rest's length
  EXPECT_EQ(path.FindAnyChar("#", 12), 0);  // the terminator's position
  EXPECT_EQ(path.FindAnyChar("#", 13), -1);
  EXPECT_EQ(CCharString().FindAnyChar("#", 0), -1);
  EXPECT_EQ(CCharString("").FindAnyChar("#", 0), 0);

  // Matches do not overlap: the search resumes after each one, giving 2 rather than 3.
  EXPECT_EQ(CCharString("aaaa").Count("aa"), 2);
  EXPECT_EQ(CCharString("abab").Count("b"), 2);
  EXPECT_EQ(CCharString("abab").Count(""), 0);
  EXPECT_EQ(CCharString("abab").Count(nullptr), 0);
}

TEST(CharString, Replace) {
  CCharString s("aaa");
  // Replaces from left to right: the first two letters become "b" and the remaining "a" is too
  // short to match.
  EXPECT_EQ(s.Replace("aa", "b"), 1);
  EXPECT_STREQ(s.GetChar(), "ba");
  EXPECT_EQ(Allocated(s), 3);  // exactly the new text

  CCharString gone("abc");
  // An empty result leaves no buffer at all.
  EXPECT_EQ(gone.Replace("abc", ""), 1);
  EXPECT_EQ(gone.GetPointer(), nullptr);

  CCharString many("a.b.c");
  EXPECT_EQ(many.Replace(".", "::"), 2);
  EXPECT_STREQ(many.GetChar(), "a::b::c");
  // Calls that replace nothing must keep this same buffer.
  char* buffer = many.GetPointer();
  EXPECT_EQ(many.Replace("x", "y"), 0);
  EXPECT_EQ(many.Replace("", "y"), 0);
  EXPECT_EQ(many.Replace(nullptr, "y"), 0);
  EXPECT_EQ(many.GetPointer(), buffer);
  EXPECT_EQ(many.Replace("::", nullptr), 2);
  EXPECT_STREQ(many.GetChar(), "abc");

  CCharString self("xyx");
  // The search text is "x" and the replacement "yx", both inside the string being rebuilt, so each
  // "x" becomes "yx" around the middle "y".
  EXPECT_EQ(self.Replace(self.GetChar() + 2, self.GetChar() + 1), 2);
  EXPECT_STREQ(self.GetChar(), "yxyyx");
}

TEST(CharString, CaseConversionLeavesUtf8Alone) {
  // Only ASCII letters change case; the bytes that encode ü and ß pass through unchanged.
  CCharString s("Grüße, ABC xyz");
  s.ToUpper();
  EXPECT_STREQ(s.GetChar(), "GRüßE, ABC XYZ");
  s.ToLower();
  EXPECT_STREQ(s.GetChar(), "grüße, abc xyz");
  CCharString none;
  none.ToLower();
  EXPECT_EQ(none.GetPointer(), nullptr);
}

TEST(CharString, PrintFReplacesTextAndNeverShrinks) {
  CCharString s;
  s.SetLength(99);
  s.PrintF("%d-%s", 42, "x");
  EXPECT_STREQ(s.GetChar(), "42-x");
  // Five bytes would do, yet the buffer of 100 is kept.
  EXPECT_EQ(Allocated(s), 100);
  const std::string longText(1000, 'q');
  s.PrintF("<%s>", longText.c_str());
  EXPECT_EQ(s.GetLength(), 1002);
  EXPECT_EQ(std::string(s.GetChar()), "<" + longText + ">");
  s.PrintF("%s", "");
  EXPECT_EQ(s.GetLength(), 0);
}

TEST(CharString, ToIntAndToDouble) {
  // Parsing stops at the first character that is no digit in the base, so "12ab" gives 12. A
  // number out of range is limited to INT_MAX or INT_MIN and still counts as success, and base 0
  // reads the 0x prefix.
  struct IntCase {
    const char* text;
    int base;
    int value;
    bool ok;
  } ints[] = {{"12ab", 10, 12, true},
              {"ab", 10, 0, false},
              {"ab", 16, 171, true},
              {"  -7", 10, -7, true},
              {"", 10, 0, false},
              {"99999999999", 10, INT_MAX, true},
              {"-99999999999", 10, INT_MIN, true},
              {"0x1F", 0, 31, true}};
  for (const auto& c : ints) {
    SCOPED_TRACE(c.text);
    // A starting value found in no row shows that a failed conversion writes 0.
    int value = 12345;
    EXPECT_EQ(CCharString(c.text).ToInt(value, c.base), c.ok);
    EXPECT_EQ(value, c.value);
  }
  double d = 5;
  EXPECT_FALSE(CCharString("").ToDouble(d));
  EXPECT_EQ(d, 0.0);
  EXPECT_FALSE(CCharString().ToDouble(d));
  EXPECT_TRUE(CCharString("2.5e3x").ToDouble(d));
  EXPECT_EQ(d, 2500.0);
}

TEST(CharString, NumbersUseTheCLocaleWhateverTheProcessSets) {
  CCommaLocale comma;
  // Without such a locale the test could not tell the two separators apart, so it is skipped.
  if (!comma.IsActive()) GTEST_SKIP() << "no locale with a comma decimal separator is installed";
  double d = 0;
  EXPECT_TRUE(CCharString("1.25").ToDouble(d));
  EXPECT_EQ(d, 1.25);
  EXPECT_TRUE(CCharString("3,5").ToDouble(d));
  EXPECT_EQ(d, 3.0);  // the comma is not a decimal separator
  CCharString s;
  s.PrintF("%.2f|%g", 1.5, 0.25);
  EXPECT_STREQ(s.GetChar(), "1.50|0.25");
  // The process locale is left as it was.
  EXPECT_EQ(std::localeconv()->decimal_point[0], ',');
}

TEST(CharString, ComparisonIsBytewise) {
  const CCharString a("abc"), b("abd"), empty;
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_TRUE(empty < a);
  EXPECT_TRUE(a < "abd");
  EXPECT_TRUE("abb" < a);
  EXPECT_TRUE(a == "abc");
  EXPECT_TRUE("abc" == a);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(a != "ab");
  // The first byte is 195 when unsigned, above the 122 of 'z'; as a signed value it would be
  // negative and sort first.
  EXPECT_TRUE(CCharString("\xc3\xa9") > CCharString("z"));  // bytes compare unsigned
  EXPECT_TRUE(b > a);
  EXPECT_TRUE(b >= "abd");
  EXPECT_TRUE("abb" <= a);
  EXPECT_FALSE(a > "abc");
  // A string without a buffer equals one that holds just a terminator.
  EXPECT_TRUE(empty == CCharString(""));
}
