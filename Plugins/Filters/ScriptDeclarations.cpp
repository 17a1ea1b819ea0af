/*
 * Fills the parameter and string records of a FilterData from a script's metadata arrays.
 * ApplyDeclarations runs one pass after another over records that already exist; no pass adds or
 * removes one. Ranges must be settled before units and enumerations, which read the hasRange and
 * min that ApplyRanges leaves. A number that fails its check does not stop the work: the passes
 * share one CProblems, go on with a default, and the first complaint becomes the error text.
 */
#include <Plugins/Filters/ScriptDeclarations.h>

#include <Omber/DataModel/Objects/ParamValueToText.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace PluginsFilters::QuillonFilter {
namespace {

using Omber::Core::CCharString;
using ParamData = FilterData::ParamData;

// Indexed by the enum's numeric value, so the order must follow EDeclaration entry by entry. The
// assertion below compares only the counts, 17 names against kCount; two swapped names would pass
// it and mislabel an error.
const char* const kNames[] = {
    "inputStringsNames",       "inputParametersNames",    "outputStringsNames",   "outputParametersNames",
    "inputParametersUnits",    "outputParametersUnits",   "inputParametersEnums", "outputParametersEnums",
    "inputParametersFormats",  "outputParametersFormats", "inputParametersMin",   "inputParametersMax",
    "inputParametersDefault",  "inputParametersSteps",    "outputParametersMin",  "outputParametersMax",
    "outputParametersDefault",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<int>(EDeclaration::kCount));

const char* Text(const IDeclarationSource& source, EDeclaration array, int index) {
  const char* text = source.GetText(array, index);
  return text ? text : "";
}

// The first problem found, kept for the caller.
class CProblems {
 public:
  // Calls after the first are ignored, so the order of the passes decides what is reported: an
  // infinite input maximum hides a bad step count, because ranges are applied first.
  void Add(EDeclaration array, int index, double value, const char* rule) {
    if (!first_.empty()) return;
    char number[32];
    std::snprintf(number, sizeof number, "%g", value);
    first_ = std::string("Error: ") + GetDeclarationName(array) + "[" + std::to_string(index) +
             "] = " + number + ": " + rule;
  }
  bool Any() const { return !first_.empty(); }
  const std::string& First() const { return first_; }

 private:
  std::string first_;
};

// Element i of the text array for the records it covers, `fallback(i)` for the others.
template <class Record, class Field, class Fallback>
void ApplyTexts(const IDeclarationSource& source, EDeclaration array, Omber::Core::Array<Record>& records,
                Field field, Fallback fallback) {
  // With 3 records and an array of length 2, records 0 and 1 take the declared texts and record 2
  // takes fallback(2). Elements beyond the last record are not read. A covered element that is
  // null or empty stays "" and does not get the fallback.
  const int covered = source.GetLength(array);
  for (int i = 0; i < records.GetCount(); ++i) {
    CCharString& target = field(records[i]);
    if (i < covered)
      target = Text(source, array, i);
    else
      target = fallback(i);
  }
}

CCharString DefaultName(const char* prefix, int index) {
  return CCharString((std::string(prefix) + std::to_string(index)).c_str());
}

void ApplyNames(const IDeclarationSource& source, EDeclaration array, const char* prefix,
                Omber::Core::Array<ParamData>& records) {
  ApplyTexts(
      source, array, records, [](ParamData& p) -> CCharString& { return p.name; },
      [prefix](int i) { return DefaultName(prefix, i); });
}

void ApplyNames(const IDeclarationSource& source, EDeclaration array, const char* prefix,
                Omber::Core::Array<CCharString>& records) {
  ApplyTexts(
      source, array, records, [](CCharString& s) -> CCharString& { return s; },
      [prefix](int i) { return DefaultName(prefix, i); });
}

struct RangeArrays {
  EDeclaration min;
  EDeclaration max;
  EDeclaration defaultValue;
};

// A declared bound or default must be finite (a bound that is not a number
// still means "no range").
bool Finite(EDeclaration array, int index, double value, CProblems& problems) {
  // A NaN passes without a report; for a bound, ApplyRanges then withdraws the range. Only an
  // infinity is reported, and the caller keeps the fallback it has already stored.
  if (std::isnan(value) || std::isfinite(value)) return true;
  problems.Add(array, index, value, "a bound or default must be a finite number");
  return false;
}

void ApplyRanges(const IDeclarationSource& source, RangeArrays arrays, Omber::Core::Array<ParamData>& records,
                 CProblems& problems) {
  const int mins = source.GetLength(arrays.min);
  const int maxs = source.GetLength(arrays.max);
  const int defaults = source.GetLength(arrays.defaultValue);
  for (int i = 0; i < records.GetCount(); ++i) {
    ParamData& p = records[i];
    // One usable bound is enough for a range, and the other keeps its fallback: a lone maximum of
    // 10 gives 0 to 10. An infinite bound counts as undeclared and does not set hasRange.
    p.hasRange = false;
    p.min = 0.0;
    if (i < mins) {
      const double value = source.GetNumber(arrays.min, i);
      if (Finite(arrays.min, i, value, problems)) {
        p.min = value;
        p.hasRange = true;
      }
    }
    p.max = 1.0;
    if (i < maxs) {
      const double value = source.GetNumber(arrays.max, i);
      if (Finite(arrays.max, i, value, problems)) {
        p.max = value;
        p.hasRange = true;
      }
    }
    // Follows the settled minimum, so a parameter with minimum 20 and no declared default starts
    // at 20.
    p.defaultValue = p.min;
    if (i < defaults) {
      const double value = source.GetNumber(arrays.defaultValue, i);
      if (Finite(arrays.defaultValue, i, value, problems)) p.defaultValue = value;
    }
    // Equal bounds, or a bound that is not a number, make no range.
    if (p.hasRange && !(p.max < p.min || p.max > p.min)) {
      // Both comparisons fail for 5 and 5, and also when either side is NaN, which a test for
      // equality would miss. A maximum below the minimum still counts as a range. The default is
      // reset too, even if one was declared.
      p.hasRange = false;
      p.min = 0.0;
      p.max = 1.0;
      p.defaultValue = 0.0;
    }
  }
}

void ApplyUnits(const IDeclarationSource& source, EDeclaration array,
                Omber::Core::Array<ParamData>& records) {
  // Needs hasRange from ApplyRanges. A covered element counts even when empty, so a script can
  // declare "" to keep "%" off a parameter without a range.
  const int covered = source.GetLength(array);
  for (int i = 0; i < records.GetCount(); ++i)
    records[i].unit = i < covered ? Text(source, array, i) : (records[i].hasRange ? "" : "%");
}

// An enumeration's values are numbered from its minimum, which must lie in
// the range below; one that does not is no enumeration.
void ApplyEnums(const IDeclarationSource& source, EDeclaration array, EDeclaration minArray,
                Omber::Core::Array<ParamData>& records, CProblems& problems) {
  ApplyTexts(
      source, array, records, [](ParamData& p) -> CCharString& { return p.enumValues; },
      [](int) { return CCharString(""); });
  // Looks at the minimum ApplyRanges settled, not at the raw array, so a parameter without a range
  // has 0 here and passes. With a minimum of 2e9 the enumeration is emptied and reported, while
  // the range itself stays.
  for (int i = 0; i < records.GetCount(); ++i) {
    ParamData& p = records[i];
    if (p.enumValues.IsEmpty() || IsEnumerationMinimum(p.min)) continue;
    problems.Add(minArray, i, p.min, "an enumerated parameter's minimum must lie from -1e9 to 1e9");
    p.enumValues = "";
  }
}

// A format reaches a printf pattern between "%" and "f": anything but the
// characters a float conversion takes there is dropped.
void ApplyFormats(const IDeclarationSource& source, EDeclaration array,
                  Omber::Core::Array<ParamData>& records) {
  const int covered = source.GetLength(array);
  for (int i = 0; i < records.GetCount(); ++i) {
    const char* text = i < covered ? Text(source, array, i) : "";
    // A format of ".2" makes the pattern "%.2f". A rejected one is replaced without an entry in
    // CProblems, so it does not make ApplyDeclarations return false.
    records[i].valueFormat =
        Omber::DataModel::Objects::CParamValueToText::IsValidFloatValueFormat(text) ? text : "";
  }
}

}  // namespace

const char* GetDeclarationName(EDeclaration array) {
  const int index = static_cast<int>(array);
  return index >= 0 && index < static_cast<int>(EDeclaration::kCount) ? kNames[index] : "";
}

bool IsTextDeclaration(EDeclaration array) {
  // Relies on the enum listing every text array before kInputParametersMin; a new text array has
  // to go ahead of that entry.
  return array < EDeclaration::kInputParametersMin;
}

bool IsEnumerationMinimum(double minimum) {
  // Both ends are included, and a NaN is refused because it fails both comparisons.
  return minimum >= -kMaxEnumerationMinimum && minimum <= kMaxEnumerationMinimum;
}

bool ApplyDeclarations(FilterData& data, const IDeclarationSource& source, std::string* error) {
  CProblems problems;
  ApplyNames(source, EDeclaration::kInputStringsNames, "S ", data.inputStringsNames);
  ApplyNames(source, EDeclaration::kInputParametersNames, "C ", data.inputParams);
  ApplyNames(source, EDeclaration::kOutputStringsNames, "S ", data.outputStringsNames);
  ApplyNames(source, EDeclaration::kOutputParametersNames, "V ", data.outputParams);

  ApplyRanges(source,
              {EDeclaration::kInputParametersMin, EDeclaration::kInputParametersMax,
               EDeclaration::kInputParametersDefault},
              data.inputParams, problems);
  const int steps = source.GetLength(EDeclaration::kInputParametersSteps);
  for (int i = 0; i < data.inputParams.GetCount(); ++i) {
    data.inputParams[i].steps = 0;
    if (i >= steps) continue;
    const double value = source.GetNumber(EDeclaration::kInputParametersSteps, i);
    // Tested as a double before the cast, since converting a value outside the range of int is
    // undefined in C++. A NaN fails both comparisons, so it is reported and the steps stay 0.
    if (value >= -2147483648.0 && value <= 2147483647.0)
      data.inputParams[i].steps = static_cast<int>(value);
    else
      problems.Add(EDeclaration::kInputParametersSteps, i, value, "a step count must be a 32-bit integer");
  }
  ApplyRanges(source,
              {EDeclaration::kOutputParametersMin, EDeclaration::kOutputParametersMax,
               EDeclaration::kOutputParametersDefault},
              data.outputParams, problems);

  ApplyUnits(source, EDeclaration::kInputParametersUnits, data.inputParams);
  ApplyUnits(source, EDeclaration::kOutputParametersUnits, data.outputParams);
  ApplyEnums(source, EDeclaration::kInputParametersEnums, EDeclaration::kInputParametersMin, data.inputParams,
             problems);
  ApplyEnums(source, EDeclaration::kOutputParametersEnums, EDeclaration::kOutputParametersMin,
             data.outputParams, problems);
  ApplyFormats(source, EDeclaration::kInputParametersFormats, data.inputParams);
  ApplyFormats(source, EDeclaration::kOutputParametersFormats, data.outputParams);
  // Written on success too, where it becomes empty, so a text from an earlier load does not
  // linger.
  if (error) *error = problems.First();
  return !problems.Any();
}

}  // namespace PluginsFilters::QuillonFilter
