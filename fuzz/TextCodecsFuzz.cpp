// The text codecs and number parsing: decoders refuse what is not theirs
// without reading past it, every encoding decodes back to its bytes, and a
// number read from text and written again reads back as the same number.
//
// Input: the bytes, also read as a text up to the first zero byte.

#include "FuzzSupport.h"

#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/CoreUtilities/StdCharStringUtils.h>
#include <Omber/CoreUtilities/TextDecode.h>
#include <Omber/CoreUtilities/TextEncode.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Omber::CoreUtilities;
using namespace OmberFuzz;

namespace {

// Round trips from bytes to text and back, for a block that may hold zero bytes or be empty. The n
// == 0 tests keep memcmp away from the pointer of an empty vector, which may be null; for Base64
// an empty block must still decode to a non-null result of length 0.
void CheckEncodings(Bytes const& bytes) {
  unsigned long const n = static_cast<unsigned long>(bytes.size());
  std::unique_ptr<char[]> base64(TextEncode::Base64Encode(bytes.data(), n));
  unsigned long length = 0;
  std::unique_ptr<unsigned char[]> decoded(TextDecode::Base64Decode(base64.get(), length));
  Check(decoded != nullptr && length == n && (n == 0 || std::memcmp(decoded.get(), bytes.data(), n) == 0),
        "Base64 decodes back to its bytes");

  // The extra element gives the buffer a real address even when the computed length is 0. The
  // decoder is then given the count the encoder returned, not the size of the buffer.
  std::vector<char> base16(TextEncode::Base16EncodeGetLength(n) + 1);
  unsigned long const hex = TextEncode::Base16Encode(base16.data(), bytes.data(), n);
  Bytes back16(n + 1);
  Check(n == 0 || (TextDecode::Base16Decode(back16.data(), base16.data(), hex) == n &&
                   std::memcmp(back16.data(), bytes.data(), n) == 0),
        "Base16 decodes back to its bytes");

  std::vector<char> base32(TextEncode::Base32EncodeGetLength(n) + 1);
  unsigned long const chars = TextEncode::Base32Encode(base32.data(), bytes.data(), n, true);
  // The buffer is sized by an upper bound for the characters really written, so the exact length
  // is checked through the decoder's return value, which must equal n.
  Bytes back32(TextDecode::Base32DecodeGetMaxLength(chars) + 1);
  Check(n == 0 || (TextDecode::Base32Decode(back32.data(), base32.data(), chars) == n &&
                   std::memcmp(back32.data(), bytes.data(), n) == 0),
        "Base32 without padding decodes back to its bytes");

  // Only the presence of a result is checked here; the name is not decoded back.
  std::unique_ptr<char[]> attribute(TextEncode::AttributeEncode(bytes.data(), n));
  Check(attribute != nullptr, "every byte block has an attribute name");
}

// Takes text that need not be an encoding at all, so a null result from the Base64 decoder is an
// accepted refusal. The text holds no zero byte, so n agrees with the length a decoder finds by
// the terminator.
void CheckDecoders(std::string const& text) {
  unsigned long const n = static_cast<unsigned long>(text.size());
  unsigned long length = 0;
  if (std::unique_ptr<unsigned char[]> decoded{TextDecode::Base64Decode(text.c_str(), length)}) {
    Check(length == TextDecode::Base64DecodeGetLength(text.c_str(), n), "Base64 decodes to its length");
    // The second round compares bytes, not texts: the new encoding need not be spelled like the
    // input.
    std::unique_ptr<char[]> again(TextEncode::Base64Encode(decoded.get(), length));
    unsigned long againLength = 0;
    std::unique_ptr<unsigned char[]> twice(TextDecode::Base64Decode(again.get(), againLength));
    Check(againLength == length && (length == 0 || std::memcmp(twice.get(), decoded.get(), length) == 0),
          "decoded Base64 encodes to a text of the same bytes");
  }
  Bytes out16(TextDecode::Base16DecodeGetLength(n) + 1);
  // The return value is left unchecked; the call runs the decoder over arbitrary characters with a
  // buffer sized from n.
  TextDecode::Base16Decode(out16.data(), text.data(), n);
  Bytes out32(TextDecode::Base32DecodeGetMaxLength(n) + 1);
  Check(TextDecode::Base32Decode(out32.data(), text.data(), n) <= TextDecode::Base32DecodeGetMaxLength(n),
        "Base32 decodes within its length");

  std::unique_ptr<char[]> decoded(TextDecode::XmlDecode(text.c_str()));
  std::unique_ptr<char[]> encoded(TextEncode::XmlEncode(text.c_str()));
  // A text with an ampersand is still encoded and decoded above, but is not held to the round
  // trip.
  if (encoded && text.find('&') == std::string::npos) {
    std::unique_ptr<char[]> back(TextDecode::XmlDecode(encoded.get()));
    Check(back != nullptr && text == back.get(), "escaped XML text decodes back");
  }
}

// The base (2 to 36) drives the int parsing and also the abbreviation at the end. The int is
// written without a base and read back as decimal, so only base 10 goes on to the round trip.
void CheckNumbers(std::string const& text, int base) {
  int integer = 0;
  if (CharUtils::ToInt(text.c_str(), integer, base) > 0 && base == 10) {
    Omber::Core::CCharString written;
    Check(StdCharStringUtils::ConvertToString(integer, written, false, 0), "an int writes");
    int again = 0;
    Check(CharUtils::ToInt(written.GetChar(), again, 10) > 0 && again == integer, "a written int reads back");
  }
  double real = 0;
  if (CharUtils::ToDouble(text.c_str(), real) > 0) {
    // The default form must give back the same double, or NaN for NaN. The fixed form may differ
    // by a relative 1e-15, so 1000 may be off by 1e-12, while 0.0005 need only read as a number.
    for (int flags : {0, StdCharStringUtils::kFixedNotation}) {
      Omber::Core::CCharString written;
      Check(StdCharStringUtils::ConvertToString(real, written, false, flags), "a double writes");
      double again = 0;
      Check(CharUtils::ToDouble(written.GetChar(), again) > 0, "a written double reads");
      // The fixed form keeps 20 digits after the point only: small values lose digits.
      if (flags == 0 || std::fabs(real) >= 1e-3 || real == 0)
        Check((std::isnan(real) && std::isnan(again)) || again == real ||
                  (flags != 0 && std::fabs(again - real) <= std::fabs(real) * 1e-15),
              "a written double reads back as itself");
    }
  }
  // Gives lengths from 1 to 32: base 10 gives 11, base 31 gives 32 and base 32 wraps to 1.
  int const maxLength = 1 + base % 32;
  Omber::Core::CCharString const shortened = StdCharStringUtils::BuildAbbreviatedMultiWord(
      Omber::Core::CCharString(text.c_str()), maxLength, nullptr, (base & 1) != 0);
  Check(shortened.GetLength() <= maxLength, "an abbreviated name fits its length");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  // The encoders get the whole input, zero bytes included, while the text below ends at the first
  // one.
  Bytes const bytes(data, data + size);
  CheckEncodings(bytes);
  // An empty input may come as a null pointer, which strnlen must not see.
  std::string const text = size == 0 ? std::string()
                                     : std::string(reinterpret_cast<char const*>(data),
                                                   strnlen(reinterpret_cast<char const*>(data), size));
  CheckDecoders(text);
  // The last byte picks the base: 43 % 35 is 8, which gives base 10. That byte is also part of the
  // text unless a zero byte comes before it. The size test keeps an empty input from reading
  // data[size - 1].
  CheckNumbers(text, size > 0 ? 2 + data[size - 1] % 35 : 10);
  return 0;
}
