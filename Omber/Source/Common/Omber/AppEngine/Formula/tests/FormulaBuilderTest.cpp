#include <Omber/AppEngine/Formula/FormulaBuilder.h>

#include <Omber/AppEngine/Formula/FormulaIf.h>
#include <Omber/AppEngine/Formula/FormulaSyntax.h>
#include <Omber/AppEngine/Formula/FormulaText.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/TypeSerializer.h>
#include <Omber/Serialization/XmlDataObject.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

using Omber::AppEngine::CFormulaBuilder;
using Omber::Math::IBinaryFunction;
using Omber::Math::IConstant;
using Omber::Math::IFunction;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct SValue {
  const char* formula;
  double value;
};

// Formulas and their exact values (NaN where NaN is the value).
const SValue kConstants[] = {
    // precedence and associativity
    {"2 + 3 * 4", 14},
    {"(2 + 3) * 4", 20},
    {"1 - 2 - 3", -4},
    {"2^3^2", 64},
    {"10 / 4", 2.5},
    {"7 % 3", 1},
    {"-7 % 3", -1},
    {"7.5 % 2", 1.5},
    {"8 / 2 * 4", 16},
    {"1 + 2 * 3 ^ 2", 19},
    {"1 / 0", kInf},
    {"0 % 0", kNaN},
    // unary minus and power
    {"-2^2", 4},
    {"2^-1", 0.5},
    {"-(2^2)", -4},
    {"-(-3)", 3},
    {"2 - -3", 5},
    {"-0.5 * 4", -2},
    // literals
    {"007 + .5", 7.5},
    {"1.25", 1.25},
    {"true + true", 2},
    {"false", 0},
    {"pi", std::numbers::pi},
    {"2 * pi", 2 * 3.141592653589793},
    // comparisons, chained left to right
    {"1 < 2", 1},
    {"2 < 1", 0},
    {"1 <= 1", 1},
    {"2 >= 3", 0},
    {"3 > 2", 1},
    {"1 < 2 < 3", 1},
    {"3 > 2 > 1", 0},
    {"3 = 3 = 1", 1},
    {"2 == 2", 1},
    {"2 <> 3", 1},
    {"2 != 2", 0},
    {"0/0 != 0/0", 1},
    {"1 < 2 and 3", 1},
    {"1 + 1 = 2", 1},
    // logical operators and their keywords
    {"1 and 0", 0},
    {"1 && 2", 1},
    {"0 or 0", 0},
    {"0 || 3", 1},
    {"1 && 0/0", 0},
    {"0 or 0/0", 0},
    {"not 0", 1},
    {"not 2", 0},
    {"!0", 1},
    {"!(0/0)", 0},
    {"not 0 = 1", 1},
    {"not 1 or 1", 1},
    // if
    {"if(1 > 0, 10, 20)", 10},
    {"if(0, 10, 20)", 20},
    {"if(-1, 10, 20)", 10},
    {"if(0/0, 10, 20)", 20},
    {"if(1, if(0, 1, 2), 3)", 2},
    {"if(1, 5, 1/0) + 1", 6},
    // max and min, with NaN
    {"max(1, 2)", 2},
    {"max(1, 0/0)", 1},
    {"max(0/0, 1)", kNaN},
    {"min(3, 1)", 1},
    {"min(2, 2)", 2},
    {"min(1, 0/0)", 1},
    // round: halves away from zero
    {"round(2.5)", 3},
    {"round(-2.5)", -3},
    {"round(0.4999)", 0},
    {"round(-0.3)", 0},
    {"round(1.5) + round(-1.5)", 0},
    // bitvalue: the mask is twice the second argument
    {"bitvalue(6, 1)", 1},
    {"bitvalue(6, 2)", 1},
    {"bitvalue(8, 3)", 0},
    {"bitvalue(6, 3)", 1},
    {"bitvalue(5, 0)", 0},
    {"bitvalue(5, 2)", 1},
    // the other built-in names
    {"exp(0)", 1},
    {"log(1)", 0},
    {"cosh(0)", 1},
    {"sinh(0)", 0},
    {"tanh(0)", 0},
    {"sqrt(16)", 4},
    {"cos(0)", 1},
    {"sin(0)", 0},
    {"tan(0)", 0},
    {"floor(-1.5)", -2},
    {"ceil(1.2)", 2},
    {"abs(-3)", 3},
    {"sqrt(abs(-16)) + max(min(1, 2), 0)", 5},
    // white space anywhere between tokens
    {" \t1\n+\r2\f", 3},
};

void ExpectValue(double actual, double expected, const char* formula) {
  if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(actual)) << formula << " gave " << actual;
  else
    EXPECT_EQ(actual, expected) << formula;
}

TEST(FormulaBuilder, BuildsConstantsWithTheirExactValues) {
  for (const SValue& c : kConstants) {
    std::unique_ptr<IConstant> constant(CFormulaBuilder::BuildConstant(c.formula));
    ASSERT_NE(constant, nullptr) << c.formula;
    ExpectValue(constant->f(), c.value, c.formula);
  }
}

// Texts that must not build as constants.
const char* const kFailures[] = {
    "x + 1",           // unknown name
    "sin",             // a name without a call
    "Sin(0)",          // names are case-sensitive
    "PI",              //
    "max(1)",          // wrong number of arguments
    "sqrt(1, 2)",      //
    "max(1, 2, 3)",    //
    "if(1, 2)",        //
    "f()",             // no arguments
    "f(1, 2, 3, 4)",   // more than three
    "if(1, 2, 3, 4)",  //
    "unknown(1)",      // unknown function
    "'abc'",           // string literal
    "#2021-05-04#",    // date-time literal
    "if(1, 'a', 2)",   //
    "1 + 'a'",         //
    "1 +",             // syntax errors
    "1 2",             //
    "(1 + 2",          //
    "1 + 2)",          //
    "--1",             //
    "1e5",             //
    "",                //
    "   ",             //
    "1 ; + 2",         // characters the lexer cannot read
    "1 | 2",           //
    "5.+3",            //
    "1 & 2",           //
    "2 @ 3",           //
    "1.",              //
    "'unterminated",   //
};

TEST(FormulaBuilder, TextsThatDoNotBuildGiveNull) {
  for (const char* formula : kFailures) {
    EXPECT_EQ(std::unique_ptr<IConstant>(CFormulaBuilder::BuildConstant(formula)), nullptr) << formula;
    EXPECT_EQ(std::unique_ptr<IFunction>(CFormulaBuilder::BuildFunction(formula, "y")), nullptr) << formula;
    EXPECT_EQ(std::unique_ptr<IBinaryFunction>(CFormulaBuilder::BuildBinaryFunction(formula, "y", "z")),
              nullptr)
        << formula;
  }
  const std::string tooDeep = std::string(300, '(') + "1" + std::string(300, ')');
  EXPECT_EQ(CFormulaBuilder::BuildConstant(tooDeep.c_str()), nullptr);
  EXPECT_EQ(CFormulaBuilder::BuildConstant(nullptr), nullptr);
  EXPECT_EQ(CFormulaBuilder::BuildFunction(nullptr, "x"), nullptr);
  EXPECT_EQ(CFormulaBuilder::BuildBinaryFunction(nullptr, "x", "y"), nullptr);
}

struct SCurvePoint {
  const char* formula;
  const char* variable;
  double x;
  double value;
};

TEST(FormulaBuilder, BuildsCurvesOfTheNamedVariable) {
  const SCurvePoint points[] = {
      {"x^2", "x", 3, 9},
      {"-x^2", "x", 3, 9},
      {"pi * t", "t", 2, 2 * std::numbers::pi},
      {"sin(x) + 1", "x", 0, 1},
      {"if(x > 0, x, -x)", "x", -3, 3},
      {"if(x > 0, x, -x)", "x", 2, 2},
      {"band[1].gain * 2", "band[1].gain", 4, 8},
      {"$1 + 1", "$1", 1, 2},
      {"not x", "x", 0, 1},
      {"7", "x", 100, 7},
      {"round(x) % 3", "x", 4.5, 2},
  };
  for (const SCurvePoint& p : points) {
    std::unique_ptr<IFunction> curve(CFormulaBuilder::BuildFunction(p.formula, p.variable));
    ASSERT_NE(curve, nullptr) << p.formula;
    EXPECT_EQ(curve->f(p.x), p.value) << p.formula << " at " << p.x;
  }
  EXPECT_EQ(CFormulaBuilder::BuildFunction("y", "x"), nullptr);
  EXPECT_EQ(CFormulaBuilder::BuildFunction("x", "X"), nullptr);
  EXPECT_EQ(CFormulaBuilder::BuildFunction("x", nullptr), nullptr);
  EXPECT_EQ(CFormulaBuilder::BuildFunction("x", ""), nullptr);
}

TEST(FormulaBuilder, BuildsSurfacesOfTheTwoNamedVariables) {
  std::unique_ptr<IBinaryFunction> product(CFormulaBuilder::BuildBinaryFunction("x * y", "x", "y"));
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->f(2, 3), 6);

  std::unique_ptr<IBinaryFunction> ratio(CFormulaBuilder::BuildBinaryFunction("a / b - 1", "a", "b"));
  ASSERT_NE(ratio, nullptr);
  EXPECT_EQ(ratio->f(1, 4), -0.75);

  std::unique_ptr<IBinaryFunction> smaller(CFormulaBuilder::BuildBinaryFunction("if(x < y, x, y)", "x", "y"));
  ASSERT_NE(smaller, nullptr);
  EXPECT_EQ(smaller->f(5, 3), 3);
  EXPECT_EQ(smaller->f(-5, 3), -5);

  std::unique_ptr<IBinaryFunction> composed(CFormulaBuilder::BuildBinaryFunction("-sqrt(x * y)", "x", "y"));
  ASSERT_NE(composed, nullptr);
  EXPECT_EQ(composed->f(4, 9), -6);

  std::unique_ptr<IBinaryFunction> constant(CFormulaBuilder::BuildBinaryFunction("pi", "x", "y"));
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(constant->f(4, 9), std::numbers::pi);

  // When both names are the same, the name is the first variable.
  std::unique_ptr<IBinaryFunction> same(CFormulaBuilder::BuildBinaryFunction("x - 1", "x", "x"));
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->f(2, 30), 1);

  EXPECT_EQ(CFormulaBuilder::BuildBinaryFunction("x + z", "x", "y"), nullptr);
  EXPECT_EQ(CFormulaBuilder::BuildBinaryFunction("y", "x", nullptr), nullptr);
}

// The built objects are ordinary function objects: they are stored by type id
// and rebuilt through the factory registry, conditionals included.
TEST(FormulaBuilder, BuiltFormulasSurviveStoringAndReading) {
  std::unique_ptr<IFunction> curve(CFormulaBuilder::BuildFunction("if(x > 0, sqrt(x), -x) * 2 + pi", "x"));
  ASSERT_NE(curve, nullptr);

  Omber::Serialization::CXmlDataObject written("Root",
                                               Omber::Serialization::CXmlBaseDataObject::kXmlTypedElements);
  Omber::Serialization::CTypeSerializer serializer(curve.get());
  ASSERT_TRUE(written.WriteAttribute("curve", serializer));
  char* text = nullptr;
  ASSERT_TRUE(written.SaveToString(text));
  std::unique_ptr<char[]> owned(text);

  Omber::Serialization::CXmlDataObject read("Root",
                                            Omber::Serialization::CXmlBaseDataObject::kXmlTypedElements);
  ASSERT_TRUE(read.LoadFromString(text));
  IFunction* rebuilt = nullptr;
  Omber::Serialization::TRuntimeDeSerializer<IFunction> reader(&rebuilt);
  ASSERT_TRUE(read.ReadAttribute("curve", reader));
  std::unique_ptr<IFunction> rebuiltOwned(rebuilt);
  ASSERT_NE(rebuilt, nullptr);
  for (double x : {-3.0, 0.0, 4.0}) EXPECT_EQ(rebuilt->f(x), curve->f(x)) << x;
  EXPECT_NE(std::string(text).find("if(x &gt; 0, sqrt(x), -x) * 2 + pi"), std::string::npos);
}

std::string Repeated(const std::string& unit, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

// The deepest formulas within the limits build into objects that evaluate,
// clone and are destroyed without exhausting the stack (the walks over them
// recurse once per level); one step further is refused with the limit named.
TEST(FormulaBuilder, FormulasAtTheLimitsBuildAndThoseOverThemAreRefused) {
  struct SDeep {
    std::string formula;
    double value;  // at x = 1, y = 2
  };
  const SDeep deep[] = {
      {"x" + Repeated("+x", 1022), 1023},
      {"x" + Repeated("^y-x", 511), -510},
      {Repeated("-(", 128) + "x" + std::string(128, ')'), 1},
      {Repeated("abs(", 255) + "-x" + std::string(255, ')'), 1},
      {Repeated("max(y,", 254) + "if(x, y, 0)" + std::string(254, ')'), 2},
  };
  for (const SDeep& c : deep) {
    SCOPED_TRACE(c.formula.substr(0, 40));
    ASSERT_EQ(CFormulaBuilder::GetLimitError(c.formula.c_str()), "");
    std::unique_ptr<IBinaryFunction> surface(
        CFormulaBuilder::BuildBinaryFunction(c.formula.c_str(), "x", "y"));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->f(1, 2), c.value);
    std::unique_ptr<IBinaryFunction> clone(surface->Clone());
    EXPECT_EQ(clone->f(1, 2), c.value);

    std::unique_ptr<Omber::Math::TIParametrizedFunction<IFunction>> parametrized(
        CFormulaBuilder::BuildParametrizedFunction(c.formula.c_str(), "x"));
    ASSERT_NE(parametrized, nullptr);
    parametrized->SetParam("y", 2);
    EXPECT_EQ(parametrized->GetFunction()->f(1), c.value);
  }

  const std::string over[] = {
      "x" + Repeated("+x", 1023),
      Repeated("-(", 129) + "x" + std::string(129, ')'),
      Repeated("abs(", 256) + "-x" + std::string(256, ')'),
      std::string(64000, '-') + "1",
      "x" + std::string(65536, ' '),
  };
  for (const std::string& formula : over) {
    SCOPED_TRACE(formula.substr(0, 40));
    EXPECT_EQ(
        std::unique_ptr<IBinaryFunction>(CFormulaBuilder::BuildBinaryFunction(formula.c_str(), "x", "y")),
        nullptr);
    EXPECT_EQ(std::unique_ptr<Omber::Math::TIParametrizedFunction<IConstant>>(
                  CFormulaBuilder::BuildParametrizedConstant(formula.c_str())),
              nullptr);
    EXPECT_NE(CFormulaBuilder::GetLimitError(formula.c_str()).find("over the limit of"), std::string::npos);
  }
  EXPECT_EQ(CFormulaBuilder::GetLimitError("1 +"), "");
  EXPECT_EQ(CFormulaBuilder::GetLimitError(nullptr), "");
}

// A formula of about 60 KB that builds (a balanced sum), as a skin may hold many; `atOne` is its
// value at x = 1.
std::string LongFormula(double& atOne) {
  std::string formula = "x * 0.5 + 1.5";
  atOne = 2;
  while (2 * formula.size() + 5 < 60000) {
    formula = "(" + formula + ") + (" + formula + ")";
    atOne *= 2;
  }
  return formula;
}

// Lexing, parsing and building are steps of the calling thread's current work: a build once that
// work is past its deadline, or one that passes it, fails and says nothing (the work's owner
// reports its deadline); the defaults of the stored formulas are there whatever the deadline.
TEST(FormulaBuilder, ABuildPastTheCurrentWorksDeadlineFailsSayingNothing) {
  Omber::CoreUtilities::CMemMessageLog log;
  Omber::CoreUtilities::SetDiagnosticLog(&log);
  double atOne = 0;
  const std::string long_ = LongFormula(atOne);
  using Omber::AppEngine::CFormulaSyntax;
  auto failsEveryBuild = [](const char* formula) {
    EXPECT_EQ(std::unique_ptr<IConstant>(CFormulaBuilder::BuildConstant(formula)), nullptr);
    EXPECT_EQ(std::unique_ptr<IFunction>(CFormulaBuilder::BuildFunction(formula, "x")), nullptr);
    EXPECT_EQ(std::unique_ptr<IBinaryFunction>(CFormulaBuilder::BuildBinaryFunction(formula, "x", "y")),
              nullptr);
    EXPECT_EQ(std::unique_ptr<Omber::Math::TIParametrizedFunction<IConstant>>(
                  CFormulaBuilder::BuildParametrizedConstant(formula)),
              nullptr);
    EXPECT_EQ(std::unique_ptr<Omber::Math::TIParametrizedFunction<IFunction>>(
                  CFormulaBuilder::BuildParametrizedFunction(formula, "x")),
              nullptr);
    EXPECT_EQ(std::unique_ptr<Omber::Math::TIParametrizedFunction<IBinaryFunction>>(
                  CFormulaBuilder::BuildParametrizedBinaryFunction(formula, "x", "y")),
              nullptr);
    const CFormulaSyntax syntax(formula);
    EXPECT_FALSE(syntax.IsValid());
    EXPECT_TRUE(syntax.IsStopped());
  };
  {
    // Past the deadline before the build: even the shortest formula fails.
    Omber::Core::CWorkBudget work(std::chrono::seconds(10), nullptr, "the test's work");
    work.Stop();
    const Omber::Core::CWorkBudget::CScope scope(&work);
    failsEveryBuild("x + 1");
    failsEveryBuild(long_.c_str());
    EXPECT_EQ(Omber::AppEngine::CFormulaConstant().f(), 0);
    EXPECT_EQ(Omber::AppEngine::CFormulaFunction().f(2), 0);
    EXPECT_EQ(Omber::AppEngine::CFormulaBinaryFunction().f(2, 3), 0);
  }
  {
    // A deadline that a long formula's build passes on the way.
    Omber::Core::CWorkBudget work(std::chrono::milliseconds(1), nullptr, "the test's work");
    const Omber::Core::CWorkBudget::CScope scope(&work);
    failsEveryBuild(long_.c_str());
    EXPECT_TRUE(work.IsPastDeadline());
  }
  EXPECT_EQ(log.GetMessagesCount(), 0);
  Omber::CoreUtilities::SetDiagnosticLog(nullptr);

  // Without a current work, and within its deadline, the same texts build.
  const CFormulaSyntax unbounded(long_.c_str());
  EXPECT_TRUE(unbounded.IsValid());
  EXPECT_FALSE(unbounded.IsStopped());
  std::unique_ptr<IFunction> curve(CFormulaBuilder::BuildFunction(long_.c_str(), "x"));
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->f(1), atOne);
  Omber::Core::CWorkBudget ample(std::chrono::seconds(60), nullptr, "the test's work");
  const Omber::Core::CWorkBudget::CScope scope(&ample);
  std::unique_ptr<IConstant> constant(CFormulaBuilder::BuildConstant("2 * 3 + 1"));
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(constant->f(), 7);
}

TEST(FormulaBuilder, BuildsOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 100; ++i) {
        const std::string formula = "max(x, " + std::to_string(t) + ") * " + std::to_string(i) + " + sin(0)";
        std::unique_ptr<IFunction> curve(CFormulaBuilder::BuildFunction(formula.c_str(), "x"));
        if (!curve || curve->f(-1) != t * i) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace

bool SameValue(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Stores `function` under "f" in an XML object of typed elements, saves it
// as text, loads that text and rebuilds the function.
template <class T>
std::unique_ptr<T> ThroughXml(T const& function) {
  Omber::Serialization::CXmlDataObject written("Root",
                                               Omber::Serialization::CXmlBaseDataObject::kXmlTypedElements);
  if (!written.WriteAttribute("f", Omber::Serialization::CTypeSerializer(&function))) return nullptr;
  char* text = nullptr;
  if (!written.SaveToString(text)) return nullptr;
  std::unique_ptr<char[]> owned(text);
  Omber::Serialization::CXmlDataObject read("Root",
                                            Omber::Serialization::CXmlBaseDataObject::kXmlTypedElements);
  if (!read.LoadFromString(text)) return nullptr;
  T* rebuilt = nullptr;
  Omber::Serialization::TRuntimeDeSerializer<T> reader(&rebuilt);
  bool const ok = read.ReadAttribute("f", reader);
  std::unique_ptr<T> result(rebuilt);
  return ok ? std::move(result) : nullptr;
}

// The same through an in-memory object's byte form.
template <class T>
std::unique_ptr<T> ThroughBytes(T const& function) {
  Omber::Serialization::CMemDataObject written;
  if (!written.WriteAttribute("f", Omber::Serialization::CTypeSerializer(&function))) return nullptr;
  std::vector<unsigned char> bytes(written.ComputeContentSizeInBytes());
  unsigned long size = bytes.size();
  if (!written.WriteContentToBytes(bytes.data(), size)) return nullptr;
  Omber::Serialization::CMemDataObject read;
  size = bytes.size();
  if (!read.ReadContentFromBytes(bytes.data(), size)) return nullptr;
  T* rebuilt = nullptr;
  Omber::Serialization::TRuntimeDeSerializer<T> reader(&rebuilt);
  bool const ok = read.ReadAttribute("f", reader);
  std::unique_ptr<T> result(rebuilt);
  return ok ? std::move(result) : nullptr;
}

// Every formula that builds is stored and read back as the same formula,
// however deep its tree (one object per operator) and whatever its numbers:
// long chains of operators, the largest and smallest decimals, digits past
// a double's precision.
TEST(FormulaBuilder, EveryBuiltFormulaIsStoredAndReadBack) {
  const std::string formulas[] = {
      "x ^ 2 -8-88808-888088-0-8-88188-2.8-8880.880888-01.888-888088-1.880888-01.888-888088-0-8-88802.8-"
      "88801.880888-01.888-888088-2.8-88801.880888-01.888-888088-0-8-88802.8-8880777777.8-88801.880888-01."
      "888-88-8880881*.881*.888-8",
      "x" + Repeated("-1", 40),
      "x" + Repeated("+x", 1022),
      "x" + Repeated("^y-x", 511),
      Repeated("max(y,", 254) + "if(x, y, 0)" + std::string(254, ')'),
      "x * 0.1 + 179769313486231570000000000000000000000000000000000000000000000000000000000000000000000000"
      "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "000000000000000000000000000000000000000000000000000000000000000",
      "x + 1" + std::string(400, '0') + " - y",
      "y / 0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
      "x - 0.30000000000000000000000001 * 3.14159265358979323846264338327950288 + 123456789012345678901234",
      "x % 0 + y",
  };
  const double points[] = {0.0, 1.0, -2.5, 1e10};
  for (const std::string& formula : formulas) {
    SCOPED_TRACE(formula.substr(0, 60));
    std::unique_ptr<IBinaryFunction> surface(CFormulaBuilder::BuildBinaryFunction(formula.c_str(), "x", "y"));
    ASSERT_NE(surface, nullptr);
    for (auto through : {&ThroughXml<IBinaryFunction>, &ThroughBytes<IBinaryFunction>}) {
      std::unique_ptr<IBinaryFunction> rebuilt = through(*surface);
      ASSERT_NE(rebuilt, nullptr);
      for (double x : points)
        for (double y : points) EXPECT_TRUE(SameValue(rebuilt->f(x, y), surface->f(x, y))) << x << " " << y;
    }
    if (formula.find('y') != std::string::npos) continue;
    std::unique_ptr<IFunction> curve(CFormulaBuilder::BuildFunction(formula.c_str(), "x"));
    ASSERT_NE(curve, nullptr);
    for (auto through : {&ThroughXml<IFunction>, &ThroughBytes<IFunction>}) {
      std::unique_ptr<IFunction> rebuilt = through(*curve);
      ASSERT_NE(rebuilt, nullptr);
      for (double x : points) EXPECT_TRUE(SameValue(rebuilt->f(x), curve->f(x))) << x;
      ASSERT_NE(dynamic_cast<Omber::AppEngine::CFormulaFunction*>(rebuilt.get()), nullptr);
      EXPECT_EQ(dynamic_cast<Omber::AppEngine::CFormulaFunction&>(*rebuilt).GetFormula(), formula);
    }
    std::string constantFormula = formula;
    for (char& c : constantFormula)
      if (c == 'x') c = '2';
    std::unique_ptr<IConstant> constant(CFormulaBuilder::BuildConstant(constantFormula.c_str()));
    ASSERT_NE(constant, nullptr);
    for (auto through : {&ThroughXml<IConstant>, &ThroughBytes<IConstant>}) {
      std::unique_ptr<IConstant> rebuilt = through(*constant);
      ASSERT_NE(rebuilt, nullptr);
      EXPECT_TRUE(SameValue(rebuilt->f(), constant->f()));
    }
  }
}

// A stored formula is outside input: a text that does not build fails the
// read, and so does any read once the current work is past its deadline; a
// full stream then gives the formula "0".
TEST(FormulaBuilder, AStoredFormulaThatDoesNotBuildIsRefused) {
  struct SCase {
    const char* stored;
    bool pastDeadline;
  };
  const SCase cases[] = {{"x +", false}, {"unknown(x)", false}, {"y", false}, {"x * 2", true}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.stored);
    Omber::Serialization::CMemDataObject content;
    ASSERT_TRUE(content.WriteAttribute("formula", c.stored));
    ASSERT_TRUE(content.WriteAttribute("x", "x"));
    Omber::Core::CWorkBudget work(std::chrono::seconds(10), nullptr, "the test's work");
    if (c.pastDeadline) work.Stop();
    Omber::Core::CWorkBudget::CScope const scope(&work);
    Omber::AppEngine::CFormulaFunction function;
    EXPECT_FALSE(function.DeSerializeFrom(content));
    EXPECT_EQ(function.GetFormula(), "0");
    EXPECT_EQ(function.f(3), 0);
  }
}
