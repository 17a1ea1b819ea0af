/*
 * Stores constants, one-argument functions and two-argument functions as the formula text they
 * came from, and builds them again from that text when read. Writing emits the formula and its
 * argument names. Reading hands them to CFormulaBuilder, strips the text holder that the result
 * may come in, and keeps the bare function in built_ beside the text. Text and function change
 * together: a failed full read falls back to the formula "0", while a failed incremental read
 * changes nothing.
 */
#include <Omber/AppEngine/Formula/FormulaText.h>

#include <Omber/AppEngine/Formula/FormulaBuilder.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/Math/Constant.h>
#include <Omber/Math/ConstantBinaryFunction.h>
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Runtime/ObjectFactory.h>

OMBER_REGISTER_FUNCTION_CLASS(Omber::AppEngine::CFormulaConstant, Omber::Math::IConstant, "CFormulaConstant",
                              "{080a383f-2d15-4fca-b12a-71568c1af7aa}");
OMBER_REGISTER_FUNCTION_CLASS(Omber::AppEngine::CFormulaFunction, Omber::Math::IFunction, "CFormulaFunction",
                              "{6de07752-0ea6-4865-9ff8-4c8a1611e91d}");
OMBER_REGISTER_FUNCTION_CLASS(Omber::AppEngine::CFormulaBinaryFunction, Omber::Math::IBinaryFunction,
                              "CFormulaBinaryFunction", "{7b2f2f62-15ec-476a-b9b9-aef85850ae30}");

namespace Omber::AppEngine {

namespace {

// Reads a text attribute into `text`; false (and `text` untouched) when absent.
bool ReadText(Serialization::IReadDataStream const& stream, char const* name, std::string& text) {
  char* value = nullptr;
  if (!stream.ReadAttribute(name, value)) return false;
  // Takes ownership of the array before the copy, so that it is freed even if the string
  // assignment throws.
  std::unique_ptr<char[]> const owned(value);
  text = value != nullptr ? value : "";
  return true;
}

// The function the builder makes of the text, without its text holder; null
// when it does not build.
template <class T>
std::unique_ptr<T> Rebuild(std::string const& formula, std::string const& x, std::string const& y);

// Takes ownership of `result`. When the builder returned a text holder, its inner function is
// moved out and the emptied holder dies on return; otherwise a reading holder would hold another
// holder, which holds the function. A null result fails the cast and comes back as null.
template <class Holder, class T>
std::unique_ptr<T> Unwrap(T* result) {
  std::unique_ptr<T> owned(result);
  auto* const holder = dynamic_cast<Holder*>(owned.get());
  if (holder == nullptr) return owned;
  return holder->TakeBuilt();
}

template <>
std::unique_ptr<Math::IConstant> Rebuild<Math::IConstant>(std::string const& formula, std::string const&,
                                                          std::string const&) {
  return Unwrap<CFormulaConstant>(CFormulaBuilder::BuildConstant(formula.c_str()));
}

template <>
std::unique_ptr<Math::IFunction> Rebuild<Math::IFunction>(std::string const& formula, std::string const& x,
                                                          std::string const&) {
  return Unwrap<CFormulaFunction>(CFormulaBuilder::BuildFunction(formula.c_str(), x.c_str()));
}

template <>
std::unique_ptr<Math::IBinaryFunction> Rebuild<Math::IBinaryFunction>(std::string const& formula,
                                                                      std::string const& x,
                                                                      std::string const& y) {
  return Unwrap<CFormulaBinaryFunction>(
      CFormulaBuilder::BuildBinaryFunction(formula.c_str(), x.c_str(), y.c_str()));
}

// What the formula "0" builds, made directly: a default is there whatever the current work's
// deadline.
template <class T>
T* BuildZero();

template <>
Math::IConstant* BuildZero<Math::IConstant>() {
  return new Math::CConstant(0.0);
}

template <>
Math::IFunction* BuildZero<Math::IFunction>() {
  return new Math::CConstantFunction(0.0);
}

template <>
Math::IBinaryFunction* BuildZero<Math::IBinaryFunction>() {
  return new Math::CConstantBinaryFunction(0.0);
}

}  // namespace

template <class T, int Names>
bool TFormulaText<T, Names>::SerializeTo(Serialization::IWriteDataStream& stream) const {
  // The results are combined with &=, which does not short-circuit, so the names are still written
  // after a failed formula.
  bool result = stream.WriteAttribute("formula", formula_.c_str());
  if (Names > 0) result &= stream.WriteAttribute("x", x_.c_str());
  if (Names > 1) result &= stream.WriteAttribute("y", y_.c_str());
  return result;
}

template <class T, int Names>
bool TFormulaText<T, Names>::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  // Works on copies of the current values: an attribute absent from an incremental stream keeps
  // its present value in the rebuild, and a failure leaves the members as they were.
  std::string formula = formula_;
  std::string x = x_;
  std::string y = y_;
  bool read = ReadText(stream, "formula", formula);
  // ReadText must stay on the left of ||: with the operands swapped, an incremental stream would
  // skip the read and ignore a new name.
  if (Names > 0) read &= ReadText(stream, "x", x) || stream.IsIncremental();
  if (Names > 1) read &= ReadText(stream, "y", y) || stream.IsIncremental();
  std::unique_ptr<T> built;
  // A stored form may hold many formulas: each rebuild is a step of the current work, and none is
  // built once that work is past its deadline.
  if ((read || stream.IsIncremental()) && Core::CWorkBudget::CheckCurrentDeadline())
    built = Rebuild<T>(formula, x, y);
  // Null here means that a full stream lacked an attribute, the text did not build, or the
  // deadline had passed.
  if (built == nullptr) {
    if (!stream.IsIncremental()) {
      // The class's default: the formula "0".
      formula_ = "0";
      built_.reset(BuildZero<T>());
    }
    return false;
  }
  formula_ = std::move(formula);
  x_ = std::move(x);
  y_ = std::move(y);
  built_ = std::move(built);
  return read;
}

// The member templates are defined in this source file, so other files link against these
// instantiations; another pairing of T and Names needs its own line here.
template class TFormulaText<Math::IConstant, 0>;
template class TFormulaText<Math::IFunction, 1>;
template class TFormulaText<Math::IBinaryFunction, 2>;

CFormulaConstant::CFormulaConstant() : TFormulaText("0", {}, {}, BuildZero<Math::IConstant>()) {}

char const* CFormulaConstant::GetType() const {
  return Runtime::TTypeInfo<CFormulaConstant>::id;
}

CFormulaFunction::CFormulaFunction() : TFormulaText("0", {}, {}, BuildZero<Math::IFunction>()) {}

char const* CFormulaFunction::GetType() const {
  return Runtime::TTypeInfo<CFormulaFunction>::id;
}

CFormulaBinaryFunction::CFormulaBinaryFunction()
    : TFormulaText("0", {}, {}, BuildZero<Math::IBinaryFunction>()) {}

char const* CFormulaBinaryFunction::GetType() const {
  return Runtime::TTypeInfo<CFormulaBinaryFunction>::id;
}

}  // namespace Omber::AppEngine
