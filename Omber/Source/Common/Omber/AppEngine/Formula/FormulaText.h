#pragma once
// The function objects that CFormulaBuilder returns: a function built from
// formula text that stores itself as that text and its variable names, and
// is rebuilt from them when read.
//
// The function tree a formula builds nests one object per operator (a chain
// of 1,000 subtractions is 1,000 levels deep), far below what a stored form
// may nest (kMaxNestedObjectsDepth, which bounds what a reader of outside
// input recurses); the text is one flat attribute, so every formula that
// builds can be written and read back to the same formula, whatever its
// depth and wherever it is stored.
//
// Stored form: "formula" (the text), and the variable names the class uses
// ("x" for a curve, "x" and "y" for a surface). Reading rebuilds the function
// through CFormulaBuilder, within its limits, as a step of the calling
// thread's current work (CWorkBudget). A text that does not build, a full
// stream without it, or a read once that work is past its deadline fails
// the read: a full stream then gives the class's default (the formula "0"),
// an incremental one keeps the function it had.
//
// Threads: as every function object (Math/Function.h): f may run on any
// thread while nobody changes the object; the rest allocates.

#include <Omber/Math/Function.h>

#include <memory>
#include <string>

namespace Omber::AppEngine {

template <class T, int Names>
class TFormulaText : public virtual T {
 public:
  std::string const& GetFormula() const { return formula_; }
  // Gives the built function up to the caller; the holder is then only fit
  // to be destroyed.
  std::unique_ptr<T> TakeBuilt() { return std::move(built_); }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

 protected:
  TFormulaText(std::string formula, std::string x, std::string y, T* built)
      : formula_(std::move(formula)), x_(std::move(x)), y_(std::move(y)), built_(built) {}
  TFormulaText(TFormulaText const& other)
      : formula_(other.formula_), x_(other.x_), y_(other.y_), built_(other.built_->Clone()) {}

  std::string formula_;
  std::string x_;
  std::string y_;
  std::unique_ptr<T> built_;  // never null
};

class CFormulaConstant final : public TFormulaText<Math::IConstant, 0> {
 public:
  // The formula "0".
  CFormulaConstant();
  // Keeps `built` (owned, not null), built from `formula`.
  CFormulaConstant(std::string formula, Math::IConstant* built)
      : TFormulaText(std::move(formula), {}, {}, built) {}
  double f() const override { return built_->f(); }
  Math::IConstant* Clone() const override { return new CFormulaConstant(*this); }
  char const* GetType() const override;
};

class CFormulaFunction final : public TFormulaText<Math::IFunction, 1> {
 public:
  CFormulaFunction();
  CFormulaFunction(std::string formula, std::string variable, Math::IFunction* built)
      : TFormulaText(std::move(formula), std::move(variable), {}, built) {}
  double f(double x) const override { return built_->f(x); }
  Math::IFunction* Clone() const override { return new CFormulaFunction(*this); }
  char const* GetType() const override;
};

class CFormulaBinaryFunction final : public TFormulaText<Math::IBinaryFunction, 2> {
 public:
  CFormulaBinaryFunction();
  CFormulaBinaryFunction(std::string formula, std::string x, std::string y, Math::IBinaryFunction* built)
      : TFormulaText(std::move(formula), std::move(x), std::move(y), built) {}
  double f(double x, double y) const override { return built_->f(x, y); }
  Math::IBinaryFunction* Clone() const override { return new CFormulaBinaryFunction(*this); }
  char const* GetType() const override;
};

}  // namespace Omber::AppEngine

OMBER_DECLARE_TYPE_INFO(Omber::AppEngine::CFormulaConstant);
OMBER_DECLARE_TYPE_INFO(Omber::AppEngine::CFormulaFunction);
OMBER_DECLARE_TYPE_INFO(Omber::AppEngine::CFormulaBinaryFunction);
