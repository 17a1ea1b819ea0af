/*
 * Checks the conversions between UTF-8 and UTF-16: a round trip keeps the text, 300 characters are
 * cut to 127 plus the terminator in a String128, and a lone surrogate becomes the replacement
 * character.
 */
#include <Omber/Audio/VST3Host/VST3Strings.h>

#include <gtest/gtest.h>

using namespace Omber::Audio::VST3Host;

TEST(VST3Strings, RoundTripsUTF8ThroughUTF16) {
  const char* text = "Gain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5";
  const std::u16string utf16 = UTF8ToUTF16(text);
  EXPECT_EQ(utf16.size(), 11u);  // the last character is a surrogate pair
  EXPECT_EQ(UTF16ToUTF8(utf16.c_str()), text);
  Steinberg::String128 field;
  UTF8ToString128(std::string(300, 'x').c_str(), field);
  EXPECT_EQ(UTF16ToUTF8(field).size(), 127u);
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(UTF16ToUTF8(lone),
            "a\xEF\xBF\xBD"
            "b");
}
