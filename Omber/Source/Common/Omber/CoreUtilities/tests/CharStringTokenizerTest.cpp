/*
 * Checks CCharStringTokenizer, a cursor over the separated fields of a string that can walk in
 * both directions. First or Last starts a walk, Next and Previous move it, and IsNull tells when
 * it has run off either end. Two helpers collect whole walks for a table of texts; the remaining
 * tests step by hand through turns, ends, restarts and a source that changes during the walk.
 */
#include <Omber/CoreUtilities/CharStringTokenizer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Omber::Core::CCharString;
using Omber::CoreUtilities::CCharStringTokenizer;

namespace {

std::vector<std::string> Forwards(const char* text, char separator) {
  CCharString source(text);
  CCharStringTokenizer tokenizer(source, separator);
  std::vector<std::string> fields;
  // The loop must end on IsNull and not on an empty Item, because an empty field is a valid stop
  // in the walk.
  for (tokenizer.First(); !tokenizer.IsNull(); tokenizer.Next())
    fields.emplace_back(tokenizer.Item().GetChar());
  return fields;
}

// Collects the fields from last to first, so a walk that loses an empty field at either end shows
// up as a shorter list.
std::vector<std::string> Backwards(const char* text, char separator) {
  CCharString source(text);
  CCharStringTokenizer tokenizer(source, separator);
  std::vector<std::string> fields;
  for (tokenizer.Last(); !tokenizer.IsNull(); tokenizer.Previous())
    fields.emplace_back(tokenizer.Item().GetChar());
  return fields;
}

using Fields = std::vector<std::string>;

TEST(CCharStringTokenizer, WalksFieldsBothWays) {
  struct Case {
    const char* text;
    Fields forwards;
    Fields backwards;
  } cases[] = {
      {"a,,b,", {"a", "", "b", ""}, {"", "b", "", "a"}},
      {",a", {"", "a"}, {"a", ""}},
      {",", {"", ""}, {"", ""}},
      {"abc", {"abc"}, {"abc"}},
      {"one,two,three", {"one", "two", "three"}, {"three", "two", "one"}},
      {"", {}, {}},
  };
  // A text with n separators has n + 1 fields, so the three commas of "a,,b," give four, two of
  // them empty. The empty text is the exception and has no field at all.
  for (const Case& c : cases) {
    EXPECT_EQ(Forwards(c.text, ','), c.forwards) << c.text;
    EXPECT_EQ(Backwards(c.text, ','), c.backwards) << c.text;
  }
}

TEST(CCharStringTokenizer, EmptySourceIsNullAtOnce) {
  CCharString source;
  CCharStringTokenizer tokenizer(source, ';');
  EXPECT_FALSE(tokenizer.IsNull());  // a new tokenizer has not started
  tokenizer.First();
  EXPECT_TRUE(tokenizer.IsNull());
  tokenizer.Last();
  EXPECT_TRUE(tokenizer.IsNull());
  // Item gives "" after the end as well as for an empty field, so only IsNull tells the two apart.
  EXPECT_STREQ(tokenizer.Item(), "");
}

TEST(CCharStringTokenizer, TurningAroundGivesTheNeighbour) {
  CCharString source("a,b,c,d");
  CCharStringTokenizer tokenizer(source, ',');
  tokenizer.First();
  tokenizer.Next();
  tokenizer.Next();
  EXPECT_STREQ(tokenizer.Item(), "c");
  // A turn must move one whole field: after "c" comes "b", neither "c" again nor "a".
  tokenizer.Previous();
  EXPECT_STREQ(tokenizer.Item(), "b");
  tokenizer.Previous();
  EXPECT_STREQ(tokenizer.Item(), "a");
  tokenizer.Next();
  EXPECT_STREQ(tokenizer.Item(), "b");
  tokenizer.Previous();
  EXPECT_STREQ(tokenizer.Item(), "a");
  // Stepping back from the first field ends the walk and does not wrap round to "d".
  tokenizer.Previous();
  EXPECT_TRUE(tokenizer.IsNull());
  EXPECT_STREQ(tokenizer.Item(), "");
}

TEST(CCharStringTokenizer, TurningAroundAtTheEnds) {
  CCharString source("a,b");
  CCharStringTokenizer tokenizer(source, ',');
  tokenizer.Last();
  EXPECT_STREQ(tokenizer.Item(), "b");
  // Stepping past the last field, reached here through Last and not by walking, ends the walk in
  // the same way.
  tokenizer.Next();
  EXPECT_TRUE(tokenizer.IsNull());

  tokenizer.First();
  tokenizer.Previous();
  EXPECT_TRUE(tokenizer.IsNull());

  // With an empty first field the cursor starts on a field of no characters. It must count as a
  // field at first, and Previous must then end the walk and not deliver it again.
  CCharString leading(",x");
  CCharStringTokenizer second(leading, ',');
  second.First();
  EXPECT_FALSE(second.IsNull());
  EXPECT_STREQ(second.Item(), "");
  second.Previous();
  EXPECT_TRUE(second.IsNull());
}

TEST(CCharStringTokenizer, NullEndsTheWalkUntilRestarted) {
  CCharString source("a;b");
  CCharStringTokenizer tokenizer(source, ';');
  tokenizer.First();
  tokenizer.Null();
  EXPECT_TRUE(tokenizer.IsNull());
  // Neither direction leaves the null state; only starting again, here with Last, does.
  tokenizer.Next();
  EXPECT_TRUE(tokenizer.IsNull());
  tokenizer.Previous();
  EXPECT_TRUE(tokenizer.IsNull());
  EXPECT_STREQ(tokenizer.Item(), "");
  tokenizer.Last();
  EXPECT_STREQ(tokenizer.Item(), "b");
}

TEST(CCharStringTokenizer, ReadsTheSourceAfresh) {
  CCharString source("a;b");
  CCharStringTokenizer tokenizer(source, ';');
  tokenizer.First();
  // The tokenizer must see the new text without being restarted. The old and new first fields are
  // both one character long, so the cursor's place fits both texts and Next lands on "y".
  source = "x;y;z";
  tokenizer.Next();
  EXPECT_STREQ(tokenizer.Item(), "y");
  // "z" is a third field, which the old text did not have, so the walk must also take its end from
  // the new text.
  tokenizer.Next();
  EXPECT_STREQ(tokenizer.Item(), "z");
}

}  // namespace
