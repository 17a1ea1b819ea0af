/*
 * Turns the texts of an attribute set into typed values, and rewrites or copies those texts. The
 * floating-point readers share ReadLeadingNumber, while the integer reader parses in base 10 by
 * itself, so the two can differ on one text. The ReplaceVariables overloads are layered: the one
 * for a whole set calls the unbounded one for each value, and that calls the bounded one, which
 * does the work. Functions that walk a set collect its pairs first and write only afterwards,
 * since a set must not change under its iterators.
 */
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>

#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/System/FilePath.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Omber::AppEngine::NamedAttributesUtils {

namespace CharUtils = CoreUtilities::CharUtils;

namespace {

// The attributes as (name, value) pairs, in the set's order. The texts belong
// to the set and stay valid while it is not changed.
std::vector<std::pair<char const*, char const*>> CollectPairs(IConstNamedAttributes const& attributes) {
  std::vector<std::pair<char const*, char const*>> pairs;
  ForEachAttribute(attributes, [&](char const* name, char const* value) { pairs.emplace_back(name, value); });
  return pairs;
}

// The number at the start of the text, "true" 1, "false" 0, else nothing.
bool ReadLeadingNumber(char const* text, double& value) {
  if (!text) return false;
  // A result above zero means that some characters were read as a number, so trailing text such as
  // "dB" does no harm. The words are tried only when no number was found, and byte for byte:
  // "TRUE" gives nothing, and the callers return their default.
  if (CharUtils::ToDouble(text, value) > 0) return true;
  if (std::strcmp(text, "true") == 0) {
    value = 1;
    return true;
  }
  if (std::strcmp(text, "false") == 0) {
    value = 0;
    return true;
  }
  return false;
}

}  // namespace

bool GetAttributeEquals(IConstNamedAttributes const& attributes, char const* name, char const* expected) {
  return CharUtils::Equals(attributes.GetAttribute(name), expected);
}

bool IsAttributeTrue(IConstNamedAttributes const& attributes, char const* name) {
  char const* text = attributes.GetAttribute(name);
  // The null test must come first, as strcmp may not be given null. The comparison is textual:
  // "1.0" is not true here, although the number readers give 1 for it.
  return text && (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0);
}

bool IsAttributeFalse(IConstNamedAttributes const& attributes, char const* name) {
  char const* text = attributes.GetAttribute(name);
  // This is not the negation of IsAttributeTrue. Callers use !IsAttributeFalse for an option that
  // is on by default and IsAttributeTrue for one that is off by default.
  return text && (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0);
}

double GetParamFloatAttribute(IConstNamedAttributes const& attributes, char const* name,
                              double defaultValue) {
  double value = 0;
  return ReadLeadingNumber(attributes.GetAttribute(name), value) ? value : defaultValue;
}

float GetFloatAttribute(IConstNamedAttributes const& attributes, char const* name, float defaultValue) {
  double value = 0;
  return ReadLeadingNumber(attributes.GetAttribute(name), value) ? static_cast<float>(value) : defaultValue;
}

int GetIntAttribute(IConstNamedAttributes const& attributes, char const* name, int defaultValue) {
  char const* text = attributes.GetAttribute(name);
  if (!text) return defaultValue;
  int value = 0;
  // Base 10 stops at the "x" of "0x10" and gives 0, where the floating-point readers give 16.
  if (CharUtils::ToInt(text, value, 10) > 0) return value;
  if (std::strcmp(text, "true") == 0) return 1;
  if (std::strcmp(text, "false") == 0) return 0;
  return defaultValue;
}

Core::CColor GetColorAttribute(IConstNamedAttributes const& attributes, char const* name,
                               Core::CColor const& defaultValue) {
  char const* text = attributes.GetAttribute(name);
  if (!text) return defaultValue;
  // Anything before the first "#" is skipped.
  char const* hash = std::strchr(text, '#');
  if (!hash) return defaultValue;
  // Hexadecimal digits only: strtoul would also take a sign or blanks.
  unsigned long rgb = 0;
  // The cast is needed because isxdigit is undefined for negative values, which a plain char above
  // 127 can have. The loop ends at the first other character, the terminating zero included.
  for (char const* digit = hash + 1; std::isxdigit(static_cast<unsigned char>(*digit)); ++digit) {
    char const c = *digit;
    // Setting bit 0x20 turns an upper-case letter into lower case: 'F' becomes 'f', and 'f' - 'a'
    // + 10 is 15.
    int const nibble = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    // The mask gives the same result whether unsigned long has 32 or 64 bits. With more than six
    // digits the last six count: "#FF112233" gives the channels 0x11, 0x22, 0x33.
    rgb = ((rgb << 4) | static_cast<unsigned long>(nibble)) & 0xFFFFFFFFul;
  }
  return Core::CColor(static_cast<std::uint8_t>((rgb >> 16) & 0xFF),
                      static_cast<std::uint8_t>((rgb >> 8) & 0xFF), static_cast<std::uint8_t>(rgb & 0xFF));
}

char* BuildFilePathAttribute(IConstNamedAttributes const& attributes, char const* name, char const* base) {
  char const* text = attributes.GetAttribute(name);
  if (!text) return nullptr;
  System::CFilePath path(text);
  path.CleanSeparators();
  if (path.IsAbsolute()) return path.Copy();
  System::CFilePath full(base);
  full.Down(path);
  // Cleaned again after joining, because the base has not been cleaned yet.
  full.CleanSeparators();
  return full.Copy();
}

EReplaceResult ReplaceVariables(IConstNamedAttributes const& variables, Core::CCharString& text,
                                char delimiter, std::size_t limit) {
  // Points into the text's own storage, so the text must not be assigned before the last read from
  // source.
  char const* source = text.GetChar();
  if (source == nullptr) return EReplaceResult::kUnchanged;
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; source[i] != '\0'; ++i)
    if (source[i] == delimiter) positions.push_back(i);
  if (positions.size() < 2) return EReplaceResult::kUnchanged;

  // The result is checked against the limit before each piece is appended: it never holds more.
  std::string result;
  std::string name;
  std::size_t copied = 0;  // end of the previous replacement
  bool replaced = false;
  auto append = [&](char const* piece, std::size_t length) {
    // Written as a subtraction because the sum of the two sizes could overflow. It cannot wrap,
    // since the result never exceeds the limit.
    if (length > limit - result.size()) return false;
    result.append(piece, length);
    return true;
  };
  for (std::size_t k = 0; k + 1 < positions.size(); ++k) {
    std::size_t const open = positions[k];
    std::size_t const close = positions[k + 1];
    name.assign(source + open + 1, close - open - 1);
    char const* value = variables.GetAttribute(name.c_str());
    // An undefined name stays in place, and its closing delimiter is tried as the next opening
    // one: in "5$ and $x$" the name " and " is skipped and "x" is then replaced.
    if (!value) continue;
    // After a replacement, the next candidate opens at the delimiter just consumed. In "$x$y$"
    // copied is 3 when open is 2, so there is nothing to copy in between; without the test, open -
    // copied would wrap to a huge length.
    if (open >= copied && !append(source + copied, open - copied)) return EReplaceResult::kTooLong;
    if (!append(value, std::strlen(value))) return EReplaceResult::kTooLong;
    copied = close + 1;
    replaced = true;
  }
  if (!replaced) return EReplaceResult::kUnchanged;
  if (!append(source + copied, std::strlen(source + copied))) return EReplaceResult::kTooLong;
  // Assigned only once every piece has fitted, which is why kTooLong leaves the text as it was.
  text = result.c_str();
  return EReplaceResult::kReplaced;
}

bool ReplaceVariables(IConstNamedAttributes const& variables, Core::CCharString& text, char delimiter) {
  return ReplaceVariables(variables, text, delimiter, std::string().max_size()) == EReplaceResult::kReplaced;
}

bool ReplaceVariables(IConstNamedAttributes const& variables, INamedAttributes& attributes, char delimiter) {
  // Collect first: setting a value while the iterators walk the set is not allowed.
  std::vector<std::pair<std::string, Core::CCharString>> changed;
  for (auto const& [name, value] : CollectPairs(attributes)) {
    if (!value) continue;
    Core::CCharString text(value);
    // The name is copied into a std::string, since the collected pointer belongs to the set that
    // is about to be changed.
    if (ReplaceVariables(variables, text, delimiter)) changed.emplace_back(name, std::move(text));
  }
  for (auto const& [name, text] : changed) attributes.SetAttribute(name.c_str(), text);
  return !changed.empty();
}

void CopyPrefixedAttributes(IConstNamedAttributes const& source, INamedAttributes& destination,
                            char const* prefix) {
  std::size_t const prefixLength = prefix ? std::strlen(prefix) : 0;
  for (auto const& [name, value] : CollectPairs(source)) {
    if (prefixLength == 0) {
      destination.SetAttribute(name, value);
    } else if (std::strncmp(name, prefix, prefixLength) == 0) {
      // An attribute already in the destination under the shortened name is overwritten.
      destination.SetAttribute(name + prefixLength, value);
    }
  }
}

}  // namespace Omber::AppEngine::NamedAttributesUtils
