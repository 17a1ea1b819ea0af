/*
 * Turns pasteboard type names into dynamic type identifiers and back. The identifier carries the
 * whole tag, as kPrefix followed by the tag's bytes in base 32, so no table is needed for the way
 * back. Tag classes other than kUTTagClassNSPboardType give null in both directions.
 */
#include <Platform/CoreServices/UTType.h>
#include <Platform/Foundation/FoundationClasses.h>

#include <cstring>
#include <string>

namespace {

constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz234567";
constexpr char kPrefix[] = "dyn.p";

using pf::foundation::Text;

bool Same(CFStringRef a, CFStringRef b) {
  return a && b && Text(a) == Text(b);
}

// "a" is 01100001: the first five bits, 12, give 'm'; the remaining 001 is padded to 00100, 4, and
// gives 'e'.
std::string Encode(const std::string& bytes) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    // Bits already written stay in the upper part of buffer; the & 31 below masks them off.
    buffer = (buffer << 8) | c;
    bits += 8;
    while (bits >= 5) {
      out += kAlphabet[(buffer >> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  if (bits > 0) out += kAlphabet[(buffer << (5 - bits)) & 31];
  return out;
}

// False for a character outside the alphabet or leftover bits that are not 0.
bool Decode(const std::string& text, std::string& bytes) {
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    // strchr would find the alphabet's terminating null for a zero character and yield index 32,
    // hence the test.
    const char* at = c ? std::strchr(kAlphabet, c) : nullptr;
    if (!at) return false;
    buffer = (buffer << 5) | static_cast<unsigned>(at - kAlphabet);
    bits += 5;
    if (bits >= 8) {
      bytes += static_cast<char>((buffer >> (bits - 8)) & 255);
      bits -= 8;
    }
  }
  // "me" leaves two zero bits after its one byte. Five or more left over would mean a superfluous
  // character, so each tag has just one accepted spelling.
  return bits < 5 && (buffer & ((1u << bits) - 1)) == 0;
}

}  // namespace

extern "C" {

const CFStringRef kUTTagClassNSPboardType = CFSTR("com.apple.nspboard-type");
const CFStringRef kUTTypeData = CFSTR("public.data");

CFStringRef UTTypeCreatePreferredIdentifierForTag(CFStringRef tagClass, CFStringRef tag,
                                                  CFStringRef conformingToUTI) {
  if (!tag || !Same(tagClass, kUTTagClassNSPboardType)) return nullptr;
  if (conformingToUTI && !Same(conformingToUTI, kUTTypeData)) return nullptr;
  const std::string identifier = kPrefix + Encode(Text(tag));
  return CFStringCreateWithCString(nullptr, identifier.c_str(), kCFStringEncodingUTF8);
}

CFStringRef UTTypeCopyPreferredTagWithClass(CFStringRef identifier, CFStringRef tagClass) {
  if (!identifier || !Same(tagClass, kUTTagClassNSPboardType)) return nullptr;
  const std::string text = Text(identifier);
  // sizeof counts the terminating null, hence the - 1.
  if (text.compare(0, sizeof kPrefix - 1, kPrefix) != 0) return nullptr;
  std::string tag;
  if (!Decode(text.substr(sizeof kPrefix - 1), tag)) return nullptr;
  return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(tag.data()),
                                 static_cast<CFIndex>(tag.size()), kCFStringEncodingUTF8, false);
}
}
