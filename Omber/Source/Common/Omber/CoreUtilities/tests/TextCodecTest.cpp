/*
 * Runs the XML, Base64, Base32 and Base16 encoders and decoders on known pairs, round trips and
 * malformed input. Some functions return an allocated buffer, which the helpers take over, copy
 * into a std::string and free; others write into a buffer that the caller sizes with the matching
 * length function. Refusal shows as null in the first form and as a count of 0 in the second.
 */
#include <Omber/CoreUtilities/TextDecode.h>
#include <Omber/CoreUtilities/TextEncode.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TextEncode = Omber::CoreUtilities::TextEncode;
namespace TextDecode = Omber::CoreUtilities::TextDecode;

namespace {

// Takes ownership of an array made with new[]; the copy is complete before the array is freed on
// return. Null becomes a visible marker, so it can be compared like any other result.
std::string Take(char* text) {
  std::unique_ptr<char[]> owned(text);
  return text ? std::string(text) : std::string("<null>");
}

std::string Base64(const std::string& bytes) {
  return Take(TextEncode::Base64Encode(bytes.data(), bytes.size()));
}
std::string Attribute(const std::string& bytes) {
  return Take(TextEncode::AttributeEncode(bytes.data(), bytes.size()));
}

std::string Base32(const std::string& bytes, bool strip) {
  // The length function allows for padding, so with strip set the encoder may return less, and the
  // resize cuts off the unused '?' characters.
  std::string out(TextEncode::Base32EncodeGetLength(bytes.size()), '?');
  const unsigned long n = TextEncode::Base32Encode(out.data(), bytes.data(), bytes.size(), strip);
  out.resize(n);
  return out;
}

// Decodes with the allocating form; "<null>" when refused.
std::string FromBase64(const char* text) {
  // The decoder has to overwrite this value, since the length is what bounds the copy below.
  unsigned long length = 99;
  std::unique_ptr<unsigned char[]> bytes(TextDecode::Base64Decode(text, length));
  if (!bytes) return "<null>";
  return std::string(reinterpret_cast<const char*>(bytes.get()), length);
}

std::string FromBase32(const std::string& text) {
  std::string out(TextDecode::Base32DecodeGetMaxLength(text.size()) + 1, '?');
  // A refusal returns 0, so an empty string stands for refused text as well as for empty data.
  const unsigned long n = TextDecode::Base32Decode(out.data(), text.data(), text.size());
  out.resize(n);
  return out;
}

TEST(TextEncode, XmlEncode) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"a<b & c", "a&lt;b &amp; c"},
      {"x&#x41;y", "x&#x41;y"},  // an encoded reference passes through
      {"\t", "&#x09;"},
      {"\n\x1F", "&#x0A;&#x1F;"},
      {"\"quoted\" 'text' >", "&quot;quoted&quot; &apos;text&apos; &gt;"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},  // UTF-8 passes through
      {"&amp;", "&amp;amp;"},
      {"&#65;", "&amp;#65;"},  // only hexadecimal references pass through
      // References that are not well formed have their '&' escaped.
      {"&#x", "&amp;#x"},
      {"a&#x41", "a&amp;#x41"},
      {"&#x;", "&amp;#x;"},
      {"&#xZZ;", "&amp;#xZZ;"},
      {"&#x4<;", "&amp;#x4&lt;;"},
  };
  // Both sides are compared as text, and Take frees the encoder's buffer in each round.
  for (const Case& c : cases) EXPECT_EQ(Take(TextEncode::XmlEncode(c.text)), c.expected) << c.text;
  // Empty input gives null just as null input does, so callers cannot expect a buffer to come
  // back.
  EXPECT_EQ(TextEncode::XmlEncode(""), nullptr);
  EXPECT_EQ(TextEncode::XmlEncode(nullptr), nullptr);
}

// Number references are reduced to their low byte: 321 is 256 + 65, which gives 'A'. The row of
// twenty nines is 10^20 - 1, and since 256 divides 10^20 its low byte is 0xFF. A malformed number
// reference ends the output, while an unknown or unfinished named entity is copied as it stands.
TEST(TextDecode, XmlDecode) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"&lt;&#65;&#x42;&amp;", "<AB&"},
      {"A & B", "A & B"},
      {"x&#12a;y", "x"},  // stops at a malformed reference
      {"&#x;", ""},       // no digits: a zero byte, which ends the text
      {"&quot;&apos;&gt;", "\"'>"},
      {"&#x4A;&#x6a;", "Jj"},
      {"&#321;", "A"},         // 321 truncated to a byte is 65
      {"&#x100000041;", "A"},  // however long, the low byte is exact
      {"&#99999999999999999999;", "\xFF"},
      {"&#", "&#"},        // "&#" at the end starts no reference
      {"a&#x", "a"},       // nothing after the 'x'
      {"a&#65", "a"},      // no ';'
      {"&ampx", "&ampx"},  // an entity needs its ';'
      {"&unknown;", "&unknown;"},
  };
  for (const Case& c : cases) EXPECT_EQ(Take(TextDecode::XmlDecode(c.text)), c.expected) << c.text;
  EXPECT_EQ(TextDecode::XmlDecode(""), nullptr);
  EXPECT_EQ(TextDecode::XmlDecode(nullptr), nullptr);
}

TEST(TextDecode, GetCharAdvancesOverOneCharacterOrReference) {
  const char* text = "a&lt;&#x3E;&";
  char c = 0;
  int count = 0;
  // The returned pointer is the next position to read, so calls can be chained. Here the steps are
  // 1 for 'a', 4 for "&lt;", 6 for "&#x3E;" and 1 for the lone '&', ending at 12.
  const char* p = TextDecode::GetChar(text, c, count);
  EXPECT_EQ(c, 'a');
  EXPECT_EQ(p, text + 1);
  p = TextDecode::GetChar(p, c, count);
  EXPECT_EQ(c, '<');
  EXPECT_EQ(p, text + 5);
  p = TextDecode::GetChar(p, c, count);
  EXPECT_EQ(c, '>');
  EXPECT_EQ(count, 1);
  EXPECT_EQ(p, text + 11);
  p = TextDecode::GetChar(p, c, count);
  EXPECT_EQ(c, '&');
  EXPECT_EQ(p, text + 12);
  // The 'x' is no decimal digit, so the reference is refused with null instead of a position.
  EXPECT_EQ(TextDecode::GetEntity("&#1x;", c, count), nullptr);
}

TEST(TextEncode, XmlRoundTrip) {
  std::string all;
  // Zero is left out because it would end the text.
  for (int c = 1; c < 256; ++c) all += char(c);
  std::string encoded = Take(TextEncode::XmlEncode(all.c_str()));
  EXPECT_EQ(Take(TextDecode::XmlDecode(encoded.c_str())), all);
  const char* tricky = "&#x41; &#x &#65; & &amp; <>";
  encoded = Take(TextEncode::XmlEncode(tricky));
  // The only thing that does not come back as it was is the hexadecimal
  // reference, which the encoder takes as already encoded.
  EXPECT_EQ(Take(TextDecode::XmlDecode(encoded.c_str())), "A &#x &#65; & &amp; <>");
}

// Three bytes become four characters. FB FF splits into the six-bit values 62, 63 and 60, written
// "+/8" plus one '='. The attribute form writes '.' and '_' for '+' and '/' and drops the padding.
// The row of zero bytes needs an explicit length, since a literal alone would end at the first
// one.
TEST(TextEncode, Base64Vectors) {
  struct Case {
    std::string bytes;
    const char* base64;
    const char* attribute;
  } cases[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {"foob", "Zm9vYg==", "Zm9vYg"},
      {"fooba", "Zm9vYmE=", "Zm9vYmE"},
      {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
      {"abc", "YWJj", "YWJj"},
      {"ab", "YWI=", "YWI"},
      {"a", "YQ==", "YQ"},
      {"\xFB\xFF", "+/8=", "._8"},
      {std::string("\0\0\0", 3), "AAAA", "AAAA"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Base64(c.bytes), c.base64);
    EXPECT_EQ(Attribute(c.bytes), c.attribute);
    EXPECT_EQ(FromBase64(c.base64), c.bytes) << c.base64;
  }
}

// Each group of four characters stands for three bytes, less one for each '=' at the end:
// "YWJjYQ==" gives 6 - 2 = 4. A length that is no multiple of four gives 0.
TEST(TextDecode, Base64DecodeGetLength) {
  struct Case {
    const char* text;
    unsigned long n;
    unsigned long expected;
  } cases[] = {
      {"YQ==", 4, 1}, {"YWI=", 4, 2}, {"YWJj", 4, 3},  {"YWJjYQ==", 8, 4},
      {"YQ=", 3, 0},  {"", 0, 0},     {nullptr, 4, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextDecode::Base64DecodeGetLength(c.text, c.n), c.expected);
}

TEST(TextDecode, Base64RefusesInvalidText) {
  // The texts fail by length, by a character outside the alphabet or by misplaced padding. "Y==="
  // has a valid length but carries six bits, less than one byte.
  for (const char* text : {"YQ=", "Y", "YQ*=", "Y===", "====", "YQ=A", "Y\xC3\xA9=", "YW J"}) {
    EXPECT_EQ(FromBase64(text), "<null>") << text;
    // The fill pattern reveals a decoder that writes its first byte before it has found the error.
    unsigned char out[8] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
    EXPECT_EQ(TextDecode::Base64Decode(out, text), 0u) << text;
    EXPECT_EQ(out[0], 0x55) << "nothing is written for " << text;
  }
  EXPECT_EQ(FromBase64(nullptr), "<null>");
}

TEST(TextDecode, Base64DecodeIntoBufferAndWithIntLength) {
  unsigned char out[4] = {};
  EXPECT_EQ(TextDecode::Base64Decode(out, "YWJj"), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "abc");
  EXPECT_EQ(TextDecode::Base64Decode(out, ""), 0u);

  int length = -1;
  std::unique_ptr<unsigned char[]> bytes(TextDecode::Base64Decode("YWI=", length));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(length, 2);
  // Valid empty text gives a buffer of length 0 and refused text gives null, so the pointer, not
  // the length, tells the two apart.
  bytes.reset(TextDecode::Base64Decode("", length));
  EXPECT_NE(bytes, nullptr);  // a zero-size buffer
  EXPECT_EQ(length, 0);
  EXPECT_EQ(TextDecode::Base64Decode("YQ=", length), nullptr);
}

TEST(TextEncode, Base64RoundTripsEveryByte) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += char(i);
  // As 37 leaves a remainder of 1 when divided by 3, successive lengths run through the three
  // padding cases: none, two and one '='.
  for (size_t n = 0; n <= bytes.size(); n += 37) {
    const std::string part = bytes.substr(0, n);
    EXPECT_EQ(FromBase64(Base64(part).c_str()), part);
  }
}

TEST(TextEncode, Base32Vectors) {
  // RFC 4648 section 10.
  struct Case {
    const char* bytes;
    const char* padded;
    const char* stripped;
  } cases[] = {
      {"", "", ""},
      {"f", "MY======", "MY"},
      {"fo", "MZXQ====", "MZXQ"},
      {"foo", "MZXW6===", "MZXW6"},
      {"foob", "MZXW6YQ=", "MZXW6YQ"},
      {"fooba", "MZXW6YTB", "MZXW6YTB"},
      {"foobar", "MZXW6YTBOI======", "MZXW6YTBOI"},
  };
  // Five bytes fill a group of eight characters. For "f", 0x66, the bits 01100 and 110 filled up
  // with zeros give 12 and 24, hence "MY" and six '='. Decoding has to accept the text with and
  // without that padding.
  for (const Case& c : cases) {
    EXPECT_EQ(Base32(c.bytes, false), c.padded);
    EXPECT_EQ(Base32(c.bytes, true), c.stripped);
    EXPECT_EQ(FromBase32(c.padded), c.bytes) << c.padded;
    EXPECT_EQ(FromBase32(c.stripped), c.bytes) << c.stripped;
  }
  EXPECT_EQ(TextEncode::Base32EncodeGetLength(1), 8u);
  EXPECT_EQ(TextEncode::Base32EncodeGetLength(6), 16u);
}

TEST(TextDecode, Base32) {
  EXPECT_EQ(FromBase32("my"), "f");  // completed to "my======"
  EXPECT_EQ(FromBase32("mzxw6ytboi"), "foobar");
  // A partial group counts as a full one: 2 characters are rounded up to 8, which hold 5 bytes.
  EXPECT_EQ(TextDecode::Base32DecodeGetMaxLength(2), 5u);
  EXPECT_EQ(TextDecode::Base32DecodeGetMaxLength(16), 10u);
  // Characters outside the alphabet, '=' inside the data, too little data.
  for (const char* text : {"M1======", "MY=Y====", "========", "M", "MZXW6YT!"})
    EXPECT_EQ(FromBase32(text), "") << text;
  char out[5];
  EXPECT_EQ(TextDecode::Base32Decode(out, nullptr, 8), 0u);
  EXPECT_EQ(TextDecode::Base32Decode(nullptr, "MY======", 8), 0u);
  EXPECT_EQ(TextDecode::Base32Decode(out, "MY======", 0), 0u);
}

TEST(TextEncode, Base16) {
  const unsigned char bytes[] = {0x0F, 0xA0};
  char text[4];
  EXPECT_EQ(TextEncode::Base16EncodeGetLength(2), 4u);
  EXPECT_EQ(TextEncode::Base16Encode(text, bytes, 2), 4u);
  // The encoder's four characters fill the buffer without a terminator, so the length is given
  // explicitly.
  EXPECT_EQ(std::string(text, 4), "0FA0");
  EXPECT_EQ(TextEncode::Base16Encode(text, bytes, 0), 0u);

  unsigned char decoded[2] = {};
  EXPECT_EQ(TextDecode::Base16DecodeGetLength(4), 2u);
  EXPECT_EQ(TextDecode::Base16DecodeGetLength(3), 0u);
  // Encoding writes capitals, but decoding takes either case.
  EXPECT_EQ(TextDecode::Base16Decode(decoded, "0fa0", 4), 2u);
  EXPECT_EQ(decoded[0], 0x0F);
  EXPECT_EQ(decoded[1], 0xA0);
  EXPECT_EQ(TextDecode::Base16Decode(decoded, "0FA0", 4), 2u);
  EXPECT_EQ(decoded[1], 0xA0);
}

TEST(TextDecode, Base16RefusesInvalidText) {
  unsigned char out[2] = {0x55, 0x55};
  EXPECT_EQ(TextDecode::Base16Decode(out, "0fa", 3), 0u);  // odd length
  EXPECT_EQ(TextDecode::Base16Decode(out, "0g", 2), 0u);
  // Two bytes make an even length, so this text has to be refused for its characters.
  EXPECT_EQ(TextDecode::Base16Decode(out, "\xC3\xA9", 2), 0u);
  EXPECT_EQ(TextDecode::Base16Decode(out, "", 0), 0u);
  EXPECT_EQ(TextDecode::Base16Decode(nullptr, "00", 2), 0u);
  EXPECT_EQ(TextDecode::Base16Decode(out, nullptr, 2), 0u);
  // "0g" begins with a valid digit, yet the refused calls above must leave the output as it was.
  EXPECT_EQ(out[0], 0x55);
}

}  // namespace
