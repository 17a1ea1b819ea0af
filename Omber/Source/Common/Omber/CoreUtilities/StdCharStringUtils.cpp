#include <Omber/CoreUtilities/StdCharStringUtils.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace Omber::CoreUtilities {

using Omber::Core::CCharString;

std::size_t CCharStringHash::operator()(const CCharString& text) const {
  // 32-bit FNV-1a over the bytes, as the framework's other string maps.
  std::uint32_t hash = 0x811C9DC5u;
  for (const char* p = text.GetChar(); *p; ++p) {
    hash ^= static_cast<unsigned char>(*p);
    hash *= 0x01000193u;
  }
  return hash;
}

namespace StdCharStringUtils {

namespace Detail {

namespace {

// std::to_chars writes what printf writes in the C locale and never looks
// at the process locale, so a host's LC_NUMERIC cannot change the text.
// The buffers below keep one byte free for the terminator.
bool Store(char* first, std::to_chars_result written, CCharString& result, bool shrink) {
  if (written.ec != std::errc()) return false;
  *written.ptr = 0;
  result.Copy(first, shrink);
  return true;
}

}  // namespace

bool FormatInteger(long long value, CCharString& result, bool shrink) {
  char buffer[32];
  return Store(buffer, std::to_chars(buffer, buffer + sizeof buffer - 1, value), result, shrink);
}

bool FormatUnsigned(unsigned long long value, CCharString& result, bool shrink) {
  char buffer[32];
  return Store(buffer, std::to_chars(buffer, buffer + sizeof buffer - 1, value), result, shrink);
}

bool FormatFloating(double value, CCharString& result, bool shrink, int flags) {
  // The largest double in fixed notation: 309 digits, a sign, a point and 20 decimals.
  char buffer[400];
  const std::chars_format format =
      (flags & kFixedNotation) ? std::chars_format::fixed : std::chars_format::general;
  return Store(buffer, std::to_chars(buffer, buffer + sizeof buffer - 1, value, format, 20), result, shrink);
}

}  // namespace Detail

int ConvertToCharInteger(int value) {
  char buffer[16];
  const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
  const int length = int(written.ptr - buffer);
  std::uint32_t code = 0;
  for (int i = length - 4; i < length; ++i)
    code = (code << 8) | (i >= 0 ? static_cast<unsigned char>(buffer[i]) : '0');
  return static_cast<int>(code);
}

namespace {

// The C locale's character classes, whatever locale the process has set:
// bytes of UTF-8 sequences are never punctuation nor letters.
bool IsPunctuation(char c) {
  return c > ' ' && c < 0x7F && !(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z');
}
bool IsLowerLetter(char c) {
  return c >= 'a' && c <= 'z';
}
bool IsVowel(char c) {
  return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}
// Punctuation that may go; parentheses always stay.
bool IsRemovablePunctuation(char c) {
  return IsPunctuation(c) && c != '(' && c != ')';
}

// Drops the rightmost spaces until the text has `maxLength` characters or
// has no space left.
std::string RemoveSpaces(const std::string& text, int maxLength) {
  long long excess = static_cast<long long>(text.size()) - maxLength;
  std::string result = text;
  for (size_t i = result.size(); i-- > 0 && excess > 0;) {
    if (result[i] == ' ') {
      result.erase(i, 1);
      --excess;
    }
  }
  return result;
}

// Removes, while `remaining` is above 0, the characters of the words that
// `removable` accepts (given the word and an index), visiting the words from
// the last and each word from its end down to `lowest`.
template <typename Removable>
void RemovePhase(std::vector<std::string>& words, long long& remaining, int lowest, Removable removable) {
  for (size_t w = words.size(); w-- > 0 && remaining > 0;) {
    std::string& word = words[w];
    for (int i = int(word.size()) - 1; i >= lowest && remaining > 0; --i) {
      if (removable(word, i)) {
        word.erase(size_t(i), 1);
        --remaining;
      }
    }
  }
}

}  // namespace

CCharString BuildAbbreviatedMultiWord(const CCharString& text, int maxLength, const AbbreviationMap* map,
                                      bool removePunctuation) {
  const long long excess = static_cast<long long>(text.GetLength()) - maxLength;
  if (excess < 0) return text;

  long long spaces = 0;
  for (const char* p = text.GetChar(); *p; ++p)
    if (*p == ' ') ++spaces;
  if (excess <= spaces) return CCharString(RemoveSpaces(text.GetChar(), maxLength).c_str());

  CCharString work(text);
  long long remaining = excess - spaces;
  if (map && !map->empty()) {
    for (const auto& [key, value] : *map) {
      if (remaining <= 0) break;
      const long long replaced = work.Replace(key, value);
      remaining -= replaced * (static_cast<long long>(key.GetLength()) - value.GetLength());
    }
    if (remaining <= 0) return CCharString(RemoveSpaces(work.GetChar(), maxLength).c_str());
  }

  std::vector<std::string> words;
  for (const char* p = work.GetChar(); *p;) {
    while (*p == ' ') ++p;
    const char* start = p;
    while (*p && *p != ' ') ++p;
    if (p > start) words.emplace_back(start, p);
  }

  if (removePunctuation)
    RemovePhase(words, remaining, 0,
                [](const std::string& word, int i) { return IsRemovablePunctuation(word[i]); });
  RemovePhase(words, remaining, 1, [](const std::string& word, int i) { return IsVowel(word[i]); });
  auto letterOrPunctuation = [removePunctuation](char c) {
    return IsLowerLetter(c) || (removePunctuation && IsRemovablePunctuation(c));
  };
  RemovePhase(words, remaining, 1, [&](const std::string& word, int i) {
    return word[i] == word[i - 1] && letterOrPunctuation(word[i]);
  });
  // Letters: within each word, the inner characters from the second-to-last
  // down to the second, then the last one.
  for (size_t w = words.size(); w-- > 0 && remaining > 0;) {
    std::string& word = words[w];
    for (int i = int(word.size()) - 2; i >= 1 && remaining > 0; --i) {
      if (letterOrPunctuation(word[i])) {
        word.erase(size_t(i), 1);
        --remaining;
      }
    }
    if (word.size() >= 2 && remaining > 0 && letterOrPunctuation(word.back())) {
      word.pop_back();
      --remaining;
    }
  }

  std::string joined;
  for (const std::string& word : words) joined += word;
  if (remaining > 0) joined.resize(joined.size() > size_t(remaining) ? joined.size() - size_t(remaining) : 0);
  return CCharString(joined.c_str());
}

}  // namespace StdCharStringUtils

}  // namespace Omber::CoreUtilities
