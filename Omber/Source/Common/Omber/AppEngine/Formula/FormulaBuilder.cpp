/*
 * Parses formula text into a syntax tree and walks it depth first, building one function object
 * per node and passing each finished piece up to its parent, which takes it over. The walk is
 * written once as a template over the kind of result; a small traits struct supplies the object
 * classes, and virtual hooks decide what names and calls mean. Derived walkers add one or two
 * variables, and a further layer turns unknown names into parameters and slots of an owner object.
 * A failure is a null that each level hands on, so partial results are deleted on the way out. The
 * public entry points only choose a walker and turn exceptions into null.
 */
#include <Omber/AppEngine/Formula/FormulaBuilder.h>

#include <Omber/AppEngine/Formula/FormulaIf.h>
#include <Omber/AppEngine/Formula/FormulaSyntax.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Ownership.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/Math/BinaryFunctionComposition.h>
#include <Omber/Math/BinaryFunctionObjectsLibrary.h>
#include <Omber/Math/BinaryFunctionsCombination.h>
#include <Omber/Math/ConstantComposition.h>
#include <Omber/Math/ConstantsCombination.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Math/FunctionsCombination.h>
#include <Omber/Math/FunctionsComposition.h>

#include <cstring>
#include <memory>
#include <numbers>

namespace Omber::AppEngine {

namespace {

using Math::CBinaryFunctionProxy;
using Math::CFunctionProxy;
using Math::IBinaryFunction;
using Math::IConstant;
using Math::IFunction;

// What differs between the three kinds of result: the constant that holds a
// number, how a function of one variable is applied to a result, how two
// results are joined by a function of two variables, and the conditional.
// Each operation takes the parts over only when it succeeds.
template <class T>
struct TResultKind;

template <>
struct TResultKind<IConstant> {
  using Constant = Math::CConstant;
  using If = Math::CConstantsIf;

  static IConstant* Compose(std::unique_ptr<IFunction>& function, std::unique_ptr<IConstant>& child) {
    // The parts are released only after the constructor has returned. If the allocation throws,
    // the unique_ptrs still hold both parts and delete them.
    IConstant* const result = new Math::CConstantComposition(*function, *child, Core::kOwned);
    function.release();
    child.release();
    return result;
  }
  static IConstant* Combine(std::unique_ptr<IConstant>& left, std::unique_ptr<IConstant>& right,
                            std::unique_ptr<IBinaryFunction>& function) {
    IConstant* const result = new Math::CConstantsCombination(*left, *right, *function, Core::kOwned);
    left.release();
    right.release();
    function.release();
    return result;
  }
};

template <>
struct TResultKind<IFunction> {
  using Constant = Math::CConstantFunction;
  using If = Math::CFunctionsIf;

  // A chain of two: the inner formula first, the function applied to it second.
  static IFunction* Compose(std::unique_ptr<IFunction>& function, std::unique_ptr<IFunction>& child) {
    // The composition takes its parts one index at a time instead of through its constructor. For
    // sin(x^2) index 0 gets x^2 and index 1 the sine, so swapping them would build sin(x)^2.
    auto* const result = new Math::CFunctionsComposition(2, Core::kOwned);
    result->SetFunctionAt(0, child.release());
    result->SetFunctionAt(1, function.release());
    return result;
  }
  static IFunction* Combine(std::unique_ptr<IFunction>& left, std::unique_ptr<IFunction>& right,
                            std::unique_ptr<IBinaryFunction>& function) {
    IFunction* const result = new Math::CFunctionsCombination(*left, *right, *function, Core::kOwned);
    left.release();
    right.release();
    function.release();
    return result;
  }
};

template <>
struct TResultKind<IBinaryFunction> {
  using Constant = Math::CConstantBinaryFunction;
  using If = Math::CBinaryFunctionsIf;

  // The outer function has one variable and the inner result two: in sqrt(x+y) the square root is
  // applied to the single value that the surface x+y gives.
  static IBinaryFunction* Compose(std::unique_ptr<IFunction>& function,
                                  std::unique_ptr<IBinaryFunction>& child) {
    IBinaryFunction* const result = new Math::CBinaryFunctionComposition(*function, *child, Core::kOwned);
    function.release();
    child.release();
    return result;
  }
  // All three parts have the same type here, so the compiler cannot catch a swapped argument. The
  // order is left operand, right operand, joining function, and it matters for operators such as -
  // and /.
  static IBinaryFunction* Combine(std::unique_ptr<IBinaryFunction>& left,
                                  std::unique_ptr<IBinaryFunction>& right,
                                  std::unique_ptr<IBinaryFunction>& function) {
    IBinaryFunction* const result =
        new Math::CBinaryFunctionsCombination(*left, *right, *function, Core::kOwned);
    left.release();
    right.release();
    function.release();
    return result;
  }
};

// The library object behind each binary operator; null for other nodes.
IBinaryFunction const* OperatorFunction(EFormulaToken token) {
  namespace Lib = Math::BinaryFunctionObjectsLibrary;
  // The pointers returned refer to shared library objects. A result deletes its parts, so the
  // caller has to clone the object before handing it to one.
  switch (token) {
    case EFormulaToken::kOr:
      return &Lib::Or();
    case EFormulaToken::kAnd:
      return &Lib::And();
    case EFormulaToken::kEquals:
      return &Lib::Equality();
    case EFormulaToken::kNotEquals:
      return &Lib::NotEqual();
    case EFormulaToken::kLowerThan:
      return &Lib::LowerThan();
    case EFormulaToken::kLowerThanEqual:
      return &Lib::LowerThanEqual();
    case EFormulaToken::kGreaterThan:
      return &Lib::GreaterThan();
    case EFormulaToken::kGreaterThanEqual:
      return &Lib::GreaterThanEqual();
    case EFormulaToken::kPlus:
      return &Lib::Sum();
    case EFormulaToken::kMinus:
      return &Lib::Difference();
    case EFormulaToken::kMult:
      return &Lib::Product();
    case EFormulaToken::kDiv:
      return &Lib::Division();
    case EFormulaToken::kMod:
      return &Lib::Modulo();
    case EFormulaToken::kPow:
      return &Lib::Power();
    default:
      return nullptr;
  }
}

// The built-in functions of one argument; null for any other name.
IFunction const* UnaryNamedFunction(char const* name) {
  namespace Lib = Math::FunctionObjectsLibrary;
  struct SEntry {
    char const* name;
    // Holding the accessor instead of the object lets the table be constexpr and calls the
    // accessor only for the name that matches.
    IFunction const& (*function)();
  };
  static constexpr SEntry kEntries[] = {
      {"exp", &Lib::Exp},   {"log", &Lib::Log},         {"cosh", &Lib::Cosh}, {"sinh", &Lib::Sinh},
      {"tanh", &Lib::Tanh}, {"sqrt", &Lib::SquareRoot}, {"cos", &Lib::Cos},   {"sin", &Lib::Sin},
      {"tan", &Lib::Tan},   {"floor", &Lib::Floor},     {"ceil", &Lib::Ceil}, {"round", &Lib::Round},
      {"abs", &Lib::Abs},
  };
  // The comparison is case-sensitive and covers the whole name, so "Sin" does not find "sin".
  for (SEntry const& entry : kEntries)
    if (std::strcmp(entry.name, name) == 0) return &entry.function();
  return nullptr;
}

// The built-in functions of two arguments; null for any other name.
IBinaryFunction const* BinaryNamedFunction(char const* name) {
  namespace Lib = Math::BinaryFunctionObjectsLibrary;
  if (std::strcmp(name, "min") == 0) return &Lib::Min();
  if (std::strcmp(name, "max") == 0) return &Lib::Max();
  if (std::strcmp(name, "bitvalue") == 0) return &Lib::BitValue();
  return nullptr;
}

// The walk over a syntax tree that builds a result of kind T. Each operation
// returns a new object or null; the parts of a failed node are deleted. The
// shared library objects are only ever cloned into a result.
template <class T>
class TLocalFormulaBuilder {
 public:
  using Kind = TResultKind<T>;
  using Result = std::unique_ptr<T>;

  // Parses and walks the formula; null on any failure.
  T* BuildFunction(char const* formula) {
    if (formula == nullptr) return nullptr;
    // Whatever the parser or the walk throws, a failed allocation included, ends as null. The
    // parts built so far sit in unique_ptrs on the walk's stack and are deleted while it unwinds.
    try {
      CFormulaSyntax syntax(formula);
      if (!syntax.IsValid()) return nullptr;
      // Ownership leaves the unique_ptr only here, once the whole tree is built; a failed walk
      // releases an empty pointer, which is the null the caller expects.
      return TreeToFunction(syntax.GetTree()).release();
    } catch (...) {
      return nullptr;
    }
  }

 protected:
  // A name that stands alone (a PARAM node): pi, or what the derived walkers
  // make of it.
  virtual Result TreeToParam(CFormulaNode node) {
    // The name is the text of the node's single child, not of the node itself.
    if (node.GetChildCount() != 1) return nullptr;
    if (std::strcmp(node.GetChild(0).GetText(), "pi") == 0) return MakeConstant(std::numbers::pi);
    return nullptr;
  }

  // The function applied to the node's only child; takes the function over.
  virtual Result UnaryTreeToComposedFunction(CFormulaNode node, std::unique_ptr<IFunction> function) {
    // The function arrives by value, so each early return deletes it. Compose empties both
    // pointers when it succeeds, which leaves nothing to delete twice.
    if (node.GetChildCount() != 1) return nullptr;
    Result child = TreeToFunction(node.GetChild(0));
    if (!child) return nullptr;
    return Result(Kind::Compose(function, child));
  }

  // Null for an unknown name is what lets the parametrised walker try a slot next; in a plain
  // build it fails the formula.
  virtual Result TreeToUnaryNamedFunction(CFormulaNode node) {
    IFunction const* const function = UnaryNamedFunction(node.GetText());
    if (function == nullptr) return nullptr;
    return UnaryTreeToComposedFunction(node, std::unique_ptr<IFunction>(function->Clone()));
  }

  virtual Result TreeToBinaryNamedFunction(CFormulaNode node) {
    IBinaryFunction const* const function = BinaryNamedFunction(node.GetText());
    if (function == nullptr) return nullptr;
    return BinaryTreeToCombinedFunction(node, std::unique_ptr<IBinaryFunction>(function->Clone()));
  }

  // Only if(condition, a, b) takes three arguments.
  virtual Result TreeToTernaryNamedFunction(CFormulaNode node) {
    if (std::strcmp(node.GetText(), "if") != 0 || node.GetChildCount() != 3) return nullptr;
    // Both branches are built although evaluation picks one, so an error in either fails the
    // formula. For if(x > 2, x, 0) the parts are x > 2, x and 0: at x = 3 the condition is 1 and
    // the result 3, at x = 1 the condition is 0 and the result 0.
    Result func1 = TreeToFunction(node.GetChild(0));
    if (!func1) return nullptr;
    Result func2 = TreeToFunction(node.GetChild(1));
    if (!func2) return nullptr;
    Result func3 = TreeToFunction(node.GetChild(2));
    if (!func3) return nullptr;
    // For a moment the new object and the three pointers hold the same parts. The releases follow
    // directly and cannot throw, so no part is deleted twice.
    Result result(new typename Kind::If(*func1, *func2, *func3, Core::kOwned));
    func1.release();
    func2.release();
    func3.release();
    return result;
  }

  // Each node is a step of the calling thread's current work: past its deadline the walk stops,
  // and the build fails.
  Result TreeToFunction(CFormulaNode node) {
    if (!Core::CWorkBudget::CheckCurrentDeadline()) return nullptr;
    switch (node.GetToken()) {
      case EFormulaToken::kParam:
        return TreeToParam(node);
      // The prefix minus has its own token and one child, unlike kMinus with two. In -2^2 the
      // power node's left child is this node, giving -2, and the power then gives 4.
      case EFormulaToken::kNegate:
        return UnaryTreeToComposedFunction(
            node, std::unique_ptr<IFunction>(Math::FunctionObjectsLibrary::Negate().Clone()));
      case EFormulaToken::kNot:
        return UnaryTreeToComposedFunction(
            node, std::unique_ptr<IFunction>(Math::FunctionObjectsLibrary::Not().Clone()));
      // Integers become doubles too, so those beyond 2^53 can lose their last digits. A text that
      // does not convert fails the build.
      case EFormulaToken::kInteger:
      case EFormulaToken::kFloat: {
        double value = 0.0;
        if (!Core::CCharString(node.GetText()).ToDouble(value)) return nullptr;
        return MakeConstant(value);
      }
      case EFormulaToken::kBoolean:
        return MakeConstant(std::strcmp(node.GetText(), "true") == 0 ? 1.0 : 0.0);
      case EFormulaToken::kIdent:
        // The number of arguments picks the table before the name is looked at. min(a) is
        // therefore searched among the one-argument functions and not found: a plain build fails,
        // a parametrised one makes a one-argument slot named "min". Calls with no argument or more
        // than three fail in both.
        switch (node.GetChildCount()) {
          case 1:
            return TreeToUnaryNamedFunction(node);
          case 2:
            return TreeToBinaryNamedFunction(node);
          case 3:
            return TreeToTernaryNamedFunction(node);
          default:
            return nullptr;
        }
      default:
        break;
    }
    // The tokens left over are the binary operators and the literals that have no numeric value.
    // For x - 1 the lookup gives the difference, which joins the results for x and 1: at x = 5
    // that is 4.
    IBinaryFunction const* const function = OperatorFunction(node.GetToken());
    if (function == nullptr) return nullptr;  // string and date-time literals never build
    return BinaryTreeToCombinedFunction(node, std::unique_ptr<IBinaryFunction>(function->Clone()));
  }

  // The node's two children joined by the function; takes the function over.
  Result BinaryTreeToCombinedFunction(CFormulaNode node, std::unique_ptr<IBinaryFunction> function) {
    if (node.GetChildCount() != 2) return nullptr;
    // The left operand is walked first, so names are registered with a parametrised owner in
    // reading order, and a failure on the left skips the right.
    Result left = TreeToFunction(node.GetChild(0));
    if (!left) return nullptr;
    Result right = TreeToFunction(node.GetChild(1));
    if (!right) return nullptr;
    return Result(Kind::Combine(left, right, function));
  }

  // Nothing is folded in the walk: 2*3 stays a product over two constant objects and is computed
  // at evaluation.
  static Result MakeConstant(double value) { return Result(new typename Kind::Constant(value)); }
};

using CConstantFormulaBuilder = TLocalFormulaBuilder<IConstant>;

// Walker for curves: the variable's name becomes the identity function, and other names go to the
// base walker.
class CFunctionFormulaBuilder : public TLocalFormulaBuilder<IFunction> {
 public:
  explicit CFunctionFormulaBuilder(char const* variable) : variable_(variable != nullptr ? variable : "") {}

 protected:
  Result TreeToParam(CFormulaNode node) override {
    // The variable is tested before the base walker sees the name, so a curve whose variable is
    // called "pi" hides the constant.
    if (node.GetChildCount() == 1 && std::strcmp(node.GetChild(0).GetText(), variable_.GetChar()) == 0)
      return Result(Math::FunctionObjectsLibrary::Identity().Clone());
    // The qualified call bypasses virtual dispatch; an unqualified one would call this override
    // again without end.
    return TLocalFormulaBuilder::TreeToParam(node);
  }

 private:
  Core::CCharString variable_;
};

// Walker for surfaces: the two names become the library functions that return the first and the
// second argument. With the names u and v, the formula u - v at (5, 2) gives 3.
class CBinaryFunctionFormulaBuilder : public TLocalFormulaBuilder<IBinaryFunction> {
 public:
  CBinaryFunctionFormulaBuilder(char const* x, char const* y)
      : x_(x != nullptr ? x : ""), y_(y != nullptr ? y : "") {}

 protected:
  Result TreeToParam(CFormulaNode node) override {
    if (node.GetChildCount() == 1) {
      char const* const name = node.GetChild(0).GetText();
      if (std::strcmp(name, x_.GetChar()) == 0)
        return Result(Math::BinaryFunctionObjectsLibrary::X().Clone());
      if (std::strcmp(name, y_.GetChar()) == 0)
        return Result(Math::BinaryFunctionObjectsLibrary::Y().Clone());
    }
    return TLocalFormulaBuilder::TreeToParam(node);
  }

 private:
  Core::CCharString x_;
  Core::CCharString y_;
};

// The walker of kind Base that turns free names into parameters and calls of
// unknown one- and two-argument functions into slots, registered with the
// parametrised function under construction.
template <class Base, class T>
class TParametrizedFunctionFormulaBuilder : public Base {
 public:
  using Result = std::unique_ptr<T>;
  using Owner = Math::TParametrizedFunction<T>;

  // The names go on unchanged to the base walker's constructor: none for a constant, one for a
  // curve, two for a surface.
  template <class... Names>
  explicit TParametrizedFunctionFormulaBuilder(Owner& owner, Names... names)
      : Base(names...), owner_(owner) {}

 protected:
  Result TreeToParam(CFormulaNode node) override {
    // The base walker goes first, so the variables and pi do not turn into parameters.
    if (Result known = Base::TreeToParam(node)) return known;
    if (node.GetChildCount() != 1) return nullptr;
    char const* const name = node.GetChild(0).GetText();
    // The owner registers nothing under an empty name, so such a parameter could never be set; the
    // build fails instead.
    if (*name == '\0') return nullptr;
    // Each occurrence gets its own object. In a*x + a two constants are registered under "a";
    // SetParam("a", 3) sets both, and at x = 2 the result is 9.
    auto parameter = std::make_unique<typename Owner::Parameter>(0.0);
    owner_.AddParam(name, *parameter);
    return Result(parameter.release());
  }

  Result TreeToUnaryNamedFunction(CFormulaNode node) override {
    if (Result known = Base::TreeToUnaryNamedFunction(node)) return known;
    char const* const name = node.GetText();
    if (*name == '\0') return nullptr;
    auto slot = std::make_unique<CFunctionProxy>();
    // The slot is registered before its argument is walked, so in g(g(x)) the outer slot comes
    // first in the list. When the slots are filled, the first one owns the clone and the others
    // refer to it.
    owner_.AddFunction(name, *slot);
    // Moving the unique_ptr leaves the slot at the same address, so the pointer just registered
    // still holds. The this-> is required because the method comes from a template-dependent base.
    return this->UnaryTreeToComposedFunction(node, std::move(slot));
  }

  Result TreeToBinaryNamedFunction(CFormulaNode node) override {
    if (Result known = Base::TreeToBinaryNamedFunction(node)) return known;
    char const* const name = node.GetText();
    if (*name == '\0') return nullptr;
    auto slot = std::make_unique<CBinaryFunctionProxy>();
    // Two-argument slots have their own list, so g(x) and g(x, y) in one formula are bound
    // separately, by SetFunction and SetBinaryFunction.
    owner_.AddBinaryFunction(name, *slot);
    return this->BinaryTreeToCombinedFunction(node, std::move(slot));
  }

 private:
  // Must outlive the walker, which registers pointers in it throughout the walk.
  Owner& owner_;
};

// Builds the formula into a new parametrised function with the walker W;
// null when the formula does not build.
template <class T, class W, class... Names>
Math::TIParametrizedFunction<T>* BuildParametrized(char const* formula, Names... names) {
  try {
    // Created before the walker that refers to it, and so destroyed after it.
    auto parametrized = std::make_unique<Math::TParametrizedFunction<T>>();
    W walker(*parametrized, names...);
    T* const function = walker.BuildFunction(formula);
    // After a failed walk the lists may still point at deleted parts. The owner is destroyed on
    // this return, and its destructor clears the lists without following the pointers.
    if (function == nullptr) return nullptr;
    // This overload installs the whole expression, while the one that also takes a name fills
    // slots. The expression holds the registered parts, so both now share the owner's lifetime.
    parametrized->SetFunction(*function);
    return parametrized.release();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

// With no variable to match, pi is the only name this build accepts.
IConstant* CFormulaBuilder::BuildConstant(char const* formula) {
  try {
    CConstantFormulaBuilder walker;
    return walker.BuildFunction(formula);
  } catch (...) {
    return nullptr;
  }
}

IFunction* CFormulaBuilder::BuildFunction(char const* formula, char const* variable) {
  // The walk catches its own exceptions; this block covers the construction of the walker, which
  // stores the name.
  try {
    CFunctionFormulaBuilder walker(variable);
    return walker.BuildFunction(formula);
  } catch (...) {
    return nullptr;
  }
}

IBinaryFunction* CFormulaBuilder::BuildBinaryFunction(char const* formula, char const* x, char const* y) {
  try {
    CBinaryFunctionFormulaBuilder walker(x, y);
    return walker.BuildFunction(formula);
  } catch (...) {
    return nullptr;
  }
}

// No names are passed, so each name except pi becomes a parameter: a + 1 evaluates to 1 until
// SetParam("a", 4) makes it 5.
Math::TIParametrizedFunction<IConstant>* CFormulaBuilder::BuildParametrizedConstant(char const* formula) {
  return BuildParametrized<IConstant,
                           TParametrizedFunctionFormulaBuilder<CConstantFormulaBuilder, IConstant>>(formula);
}

Math::TIParametrizedFunction<IFunction>* CFormulaBuilder::BuildParametrizedFunction(char const* formula,
                                                                                    char const* variable) {
  return BuildParametrized<IFunction,
                           TParametrizedFunctionFormulaBuilder<CFunctionFormulaBuilder, IFunction>>(formula,
                                                                                                    variable);
}

Math::TIParametrizedFunction<IBinaryFunction>* CFormulaBuilder::BuildParametrizedBinaryFunction(
    char const* formula, char const* x, char const* y) {
  return BuildParametrized<
      IBinaryFunction, TParametrizedFunctionFormulaBuilder<CBinaryFunctionFormulaBuilder, IBinaryFunction>>(
      formula, x, y);
}

// Checks the limits without building, so an empty answer does not mean that the formula is valid.
std::string CFormulaBuilder::GetLimitError(char const* formula) {
  return CFormulaSyntax::CheckLimits(formula);
}

}  // namespace Omber::AppEngine
