#include <Omber/DataModel/Objects/ParamValueToText.h>

#include <Omber/Core/Round.h>
#include <Omber/CoreUtilities/CharUtils.h>

#include <locale.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace Omber::DataModel::Objects {

namespace CharUtils = CoreUtilities::CharUtils;

namespace {

// Number texts are limited to this many characters.
constexpr int kMaxNumberLength = 511;
constexpr const char* kFallbackValueFormat = "%.2f";

// Switches the calling thread to the C locale while it lives, so that a host
// that sets a comma as decimal separator never changes the texts.
class CScopedCLocale {
 public:
  CScopedCLocale() : previous_(uselocale(CLocale())) {}
  ~CScopedCLocale() { uselocale(previous_); }
  CScopedCLocale(const CScopedCLocale&) = delete;
  CScopedCLocale& operator=(const CScopedCLocale&) = delete;

 private:
  static locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
  }
  locale_t previous_;
};

// Prints one double with a format that IsSafeValueFormat accepted, truncated
// to the buffer.
void FormatNumber(char (&buffer)[kMaxNumberLength + 1], const char* format, double value) {
  CScopedCLocale cLocale;
  if (std::snprintf(buffer, sizeof buffer, format, value) < 0) buffer[0] = 0;
}

// Reads up to `maxDigits` decimal digits into `number` (0 when there are
// none); false when there are more.
bool ReadDigits(const char*& p, int maxDigits, int& number) {
  int count = 0;
  number = 0;
  while (*p >= '0' && *p <= '9') {
    if (++count > maxDigits) return false;
    number = number * 10 + (*p - '0');
    ++p;
  }
  return true;
}

// The longest text one floating conversion prints with that precision: %f
// prints up to 309 digits before the point (DBL_MAX), %e and %g a sign, one
// digit, a point, the precision's digits and an exponent ("e+308"), or for %g
// in fixed form at most "0.0000" before them.
int LongestConversion(char conversion, int precision) {
  if (conversion == 'f' || conversion == 'F') return 1 + 309 + 1 + precision;
  return 1 + 6 + precision + 5;
}

// Unit prefixes by q = trunc(log10(value)) / 3, from q = -3 to 4.
constexpr const char* kPrefixes[] = {"n", "u", "m", nullptr, "k", "M", "G", "T"};
constexpr int kLowestPrefix = -3;
constexpr int kHighestPrefix = 4;

// The factor of a unit-prefix letter read after a number; 1 for any other.
double PrefixFactor(char letter) {
  switch (letter) {
    case 'T':
      return 1e12;
    case 'G':
      return 1e9;
    case 'M':
      return 1e6;
    case 'k':
      return 1e3;
    case 'm':
      return 1e-3;
    case 'u':
      return 1e-6;
    case 'n':
      return 1e-9;
    default:
      return 1.0;
  }
}

// Reads the leading number of `text` (strtod in the C locale) into `number`:
// the text after it, or null when the text is null or starts with no number.
// Both readings of a value text start here.
const char* ReadLeadingNumber(const char* text, double& number) {
  if (text == nullptr) return nullptr;
  const int length = CharUtils::ToDouble(text, number);
  return length > 0 ? text + length : nullptr;
}

// The text without blanks, in lower case.
std::string Squeezed(const char* text) {
  std::string squeezed;
  for (; text != nullptr && *text != 0; ++text)
    if (*text != ' ' && *text != '\t')
      squeezed += static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
  return squeezed;
}

}  // namespace

namespace ParamValueTextUtils {

void ParamValueToText(double value, char*& text, EParamType type) {
  char number[kMaxNumberLength + 1];
  const bool real = type != kParamTypeBoolean && type != kParamTypeInteger && type != kParamTypeTrigger;
  FormatNumber(number, real ? "%.2f" : "%.0f", value);
  text = CharUtils::Duplicate(number);
}

bool TextToParamValue(const char* text, double& value, EParamType type) {
  if (text == nullptr) return false;
  switch (type) {
    case kParamTypeBoolean:
    case kParamTypeTrigger: {
      int number = 0;
      if (CharUtils::ToInt(text, number, 10) > 0) {
        value = number;
        return true;
      }
      if (std::strcmp(text, "true") == 0 || std::strcmp(text, "yes") == 0) {
        value = 1.0;
        return true;
      }
      if (std::strcmp(text, "false") == 0 || std::strcmp(text, "no") == 0) {
        value = 0.0;
        return true;
      }
      return false;
    }
    case kParamTypeInteger: {
      int number = 0;
      if (CharUtils::ToInt(text, number, 10) == 0) return false;
      value = number;
      return true;
    }
    default:
      return CharUtils::ToDouble(text, value) > 0;
  }
}

bool ReadValueWithUnit(const IParamValueToText& builder, const char* unit, const char* text, double& value,
                       Core::CCharString* reason) {
  if (const auto* standard = dynamic_cast<const CParamValueToText*>(&builder)) {
    Core::CCharString why;
    if (standard->ReadTypedText(text, unit, value, why)) return true;
    if (reason != nullptr) *reason = why;
    return false;
  }
  if (text == nullptr) text = "";
  std::string typed(text);
  while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.pop_back();
  const std::size_t unitLength = unit != nullptr ? std::strlen(unit) : 0;
  if (unitLength > 0 && typed.size() > unitLength &&
      strncasecmp(typed.c_str() + typed.size() - unitLength, unit, unitLength) == 0) {
    const std::string number = typed.substr(0, typed.size() - unitLength);
    if (builder.TextToParamValue(number.c_str(), value) && std::isfinite(value)) return true;
  }
  // NaN and the infinities are refused here too, whatever the builder reads.
  if (builder.TextToParamValue(text, value) && std::isfinite(value)) return true;
  if (reason != nullptr) {
    *reason = "'";
    reason->Append(text);
    if (unitLength > 0) {
      reason->Append("' is not a value in ");
      reason->Append(unit);
    } else {
      reason->Append("' is not a value of this parameter");
    }
  }
  return false;
}

}  // namespace ParamValueTextUtils

CParamValueToText::CParamValueToText(const char* valueFormat, bool useUnitPrefix, const char* content)
    : content_(content), valueFormat_(valueFormat), useUnitPrefix_(useUnitPrefix) {}

CParamValueToText::CParamValueToText(const CParamValueToText& other)
    : IParamValueToText(),
      content_(other.content_),
      valueFormat_(other.valueFormat_),
      useUnitPrefix_(other.useUnitPrefix_),
      significantDigits_(other.significantDigits_),
      dropTrailingZeros_(other.dropTrailingZeros_),
      addSpaceAfterValue_(other.addSpaceAfterValue_) {}

void CParamValueToText::ParamValueToText(double value, char*& text) const {
  text = _ScanContent(content_.GetChar(), [&](const char* token, int length, Core::CCharString& result) {
    if (length != 7 || std::strncmp(token, "{value}", 7) != 0) return false;
    _AppendValueText(value, result);
    return true;
  });
}

bool CParamValueToText::TextToParamValue(const char* text, double& value) const {
  double number = 0;
  const char* after = ReadLeadingNumber(text, number);
  if (after == nullptr) return false;
  // The prefix letter is sought after the number, so that an exponent's "e"
  // ("1.5e+00k") is not taken for it.
  value = useUnitPrefix_ ? number * PrefixFactor(after[std::strspn(after, "0123456789.,+- ")]) : number;
  return true;
}

Core::CCharString CParamValueToText::GetContentUnit() const {
  const char* content = content_.GetChar();
  const char* token = content != nullptr ? std::strstr(content, "{value}") : nullptr;
  if (token == nullptr) return Core::CCharString("");
  std::string unit(token + 7);
  const auto first = unit.find_first_not_of(" \t");
  const auto last = unit.find_last_not_of(" \t");
  return Core::CCharString(first == std::string::npos ? "" : unit.substr(first, last - first + 1).c_str());
}

bool CParamValueToText::ReadTypedText(const char* text, const char* unit, double& value,
                                      Core::CCharString& reason) const {
  double number = 0;
  const char* after = ReadLeadingNumber(text, number);
  // "nan" and "inf" are no values a person means; a number too large for a
  // double ("1e400") is read as the largest one of its sign, so that it is
  // limited to the range as every other number beyond it is.
  if (after != nullptr && std::isnan(number)) after = nullptr;
  if (after != nullptr && std::isinf(number)) {
    const std::string spelled(text, static_cast<std::size_t>(after - text));
    if (spelled.find_first_of("iI") != std::string::npos)
      after = nullptr;
    else
      number = std::copysign(std::numeric_limits<double>::max(), number);
  }
  const Core::CCharString contentUnit = GetContentUnit();
  const std::string units[] = {Squeezed(unit), Squeezed(contentUnit.GetChar())};
  auto isUnit = [&](const std::string& rest) {
    return rest.empty() || std::find(std::begin(units), std::end(units), rest) != std::end(units);
  };
  if (after != nullptr) {
    // A unit that is itself a prefix letter and a unit ("ms", "kHz") is read
    // as the unit first.
    const std::string rest = Squeezed(after);
    if (isUnit(rest)) {
      value = number;
      return true;
    }
    const char letter = after[std::strspn(after, " \t")];
    const double prefix = letter == 'K' ? 1e3 : PrefixFactor(letter);
    if (prefix != 1.0 && isUnit(rest.substr(1))) {
      value = number * prefix;
      return true;
    }
  }
  const char* shownUnit = !CharUtils::IsEmpty(unit) ? unit : contentUnit.GetChar();
  reason = "'";
  reason.Append(text != nullptr ? text : "");
  if (after == nullptr || CharUtils::IsEmpty(shownUnit)) {
    reason.Append("' is not a number");
  } else {
    reason.Append("' is not a value in ");
    reason.Append(shownUnit);
  }
  // A decimal comma of the person's locale ("1,5k") is never read as a
  // separator: the number would be another one.
  if (after != nullptr && after[0] == ',' && after[1] >= '0' && after[1] <= '9')
    reason.Append(" (numbers are written with a decimal point)");
  return false;
}

IParamValueToText* CParamValueToText::Clone() const {
  return new CParamValueToText(*this);
}

void CParamValueToText::SetContent(const char* content) {
  if (content_ == content) return;
  content_ = content;
  _NotifyModified();
}

void CParamValueToText::SetValueFormat(const char* valueFormat) {
  if (valueFormat_ == valueFormat) return;
  valueFormat_ = valueFormat;
  const int length = valueFormat_.GetLength();
  floatValueFormat_.Empty();
  if (length >= 3) {
    valueFormat_.SubString(1, length - 2, floatValueFormat_);
    if (!IsValidFloatValueFormat(floatValueFormat_.GetChar())) floatValueFormat_.Empty();
  }
  _NotifyModified();
}

void CParamValueToText::SetFloatValueFormat(const char* floatValueFormat) {
  const char* accepted = !CharUtils::IsEmpty(floatValueFormat) && IsValidFloatValueFormat(floatValueFormat)
                             ? floatValueFormat
                             : "";
  if (floatValueFormat_ == accepted) return;
  floatValueFormat_ = accepted;
  if (floatValueFormat_.IsEmpty()) {
    valueFormat_ = "%.1f";
  } else {
    valueFormat_ = "%";
    valueFormat_.Append(floatValueFormat_);
    valueFormat_.Append("f");
  }
  _NotifyModified();
}

void CParamValueToText::SetUseUnitPrefix(bool use) {
  if (useUnitPrefix_ == use) return;
  useUnitPrefix_ = use;
  _NotifyModified();
}

void CParamValueToText::SetSignificantDigits(int digits) {
  if (significantDigits_ == digits) return;
  significantDigits_ = digits;
  _NotifyModified();
}

void CParamValueToText::DropTrailingZeros(bool drop) {
  if (dropTrailingZeros_ == drop) return;
  dropTrailingZeros_ = drop;
  _NotifyModified();
}

void CParamValueToText::AddSpaceAfterValue(bool add) {
  if (addSpaceAfterValue_ == add) return;
  addSpaceAfterValue_ = add;
  _NotifyModified();
}

bool CParamValueToText::IsValidFloatValueFormat(const char* text) {
  if (text == nullptr) return true;
  // Flags, then a width, then an optional precision: "%", this text and "f"
  // make exactly one conversion of a double.
  const char* p = text + std::strspn(text, "-+ #0");
  p += std::strspn(p, "0123456789");
  if (*p == '.') {
    ++p;
    const std::size_t digits = std::strspn(p, "0123456789");
    if (digits == 0) return false;
    p += digits;
  }
  return *p == 0;
}

bool CParamValueToText::IsSafeValueFormat(const char* format) {
  if (format == nullptr) return false;
  int conversions = 0;
  int longest = 0;  // the longest text the format can print
  for (const char* p = format; *p != 0; ++p) {
    if (*p != '%') {
      ++longest;
      continue;
    }
    ++p;
    if (*p == '%') {
      ++longest;
      continue;
    }
    p += std::strspn(p, "-+ #0");
    int width = 0;
    int precision = 6;
    if (!ReadDigits(p, 3, width)) return false;
    if (*p == '.') {
      ++p;
      if (!ReadDigits(p, 3, precision)) return false;
    }
    if (*p == 'l') ++p;
    if (*p == 0 || std::strchr("fFeEgG", *p) == nullptr) return false;
    longest += std::max(width, LongestConversion(*p, precision));
    ++conversions;
  }
  return conversions == 1 && longest <= kMaxNumberLength;
}

void CParamValueToText::_AppendValueText(double value, Core::CCharString& result) const {
  if (significantDigits_ >= 1) value = Core::Round(value, significantDigits_);

  const char* prefix = nullptr;
  if (useUnitPrefix_) {
    const double exponent = std::log10(value);  // not finite for 0, negative and NaN values
    if (std::isfinite(exponent)) {
      const int q = int(std::trunc(exponent)) / 3;
      if (q >= kLowestPrefix && q <= kHighestPrefix && q != 0) {
        prefix = kPrefixes[q - kLowestPrefix];
        // Dividing by an exact power of ten keeps every printed digit right.
        value = q > 0 ? value / std::pow(10.0, 3 * q) : value * std::pow(10.0, -3 * q);
      }
    }
  }

  char number[kMaxNumberLength + 1];
  const char* format = valueFormat_.GetChar();
  FormatNumber(number, IsSafeValueFormat(format) ? format : kFallbackValueFormat, value);

  if (dropTrailingZeros_ && std::strpbrk(number, ".,") != nullptr) {
    // Only the digits before an exponent are trimmed: "1.00e+10" keeps its
    // "e+10".
    const int keep = std::min(significantDigits_ >= 0 ? significantDigits_ : 0, kMaxNumberLength) + 1;
    char* exponent = std::strpbrk(number, "eE");
    const int end = exponent != nullptr ? int(exponent - number) : int(std::strlen(number));
    int length = end;
    while (length > keep && number[length - 1] == '0') --length;
    if (length > 0 && (number[length - 1] == '.' || number[length - 1] == ',')) --length;
    std::memmove(number + length, number + end, std::strlen(number + end) + 1);
  }

  result.Append(number);
  if (addSpaceAfterValue_) result.Append(" ");
  if (prefix != nullptr) result.Append(prefix);
}

}  // namespace Omber::DataModel::Objects
