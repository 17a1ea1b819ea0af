#pragma once

// TextEncode: bytes and texts turned into text for XML and for byte blocks.
//
// XML character escaping, Base16, Base32 and Base64 (RFC 4648) and a Base64
// variant whose output can serve as an XML attribute or element name. Sizes
// are byte counts. Texts returned as char* are new[] buffers that the caller
// frees with delete[]. TextDecode reverses every encoding but the attribute
// one.
//
// Thread safety: the functions keep no state. The Base16 and Base32 encoders
// write into the caller's buffer and are real-time safe; the others allocate.

namespace Omber::CoreUtilities::TextEncode {

// The text with '&', '<', '>', '"' and '\'' replaced by "&amp;", "&lt;",
// "&gt;", "&quot;" and "&apos;" and every control byte below 0x20 by a
// numeric reference "&#xHH;" (two upper-case digits). Bytes of 0x80 and
// above are copied, so UTF-8 passes through. A hexadecimal character
// reference that is already there ("&#x" + hex digits + ';') is copied
// unchanged; any other '&' is escaped. Null for a null or empty text.
char* XmlEncode(const char* text);

// 2 * n.
unsigned long Base16EncodeGetLength(unsigned long n);
// Writes 2 * n upper-case hexadecimal characters (high nibble first), no
// terminator, into `out` and returns that count.
unsigned long Base16Encode(void* out, const void* data, unsigned long n);

// ceil(n / 5) * 8.
unsigned long Base32EncodeGetLength(unsigned long n);
// Writes RFC 4648 Base32 with '=' padding, no terminator, into `out`
// (Base32EncodeGetLength(n) bytes) and returns the number of characters;
// with `stripPadding` the trailing '=' are written but not counted.
unsigned long Base32Encode(void* out, const void* data, unsigned long n, bool stripPadding);

// A new[] text of ceil(n / 3) * 4 characters: RFC 4648 Base64 with '='
// padding; "" for n = 0.
char* Base64Encode(const void* data, unsigned long n);
// Base64 groups over the alphabet A-Z a-z 0-9 '.' '_' without padding: the
// text ends after the last data character (1 byte gives 2 characters, 2
// bytes give 3). Used to make attribute names from bytes; "" for n = 0.
char* AttributeEncode(const void* data, unsigned long n);

}  // namespace Omber::CoreUtilities::TextEncode
