/*
 * Encodes bytes and texts as XML-escaped text, Base16, Base32, Base64 or a Base64 variant for
 * names. The Base16 and Base32 functions write into a buffer that the caller sizes with the
 * matching length function, and add no terminator. The others return a new zero-terminated text:
 * XmlEncode collects its output in a string and copies it out through NewText, while Base64Encode
 * and AttributeEncode share Base64Groups.
 */
#include <Omber/CoreUtilities/TextEncode.h>

#include <cstring>
#include <string>

namespace Omber::CoreUtilities::TextEncode {

namespace {

const char kHexDigits[] = "0123456789ABCDEF";
const char kBase32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Differs from the Base64 alphabet in the last two places: '+' and '/', which XML names do not
// allow, become '.' and '_'.
const char kAttributeAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of a hexadecimal character reference "&#x<digits>;" at `p`, or
// 0 when `p` does not start a well-formed one.
size_t HexReferenceLength(const char* p) {
  // The tests stop at the first mismatch, so a text that ends early is not read past its zero
  // byte.
  if (p[0] != '&' || p[1] != '#' || p[2] != 'x') return 0;
  size_t i = 3;
  while (IsHexDigit(p[i])) ++i;
  // "&#x41;" stops at i = 5 and gives 6; "&#x;" has no digits, leaves i at 3 and gives 0.
  return (i > 3 && p[i] == ';') ? i + 1 : 0;
}

char* NewText(const std::string& text) {
  char* copy = new char[text.size() + 1];
  memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Base64 groups over `alphabet`; where a padding character would go the
// buffer holds `pad` (a zero byte ends the text there).
char* Base64Groups(const void* data, unsigned long n, const char* alphabet, char pad) {
  const unsigned long length = (n + 2) / 3 * 4;
  char* out = new char[length + 1];
  const unsigned char* in = static_cast<const unsigned char*>(data);
  char* o = out;
  for (unsigned long i = 0; i < n; i += 3) {
    // Bytes past the end count as zero bits and are not read. The single byte 0x4D gives indices
    // 19 and 16, so "TQ==" with '=' as pad and "TQ" with a zero pad.
    const unsigned long rest = n - i;
    const unsigned b0 = in[i];
    const unsigned b1 = rest > 1 ? in[i + 1] : 0;
    const unsigned b2 = rest > 2 ? in[i + 2] : 0;
    *o++ = alphabet[b0 >> 2];
    *o++ = alphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
    *o++ = rest > 1 ? alphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : pad;
    *o++ = rest > 2 ? alphabet[b2 & 0x3F] : pad;
  }
  *o = 0;
  return out;
}

}  // namespace

char* XmlEncode(const char* text) {
  if (!text || !*text) return nullptr;
  std::string out;
  out.reserve(strlen(text) + 16);
  for (const char* p = text; *p;) {
    // A reference that is already encoded passes through. One that is not
    // well formed gets its '&' escaped, so the result is always valid XML.
    if (const size_t reference = HexReferenceLength(p)) {
      out.append(p, reference);
      p += reference;
      continue;
    }
    // Unsigned, so that UTF-8 bytes of 0x80 and above pass the 0x20 test below even where char is
    // signed.
    const unsigned char c = static_cast<unsigned char>(*p++);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        if (c >= 0x20) {
          out += char(c);
        } else {
          // A line feed becomes "&#x0A;", a form that HexReferenceLength accepts, so encoding the
          // result again keeps it, whereas "&amp;" would become "&amp;amp;".
          out += "&#x";
          out += kHexDigits[c >> 4];
          out += kHexDigits[c & 0x0F];
          out += ';';
        }
    }
  }
  return NewText(out);
}

unsigned long Base16EncodeGetLength(unsigned long n) {
  return 2 * n;
}

unsigned long Base16Encode(void* out, const void* data, unsigned long n) {
  if (!out || !data) return 0;
  const unsigned char* in = static_cast<const unsigned char*>(data);
  char* o = static_cast<char*>(out);
  for (unsigned long i = 0; i < n; ++i) {
    *o++ = kHexDigits[in[i] >> 4];
    *o++ = kHexDigits[in[i] & 0x0F];
  }
  return 2 * n;
}

unsigned long Base32EncodeGetLength(unsigned long n) {
  return (n + 4) / 5 * 8;
}

unsigned long Base32Encode(void* out, const void* data, unsigned long n, bool stripPadding) {
  if (!out || !data) return 0;
  const unsigned char* in = static_cast<const unsigned char*>(data);
  char* o = static_cast<char*>(out);
  unsigned long written = 0;
  for (unsigned long i = 0; i < n; i += 5) {
    const unsigned long rest = n - i < 5 ? n - i : 5;
    unsigned long long bits = 0;
    // Packs the group into 40 bits with its first byte on top; missing bytes of a short last group
    // are zero.
    for (unsigned long k = 0; k < 5; ++k) bits = (bits << 8) | (k < rest ? in[i + k] : 0);
    // 1, 2, 3, 4 or 5 bytes carry 2, 4, 5, 7 or 8 characters of data.
    static const unsigned kDataChars[6] = {0, 2, 4, 5, 7, 8};
    const unsigned used = kDataChars[rest];
    // Character k takes five bits from the top down. The single byte 0xFF gives indices 31 and 28,
    // then six '=': "74======".
    for (unsigned k = 0; k < 8; ++k) o[k] = k < used ? kBase32Alphabet[(bits >> (35 - 5 * k)) & 0x1F] : '=';
    o += 8;
    // All eight characters are stored either way, so the buffer needs the full length even when
    // padding is stripped: 7 bytes fill 16 characters and return 12.
    written += stripPadding ? used : 8;
  }
  return written;
}

char* Base64Encode(const void* data, unsigned long n) {
  // Null data is treated as empty, so the caller gets a "" to free and not a null pointer.
  if (!data) n = 0;
  return Base64Groups(data, n, kBase64Alphabet, '=');
}

char* AttributeEncode(const void* data, unsigned long n) {
  if (!data) n = 0;
  return Base64Groups(data, n, kAttributeAlphabet, 0);
}

}  // namespace Omber::CoreUtilities::TextEncode
