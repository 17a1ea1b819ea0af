// Value texts: any settings and value print a bounded text; a text printed
// from a plain "{value}" template with a format that is one conversion alone
// reads back near its value, and, without unit prefixes, prints
// the same text again; any text reads or fails cleanly.
//
// Input: flags (bit 0 unit prefixes, bit 1 drop trailing zeros, bit 2 space
// after the value), significant digits (4 bytes), the value (8 bytes), the
// value format and the content template (each up to a zero byte), then a text
// to read.

#include "FuzzSupport.h"

#include <Omber/DataModel/Objects/ParamValueToText.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

using Omber::DataModel::Objects::CParamValueToText;
using namespace OmberFuzz;
namespace ParamValueTextUtils = Omber::DataModel::Objects::ParamValueTextUtils;

namespace {

std::string Print(CParamValueToText const& builder, double value) {
  char* text = nullptr;
  builder.ParamValueToText(value, text);
  Check(text != nullptr, "a value prints");
  std::unique_ptr<char[]> owned(text);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  CInput input(data, size);
  uint8_t const flags = input.TakeByte();
  int const digits = input.TakeInt();
  double const value = input.TakeDouble();
  std::string const format = input.TakeText(64);
  std::string const content = input.TakeText(64);
  Bytes const rest = input.TakeRest();
  std::string const toRead(rest.begin(), rest.end());

  CParamValueToText builder(format.c_str(), (flags & 1) != 0, content.c_str());
  builder.SetSignificantDigits(digits);
  builder.DropTrailingZeros((flags & 2) != 0);
  builder.AddSpaceAfterValue((flags & 4) != 0);

  std::string const text = Print(builder, value);
  // Each "{value}" gives at most 511 characters of number, one space and one
  // prefix letter.
  size_t tokens = 0;
  for (size_t at = content.find("{value}"); at != std::string::npos; at = content.find("{value}", at + 1))
    ++tokens;
  Check(text.size() <= content.size() + tokens * (511 + 2), "a value text is bounded");

  // The prefix letter follows the whole printed format, so only a format
  // that is its conversion alone has the letter right after the number.
  bool const plain = content == "{value}" && format.size() >= 2 && format[0] == '%' &&
                     format.find('%', 1) == std::string::npos &&
                     format.find_first_of("fFeEgG", 1) == format.size() - 1 &&
                     CParamValueToText::IsSafeValueFormat(format.c_str()) && std::isfinite(value);
  double read = 0;
  if (plain) {
    Check(builder.TextToParamValue(text.c_str(), read), "a value text reads back");
    // A text that shows a digit other than 0 before its exponent reads back
    // within a factor of ten, whatever the precision, rounding and prefix.
    size_t const mantissa = text.find_first_of("eE");
    if (value != 0 && text.substr(0, mantissa).find_first_of("123456789") != std::string::npos &&
        std::isnormal(value)) {
      double const ratio = read / value;
      Check(ratio >= 0.1 && ratio <= 10, "a value text reads back near its value");
    }
    if ((flags & 1) == 0 && std::isfinite(read))
      Check(Print(builder, read) == text, "a value text read back prints the same text");
  }
  builder.TextToParamValue(toRead.c_str(), read);
  for (auto type : {Omber::DataModel::Objects::kParamTypeBoolean,
                    Omber::DataModel::Objects::kParamTypeInteger, Omber::DataModel::Objects::kParamTypeReal})
    ParamValueTextUtils::TextToParamValue(toRead.c_str(), read, type);
  return 0;
}
