/*
 * Checks the attribute readers and writers against small tables of texts, mostly edge cases: odd
 * delimiters, numbers with trailing text, short colours and mixed path separators. The tables are
 * walked with EXPECT macros, so one failing row does not hide the others, and the row's text is
 * printed with the failure. The expected values double as a record of behaviour that skins can
 * depend on.
 */
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Omber::AppEngine {
namespace {

using Containers::CNamedAttributes;

TEST(NamedAttributesUtilsTest, DollarSubstitution) {
  CNamedAttributes variables;
  variables.SetAttribute("x", "1");
  variables.SetAttribute("y", "2");
  // The value itself contains delimiters: the "$A$" row expects "$x$" and not "1", which shows
  // that inserted values are not scanned again.
  variables.SetAttribute("A", "$x$");
  struct CCase {
    char const* text;
    char const* expected;
    bool replaced;
  };
  CCase const cases[] = {
      {"a$x$b", "a1b", true},
      {"$x$$y$", "12", true},
      {"5$ and $x$", "5$ and 1", true},
      {"$x$y$", "12", true},
      {"$unknown$", "$unknown$", false},
      {"$$", "$$", false},
      {"$A$", "$x$", true},
      {"no delimiter", "no delimiter", false},
      {"$x", "$x", false},
  };
  for (CCase const& c : cases) {
    Core::CCharString text(c.text);
    EXPECT_EQ(NamedAttributesUtils::ReplaceVariables(variables, text, '$'), c.replaced) << c.text;
    // Checked for the false rows too: when nothing is replaced, the text must come back unchanged.
    EXPECT_STREQ(text, c.expected) << c.text;
  }

  CNamedAttributes attributes;
  attributes.SetAttribute("a", "[$x$]");
  attributes.SetAttribute("b", "plain");
  // One changed value out of two is enough for true; "b" has no delimiter and must keep its text.
  EXPECT_TRUE(NamedAttributesUtils::ReplaceVariables(variables, attributes, '$'));
  EXPECT_STREQ(attributes.GetAttribute("a"), "[1]");
  EXPECT_STREQ(attributes.GetAttribute("b"), "plain");
}

TEST(NamedAttributesUtilsTest, NumbersBooleansAndColours) {
  CNamedAttributes attributes;
  struct CCase {
    char const* text;
    int integer;
    double number;
    bool isTrue;
    bool isFalse;
  };
  // The floating-point readers take what strtod takes, hexadecimal included.
  CCase const cases[] = {
      {"true", 1, 1, true, false},    {"1", 1, 1, true, false},        {"false", 0, 0, false, true},
      {"0", 0, 0, false, true},       {"0x10", 0, 16, false, false},   {"abc", -5, -5, false, false},
      {"12px", 12, 12, false, false}, {"0.5dB", 0, 0.5, false, false}, {"1.9", 1, 1.9, false, false},
      {"TRUE", -5, -5, false, false},
  };
  for (CCase const& c : cases) {
    attributes.SetAttribute("v", c.text);
    // The default of -5 is no row's parsed value, so seeing it proves that the reader fell back.
    EXPECT_EQ(NamedAttributesUtils::GetIntAttribute(attributes, "v", -5), c.integer) << c.text;
    EXPECT_EQ(NamedAttributesUtils::GetParamFloatAttribute(attributes, "v", -5), c.number) << c.text;
    // The expectation is narrowed in the same way as the result, because 1.9 as a float is not
    // equal to 1.9 as a double.
    EXPECT_EQ(NamedAttributesUtils::GetFloatAttribute(attributes, "v", -5), static_cast<float>(c.number))
        << c.text;
    EXPECT_EQ(NamedAttributesUtils::IsAttributeTrue(attributes, "v"), c.isTrue) << c.text;
    EXPECT_EQ(NamedAttributesUtils::IsAttributeFalse(attributes, "v"), c.isFalse) << c.text;
  }
  EXPECT_EQ(NamedAttributesUtils::GetIntAttribute(attributes, "missing", 7), 7);
  EXPECT_FALSE(NamedAttributesUtils::IsAttributeTrue(attributes, "missing"));
  EXPECT_TRUE(NamedAttributesUtils::GetAttributeEquals(attributes, "missing", nullptr));
  // "v" still holds the last row's text here, and a text that is present never equals null.
  EXPECT_FALSE(NamedAttributesUtils::GetAttributeEquals(attributes, "v", nullptr));

  // Differs from the colours parsed from the "#" rows, so only a real fallback can satisfy the
  // "red" row.
  Core::CColor const fallback(1, 2, 3);
  struct CColourCase {
    char const* text;
    Core::CColor expected;
  };
  CColourCase const colours[] = {
      {"#FF8000", Core::CColor(255, 128, 0)},
      {"#ff", Core::CColor(0, 0, 255)},
      {"#", Core::CColor(0, 0, 0)},
      {"red", fallback},
  };
  for (CColourCase const& c : colours) {
    attributes.SetAttribute("c", c.text);
    EXPECT_EQ(NamedAttributesUtils::GetColorAttribute(attributes, "c", fallback), c.expected) << c.text;
  }
}

TEST(NamedAttributesUtilsTest, FilePathsAndPrefixedCopies) {
  CNamedAttributes attributes;
  attributes.SetAttribute("abs", "/images//knob.png");
  attributes.SetAttribute("rel", "sub/../img\\knob.png");
  auto path = [&](char const* name) {
    // The array form of unique_ptr releases the path with delete[], as the function requires. Null
    // is turned into a marker text, because a std::string cannot be built from it.
    std::unique_ptr<char[]> built(NamedAttributesUtils::BuildFilePathAttribute(attributes, name, "/skins/"));
    return built ? std::string(built.get()) : std::string("(null)");
  };
  EXPECT_EQ(path("abs"), "/images/knob.png");
  // Covers three steps at once: "sub/.." cancels out, the backslash becomes a slash, and the
  // base's trailing slash is not doubled.
  EXPECT_EQ(path("rel"), "/skins/img/knob.png");
  EXPECT_EQ(path("missing"), "(null)");

  CNamedAttributes source;
  source.SetAttribute("param_min", "0");
  source.SetAttribute("param_max", "1");
  source.SetAttribute("other", "x");
  CNamedAttributes destination;
  // Set beforehand to show that the copy replaces an existing value.
  destination.SetAttribute("min", "old");
  NamedAttributesUtils::CopyPrefixedAttributes(source, destination, "param_");
  EXPECT_STREQ(destination.GetAttribute("min"), "0");
  EXPECT_STREQ(destination.GetAttribute("max"), "1");
  EXPECT_EQ(destination.GetAttribute("other"), nullptr);
  // Copies into the same destination again; "other", left out by the "param_" prefix before, now
  // arrives under its full name.
  NamedAttributesUtils::CopyPrefixedAttributes(source, destination, "");
  EXPECT_STREQ(destination.GetAttribute("other"), "x");
}

}  // namespace
}  // namespace Omber::AppEngine
