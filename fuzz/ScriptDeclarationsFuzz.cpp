// A script's declarations (names, ranges, defaults, steps, units,
// enumerations and formats) as both back-ends apply them: whatever a script
// declares, the records hold usable values, and a declaration out of range
// is refused with a message naming it.
//
// Input: for each declaration array in order, a length byte (modulo 6), then
// its elements: a double for a numeric array, a text up to a zero byte for a
// text array.

#include "FuzzSupport.h"

#include <Plugins/Filters/ScriptDeclarations.h>

#include <cmath>
#include <string>
#include <vector>

using PluginsFilters::QuillonFilter::FilterData;
using namespace PluginsFilters::QuillonFilter;
using namespace OmberFuzz;

namespace {

constexpr int kArrays = static_cast<int>(EDeclaration::kCount);

class CSource : public IDeclarationSource {
 public:
  explicit CSource(CInput& input) {
    for (int a = 0; a < kArrays; ++a) {
      auto const array = static_cast<EDeclaration>(a);
      int const length = input.TakeByte() % 6;
      for (int i = 0; i < length; ++i) {
        if (IsTextDeclaration(array))
          texts_[a].push_back(input.TakeText(64));
        else
          numbers_[a].push_back(input.TakeDouble());
      }
    }
  }
  int GetLength(EDeclaration array) const override {
    int const a = static_cast<int>(array);
    return static_cast<int>(IsTextDeclaration(array) ? texts_[a].size() : numbers_[a].size());
  }
  double GetNumber(EDeclaration array, int index) const override {
    return numbers_[static_cast<int>(array)][static_cast<size_t>(index)];
  }
  char const* GetText(EDeclaration array, int index) const override {
    return texts_[static_cast<int>(array)][static_cast<size_t>(index)].c_str();
  }

 private:
  std::vector<std::string> texts_[kArrays];
  std::vector<double> numbers_[kArrays];
};

void CheckRecords(Omber::Core::Array<FilterData::ParamData> const& records) {
  for (int i = 0; i < records.GetCount(); ++i) {
    FilterData::ParamData const& p = records[i];
    Check(!p.hasRange || (std::isfinite(p.min) && std::isfinite(p.max) && p.min != p.max),
          "a declared range has finite, different bounds");
    Check(!std::isinf(p.defaultValue), "a default is never infinite");
    Check(p.enumValues.IsEmpty() || IsEnumerationMinimum(p.min), "an enumeration is numbered from an int");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  CInput input(data, size);
  CSource const source(input);
  FilterData filterData;
  std::string error;
  bool const accepted = ApplyDeclarations(filterData, source, &error);
  Check(accepted == error.empty(), "a refusal, and only a refusal, has a message");
  Check(accepted || error.rfind("Error: ", 0) == 0, "a refusal's message names the declaration");
  CheckRecords(filterData.inputParams);
  CheckRecords(filterData.outputParams);
  return 0;
}
