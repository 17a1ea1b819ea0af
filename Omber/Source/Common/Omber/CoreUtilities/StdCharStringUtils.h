#pragma once

// StdCharStringUtils: numbers as framework strings in a fixed,
// locale-independent form, four-character codes, and multi-word names
// shortened to a maximum length.
//
// Numbers are always written as in the classic "C" locale, whatever locale
// the process or the host has set.
//
// Thread safety: the functions keep no state. ConvertToString and
// ConvertToCharInteger do not allocate beyond the result string's own
// growth; BuildAbbreviatedMultiWord allocates.

#include <Omber/Core/CharString.h>

#include <boost/unordered_map.hpp>

#include <cstddef>
#include <type_traits>

namespace Omber::CoreUtilities {

// Hash and equality of framework strings by their bytes, for the
// abbreviation map.
struct CCharStringHash {
  std::size_t operator()(const Omber::Core::CCharString& text) const;
};
struct CCharStringEquals {
  bool operator()(const Omber::Core::CCharString& a, const Omber::Core::CCharString& b) const {
    return a == b;
  }
};

namespace StdCharStringUtils {

// Replacements applied to a name before letters are removed from it: every
// occurrence of a key is replaced by its value.
using AbbreviationMap = boost::unordered_map<Omber::Core::CCharString, Omber::Core::CCharString,
                                             CCharStringHash, CCharStringEquals>;

// Flags of ConvertToString: fixed notation with 20 digits after the point.
constexpr int kFixedNotation = 1;

namespace Detail {
bool FormatInteger(long long value, Omber::Core::CCharString& result, bool shrink);
bool FormatUnsigned(unsigned long long value, Omber::Core::CCharString& result, bool shrink);
bool FormatFloating(double value, Omber::Core::CCharString& result, bool shrink, int flags);
}  // namespace Detail

// Writes `value` into `result` (Copy with `shrink`). Integers: decimal, a
// leading '-' when negative. Floating-point values: up to 20 significant
// digits in the general form ("%.20g": 0.5 gives "0.5", 1e21 "1e+21"), or
// with bit 0 of `flags` 20 digits after the point ("%.20f"). Returns false,
// leaving `result` unchanged, when the text cannot be made.
template <typename T>
bool ConvertToString(const T& value, Omber::Core::CCharString& result, bool shrink, int flags) {
  static_assert(std::is_arithmetic_v<T>, "ConvertToString takes numbers");
  if constexpr (std::is_floating_point_v<T>)
    return Detail::FormatFloating(static_cast<double>(value), result, shrink, flags);
  else if constexpr (std::is_signed_v<T>)
    return Detail::FormatInteger(static_cast<long long>(value), result, shrink);
  else
    return Detail::FormatUnsigned(static_cast<unsigned long long>(value), result, shrink);
}

// A four-character code from the decimal text of `value`: its last four
// characters, the last one in the lowest byte; missing high characters are
// '0'. So 7 gives '0','0','0','7' (0x30303037) and -5 gives '0','0','-','5'.
int ConvertToCharInteger(int value);

// `text` shortened to at most `maxLength` characters for hosts that show
// short names: spaces go first (the rightmost first), then the map's
// replacements (may be null), then, word by word from the last word and
// from the end of each word, punctuation (only with `removePunctuation`;
// '(' and ')' stay), lower-case vowels, doubled letters and lower-case
// letters, never a word's first character; what still does not fit is cut
// from the right. A text that fits is returned unchanged.
Omber::Core::CCharString BuildAbbreviatedMultiWord(const Omber::Core::CCharString& text, int maxLength,
                                                   const AbbreviationMap* map, bool removePunctuation);

}  // namespace StdCharStringUtils

}  // namespace Omber::CoreUtilities
