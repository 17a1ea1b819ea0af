#pragma once

// CFormulaBuilder turns formula text into function objects: a constant, a
// curve (a function of one named variable) or a surface (a function of two
// named variables), each also in a parametrised form.
//
// The language: numbers (integers and decimals with a point, no exponent),
// true and false (1 and 0), pi, names, calls, the operators or/||, and/&&,
// =/==, !=/<>, <, <=, >, >=, +, -, *, /, % (floating-point remainder) and ^
// (power), from the loosest to the tightest binding and all left-associative,
// then the prefix minus and not/!, which apply to one primary only (-2^2 is
// 4). Comparisons and logical operators give 1 or 0; a value counts as true
// when it is neither 0 nor NaN. Built-in calls, by their number of
// arguments: exp, log, cosh, sinh, tanh, sqrt, cos, sin, tan, floor, ceil,
// round, abs; min, max, bitvalue; if(condition, a, b). String and date-time
// literals parse but never build.
//
// Names: the variables of a curve or surface are the names given (a null
// name counts as empty and matches nothing; when a surface's two names are
// the same, the name is the first variable). In a plain build any other name,
// and any unknown function, makes the build fail. In a parametrised build
// every other name becomes a parameter (0 until set) and every call of an
// unknown one- or two-argument function a slot, to be bound by name through
// TIParametrizedFunction.
//
// Failure: every failure gives null. A text with a character the lexer
// cannot read fails like a syntax error does; the parser writes its first
// diagnostic (naming the formula text) to the diagnostic log, and the caller
// reports the failure in its own log. A text over the limits of length,
// nesting or depth (FormulaSyntax.h: 65536 bytes, 256 levels of parentheses,
// calls and prefix operators, 1024 levels of tree) fails before it is parsed;
// GetLimitError names the limit, for the caller's report. A built function is
// stored in the function objects' own form (typed object attributes with
// their type ids); how deep that form nests is checked where it is stored,
// since most formulas (the values a skin's preprocessor evaluates once) are
// never stored: a model's curve or surface whose value would nest deeper than
// Serialization::kMaxStoredValueDepth is not written, and the save says so
// (DataModel/ModelValueSerializer.h).
//
// Deadline: every token lexed or parsed and every node built is a step of
// the calling thread's current work (Core::CWorkBudget). A build that runs
// or goes on once that work is past its deadline stops at its next step and
// fails, reporting nothing: the caller tells it from an invalid text by
// Core::CWorkBudget::IsCurrentPastDeadline and reports the deadline instead.
//
// Every result is a new object that the caller owns and deletes. The formula
// text is read in place and must stay valid only for the duration of a call.
//
// Thread safety: the builder has no state; builds may run on several threads
// at once. Not real-time safe (parses and allocates).

#include <Omber/AppEngine/Formula/FormulaParametrizedFunction.h>
#include <Omber/Math/Function.h>

#include <string>

namespace Omber::AppEngine {

class CFormulaBuilder {
 public:
  static Math::IConstant* BuildConstant(char const* formula);
  static Math::IFunction* BuildFunction(char const* formula, char const* variable);
  static Math::IBinaryFunction* BuildBinaryFunction(char const* formula, char const* x, char const* y);

  static Math::TIParametrizedFunction<Math::IConstant>* BuildParametrizedConstant(char const* formula);
  static Math::TIParametrizedFunction<Math::IFunction>* BuildParametrizedFunction(char const* formula,
                                                                                  char const* variable);
  static Math::TIParametrizedFunction<Math::IBinaryFunction>* BuildParametrizedBinaryFunction(
      char const* formula, char const* x, char const* y);

  // The limit a formula text is over, as a message naming it ("formula of
  // 70000 bytes is over the limit of 65536 bytes"); empty when the text is
  // within the limits or null. Reports nothing.
  static std::string GetLimitError(char const* formula);
};

}  // namespace Omber::AppEngine
