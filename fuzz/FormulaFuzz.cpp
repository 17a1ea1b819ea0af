// The formula language: any text parses or fails cleanly; a function built
// from it writes its stored form, which rebuilds a function of the same
// values.
//
// Input: the formula text.

#include "FuzzSupport.h"

#include <Omber/AppEngine/Formula/FormulaBuilder.h>
#include <Omber/AppEngine/Formula/FormulaSyntax.h>
#include <Omber/Serialization/TypeSerializer.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

using Omber::AppEngine::CFormulaBuilder;
using Omber::AppEngine::CFormulaSyntax;
using Omber::Serialization::CMemDataObject;
using Omber::Serialization::CTypeSerializer;
using Omber::Serialization::TRuntimeDeSerializer;
using namespace OmberFuzz;

namespace {

// Two NaNs match whatever their payload; other values compare by bits, so 0.0 and -0.0 differ here
// although == calls them equal.
bool SameValue(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// The function's stored form rebuilds a function with the same values.
template <class T, class F>
void CheckStoredForm(T const& function, F&& valuesOf) {
  CMemDataObject stored;
  // A function that declines to be stored ends the check quietly; from here on, each failure to
  // read back or rebuild aborts.
  if (!stored.WriteAttribute("f", CTypeSerializer(&function))) return;
  T* rebuilt = nullptr;
  // The reader fills the pointer through its address, so ownership is taken after the read, once
  // the pointer has its final value.
  TRuntimeDeSerializer<T> reader(&rebuilt);
  Check(stored.ReadAttribute("f", reader), "a function's stored form reads back");
  std::unique_ptr<T> owned(rebuilt);
  Check(rebuilt != nullptr, "a function's stored form rebuilds a function");
  valuesOf(function, *rebuilt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  // Fuzz input has no ending zero; the copy adds one and must outlive every use of the pointer
  // into it.
  std::string const text(reinterpret_cast<char const*>(data), size);
  char const* formula = text.c_str();

  CFormulaSyntax syntax(formula);
  // The tree is asked for only after the syntax proved valid; its text is dropped, as running the
  // printer is the test.
  if (syntax.IsValid()) syntax.GetTree().ToStringTree();

  double const points[] = {0.0, 1.0, -2.5, 1e10};
  // A null result means that the text is no constant, which is a permitted outcome, so the block
  // is skipped.
  if (std::unique_ptr<Omber::Math::IConstant> constant{CFormulaBuilder::BuildConstant(formula)})
    CheckStoredForm(*constant, [](auto const& a, auto const& b) {
      Check(SameValue(a.f(), b.f()), "a rebuilt constant has the same value");
    });
  if (std::unique_ptr<Omber::Math::IFunction> curve{CFormulaBuilder::BuildFunction(formula, "x")})
    CheckStoredForm(*curve, [&](auto const& a, auto const& b) {
      for (double x : points) Check(SameValue(a.f(x), b.f(x)), "a rebuilt curve has the same values");
    });
  if (std::unique_ptr<Omber::Math::IBinaryFunction> surface{
          CFormulaBuilder::BuildBinaryFunction(formula, "x", "y")})
    CheckStoredForm(*surface, [&](auto const& a, auto const& b) {
      // Pairing the four points gives 16 places, including both signs and the mixed magnitudes.
      for (double x : points)
        for (double y : points)
          Check(SameValue(a.f(x, y), b.f(x, y)), "a rebuilt surface has the same values");
    });
  // This form is evaluated but not stored and rebuilt; the function pointer is borrowed, so its
  // holder stays alive around the loop.
  if (std::unique_ptr<Omber::Math::TIParametrizedFunction<Omber::Math::IFunction>> parametrized{
          CFormulaBuilder::BuildParametrizedFunction(formula, "x")})
    if (Omber::Math::IFunction* function = parametrized->GetFunction())
      for (double x : points) function->f(x);
  return 0;
}
