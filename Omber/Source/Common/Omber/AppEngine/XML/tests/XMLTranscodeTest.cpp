/*
 * Converts UTF-8 texts to UTF-16 and back and expects the same bytes.
 */
#include <Omber/AppEngine/XML/XMLTranscode.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Omber::AppEngine {
namespace {

TEST(XMLTranscodeTest, RoundTripsUtf8ThroughUtf16) {
  for (char const* text : {"", "plain", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"}) {
    char16_t* wide = TranscodeToXMLCh(text);
    ASSERT_NE(wide, nullptr) << text;
    std::unique_ptr<char[]> back(TranscodeXMLCh(wide));
    // Releasing before the next assertion matters: a failing ASSERT leaves the function and would
    // skip the release.
    DeleteTranscoded(wide);
    ASSERT_TRUE(back) << text;
    EXPECT_STREQ(back.get(), text);
  }
  EXPECT_EQ(TranscodeToXMLCh(nullptr), nullptr);
  DeleteTranscoded(nullptr);
}

}  // namespace
}  // namespace Omber::AppEngine
