#include <Plugins/Filters/ScriptDeclarations.h>

#include <Omber/DataModel/Objects/ParamValueToText.h>

#include <string>

namespace PluginsFilters::QuillonFilter {
namespace {

using Omber::Core::CCharString;
using ParamData = FilterData::ParamData;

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

// Element i of the text array for the records it covers, `fallback(i)` for the others.
template <class Record, class Field, class Fallback>
void ApplyTexts(const IDeclarationSource& source, EDeclaration array, Omber::Core::Array<Record>& records,
                Field field, Fallback fallback) {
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

void ApplyRanges(const IDeclarationSource& source, RangeArrays arrays,
                 Omber::Core::Array<ParamData>& records) {
  const int mins = source.GetLength(arrays.min);
  const int maxs = source.GetLength(arrays.max);
  const int defaults = source.GetLength(arrays.defaultValue);
  for (int i = 0; i < records.GetCount(); ++i) {
    ParamData& p = records[i];
    p.hasRange = false;
    p.min = 0.0;
    if (i < mins) {
      p.min = source.GetNumber(arrays.min, i);
      p.hasRange = true;
    }
    p.max = 1.0;
    if (i < maxs) {
      p.max = source.GetNumber(arrays.max, i);
      p.hasRange = true;
    }
    p.defaultValue = i < defaults ? source.GetNumber(arrays.defaultValue, i) : p.min;
    // Equal bounds, or a bound that is not a number, make no range.
    if (p.hasRange && !(p.max < p.min || p.max > p.min)) {
      p.hasRange = false;
      p.min = 0.0;
      p.max = 1.0;
      p.defaultValue = 0.0;
    }
  }
}

void ApplyUnits(const IDeclarationSource& source, EDeclaration array,
                Omber::Core::Array<ParamData>& records) {
  const int covered = source.GetLength(array);
  for (int i = 0; i < records.GetCount(); ++i)
    records[i].unit = i < covered ? Text(source, array, i) : (records[i].hasRange ? "" : "%");
}

void ApplyEnums(const IDeclarationSource& source, EDeclaration array,
                Omber::Core::Array<ParamData>& records) {
  ApplyTexts(
      source, array, records, [](ParamData& p) -> CCharString& { return p.enumValues; },
      [](int) { return CCharString(""); });
}

// A format reaches a printf pattern between "%" and "f": anything but the
// characters a float conversion takes there is dropped.
void ApplyFormats(const IDeclarationSource& source, EDeclaration array,
                  Omber::Core::Array<ParamData>& records) {
  const int covered = source.GetLength(array);
  for (int i = 0; i < records.GetCount(); ++i) {
    const char* text = i < covered ? Text(source, array, i) : "";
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
  return array < EDeclaration::kInputParametersMin;
}

void ApplyDeclarations(FilterData& data, const IDeclarationSource& source) {
  ApplyNames(source, EDeclaration::kInputStringsNames, "S ", data.inputStringsNames);
  ApplyNames(source, EDeclaration::kInputParametersNames, "C ", data.inputParams);
  ApplyNames(source, EDeclaration::kOutputStringsNames, "S ", data.outputStringsNames);
  ApplyNames(source, EDeclaration::kOutputParametersNames, "V ", data.outputParams);

  ApplyRanges(source,
              {EDeclaration::kInputParametersMin, EDeclaration::kInputParametersMax,
               EDeclaration::kInputParametersDefault},
              data.inputParams);
  const int steps = source.GetLength(EDeclaration::kInputParametersSteps);
  for (int i = 0; i < data.inputParams.GetCount(); ++i)
    data.inputParams[i].steps =
        i < steps ? static_cast<int>(source.GetNumber(EDeclaration::kInputParametersSteps, i)) : 0;
  ApplyRanges(source,
              {EDeclaration::kOutputParametersMin, EDeclaration::kOutputParametersMax,
               EDeclaration::kOutputParametersDefault},
              data.outputParams);

  ApplyUnits(source, EDeclaration::kInputParametersUnits, data.inputParams);
  ApplyUnits(source, EDeclaration::kOutputParametersUnits, data.outputParams);
  ApplyEnums(source, EDeclaration::kInputParametersEnums, data.inputParams);
  ApplyEnums(source, EDeclaration::kOutputParametersEnums, data.outputParams);
  ApplyFormats(source, EDeclaration::kInputParametersFormats, data.inputParams);
  ApplyFormats(source, EDeclaration::kOutputParametersFormats, data.outputParams);
}

}  // namespace PluginsFilters::QuillonFilter
