#include <Omber/System/OSXUtils.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct NfcCase {
  const char* input;
  const char* expected;
};

TEST(OSXUtils, UTF8ToUTF8NFCComposesAndKeepsEverythingElse) {
  const NfcCase cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"cafe\xCC\x81", "caf\xC3\xA9"},           // e + combining acute -> U+00E9
      {"caf\xC3\xA9", "caf\xC3\xA9"},            // already composed
      {"A\xCC\x8A", "\xC3\x85"},                 // A + ring above -> U+00C5
      {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},  // 4-byte character unchanged
      {"bad\xFF\xFEtext", "bad\xFF\xFEtext"},    // invalid UTF-8 kept as it stands
  };
  for (const auto& c : cases) {
    char* out = reinterpret_cast<char*>(1);
    Omber::System::OSXUtils::UTF8ToUTF8NFC(c.input, out);
    std::unique_ptr<char[]> owned(out);
    ASSERT_NE(out, nullptr) << c.input;
    EXPECT_STREQ(out, c.expected) << c.input;
  }
  char* out = reinterpret_cast<char*>(1);
  Omber::System::OSXUtils::UTF8ToUTF8NFC(nullptr, out);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
