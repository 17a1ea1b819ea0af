#include <Omber/CoreUtilities/CharStringUtils.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Omber::Core::CCharString;
using Omber::CoreUtilities::CCharStringUtils;

namespace {

class CCollector {
 public:
  void Add(const char* field) { fields.emplace_back(field); }
  std::vector<std::string> fields;
};

std::vector<std::string> Parse(const char* list, char separator) {
  CCollector collector;
  Omber::Core::TArgCommand<CCollector, const char*> command(collector, &CCollector::Add);
  CCharStringUtils::ParseList(CCharString(list), separator, command);
  return collector.fields;
}

TEST(CCharStringUtils, ParseListSkipsEmptyFields) {
  using Fields = std::vector<std::string>;
  EXPECT_EQ(Parse(";a;;b;", ';'), (Fields{"a", "b"}));
  EXPECT_EQ(Parse("public.utf8-plain-text,public.file-url", ','),
            (Fields{"public.utf8-plain-text", "public.file-url"}));
  EXPECT_EQ(Parse("a b", ';'), (Fields{"a b"}));
  EXPECT_EQ(Parse("", ';'), Fields{});
  EXPECT_EQ(Parse(";;", ';'), Fields{});
}

TEST(CCharStringUtils, WildSeparatorReplace) {
  struct Case {
    const char* text;
    const char* source;
    const char* target;
    const char* expected;
  } cases[] = {
      {"dsp.input3", "dsp.input*", "param*", "param3"},
      {"file.txt", "*.txt", "*.bak", "file.bak"},
      {"song.mp3", "*.mp3", "*.wav", "song.wav"},
      {"a.b.c", "*.*.*", "*-*-*", "a-b-c"},
      {"knob12_gain", "knob*_*", "slider*.*", "slider12.gain"},
      {"x", "x", "y", "y"},                // no wildcard: the target as it is
      {"anything", "", "", ""},            // neither pattern has a field
      {"anything", "", "fixed", "fixed"},  // only the target's literal text
      {"ab", "**", "<*>", "<>ab"},         // two wildcards in a row: the first takes nothing
      {"pre.mid.post", "pre.*.post", "*", "mid"},
      {"group1.item2", "group*.item*", "g*i*", "g1i2"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(CCharStringUtils::WildSeparatorReplace(c.text, c.source, c.target, '*', false), c.expected)
        << c.text << " : " << c.source << " -> " << c.target;
}

TEST(CCharStringUtils, EmptyFieldTakesOneChar) {
  EXPECT_STREQ(CCharStringUtils::WildSeparatorReplace("abc", "**", "[*][*]", '*', true), "[a][b]");
  EXPECT_STREQ(CCharStringUtils::WildSeparatorReplace("abc", "a*", "*", '*', true), "b");
  // A one-character field at the end of the text stays within it.
  EXPECT_STREQ(CCharStringUtils::WildSeparatorReplace("a", "a*", "<*>", '*', true), "<>");
}

TEST(CCharStringUtils, TextsThatDoNotMatchStayWithinTheText) {
  // Callers match first; a text that does not match gives no bytes it does not hold.
  EXPECT_STREQ(CCharStringUtils::WildSeparatorReplace("other", "dsp.input*", "param*", '*', false), "param");
  EXPECT_STREQ(CCharStringUtils::WildSeparatorReplace(nullptr, "*.txt", "*.bak", '*', false), ".bak");
}

}  // namespace
