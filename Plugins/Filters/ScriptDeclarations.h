#pragma once
// The declaration rules that both script back-ends apply when a script is
// loaded: parameter and string names, ranges, defaults, steps, units,
// enumerations and value formats, read from the script's metadata arrays
// into FilterData, with the defaults for whatever the script leaves out.
//
// Threads: the caller's (the filter's script thread). Allocates.

#include <Plugins/Filters/FilterData.h>

#include <string>

namespace PluginsFilters::QuillonFilter {

// The script's metadata arrays. Element i describes parameter or string i.
enum class EDeclaration : int {
  kInputStringsNames,
  kInputParametersNames,
  kOutputStringsNames,
  kOutputParametersNames,
  kInputParametersUnits,
  kOutputParametersUnits,
  kInputParametersEnums,
  kOutputParametersEnums,
  kInputParametersFormats,
  kOutputParametersFormats,
  kInputParametersMin,
  kInputParametersMax,
  kInputParametersDefault,
  kInputParametersSteps,
  kOutputParametersMin,
  kOutputParametersMax,
  kOutputParametersDefault,
  kCount
};

// The array's symbol name ("inputParametersNames", ...).
const char* GetDeclarationName(EDeclaration array);
// True for the arrays of texts, false for the numeric ones.
bool IsTextDeclaration(EDeclaration array);
// True for "inputParametersSteps", the one array of integers.
inline bool IsIntegerDeclaration(EDeclaration array) {
  return array == EDeclaration::kInputParametersSteps;
}

// Where a back-end's script declares its metadata.
class IDeclarationSource {
 public:
  // Elements of the array; 0 when the script has none.
  virtual int GetLength(EDeclaration array) const = 0;
  // Element `index` (below the length) of a numeric array.
  virtual double GetNumber(EDeclaration array, int index) const = 0;
  // Element `index` (below the length) of a text array; null reads as "".
  virtual const char* GetText(EDeclaration array, int index) const = 0;
  virtual ~IDeclarationSource() = default;
};

// Rewrites every input and output parameter record and every string name of
// `data` from the source: declared values where the arrays cover a record,
// defaults ("C "/"V "/"S " + index, range 0 to 1, unit "%" without range,
// empty enumerations and formats) elsewhere. A declared range whose bounds
// are equal or not numbers counts as none. A value format that is not a
// valid float format (see CParamValueToText) becomes empty.
//
// Every number is range-checked before it is used: bounds and defaults must
// be finite (or, for a bound, not a number), a step count a 32-bit integer,
// an enumerated parameter's minimum (its first value's number) within
// kMaxEnumerationMinimum. A declaration out of range takes the default
// instead (an enumeration whose minimum is out of range becomes none), and
// the result is false with `error` naming the first one
// ("Error: inputParametersMin[0] = 1e+30: ...").
bool ApplyDeclarations(FilterData& data, const IDeclarationSource& source, std::string* error = nullptr);

// The largest magnitude of an enumerated parameter's minimum.
inline constexpr double kMaxEnumerationMinimum = 1e9;
// True when an enumeration may be numbered from `minimum`.
bool IsEnumerationMinimum(double minimum);

}  // namespace PluginsFilters::QuillonFilter
