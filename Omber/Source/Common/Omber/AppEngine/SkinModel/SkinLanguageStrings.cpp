/*
 * Turns the text of an attribute into a response curve or a parameter type by comparing it with
 * fixed words; an unknown word gives the same result as a missing attribute.
 */
#include <Omber/AppEngine/SkinModel/SkinLanguageStrings.h>

#include <cstring>

namespace Omber::AppEngine::Private::SkinLanguageStrings {

using DataModel::Objects::EParamType;
using DataModel::Objects::EParamValueCurve;

EParamValueCurve GetParamValueCurve(Containers::IConstNamedAttributes const& attributes,
                                    char const* attributeName) {
  struct Word {
    char const* text;
    EParamValueCurve curve;
  };
  // Whole words are compared, so "log" does not match "log1" and the order of the entries has no
  // effect on the result.
  static constexpr Word kWords[] = {
      {"log3", DataModel::Objects::kParamValueCurveLog3},
      {"log2", DataModel::Objects::kParamValueCurveLog2},
      {"log1", DataModel::Objects::kParamValueCurveLog1},
      {"square_root", DataModel::Objects::kParamValueCurveSquareRoot},
      {"log", DataModel::Objects::kParamValueCurveLog},
      {"exp", DataModel::Objects::kParamValueCurveExp},
      {"square", DataModel::Objects::kParamValueCurveSquare},
      {"exp1", DataModel::Objects::kParamValueCurveExp1},
      {"exp2", DataModel::Objects::kParamValueCurveExp2},
      {"exp3", DataModel::Objects::kParamValueCurveExp3},
  };
  char const* const value = attributes.GetAttribute(attributeName);
  // strcmp needs a real string, so a missing attribute skips the search and ends as linear.
  if (value != nullptr) {
    for (Word const& word : kWords)
      if (std::strcmp(value, word.text) == 0) return word.curve;
  }
  return DataModel::Objects::kParamValueCurveLinear;
}

EParamType GetParamType(Containers::IConstNamedAttributes const& attributes, char const* attributeName,
                        EParamType defaultType) {
  char const* const value = attributes.GetAttribute(attributeName);
  if (value == nullptr) return defaultType;
  if (std::strcmp(value, "boolean") == 0) return DataModel::Objects::kParamTypeBoolean;
  // The result does not tell an enumeration from an integer; a caller that needs the difference
  // must read the attribute itself.
  if (std::strcmp(value, "integer") == 0 || std::strcmp(value, "enumeration") == 0)
    return DataModel::Objects::kParamTypeInteger;
  // "Integer" with a capital letter, for example, ends here.
  return defaultType;
}

}  // namespace Omber::AppEngine::Private::SkinLanguageStrings
