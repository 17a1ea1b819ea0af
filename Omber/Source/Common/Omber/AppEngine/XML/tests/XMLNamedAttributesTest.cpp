/*
 * Checks the UTF-8 conversion and the attribute set built on it against literal byte sequences.
 */
#include <Omber/AppEngine/XML/XMLNamedAttributes.h>
#include <Omber/AppEngine/XML/XMLTranscode.h>

#include <gtest/gtest.h>

#include <memory>

namespace Omber::AppEngine {
namespace {

TEST(TranscodeXMLCh, GivesUtf8Whatever) {
  std::unique_ptr<char[]> text(TranscodeXMLCh(u"caf\u00e9 \U0001F3B5"));
  ASSERT_NE(text, nullptr);
  // U+00E9 becomes two bytes, C3 A9; U+1F3B5, a surrogate pair in the input, becomes four.
  EXPECT_STREQ(text.get(), "caf\xC3\xA9 \xF0\x9F\x8E\xB5");
  std::unique_ptr<char[]> empty(TranscodeXMLCh(u""));
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty.get(), "");
  EXPECT_EQ(TranscodeXMLCh(nullptr), nullptr);
}

TEST(XMLNamedAttributes, SetsConvertedNamesAndValues) {
  CXMLNamedAttributes attributes;
  attributes.SetAttribute(u"width", u"10");
  attributes.SetAttribute(u"width", u"20");
  attributes.SetAttribute(u"label", u"\u00e9t\u00e9");
  attributes.SetAttribute(u"", u"ignored");
  // Four calls leave two attributes: the second "width" replaces the first, and the empty name
  // adds nothing.
  EXPECT_EQ(attributes.GetCount(), 2);
  EXPECT_STREQ(attributes.GetAttribute("width"), "20");
  EXPECT_STREQ(attributes.GetAttribute("label"), "\xC3\xA9t\xC3\xA9");
  attributes.SetAttribute("plain", "text");
  EXPECT_STREQ(attributes.GetAttribute("plain"), "text");
}

}  // namespace
}  // namespace Omber::AppEngine
