/*
 * Checks formulas whose unknown names become parameters or function slots that can be filled after
 * the build. CFormulaBuilder turns the text into a constant, curve or surface that the caller
 * owns, or returns null on failure. The tests list the ids found, bind values or functions by name
 * and evaluate through GetFunction, which reflects each new binding without another build.
 */
#include <Omber/AppEngine/Formula/FormulaBuilder.h>
#include <Omber/AppEngine/Formula/FormulaParametrizedFunction.h>

#include <Omber/Math/BinaryFunctionObjectsLibrary.h>
#include <Omber/Math/FunctionObjectsLibrary.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

using Omber::AppEngine::CFormulaBuilder;
using Omber::Math::IBinaryFunction;
using Omber::Math::IConstant;
using Omber::Math::IFunction;
using Omber::Math::TIParametrizedFunction;

namespace {

using Names = std::set<std::string>;

// Takes ownership of the iterator. The set would hide a repeated id, so the result of each
// insertion is checked too; the order of the ids is not.
Names Collect(Omber::Containers::IConstValueIterator<const char*>* iterator) {
  std::unique_ptr<Omber::Containers::IConstValueIterator<const char*>> owned(iterator);
  Names names;
  for (owned->First(); !owned->IsNull(); owned->Next()) EXPECT_TRUE(names.insert(owned->Item()).second);
  return names;
}

// Compares whole sets, so an unexpected id fails just as a missing one does.
template <class T>
void ExpectIds(TIParametrizedFunction<T>& function, const Names& params, const Names& functions,
               const Names& binaryFunctions) {
  EXPECT_EQ(Collect(function.BuildParamIdsIterator()), params);
  EXPECT_EQ(Collect(function.BuildFunctionIdsIterator()), functions);
  EXPECT_EQ(Collect(function.BuildBinaryFunctionIdsIterator()), binaryFunctions);
}

// A curve that counts its live instances: shows how many clones a
// parametrised function keeps and that it deletes them.
class CCountedSquare : public virtual IFunction {
 public:
  // Shared by all instances, so a test that uses it has to start and end at zero.
  static inline int live = 0;
  CCountedSquare() { ++live; }
  // Clone goes through this constructor. An implicit copy would not be counted, while its
  // destruction would still lower the counter.
  CCountedSquare(const CCountedSquare&) { ++live; }
  ~CCountedSquare() override { --live; }
  double f(double x) const override { return x * x; }
  IFunction* Clone() const override { return new CCountedSquare(*this); }
  const char* GetType() const override { return "{00000000-0000-0000-0000-000000000001}"; }
  bool SerializeTo(Omber::Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(Omber::Serialization::IReadDataStream const&) override { return true; }
};

TEST(FormulaParametrizedFunction, ParametersStartAtZeroAndAreSetByName) {
  std::unique_ptr<TIParametrizedFunction<IConstant>> formula(
      CFormulaBuilder::BuildParametrizedConstant("gain * 2"));
  ASSERT_NE(formula, nullptr);
  ExpectIds(*formula, {"gain"}, {}, {});
  ASSERT_NE(formula->GetFunction(), nullptr);
  EXPECT_EQ(formula->GetFunction()->f(), 0);
  EXPECT_TRUE(formula->SetParam("gain", 3));
  EXPECT_EQ(formula->GetFunction()->f(), 6);
  EXPECT_TRUE(formula->SetParam("gain", 3));  // unchanged value still counts as set
  // Names must match exactly, including case. Null and empty names are refused with false as well.
  EXPECT_FALSE(formula->SetParam("other", 1));
  EXPECT_FALSE(formula->SetParam("Gain", 1));
  EXPECT_FALSE(formula->SetParam(nullptr, 1));
  EXPECT_FALSE(formula->SetParam("", 1));
  // Still 3 * 2, so the refused calls changed nothing.
  EXPECT_EQ(formula->GetFunction()->f(), 6);
}

TEST(FormulaParametrizedFunction, OneNameReachesEveryOccurrence) {
  std::unique_ptr<TIParametrizedFunction<IConstant>> formula(
      CFormulaBuilder::BuildParametrizedConstant("a + a * b - band[1].freq"));
  ASSERT_NE(formula, nullptr);
  // The index and the dotted suffix belong to a single parameter name.
  ExpectIds(*formula, {"a", "b", "band[1].freq"}, {}, {});
  formula->SetParam("a", 2);
  formula->SetParam("b", 10);
  formula->SetParam("band[1].freq", 0.5);
  // 2 + 2 * 10 - 0.5 = 21.5, with one SetParam call serving both uses of a.
  EXPECT_EQ(formula->GetFunction()->f(), 21.5);
}

TEST(FormulaParametrizedFunction, VariablesAndPiAreNeverParameters) {
  std::unique_ptr<TIParametrizedFunction<IFunction>> curve(
      CFormulaBuilder::BuildParametrizedFunction("x * k + pi", "x"));
  ASSERT_NE(curve, nullptr);
  ExpectIds(*curve, {"k"}, {}, {});
  curve->SetParam("k", 2);
  // pi is added last in the formula and here, so the exact floating-point comparison holds.
  EXPECT_EQ(curve->GetFunction()->f(3), 6 + 3.141592653589793);

  std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> surface(
      CFormulaBuilder::BuildParametrizedBinaryFunction("u * v + w", "u", "v"));
  ASSERT_NE(surface, nullptr);
  ExpectIds(*surface, {"w"}, {}, {});
  surface->SetParam("w", 1);
  EXPECT_EQ(surface->GetFunction()->f(2, 3), 7);

  std::unique_ptr<TIParametrizedFunction<IConstant>> constant(
      CFormulaBuilder::BuildParametrizedConstant("pi"));
  ASSERT_NE(constant, nullptr);
  ExpectIds(*constant, {}, {}, {});
}

TEST(FormulaParametrizedFunction, UnknownCallsBecomeSlots) {
  struct SCase {
    const char* formula;
    Names params, functions, binaryFunctions;
  };
  // The number of arguments decides the kind of slot, so foo used with one and with two arguments
  // appears in both lists, once in each. Built-in names are case-sensitive: max and sin are known,
  // whereas Max and Sin become slots. The built-in if makes no slot, but calls inside it do.
  const SCase cases[] = {
      {"sin(a)", {"a"}, {}, {}},
      {"foo(a)", {"a"}, {"foo"}, {}},
      {"foo(a, b)", {"a", "b"}, {}, {"foo"}},
      {"foo(a) + foo(a, 1) + foo(2)", {"a"}, {"foo"}, {"foo"}},
      {"max(a, 1) + Max(a, 1) + Sin(a)", {"a"}, {"Sin"}, {"Max"}},
      {"if(c, f(1), g(1, 2))", {"c"}, {"f"}, {"g"}},
  };
  for (const SCase& c : cases) {
    std::unique_ptr<TIParametrizedFunction<IConstant>> formula(
        CFormulaBuilder::BuildParametrizedConstant(c.formula));
    ASSERT_NE(formula, nullptr) << c.formula;
    EXPECT_EQ(Collect(formula->BuildParamIdsIterator()), c.params) << c.formula;
    EXPECT_EQ(Collect(formula->BuildFunctionIdsIterator()), c.functions) << c.formula;
    EXPECT_EQ(Collect(formula->BuildBinaryFunctionIdsIterator()), c.binaryFunctions) << c.formula;
  }
}

TEST(FormulaParametrizedFunction, UnfilledSlotsForwardToIdentityAndAverage) {
  std::unique_ptr<TIParametrizedFunction<IConstant>> formula(
      CFormulaBuilder::BuildParametrizedConstant("curve(3) + blend(2, 6)"));
  ASSERT_NE(formula, nullptr);
  // An unfilled curve(3) gives 3, and blend(2, 6) gives (2 + 6) / 2 = 4.
  EXPECT_EQ(formula->GetFunction()->f(), 3 + 4);
}

TEST(FormulaParametrizedFunction, SlotsShareOneCloneOfTheBoundFunction) {
  // The counter is static, so instances left over from elsewhere would distort the counts below.
  ASSERT_EQ(CCountedSquare::live, 0);
  {
    std::unique_ptr<TIParametrizedFunction<IFunction>> curve(
        CFormulaBuilder::BuildParametrizedFunction("curve(x) * k + curve(2)", "x"));
    ASSERT_NE(curve, nullptr);
    ExpectIds(*curve, {"k"}, {"curve"}, {});
    curve->SetParam("k", 1);
    EXPECT_EQ(curve->GetFunction()->f(3), 3 + 2);

    CCountedSquare square;
    EXPECT_TRUE(curve->SetFunction("curve", square));
    EXPECT_EQ(CCountedSquare::live, 2);  // ours and one clone for both occurrences
    // 3 * 3 * 1 + 2 * 2 = 13.
    EXPECT_EQ(curve->GetFunction()->f(3), 9 + 4);

    EXPECT_TRUE(curve->SetFunction("curve", square));  // the earlier clone is deleted
    EXPECT_EQ(CCountedSquare::live, 2);
    EXPECT_EQ(curve->GetFunction()->f(3), 9 + 4);

    EXPECT_TRUE(curve->SetFunction("curve", Omber::Math::FunctionObjectsLibrary::Negate()));
    // Binding another function releases the square's clone, leaving just the local object.
    EXPECT_EQ(CCountedSquare::live, 1);
    EXPECT_EQ(curve->GetFunction()->f(3), -3 - 2);

    // Binds the square again so that the refused calls have a clone they could disturb. The count
    // of 2 afterwards shows that they neither dropped it nor left another behind. A one-argument
    // slot cannot be filled through SetBinaryFunction, even under the right name.
    EXPECT_TRUE(curve->SetFunction("curve", square));
    EXPECT_FALSE(curve->SetFunction("other", square));
    EXPECT_FALSE(curve->SetFunction(nullptr, square));
    EXPECT_FALSE(curve->SetBinaryFunction("curve", Omber::Math::BinaryFunctionObjectsLibrary::Product()));
    EXPECT_EQ(CCountedSquare::live, 2);
  }
  // Deleting the parametrised function deletes the expression with its slots' clone.
  EXPECT_EQ(CCountedSquare::live, 0);
}

TEST(FormulaParametrizedFunction, BinarySlotsAreFilledByName) {
  std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> surface(
      CFormulaBuilder::BuildParametrizedBinaryFunction("mix(x, y) + mix(y, 1)", "x", "y"));
  ASSERT_NE(surface, nullptr);
  ExpectIds(*surface, {}, {}, {"mix"});
  // Unfilled slots average: mix(2, 4) = 3 and mix(4, 1) = 2.5.
  EXPECT_EQ(surface->GetFunction()->f(2, 4), 3 + 2.5);
  EXPECT_TRUE(surface->SetBinaryFunction("mix", Omber::Math::BinaryFunctionObjectsLibrary::Product()));
  // With Product bound, 2 * 4 + 4 * 1 = 12.
  EXPECT_EQ(surface->GetFunction()->f(2, 4), 8 + 4);
  EXPECT_FALSE(surface->SetFunction("mix", Omber::Math::FunctionObjectsLibrary::Negate()));
  EXPECT_FALSE(surface->SetBinaryFunction(nullptr, Omber::Math::BinaryFunctionObjectsLibrary::Product()));
}

TEST(FormulaParametrizedFunction, FailedBuildsGiveNull) {
  // Covers an incomplete expression, calls with three or no arguments, strings as arguments or as
  // the whole formula, an operator that is not accepted, and empty text. An unknown name becomes a
  // slot just for one or two numeric arguments.
  for (const char* formula : {"gain +", "foo(a, b, c)", "f()", "sin('a')", "foo('a')", "a | b", "", "'s'"}) {
    // The temporary unique_ptr frees the object if a build succeeds unexpectedly.
    EXPECT_EQ(std::unique_ptr<TIParametrizedFunction<IConstant>>(
                  CFormulaBuilder::BuildParametrizedConstant(formula)),
              nullptr)
        << formula;
    EXPECT_EQ(std::unique_ptr<TIParametrizedFunction<IFunction>>(
                  CFormulaBuilder::BuildParametrizedFunction(formula, "x")),
              nullptr)
        << formula;
    EXPECT_EQ(std::unique_ptr<TIParametrizedFunction<IBinaryFunction>>(
                  CFormulaBuilder::BuildParametrizedBinaryFunction(formula, "x", "y")),
              nullptr)
        << formula;
  }
  EXPECT_EQ(CFormulaBuilder::BuildParametrizedConstant(nullptr), nullptr);
}

}  // namespace
