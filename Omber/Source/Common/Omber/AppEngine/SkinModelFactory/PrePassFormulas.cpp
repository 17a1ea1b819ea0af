/*
 * Stores built formulas in one map per formula kind, under a string key made of the variables and
 * the text, and hands them out by move. Keep appends to the list under its key and Take removes
 * from the end of that list, so two elements with the same text each get an object of their own.
 * Kept selects the map from the template argument, which lets Keep and Take be written once for
 * the three kinds.
 */
#include <Omber/AppEngine/SkinModelFactory/PrePassFormulas.h>

#include <Omber/AppEngine/Formula/FormulaBuilder.h>

#include <cstring>
#include <utility>

namespace Omber::AppEngine {

namespace {

// The variables, each as its length and its text, then the formula text: no two different
// triples give the same key.
std::string Key(char const* text, char const* x, char const* y) {
  std::string key;
  // The lengths mark where each name ends: variables "a" and "bc" give "1:a2:bc", while "ab" and
  // "c" give "2:ab1:c". A null name counts as an empty one, so text "x+1" with "x" and null gives
  // "1:x0:x+1".
  for (char const* name : {x, y}) {
    std::size_t const length = name != nullptr ? std::strlen(name) : 0;
    key += std::to_string(length);
    key += ':';
    if (name != nullptr) key += name;
  }
  key += text;
  return key;
}

}  // namespace

// A constant ignores both variable names here, yet they are still part of its key, so Take must be
// given the same names as Keep.
template <>
std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> BuildParametrizedFormula(char const* text,
                                                                                        char const*,
                                                                                        char const*) {
  return std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>>(
      CFormulaBuilder::BuildParametrizedConstant(text));
}

template <>
std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> BuildParametrizedFormula(char const* text,
                                                                                        char const* x,
                                                                                        char const*) {
  return std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>>(
      CFormulaBuilder::BuildParametrizedFunction(text, x));
}

template <>
std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> BuildParametrizedFormula(
    char const* text, char const* x, char const* y) {
  return std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>>(
      CFormulaBuilder::BuildParametrizedBinaryFunction(text, x, y));
}

template <>
CPrePassFormulas::TKept<Math::IConstant>& CPrePassFormulas::Kept<Math::IConstant>() {
  return constants_;
}

template <>
CPrePassFormulas::TKept<Math::IFunction>& CPrePassFormulas::Kept<Math::IFunction>() {
  return functions_;
}

template <>
CPrePassFormulas::TKept<Math::IBinaryFunction>& CPrePassFormulas::Kept<Math::IBinaryFunction>() {
  return binaryFunctions_;
}

template <class T>
void CPrePassFormulas::Keep(char const* text, char const* x, char const* y, TFormula<T> formula) {
  if (text == nullptr || formula == nullptr) return;
  Kept<T>()[Key(text, x, y)].push_back(std::move(formula));
}

template <class T>
CPrePassFormulas::TFormula<T> CPrePassFormulas::Take(char const* text, char const* x, char const* y) {
  if (text == nullptr) return nullptr;
  TKept<T>& kept = Kept<T>();
  // Spares copying a long text into a key when nothing of this kind is kept.
  if (kept.empty()) return nullptr;
  auto const found = kept.find(Key(text, x, y));
  if (found == kept.end()) return nullptr;
  TFormula<T> formula = std::move(found->second.back());
  found->second.pop_back();
  // No empty list stays in the map, which is why back() above can be called on whatever find
  // returns.
  if (found->second.empty()) kept.erase(found);
  return formula;
}

void CPrePassFormulas::Clear() {
  constants_.clear();
  functions_.clear();
  binaryFunctions_.clear();
}

// The template bodies are visible only in this source, so other sources can link just the kinds
// instantiated here.
template void CPrePassFormulas::Keep(char const*, char const*, char const*, TFormula<Math::IConstant>);
template void CPrePassFormulas::Keep(char const*, char const*, char const*, TFormula<Math::IFunction>);
template void CPrePassFormulas::Keep(char const*, char const*, char const*, TFormula<Math::IBinaryFunction>);
template CPrePassFormulas::TFormula<Math::IConstant> CPrePassFormulas::Take(char const*, char const*,
                                                                            char const*);
template CPrePassFormulas::TFormula<Math::IFunction> CPrePassFormulas::Take(char const*, char const*,
                                                                            char const*);
template CPrePassFormulas::TFormula<Math::IBinaryFunction> CPrePassFormulas::Take(char const*, char const*,
                                                                                  char const*);

}  // namespace Omber::AppEngine
