/*
 * Turns trees of CF objects into property-list XML and back. For output, CFPropertyListCreateData
 * lets Write walk the value recursively and append to one growing CText, whose buffer is then
 * handed over to the data object. For input, CFPropertyListCreateWithData has tinyxml2 build a
 * document, and Read makes objects from its elements, also recursively. A failure below the top
 * makes the whole call return null, so no partial list reaches the caller. The two directions must
 * agree: a change to how Write spells a type needs the matching branch in Read.
 */
#include <Platform/CoreFoundation/CFArray.h>
#include <Platform/CoreFoundation/CFDictionary.h>
#include <Platform/CoreFoundation/CFNumber.h>
#include <Platform/CoreFoundation/CFObject.h>
#include <Platform/CoreFoundation/CFPropertyList.h>
#include <Platform/CoreFoundation/CFString.h>

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each started group of three bytes takes four digits, padding included: 0 bytes give 0, 1 to 3
// bytes give 4, and 4 bytes give 8.
size_t Base64Length(size_t length) {
  return (length + 2) / 3 * 4;
}

// Writes the Base64Length(length) digits of the bytes at `text`.
void EncodeBase64(const UInt8* bytes, size_t length, char* text) {
  // Bytes missing from the last group count as zero bits and their digits become '='. The single
  // byte 77 gives 77 >> 2 = 19 (T) and (77 & 3) << 4 = 16 (Q), so the text is TQ==.
  for (size_t i = 0; i < length; i += 3) {
    const unsigned a = bytes[i];
    const unsigned b = i + 1 < length ? bytes[i + 1] : 0;
    const unsigned c = i + 2 < length ? bytes[i + 2] : 0;
    *text++ = kBase64[a >> 2];
    *text++ = kBase64[((a & 3) << 4) | (b >> 4)];
    *text++ = i + 1 < length ? kBase64[((b & 15) << 2) | (c >> 6)] : '=';
    *text++ = i + 2 < length ? kBase64[c & 63] : '=';
  }
}

// The value of each base64 digit; -1 for any other character, -2 for the
// white space that a value may hold between digits.
struct CBase64Values {
  // The order matters: the whole table starts as invalid, then the digits and the white space
  // overwrite their own entries. '=' keeps -1, but DecodeBase64 ends its loop before looking it
  // up.
  constexpr CBase64Values() : value() {
    for (int& v : value) v = -1;
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kBase64[i])] = i;
    for (char space : {' ', '\n', '\r', '\t'}) value[static_cast<unsigned char>(space)] = -2;
  }
  int value[256];
};
constexpr CBase64Values kBase64Values;

// The bytes are written into a buffer of their largest size, made once and
// never grown by doubling, so that a large value costs its own size.
bool DecodeBase64(const char* text, std::string& bytes) {
  // An element without text arrives as null and decodes to zero bytes, which is a success.
  text = text ? text : "";
  // The extra 3 bytes cover an incomplete last group: 7 digits make room for 6 bytes and fill 5.
  // Padding and white space only make the estimate larger, and the final resize cuts it to what
  // was written.
  bytes.resize(std::strlen(text) / 4 * 3 + 3);
  size_t length = 0;
  unsigned buffer = 0;
  int bits = 0;
  for (const char* p = text; *p && *p != '='; ++p) {
    const int value = kBase64Values.value[static_cast<unsigned char>(*p)];
    if (value == -2) continue;
    if (value < 0) return false;
    // Bits that shift out at the top of the buffer belong to bytes already written, as fewer than
    // 8 bits are pending between digits. For TQ==, 19 and 16 make 1232 with 12 bits; 1232 >> 4 =
    // 77 is the byte, and the 4 bits left over are dropped.
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes[length++] = static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  bytes.resize(length);
  return true;
}

// White space as the XML parser skips it around and between elements.
bool IsXmlSpace(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// A key or string as the parser gives it back byte for byte: the markup
// characters escaped, a carriage return as a character reference (the
// parser turns a written one into a line feed), and a text made only of
// white space entirely as references (the parser drops such a text).
std::string Escape(const char* text) {
  // Empty text does not count as white space and comes back empty. A space followed by a tab
  // becomes "&#32;&#9;", while "a b" keeps its plain space.
  bool onlySpace = *text != 0;
  for (const char* p = text; *p && onlySpace; ++p) onlySpace = IsXmlSpace(*p);
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (onlySpace || *p == '\r') {
      out += "&#" + std::to_string(static_cast<unsigned char>(*p)) + ";";
      continue;
    }
    switch (*p) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += *p;
    }
  }
  return out;
}

std::string StringOf(CFStringRef string) {
  // Room is made for the longest possible encoding plus the terminating NUL, then the text is cut
  // to the length really written. A string that cannot be converted gives empty text.
  const CFIndex size =
      CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
  std::string text(static_cast<size_t>(size), '\0');
  if (!CFStringGetCString(string, text.data(), size, kCFStringEncodingUTF8)) return std::string();
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

// The text being written; data values are encoded in place, at the end of
// the text, without a string of their own.
struct CText {
  CText& operator+=(std::string_view piece) {
    text.append(piece);
    return *this;
  }
  void AppendBase64(const UInt8* bytes, size_t length) {
    // The old size is taken before growing and the pointer after it, because resize may move the
    // buffer.
    const size_t at = text.size();
    text.resize(at + Base64Length(length));
    EncodeBase64(bytes, length, text.data() + at);
  }
  std::string text;
};

// Appends the value at nesting level `depth`, one tab per level. When it returns false, `out`
// holds an unfinished text that the caller must throw away.
bool Write(CFTypeRef value, int depth, CText& out) {
  const std::string indent(static_cast<size_t>(depth), '\t');
  const CFTypeID type = CFGetTypeID(value);
  if (type == CFStringGetTypeID()) {
    out += indent;
    out += "<string>";
    out += Escape(StringOf(static_cast<CFStringRef>(value)).c_str());
    out += "</string>\n";
  } else if (type == CFBooleanGetTypeID()) {
    out += indent;
    out += CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "<true/>\n" : "<false/>\n";
  } else if (type == CFNumberGetTypeID()) {
    const auto number = static_cast<CFNumberRef>(value);
    // The kind of number picks the element, so it survives a round trip: a double 3.0 is written
    // as the real "3" and read back as a floating-point number, not as an integer.
    if (CFNumberIsFloatType(number)) {
      double real = 0.0;
      CFNumberGetValue(number, kCFNumberFloat64Type, &real);
      char text[64];
      // Shortest text that reads back to the same double, in the C locale.
      const auto result = std::to_chars(text, text + sizeof text, real);
      out += indent;
      out += "<real>";
      // to_chars writes no terminating NUL, so the length comes from the end pointer it returns.
      out += std::string_view(text, static_cast<size_t>(result.ptr - text));
      out += "</real>\n";
    } else {
      long long integer = 0;
      CFNumberGetValue(number, kCFNumberLongLongType, &integer);
      out += indent;
      out += "<integer>";
      out += std::to_string(integer);
      out += "</integer>\n";
    }
  } else if (type == CFDataGetTypeID()) {
    const auto data = static_cast<CFDataRef>(value);
    out += indent;
    out += "<data>";
    out.AppendBase64(CFDataGetBytePtr(data), static_cast<size_t>(CFDataGetLength(data)));
    out += "</data>\n";
  } else if (type == CFArrayGetTypeID()) {
    const auto array = static_cast<CFArrayRef>(value);
    out += indent;
    out += "<array>\n";
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
      if (!Write(CFArrayGetValueAtIndex(array, i), depth + 1, out)) return false;
    out += indent;
    out += "</array>\n";
  } else if (type == CFDictionaryGetTypeID()) {
    const auto dict = static_cast<CFDictionaryRef>(value);
    const CFIndex count = CFDictionaryGetCount(dict);
    // The two vectors run in parallel: keys[i] belongs to values[i]. Entries are written in the
    // order the dictionary hands them out; nothing sorts them here.
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    out += indent;
    out += "<dict>\n";
    for (CFIndex i = 0; i < count; ++i) {
      if (CFGetTypeID(keys[static_cast<size_t>(i)]) != CFStringGetTypeID()) return false;
      out += indent;
      out += "\t<key>";
      out += Escape(StringOf(static_cast<CFStringRef>(keys[static_cast<size_t>(i)])).c_str());
      out += "</key>\n";
      if (!Write(values[static_cast<size_t>(i)], depth + 1, out)) return false;
    }
    out += indent;
    out += "</dict>\n";
  } else {
    return false;
  }
  return true;
}

// Returns a reference the caller must release, or null for an unknown element name or a value that
// does not parse. Names are compared exactly, so case counts.
CFTypeRef Read(const tinyxml2::XMLElement* element) {
  const std::string name = element->Name();
  const char* text = element->GetText();
  if (name == "string") return CFStringCreateWithCString(nullptr, text ? text : "", kCFStringEncodingUTF8);
  // The shared constants are retained so that callers can release whatever they get without
  // looking at its type.
  if (name == "true") return CFRetain(kCFBooleanTrue);
  if (name == "false") return CFRetain(kCFBooleanFalse);
  if (name == "integer") {
    long long value = 0;
    const std::string digits = text ? text : "";
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number must fill the whole text: "12x" stops at the x, empty text has no digits, and a
    // value beyond long long is out of range. Each of these gives null.
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return nullptr;
    return CFNumberCreate(nullptr, kCFNumberLongLongType, &value);
  }
  if (name == "real") {
    double value = 0.0;
    const std::string digits = text ? text : "";
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return nullptr;
    return CFNumberCreate(nullptr, kCFNumberFloat64Type, &value);
  }
  if (name == "data") {
    std::string bytes;
    if (!DecodeBase64(text, bytes)) return nullptr;
    return pf::cf::CreateDataAdopting(std::move(bytes));
  }
  if (name == "array") {
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
      CFTypeRef value = Read(child);
      if (!value) {
        CFRelease(array);
        return nullptr;
      }
      // The array retains what it is given, so the reference from Read is given back at once.
      CFArrayAppendValue(array, value);
      CFRelease(value);
    }
    return array;
  }
  if (name == "dict") {
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    for (auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
      // Each pass consumes two elements, a key and the value after it; setting `child` to the
      // value at the end lets the loop step on to the next key. A last key without a value makes
      // the whole dictionary fail.
      const auto* valueElement = child->NextSiblingElement();
      if (std::string(child->Name()) != "key" || !valueElement) {
        CFRelease(dict);
        return nullptr;
      }
      CFStringRef key =
          CFStringCreateWithCString(nullptr, child->GetText() ? child->GetText() : "", kCFStringEncodingUTF8);
      CFTypeRef value = Read(valueElement);
      // Setting replaces an earlier entry, so of two equal keys the later value stays. The key is
      // released before the null check, which covers both outcomes.
      if (value) CFDictionarySetValue(dict, key, value);
      CFRelease(key);
      if (!value) {
        CFRelease(dict);
        return nullptr;
      }
      CFRelease(value);
      child = valueElement;
    }
    return dict;
  }
  return nullptr;
}

}  // namespace

extern "C" {

// The allocator and the options have no influence on the result.
CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef propertyList,
                                   CFPropertyListFormat format, CFOptionFlags, CFErrorRef* error) {
  if (error) *error = nullptr;
  if (format != kCFPropertyListXMLFormat_v1_0 || !propertyList) return nullptr;
  constexpr std::string_view kHead =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n";
  constexpr std::string_view kTail = "</plist>\n";
  CText out;
  out += kHead;
  if (!Write(propertyList, 0, out)) return nullptr;
  out += kTail;
  // The buffer is moved, not copied, so a large list is held in memory once at this point.
  return pf::cf::CreateDataAdopting(std::move(out.text));
}

CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data, CFOptionFlags,
                                               CFPropertyListFormat* format, CFErrorRef* error) {
  if (error) *error = nullptr;
  if (!data) return nullptr;
  // The document owns the elements and their text and goes away on return, so Read must copy what
  // it keeps and hold no pointer into it.
  tinyxml2::XMLDocument document;
  if (document.Parse(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                     static_cast<size_t>(CFDataGetLength(data))) != tinyxml2::XML_SUCCESS)
    return nullptr;
  const tinyxml2::XMLElement* root = document.RootElement();
  // Only the first element under the root is read; further ones are ignored. The format is stored
  // before that element is read, so it is set even if Read then returns null.
  if (!root || std::string(root->Name()) != "plist" || !root->FirstChildElement()) return nullptr;
  if (format) *format = kCFPropertyListXMLFormat_v1_0;
  return Read(root->FirstChildElement());
}
}
