#pragma once

// TextDecode: the reverse of TextEncode (XML references, Base16, Base32,
// Base64).
//
// Invalid input is reported by a result of 0 or null: a decoder never reads
// outside its input and never guesses a value for a character outside its
// alphabet. Texts and buffers returned as pointers are new[] buffers that
// the caller frees with delete[].
//
// Thread safety: the functions keep no state. GetChar, GetEntity and the
// decoders that write into the caller's buffer are real-time safe (Base32Decode
// excepted when it must complete an unpadded text); the others allocate.

namespace Omber::CoreUtilities::TextDecode {

// When *p is not '&': c = *p, count = 1, returns p + 1. Otherwise GetEntity.
const char* GetChar(const char* p, char& c, int& count);
// With p on '&': decodes one reference ("&#NN;", "&#xHH;", or one of "&amp;",
// "&lt;", "&gt;", "&quot;", "&apos;") into c (a numeric value truncated to a
// byte; no digits give 0), count = 1, and returns the position after it. An
// '&' that starts no reference stands for itself (returns p + 1). Null for a
// malformed numeric reference (no ';', or a character that is not a digit
// of the base).
const char* GetEntity(const char* p, char& c, int& count);
// A new[] text with every reference decoded; decoding stops at a malformed
// numeric reference, keeping what was decoded before it. Null for a null or
// empty text.
char* XmlDecode(const char* text);

// n / 2, or 0 when n is odd.
unsigned long Base16DecodeGetLength(unsigned long n);
// Decodes n hexadecimal characters (either case) into n / 2 bytes and
// returns that count; 0 (and nothing written) for a null pointer, n of 0 or
// odd, or a character that is not a hexadecimal digit.
unsigned long Base16Decode(void* out, const void* text, unsigned long n);

// ceil(n / 8) * 5.
unsigned long Base32DecodeGetMaxLength(unsigned long n);
// Decodes RFC 4648 Base32 (letters of either case); a length that is not a
// multiple of 8 is completed with '='. Returns the number of bytes written
// (at most Base32DecodeGetMaxLength(n)); 0 (and nothing written) for a null
// pointer, n of 0, a character outside the alphabet or a misplaced '='.
unsigned long Base32Decode(void* out, const void* text, unsigned long n);

// The byte count that the n characters of Base64 text decode to: 3 per group
// of 4, less 1 for a group ending in "=" and 1 more for "=="; 0 for a null
// text, n of 0 or n not a multiple of 4.
unsigned long Base64DecodeGetLength(const void* text, unsigned long n);
// Decodes the zero-terminated Base64 text into `out`, which holds at least
// Base64DecodeGetLength bytes, and returns the decoded length; 0 (and nothing
// written) for a null or empty text, a length not a multiple of 4, a
// character outside the alphabet or a misplaced '='.
unsigned long Base64Decode(void* out, const char* text);
// A new[] buffer with the decoded bytes and `length` set; for "" a zero-size
// buffer and length 0; null (length 0) for a null text or a text that
// Base64Decode(out, text) refuses.
unsigned char* Base64Decode(const char* text, unsigned long& length);
// The same with an int length; null also when the length does not fit.
unsigned char* Base64Decode(const char* text, int& length);

}  // namespace Omber::CoreUtilities::TextDecode
