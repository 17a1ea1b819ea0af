/*
 * Interprets parameter settings from the command line and words the errors and warnings about
 * them. ParseParamAssignment splits a setting into key, text, number, unit and sample; FindParam
 * then turns the key into an index, and ResolveStep or CheckAssignmentUnit judges the value
 * against what the parameter's own texts show. ExactValueNumber and DescribeClampedText work from
 * value texts alone, the first by querying a caller's conversion function, the second by comparing
 * magnitudes. Nothing is kept between calls except one locale object, and failures are reported
 * through return values and message strings.
 */
#include <Platform/Hosts/Common/Args.h>
#include <Platform/Hosts/Common/ParamAssign.h>

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace HostCommon {

namespace {

// The length of the text's leading run of characters a number is written with.
size_t LeadingNumberLength(const std::string& text) {
  // Only a candidate: the run may hold characters that form no number, as in "1-2", so callers
  // shorten it from the end until ParseDouble accepts.
  size_t end = 0;
  while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-' ||
                               text[end] == '+' || text[end] == '.' || text[end] == 'e' || text[end] == 'E'))
    ++end;
  return end;
}

// Reads the longest leading number of the trimmed text into `number`; its length, or 0 when
// the text starts with none.
size_t ReadLeadingNumber(const std::string& trimmed, double& number) {
  // On a result of 0 the content of `number` has no meaning; callers must test the length first.
  size_t end = LeadingNumberLength(trimmed);
  while (end > 0 && !ParseDouble(trimmed.substr(0, end), number)) --end;
  return end;
}

std::string Trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

// The form in which units and step texts are compared: "High - Pass" and "high-pass" both become
// "high-pass".
std::string Squeezed(const std::string& text) {
  std::string squeezed;
  for (const char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)))
      squeezed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return squeezed;
}

}  // namespace

std::string UnitOfValueText(const std::string& text) {
  const std::string trimmed = Trimmed(text);
  double number = 0.0;
  const size_t end = ReadLeadingNumber(trimmed, number);
  return end == 0 ? std::string() : Trimmed(trimmed.substr(end));
}

bool CheckAssignmentUnit(const CParamAssignment& assignment, const std::string& text,
                         const std::string& valueText, bool normalized, std::string& error) {
  // A setting without a unit is taken to be in the parameter's own unit, so there is nothing to
  // compare.
  if (assignment.unit.empty()) return true;
  if (normalized) {
    error = "parameter setting '" + text + "': a normalized value (0 to 1) takes no unit";
    return false;
  }
  const std::string unit = UnitOfValueText(valueText);
  if (Squeezed(unit) == Squeezed(assignment.unit)) return true;
  error = "parameter setting '" + text + "': '" + assignment.unit + "' is not the parameter's unit (" +
          (unit.empty() ? std::string("it has none") : unit) + ")";
  return false;
}

// "Cutoff=500 Hz@24000" gives the key "Cutoff", the text "500 Hz", the value 500, the unit "Hz"
// and the sample 24000. `assignment` is written only on success.
bool ParseParamAssignment(const std::string& text, CParamAssignment& assignment, std::string& error) {
  // The last '=' splits, so a name may itself contain one: "A=B=3" sets "A=B" to 3.
  const size_t equals = text.rfind('=');
  if (equals == std::string::npos || equals == 0) {
    error = "parameter setting '" + text + "': expected NAME=VALUE or ID=VALUE (optionally @SAMPLE)";
    return false;
  }
  CParamAssignment parsed;
  parsed.key = text.substr(0, equals);
  std::string value = text.substr(equals + 1);
  // Searched after the '=' only, so an '@' in the name is not mistaken for a position.
  const size_t at = value.find('@');
  if (at != std::string::npos) {
    if (!ParseInt(value.substr(at + 1), parsed.sample) || parsed.sample < 0) {
      error = "parameter setting '" + text + "': '" + value.substr(at + 1) + "' is not a sample position";
      return false;
    }
    value.resize(at);
  }
  parsed.text = Trimmed(value);
  if (parsed.text.empty()) {
    error = "parameter setting '" + text + "': no value after '='";
    return false;
  }
  // The number, then its unit.
  size_t end = LeadingNumberLength(parsed.text);
  while (end > 0 && !ParseDouble(parsed.text.substr(0, end), parsed.value)) --end;
  parsed.isNumber = end > 0;
  // Without a number, `value` goes back to 0 whatever the refused parses left in it.
  if (parsed.isNumber)
    parsed.unit = Trimmed(parsed.text.substr(end));
  else
    parsed.value = 0.0;
  assignment = parsed;
  return true;
}

bool RequireNumber(const CParamAssignment& assignment, const std::string& setting, std::string& error) {
  if (assignment.isNumber) return true;
  error = "parameter setting '" + setting + "': '" + assignment.text + "' is not a number";
  return false;
}

std::string DescribeSteps(const std::vector<std::string>& steps) {
  std::string text;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(i) + " " + steps[i];
  }
  return text;
}

// Steps are spread evenly with both ends included: step 1 of 3 is at 0.5. A single step sits at 0,
// which also avoids dividing by zero.
double StepPosition(int step, int count) {
  return count > 1 ? static_cast<double>(step) / (count - 1) : 0.0;
}

bool ResolveStep(const CParamAssignment& assignment, const std::string& setting,
                 const std::vector<std::string>& steps, int& step, std::string& warning, std::string& error) {
  warning.clear();
  const int count = static_cast<int>(steps.size());
  // A value text first: a text may start with a number ("2 Poles").
  const std::string wanted = Squeezed(assignment.text);
  // Texts win over step numbers: with the steps "1", "2" and "4", the setting "2" picks index 1,
  // not index 2. Among equal texts the first is taken.
  for (int i = 0; i < count; ++i) {
    if (Squeezed(steps[static_cast<size_t>(i)]) == wanted) {
      step = i;
      return true;
    }
  }
  // A unit makes no sense on a step number. The test for no steps must also come before the clamp,
  // whose upper bound would otherwise be -1, below its lower one.
  if (!assignment.isNumber || !assignment.unit.empty() || count < 1) {
    error = "parameter setting '" + setting + "': '" + assignment.text +
            "' is none of the parameter's values (" + DescribeSteps(steps) + ")";
    return false;
  }
  const double number = assignment.value;
  const double clamped = std::clamp(number, 0.0, static_cast<double>(count - 1));
  // Halves round away from zero: of three steps, 1.4 gives step 1 and 1.5 gives step 2, both with
  // a warning, while 5 is clamped to 2.
  step = static_cast<int>(std::lround(clamped));
  const std::string chosen = std::to_string(step) + " (" + steps[static_cast<size_t>(step)] + ")";
  char shown[32];
  std::snprintf(shown, sizeof shown, "%g", number);
  if (clamped != number)
    warning = setting + ": " + shown + " is outside the steps 0.." + std::to_string(count - 1) +
              "; it is clamped to " + chosen;
  else if (static_cast<double>(step) != number)
    warning = setting + ": " + shown + " is not a step (0.." + std::to_string(count - 1) +
              "); it is rounded to " + chosen;
  return true;
}

namespace {

// The sizes must be compared first, because std::equal reads as many characters from `b` as `a`
// has.
bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string ListParams(const std::vector<CParamDescriptor>& params) {
  std::string list;
  for (const CParamDescriptor& param : params) {
    if (!list.empty()) list += ", ";
    list += std::to_string(param.id) + " " + param.name;
  }
  return list.empty() ? std::string("none") : list;
}

}  // namespace

// Tries the exact name, then the name without case, then the id. An exact match ends the search,
// so "Gain" is found even beside a "GAIN", while "gain" would be ambiguous between the two.
int FindParam(const std::vector<CParamDescriptor>& params, const std::string& key, std::string& error) {
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i].name == key) return static_cast<int>(i);
  int found = -1;
  int matches = 0;
  for (size_t i = 0; i < params.size(); ++i) {
    if (EqualNoCase(params[i].name, key)) {
      found = static_cast<int>(i);
      ++matches;
    }
  }
  if (matches > 1) {
    error = "parameter name '" + key + "' is ambiguous; give its id (parameters: " + ListParams(params) + ")";
    return -1;
  }
  if (found >= 0) return found;
  std::int64_t id = -1;
  if (!key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      ParseInt(key, id)) {
    // Compared in 64 bits: an id too large for 32 bits, such as 4294967297, must not wrap around
    // and match parameter 1.
    for (size_t i = 0; i < params.size(); ++i)
      if (params[i].id == static_cast<std::uint64_t>(id)) return static_cast<int>(i);
  }
  error = "unknown parameter '" + key + "' (parameters: " + ListParams(params) + ")";
  return -1;
}

namespace {

// The text's leading number, or false.
bool TextNumber(const std::string& text, double& number) {
  return ReadLeadingNumber(Trimmed(text), number) > 0;
}

// 17 significant digits carry a double through text without loss; fewer give a shorter, rounded
// text.
std::string Digits(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

}  // namespace

// Relies on `toPosition` rising or falling steadily between the end texts, and compares positions
// for exact equality. If the range 0 to 10 maps evenly onto 0 to 1 and the position is 0.25, the
// middle 5 reads as 0.5 and becomes the upper end, then 2.5 reads as 0.25 and is found; one digit
// gives "2", which misses, and two give "2.5".
std::string ExactValueNumber(
    const std::string& shown, const std::string& lowText, const std::string& highText, double position,
    const std::function<bool(const std::string& text, double& position)>& toPosition) {
  auto reads = [&](double number, double& read) { return toPosition(Digits(number, 17), read); };
  double number = 0.0, read = 0.0;
  // The shown number is already exact, so there is nothing to add.
  if (TextNumber(shown, number) && reads(number, read) && read == position) return {};
  double low = 0.0, high = 0.0, lowPosition = 0.0, highPosition = 0.0;
  if (!TextNumber(lowText, low) || !TextNumber(highText, high) || !reads(low, lowPosition) ||
      !reads(high, highPosition) || lowPosition == highPosition)
    return {};
  // Halving keeps `low` on the side of the smaller positions.
  if (lowPosition > highPosition) {
    std::swap(low, high);
    std::swap(lowPosition, highPosition);
  }
  // Outside the two ends halving could only creep towards one of them.
  if (position < lowPosition || position > highPosition) return {};
  double found = position == lowPosition ? low : high;
  bool exact = position == lowPosition || position == highPosition;
  for (int i = 0; i < 200 && !exact; ++i) {
    // Works for a reversed range too, where `low` is the larger number after the swap. When the
    // middle equals an end, no double lies between them and the position cannot be hit.
    const double middle = low + (high - low) / 2;
    if (middle == low || middle == high || !reads(middle, read)) break;
    if (read == position) {
      found = middle;
      exact = true;
    } else if (read < position) {
      low = middle;
    } else {
      high = middle;
    }
  }
  if (!exact) return {};
  // The fewest digits that still read back exactly win; each try goes through `toPosition` because
  // rounding `found` may move it to another position.
  for (int digits = 1; digits <= 17; ++digits) {
    const std::string text = Digits(found, digits);
    if (toPosition(text, read) && read == position) return text;
  }
  return {};
}

namespace {

// A value text's number times its unit prefix ("20.0 kHz" is 20000, "0x10" 16, "1e400" infinity):
// strtod in the C locale, so that hexadecimal numbers and numbers past a double's range read as
// the plug-in's reader reads them. False when the text starts with no number.
bool ReadMagnitude(const std::string& text, double& magnitude) {
  // Created on the first call and kept for the whole run, so a user's locale with a decimal comma
  // does not change how numbers are read.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const std::string trimmed = Trimmed(text);
  if (trimmed.empty()) return false;
  char* end = nullptr;
  const double number = strtod_l(trimmed.c_str(), &end, cLocale);
  // An `end` that did not move means no number was read. NaN is refused because it fails every
  // comparison and would look like a value outside the range.
  if (end == trimmed.c_str() || std::isnan(number)) return false;
  const std::string rest = Trimmed(end);
  double factor = 1.0;
  // A prefix letter alone ("2.5k") or before a unit's letters ("kHz", "ms").
  if (!rest.empty() && (rest.size() == 1 || std::isalpha(static_cast<unsigned char>(rest[1])))) {
    // The letters are case-sensitive apart from k: "2 MHz" is 2000000, "5 ms" is 0.005. Other
    // first letters, as in "Hz" or "dB", leave the factor at 1.
    switch (rest[0]) {
      case 'T':
        factor = 1e12;
        break;
      case 'G':
        factor = 1e9;
        break;
      case 'M':
        factor = 1e6;
        break;
      case 'k':
      case 'K':
        factor = 1e3;
        break;
      case 'm':
        factor = 1e-3;
        break;
      case 'u':
        factor = 1e-6;
        break;
      case 'n':
        factor = 1e-9;
        break;
      default:
        break;
    }
  }
  magnitude = number * factor;
  return true;
}

}  // namespace

// For "2 MHz" with the ends "20 Hz" and "20.0 kHz", 2000000 is compared with 20 and 20000, and the
// warning is returned.
std::string DescribeClampedText(const std::string& setting, const std::string& text,
                                const std::string& lowText, const std::string& highText,
                                const std::string& clampedText) {
  double value = 0.0, low = 0.0, high = 0.0;
  if (!ReadMagnitude(text, value) || !ReadMagnitude(lowText, low) || !ReadMagnitude(highText, high))
    return {};
  // A parameter may show its larger number at its lower end.
  if (low > high) std::swap(low, high);
  // The ends' texts are rounded: a value within a millionth of them is taken as inside.
  const double slack = 1e-6 * std::max({1.0, std::abs(low), std::abs(high)});
  if (value >= low - slack && value <= high + slack) return {};
  return setting + ": " + Trimmed(text) + " is outside the parameter's range; it is clamped to " +
         clampedText;
}

}  // namespace HostCommon
