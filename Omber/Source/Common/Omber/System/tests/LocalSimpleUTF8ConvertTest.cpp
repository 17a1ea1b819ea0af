/*
 * Checks that plain conversions hand back their argument untouched, while the cleaning conversion
 * returns composed text.
 */
#include <Omber/System/LocalSimpleUTF8Convert.h>

#include <gtest/gtest.h>

using Omber::System::LocalSimpleUTF8Convert;

namespace {

TEST(LocalSimpleUTF8Convert, PlainConversionsReturnTheirArgument) {
  LocalSimpleUTF8Convert convert;
  const char* text = "caf\xC3\xA9";
  // On char pointers EXPECT_EQ compares addresses, so the very same buffer must come back.
  // EXPECT_STREQ would accept a copy.
  EXPECT_EQ(convert.ConvertToUTF8(text), text);
  EXPECT_EQ(convert.ConvertFromUTF8(text), text);
  EXPECT_EQ(Omber::System::ConvertToUTF8(text), text);
  EXPECT_EQ(Omber::System::ConvertFromUTF8(nullptr), nullptr);
}

TEST(LocalSimpleUTF8Convert, ComposesDecomposedText) {
  LocalSimpleUTF8Convert convert;
  // "e" followed by a combining acute accent becomes the one character U+00E9.
  EXPECT_STREQ(convert.ConvertAndCleanupToUTF8("cafe\xCC\x81"), "caf\xC3\xA9");
  EXPECT_STREQ(convert.ConvertAndCleanupToUTF8("plain"), "plain");
  EXPECT_EQ(convert.ConvertAndCleanupToUTF8(nullptr), nullptr);
  convert.ConvertAndCleanupToUTF8("held");
  convert.CleanBuffers();
}

}  // namespace
