/*
 * Strings are held as immutable UTF-8 and converted only at the edges: Decode checks and converts
 * incoming bytes once, and Encode converts back when a caller asks for another encoding. The
 * functions that count, compare or hand out the text therefore work on it without checking it
 * again. Constant strings take a separate path: they skip Decode and come from one table for the
 * whole process, guarded by a lock.
 */
#include <Platform/CoreFoundation/CFObject.h>
#include <Platform/CoreFoundation/CFString.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

struct __CFString : pf::cf::Object {
  explicit __CFString(std::string value, bool immortal = false)
      : Object(pf::cf::kStringTypeID, immortal), text(std::move(value)) {}
  bool Equals(const Object& other) const override {
    // The cast is unchecked, so `other` must already be known to be a string.
    return text == static_cast<const __CFString&>(other).text;
  }
  CFHashCode Hash() const override { return std::hash<std::string>()(text); }
  const std::string text;
};

namespace {

// Length of the UTF-8 sequence that starts with `lead`, 0 for an invalid lead byte.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could start nothing but overlong
  // forms, so they all fall through to 0, as does anything above 0xF4.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsValidUtf8(const unsigned char* s, size_t n) {
  for (size_t i = 0; i < n;) {
    int len = SequenceLength(s[i]);
    // A sequence cut off by the end of the input is refused here, before its missing bytes would
    // be read.
    if (len == 0 || i + len > n) return false;
    // The mask keeps the lead byte's payload. For E2 82 AC, len is 3 and the mask 0x0F, so cp goes
    // 0x2, 0x82, 0x20AC.
    uint32_t cp = len == 1 ? s[i] : s[i] & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static const uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    i += len;
  }
  return true;
}

bool IsAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

bool Decode(const UInt8* bytes, size_t n, CFStringEncoding encoding, std::string& out) {
  switch (encoding) {
    case kCFStringEncodingUTF8:
      if (!IsValidUtf8(bytes, n)) return false;
      out.assign(reinterpret_cast<const char*>(bytes), n);
      return true;
    case kCFStringEncodingASCII:
      out.assign(reinterpret_cast<const char*>(bytes), n);
      // `out` is filled even when the answer is false, so callers must drop it then.
      return IsAscii(out);
    case kCFStringEncodingISOLatin1:
      out.clear();
      for (size_t i = 0; i < n; ++i) {
        unsigned char c = bytes[i];
        if (c < 0x80) {
          out += static_cast<char>(c);
        } else {
          // Each Latin-1 byte is its own code point, so this case cannot fail: 0xE9 becomes C3 A9.
          out += static_cast<char>(0xC0 | (c >> 6));
          out += static_cast<char>(0x80 | (c & 0x3F));
        }
      }
      return true;
    default:
      return false;
  }
}

bool Encode(const std::string& text, CFStringEncoding encoding, std::string& out) {
  switch (encoding) {
    case kCFStringEncodingUTF8:
      out = text;
      return true;
    case kCFStringEncodingASCII:
      out = text;
      return IsAscii(text);
    case kCFStringEncodingISOLatin1:
      out.clear();
      for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
          out += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
          // Leads C2 and C3 cover exactly U+0080 to U+00FF. C3 A9 gives 0xC0 | 0x29 = 0xE9, and
          // `++i` consumes the second byte.
          out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
        } else {
          return false;
        }
      }
      return true;
    default:
      return false;
  }
}

const std::string& Text(CFStringRef str) {
  return str->text;
}

}  // namespace

extern "C" {

CFTypeID CFStringGetTypeID(void) {
  return pf::cf::kStringTypeID;
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean) {
  if ((!bytes && numBytes > 0) || numBytes < 0) return nullptr;
  std::string text;
  if (!Decode(bytes, static_cast<size_t>(numBytes), encoding, text)) return nullptr;
  return new __CFString(std::move(text));
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding) {
  if (!cStr) return nullptr;
  // The length stops at the first NUL, while CFStringCreateWithBytes can keep NULs inside the
  // text.
  return CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8*>(cStr),
                                 static_cast<CFIndex>(std::strlen(cStr)), encoding, false);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef str) {
  // The copy is a new object with its own reference, even when `str` is an immortal constant.
  return str ? new __CFString(Text(str)) : nullptr;
}

CFIndex CFStringGetLength(CFStringRef str) {
  if (!str) return 0;
  CFIndex units = 0;
  for (unsigned char c : Text(str)) {
    if ((c & 0xC0) != 0x80) ++units;  // one unit per code point...
    if (c >= 0xF0) ++units;           // ...and a surrogate pair beyond the basic plane
  }
  return units;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  // One unit needs at most 3 UTF-8 bytes, and a surrogate pair needs 4 for its two units. The
  // terminator is not counted, so a buffer for CFStringGetCString needs one byte more.
  return encoding == kCFStringEncodingUTF8 ? length * 3 : length;
}

Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
  if (!str || !buffer || bufferSize <= 0) return false;
  std::string out;
  // `>=` leaves room for the terminator: 3 bytes of text need a bufferSize of 4. On failure the
  // buffer is left untouched.
  if (!Encode(Text(str), encoding, out) || static_cast<CFIndex>(out.size()) >= bufferSize) return false;
  std::memcpy(buffer, out.c_str(), out.size() + 1);
  return true;
}

const char* CFStringGetCStringPtr(CFStringRef str, CFStringEncoding encoding) {
  if (!str) return nullptr;
  if (encoding == kCFStringEncodingUTF8 || (encoding == kCFStringEncodingASCII && IsAscii(Text(str))))
    return Text(str).c_str();
  return nullptr;
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags) {
  // Bytes compare as unsigned, so UTF-8 texts sort by code point. Neither string may be null.
  int c = Text(a).compare(Text(b));
  return c < 0 ? kCFCompareLessThan : c > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

CFStringRef __CFStringMakeConstantString(const char* cStr) {
  static std::mutex lock;
  static auto* constants = new std::unordered_map<std::string, CFStringRef>;  // never destroyed
  std::lock_guard guard(lock);
  // The null placeholder means an object is built only for a new text; the lock covers both steps,
  // so no other thread can see the null. Equal texts give the same pointer.
  auto [it, inserted] = constants->try_emplace(cStr, nullptr);
  if (inserted) it->second = new __CFString(cStr, true);
  return it->second;
}
}
