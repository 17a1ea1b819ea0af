#pragma once
// CPrePassFormulas: the parametrised formulas that the model factory's pre-pass built, kept for its
// full pass. Both passes build the formula of a formula element or trigger condition (the pre-pass
// to record the names it leaves to be bound, the full pass to make the object), and the parse and
// build of a long formula cost far more than the rest of its element: the full pass takes what the
// pre-pass built of the same text with the same variables instead of building it again. A build
// depends on nothing else, and the pre-pass only reads what it built, so what the full pass takes
// is what it would have built. Only formulas that built are kept: a text that does not build is
// built again, and says so again.
//
// Memory: a kept formula is a formula the full pass builds and, as a rule, keeps in its model; the
// full pass takes each one, and whatever it did not take goes at the end of the model (Clear).
//
// Thread safety: the thread that builds the model.

#include <Omber/AppEngine/Formula/FormulaParametrizedFunction.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Omber::AppEngine {

// A new build of `text` as a parametrised formula of the variables `x` and `y`: a constant reads
// neither, a curve only `x` (CFormulaBuilder). Null when it does not build.
template <class T>
std::unique_ptr<Math::TIParametrizedFunction<T>> BuildParametrizedFormula(char const* text, char const* x,
                                                                          char const* y);

class CPrePassFormulas {
 public:
  template <class T>
  using TFormula = std::unique_ptr<Math::TIParametrizedFunction<T>>;

  // Keeps `formula`, built of `text` with the variables `x` and `y` (null: none); a null formula
  // or text is not kept.
  template <class T>
  void Keep(char const* text, char const* x, char const* y, TFormula<T> formula);
  // A formula kept for the same text and variables, handed over (each kept formula once); null
  // when there is none.
  template <class T>
  TFormula<T> Take(char const* text, char const* x, char const* y);
  void Clear();

 private:
  template <class T>
  using TKept = std::unordered_map<std::string, std::vector<TFormula<T>>>;

  template <class T>
  TKept<T>& Kept();

  TKept<Math::IConstant> constants_;
  TKept<Math::IFunction> functions_;
  TKept<Math::IBinaryFunction> binaryFunctions_;
};

}  // namespace Omber::AppEngine
