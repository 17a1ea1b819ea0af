#include <Omber/AppEngine/Formula/FormulaBuilder.h>

#include <Omber/AppEngine/Formula/FormulaIf.h>
#include <Omber/AppEngine/Formula/FormulaSyntax.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/Math/BinaryFunctionsCombination.h>
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Math/FunctionsCombination.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/StoredDepth.h>
#include <Omber/Serialization/TypeSerializer.h>
#include <Omber/Serialization/XmlDataObject.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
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

// Each formula builds the function object of its shape, whose type id goes
// into stored data as it is: constants, compositions, combinations,
// conditionals and the variables themselves.
TEST(FormulaBuilder, BuildsTheFunctionObjectOfEachShape) {
  enum EKind { kConstant, kCurve, kSurface };
  struct SShape {
    EKind kind;
    const char* formula;
    const char* type;
  };
  const SShape shapes[] = {
      {kConstant, "2", "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}"},            // CConstant
      {kConstant, "-2", "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}"},           // CConstantComposition
      {kConstant, "1 + 2", "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}"},        // CConstantsCombination
      {kConstant, "if(1, 2, 3)", "{549EE09F-9F56-4242-88D7-AE4A6F915E8B}"},  // CConstantsIf
      {kCurve, "x", "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}"},               // the identity
      {kCurve, "3", "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}"},               // CConstantFunction
      {kCurve, "x + 1", "{FA439331-DF20-4e00-8922-1FEEE83F9B39}"},           // CFunctionsCombination
      {kCurve, "sin(x)", "{C6B18AB7-10C4-46c3-975E-91255060ECA9}"},          // CFunctionsComposition
      {kCurve, "if(x, 1, 2)", "{73BD765D-A0CB-4069-8B58-A08ABA3A88F7}"},     // CFunctionsIf
      {kSurface, "x", "{665E9CCB-3130-40d1-A010-CF45501EF826}"},             // the first variable
      {kSurface, "y", "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}"},             // the second variable
      {kSurface, "x * y", "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}"},         // CBinaryFunctionsCombination
      {kSurface, "-x", "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}"},            // CBinaryFunctionComposition
      {kSurface, "if(x, y, 2)", "{3CBEA486-8961-436A-8448-1A70D5E80E37}"},   // CBinaryFunctionsIf
      {kSurface, "4", "{D21815E0-885C-4996-B493-90E08E953055}"},             // CConstantBinaryFunction
  };
  for (const SShape& c : shapes) {
    SCOPED_TRACE(c.formula);
    std::unique_ptr<Omber::Serialization::ITypeSerializable> built;
    if (c.kind == kConstant) built.reset(CFormulaBuilder::BuildConstant(c.formula));
    if (c.kind == kCurve) built.reset(CFormulaBuilder::BuildFunction(c.formula, "x"));
    if (c.kind == kSurface) built.reset(CFormulaBuilder::BuildBinaryFunction(c.formula, "x", "y"));
    ASSERT_NE(built, nullptr);
    EXPECT_STREQ(built->GetType(), c.type);
  }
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
  EXPECT_NE(std::string(text).find(Omber::Runtime::TTypeInfo<Omber::Math::CFunctionsIf>::id),
            std::string::npos);
}

std::string Repeated(const std::string& unit, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

// A function's stored form as Store gives it: the function read back from
// the bytes and from the text (null when a write or a read failed), and the
// bytes and the text.
template <class T>
struct SStored {
  std::unique_ptr<T> fromBytes;
  std::unique_ptr<T> fromXml;
  std::vector<unsigned char> bytes;
  std::string text;
};

// Writes the function under "f" below `levels` nested objects, or reads it
// back from there.
template <class T>
class CEnclosed : public Omber::Serialization::ISerializable {
 public:
  CEnclosed(int levels, T const* function, T** rebuilt)
      : levels_(levels), function_(function), rebuilt_(rebuilt) {}
  bool SerializeTo(Omber::Serialization::IWriteDataStream& stream) const override {
    if (levels_ == 0) return stream.WriteAttribute("f", Omber::Serialization::CTypeSerializer(function_));
    return stream.WriteAttribute("level", CEnclosed(levels_ - 1, function_, rebuilt_));
  }
  bool DeSerializeFrom(Omber::Serialization::IReadDataStream const& stream) override {
    if (levels_ > 0) {
      CEnclosed inner(levels_ - 1, function_, rebuilt_);
      return stream.ReadAttribute("level", inner);
    }
    Omber::Serialization::TRuntimeDeSerializer<T> reader(rebuilt_);
    return stream.ReadAttribute("f", reader);
  }

 private:
  int levels_;
  T const* function_;
  T** rebuilt_;
};

// The stored form of `function` under "f", below `enclosing` nested objects in
// all (as a state or a preset holds it), as an in-memory object's bytes and as
// XML text, each read back.
template <class T>
SStored<T> Store(T const& function, int enclosing = 1) {
  using namespace Omber::Serialization;
  SStored<T> stored;
  T* rebuilt = nullptr;
  CMemDataObject written;
  if (written.WriteAttribute("state", CEnclosed<T>(enclosing - 1, &function, nullptr))) {
    stored.bytes.resize(written.ComputeContentSizeInBytes());
    unsigned long size = stored.bytes.size();
    CMemDataObject read;
    if (written.WriteContentToBytes(stored.bytes.data(), size) &&
        read.ReadContentFromBytes(stored.bytes.data(), size)) {
      CEnclosed<T> reader(enclosing - 1, nullptr, &rebuilt);
      const bool ok = read.ReadAttribute("state", reader);
      std::unique_ptr<T> owned(rebuilt);
      if (ok) stored.fromBytes = std::move(owned);
    }
  }
  rebuilt = nullptr;
  CXmlDataObject xml("Root", CXmlBaseDataObject::kXmlTypedElements);
  char* text = nullptr;
  if (xml.WriteAttribute("state", CEnclosed<T>(enclosing - 1, &function, nullptr)) &&
      xml.SaveToString(text)) {
    std::unique_ptr<char[]> owned(text);
    stored.text = text;
    CXmlDataObject read("Root", CXmlBaseDataObject::kXmlTypedElements);
    if (read.LoadFromString(text)) {
      CEnclosed<T> reader(enclosing - 1, nullptr, &rebuilt);
      const bool ok = read.ReadAttribute("state", reader);
      std::unique_ptr<T> rebuiltOwned(rebuilt);
      if (ok) stored.fromXml = std::move(rebuiltOwned);
    }
  }
  return stored;
}

// A value written in full, so that values compare exactly and NaN equals NaN.
std::string Exactly(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The function's values at a few points.
std::vector<std::string> Values(IConstant const& constant) {
  return {Exactly(constant.f())};
}

std::vector<std::string> Values(IFunction const& curve) {
  std::vector<std::string> values;
  for (double x : {0.0, 1.0, -2.5, 1e10}) values.push_back(Exactly(curve.f(x)));
  return values;
}

std::vector<std::string> Values(IBinaryFunction const& surface) {
  std::vector<std::string> values;
  for (double x : {0.0, 1.0, -2.5, 1e10})
    for (double y : {0.0, 1.0, -2.5, 1e10}) values.push_back(Exactly(surface.f(x, y)));
  return values;
}

// A stored function reads back from bytes and from text as one of the same
// values, whose own stored form is the same bytes and text again.
template <class T>
void ExpectStoredAndReadBack(T const& function, int enclosing = 1) {
  SStored<T> stored = Store(function, enclosing);
  ASSERT_NE(stored.fromBytes, nullptr);
  ASSERT_NE(stored.fromXml, nullptr);
  EXPECT_EQ(Values(*stored.fromBytes), Values(function));
  EXPECT_EQ(Values(*stored.fromXml), Values(function));
  EXPECT_EQ(Store(*stored.fromBytes, enclosing).bytes, stored.bytes);
  EXPECT_EQ(Store(*stored.fromXml, enclosing).text, stored.text);
}

// The stored data that holds a formula (a state, a preset, a model file)
// leaves it this many of the 64 levels a stored form may nest.
constexpr int kEnclosingLevels =
    Omber::Serialization::kMaxNestedObjectsDepth - Omber::Serialization::kMaxStoredValueDepth;

template <class T>
int StoredDepth(T const& function) {
  return Omber::Serialization::MeasureStoredDepth(Omber::Serialization::CTypeSerializer(&function),
                                                  Omber::Serialization::kMaxStoredValueDepth);
}

// How deep a function stores is no limit of its build: the deepest formulas
// of each shape that store within a value's levels are stored and read back
// inside a state's nesting; deeper ones build and evaluate as well, and the
// measure that a store checks finds them over (so the store, not the build,
// refuses them). Texts over the limits of the parse are refused before it.
TEST(FormulaBuilder, DeepFormulasBuildAndTextsOverTheParsesLimitsAreRefused) {
  struct SDeep {
    std::string formula;  // at the stored limit
    std::string over;     // one level more
    double value;         // of the formula at x = 1, y = 2
    double overValue;
  };
  const SDeep deep[] = {
      {"x" + Repeated("+x", 23), "x" + Repeated("+x", 24), 24, 25},
      {"x" + Repeated("^y-x", 22) + "^y", "x" + Repeated("^y-x", 23) + "^y", -21, -22},
      {Repeated("-(", 15) + "x" + std::string(15, ')'), Repeated("-(", 16) + "x" + std::string(16, ')'), -1,
       1},
      {Repeated("abs(", 14) + "-x" + std::string(14, ')'), Repeated("abs(", 15) + "-x" + std::string(15, ')'),
       1, 1},
      {Repeated("max(y,", 22) + "x" + std::string(22, ')'),
       Repeated("max(y,", 23) + "x" + std::string(23, ')'), 2, 2},
      {Repeated("if(x, ", 23) + "y" + Repeated(", 0)", 23),
       Repeated("if(x, ", 24) + "y" + Repeated(", 0)", 24), 2, 2},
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
    EXPECT_LE(StoredDepth(*surface), Omber::Serialization::kMaxStoredValueDepth);
    ExpectStoredAndReadBack(*surface, kEnclosingLevels);

    std::unique_ptr<Omber::Math::TIParametrizedFunction<IFunction>> parametrized(
        CFormulaBuilder::BuildParametrizedFunction(c.formula.c_str(), "x"));
    ASSERT_NE(parametrized, nullptr);
    parametrized->SetParam("y", 2);
    EXPECT_EQ(parametrized->GetFunction()->f(1), c.value);
    EXPECT_LE(StoredDepth(*parametrized->GetFunction()), Omber::Serialization::kMaxStoredValueDepth);
    ExpectStoredAndReadBack(*parametrized->GetFunction(), kEnclosingLevels);

    SCOPED_TRACE("one level over");
    const char* over = c.over.c_str();
    EXPECT_EQ(CFormulaBuilder::GetLimitError(over), "");
    std::unique_ptr<IBinaryFunction> overSurface(CFormulaBuilder::BuildBinaryFunction(over, "x", "y"));
    ASSERT_NE(overSurface, nullptr);
    EXPECT_EQ(overSurface->f(1, 2), c.overValue);
    std::unique_ptr<Omber::Math::TIParametrizedFunction<IFunction>> overCurve(
        CFormulaBuilder::BuildParametrizedFunction(over, "x"));
    ASSERT_NE(overCurve, nullptr);
    overCurve->SetParam("y", 2);
    EXPECT_EQ(overCurve->GetFunction()->f(1), c.overValue);
  }
  // The chain one operator over stores one level too deep.
  std::unique_ptr<IFunction> overChain(
      CFormulaBuilder::BuildFunction(("x" + Repeated("+x", 24)).c_str(), "x"));
  ASSERT_NE(overChain, nullptr);
  EXPECT_GT(StoredDepth(*overChain), Omber::Serialization::kMaxStoredValueDepth);
  // A value that is evaluated once and never stored, as a skin's variable:
  // a sum of 25 terms, and the longest chains the parse takes: 1,023
  // operators between numbers, 1,022 between names (a name is one level
  // more), as the README gives them; one operator more is refused.
  std::unique_ptr<IConstant> sum(CFormulaBuilder::BuildConstant(("1" + Repeated("+1", 24)).c_str()));
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->f(), 25);
  std::unique_ptr<IConstant> chain(CFormulaBuilder::BuildConstant(("1" + Repeated("+1", 1023)).c_str()));
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->f(), 1024);
  EXPECT_EQ(std::unique_ptr<IConstant>(CFormulaBuilder::BuildConstant(("1" + Repeated("+1", 1024)).c_str())),
            nullptr);
  std::unique_ptr<IFunction> names(CFormulaBuilder::BuildFunction(("x" + Repeated("+x", 1022)).c_str(), "x"));
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->f(2), 2046);
  EXPECT_EQ(
      std::unique_ptr<IFunction>(CFormulaBuilder::BuildFunction(("x" + Repeated("+x", 1023)).c_str(), "x")),
      nullptr);

  // A slot stores the function it forwards to: a filled slot stores as deep
  // as the function it holds, an empty one as the identity.
  const std::string slots = Repeated("curve(", 14) + "x" + std::string(14, ')');
  std::unique_ptr<Omber::Math::TIParametrizedFunction<IFunction>> slotted(
      CFormulaBuilder::BuildParametrizedFunction(slots.c_str(), "x"));
  ASSERT_NE(slotted, nullptr);
  EXPECT_LE(StoredDepth(*slotted->GetFunction()), Omber::Serialization::kMaxStoredValueDepth);
  ExpectStoredAndReadBack(*slotted->GetFunction(), kEnclosingLevels);
  std::unique_ptr<IFunction> target(CFormulaBuilder::BuildFunction(("x" + Repeated("+x", 23)).c_str(), "x"));
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(slotted->SetFunction("curve", *target));
  EXPECT_GT(StoredDepth(*slotted->GetFunction()), Omber::Serialization::kMaxStoredValueDepth);
  std::unique_ptr<Omber::Math::TIParametrizedFunction<IFunction>> once(
      CFormulaBuilder::BuildParametrizedFunction("curve(x)", "x"));
  ASSERT_NE(once, nullptr);
  ASSERT_TRUE(once->SetFunction("curve", *target));
  EXPECT_GT(StoredDepth(*once->GetFunction()), StoredDepth(*target));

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

// A formula parameter and a curve as the skin model factory builds them:
// stored in the function objects' form, they read back as functions of the
// same values whose stored form is the same again.
TEST(FormulaBuilder, AParameterAndACurveAreStoredAndReadBack) {
  std::unique_ptr<Omber::Math::TIParametrizedFunction<IConstant>> parameter(
      CFormulaBuilder::BuildParametrizedConstant("if(gain > 1, gain * 2, -gain) + round(pi)"));
  ASSERT_NE(parameter, nullptr);
  ASSERT_TRUE(parameter->SetParam("gain", 3));
  ExpectStoredAndReadBack(*parameter->GetFunction());
  SStored<IConstant> parameterStored = Store(*parameter->GetFunction());
  ASSERT_NE(parameterStored.fromXml, nullptr);
  EXPECT_EQ(parameterStored.fromXml->f(), 9);
  EXPECT_NE(parameterStored.text.find(Omber::Runtime::TTypeInfo<Omber::Math::CConstantsIf>::id),
            std::string::npos);

  std::unique_ptr<IFunction> curve(
      CFormulaBuilder::BuildFunction("sqrt(abs(x)) * -x + max(x, 0.5) % 2", "x"));
  ASSERT_NE(curve, nullptr);
  ExpectStoredAndReadBack(*curve);
  // The sum at the top, stored under its own type id.
  EXPECT_NE(Store(*curve).text.find(
                "<STRING name=\"type\">" +
                std::string(Omber::Runtime::TTypeInfo<Omber::Math::CFunctionsCombination>::id) + "</STRING>"),
            std::string::npos);
}

// Every formula that builds is stored and read back, whatever its numbers
// (the largest and smallest decimals, digits past a double's precision);
// the deep formulas found by fuzzing build, and the stored data that would
// hold them refuses to write them rather than write a form that does not
// read back.
TEST(FormulaBuilder, EveryBuiltFormulaIsStoredAndReadBack) {
  const std::string formulas[] = {
      "x" + Repeated("-1", 23),
      "x * 0.1 + 179769313486231570000000000000000000000000000000000000000000000000000000000000000000000000"
      "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "000000000000000000000000000000000000000000000000000000000000000",
      "x + 1" + std::string(400, '0') + " - y",
      "y / 0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
      "x - 0.30000000000000000000000001 * 3.14159265358979323846264338327950288 + 123456789012345678901234",
      "x % 0 + y",
  };
  for (const std::string& formula : formulas) {
    SCOPED_TRACE(formula.substr(0, 60));
    std::unique_ptr<IBinaryFunction> surface(CFormulaBuilder::BuildBinaryFunction(formula.c_str(), "x", "y"));
    ASSERT_NE(surface, nullptr);
    ExpectStoredAndReadBack(*surface);
    if (formula.find('y') != std::string::npos) continue;
    std::unique_ptr<IFunction> curve(CFormulaBuilder::BuildFunction(formula.c_str(), "x"));
    ASSERT_NE(curve, nullptr);
    ExpectStoredAndReadBack(*curve);
    std::string constantFormula = formula;
    for (char& c : constantFormula)
      if (c == 'x') c = '2';
    std::unique_ptr<IConstant> constant(CFormulaBuilder::BuildConstant(constantFormula.c_str()));
    ASSERT_NE(constant, nullptr);
    ExpectStoredAndReadBack(*constant);
  }

  const std::string deep[] = {
      "x ^ 2 -8-88808-888088-0-8-88188-2.8-8880.880888-01.888-888088-1.880888-01.888-888088-0-8-88802.8-"
      "88801.880888-01.888-888088-2.8-88801.880888-01.888-888088-0-8-88802.8-8880777777.8-88801.880888-01."
      "888-88-8880881*.881*.888-8",
      "x" + Repeated("-1", 40),
      "x" + Repeated("+x", 1022),
      "x" + Repeated("^y-x", 511),
      Repeated("max(y,", 254) + "if(x, y, 0)" + std::string(254, ')'),
  };
  for (const std::string& formula : deep) {
    SCOPED_TRACE(formula.substr(0, 60));
    std::unique_ptr<IBinaryFunction> surface(CFormulaBuilder::BuildBinaryFunction(formula.c_str(), "x", "y"));
    ASSERT_NE(surface, nullptr);
    EXPECT_GT(StoredDepth(*surface), Omber::Serialization::kMaxStoredValueDepth);
    // The stored data refuses what it could not read back.
    EXPECT_EQ(Store(*surface, kEnclosingLevels).fromBytes, nullptr);
  }
}

// Stored functions are outside input: a stored form that does not rebuild
// (an unknown type id, a type of another kind, a part missing, nesting
// deeper than a stored form may hold) fails the read and gives no function.
TEST(FormulaBuilder, AStoredFunctionThatDoesNotRebuildIsRefused) {
  std::unique_ptr<IFunction> curve(CFormulaBuilder::BuildFunction("x - 1", "x"));
  ASSERT_NE(curve, nullptr);
  const std::string text = Store(*curve).text;
  const std::string combination = Omber::Runtime::TTypeInfo<Omber::Math::CFunctionsCombination>::id;
  const std::string constant = Omber::Runtime::TTypeInfo<Omber::Math::CConstantFunction>::id;
  auto replaced = [&text](const std::string& what, const std::string& with) {
    std::string altered = text;
    const std::size_t at = altered.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) altered.replace(at, what.size(), with);
    return altered;
  };
  // A chain of 40 subtractions in the stored form, nested past what a
  // stored form may hold: the first operand, the identity, becomes the
  // whole stored subtraction again and again.
  const std::string opening = "<OBJECT name=\"f\">";
  const std::size_t start = text.find(opening) + opening.size();
  const std::string subtraction = text.substr(start, text.rfind("</OBJECT></OBJECT></Root>") - start);
  const std::size_t identityAt = text.find("<OBJECT name=\"func1\">");
  const std::string identity =
      text.substr(identityAt, text.find("</OBJECT>", identityAt) + std::strlen("</OBJECT>") - identityAt);
  std::string deep = text;
  for (int i = 0; i < 40; ++i)
    deep.replace(deep.rfind(identity), identity.size(),
                 "<OBJECT name=\"func1\">" + subtraction + "</OBJECT>");
  const std::string stored[] = {
      replaced(combination, "{00000000-0000-0000-0000-000000000000}"),
      replaced(combination, Omber::Runtime::TTypeInfo<Omber::Math::CBinaryFunctionsCombination>::id),
      replaced("name=\"func2\"", "name=\"other\""),
      replaced(constant, "{not a type id}"),
      deep,
  };
  for (const std::string& altered : stored) {
    SCOPED_TRACE(altered.substr(0, 200));
    Omber::Serialization::CXmlDataObject read("Root",
                                              Omber::Serialization::CXmlBaseDataObject::kXmlTypedElements);
    if (!read.LoadFromString(altered.c_str())) continue;  // refused as a whole
    IFunction* rebuilt = nullptr;
    CEnclosed<IFunction> reader(0, nullptr, &rebuilt);
    EXPECT_FALSE(read.ReadAttribute("state", reader));
    EXPECT_EQ(rebuilt, nullptr);
    delete rebuilt;
  }
}

}  // namespace
