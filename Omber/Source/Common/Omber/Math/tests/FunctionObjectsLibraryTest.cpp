/*
 * Checks that the shared function objects of the two libraries agree with the plain functions they
 * wrap. The libraries' own macro lists are expanded into two tables that pair each shared-instance
 * accessor with its plain function, type id and type name. Looping tests walk these tables, so a
 * function added to a list is tested without further code, apart from the expected counts. The
 * remaining tests use a few functions to check instance identity, cloning and the separation of
 * the interfaces in the object factory.
 */
#include <Omber/Math/BinaryFunctionObjectsLibrary.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Runtime/ObjectFactory.h>

#include "FunctionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace Omber::Math {
namespace {

// One table row. The accessor is stored rather than the object, so the shared instance is fetched
// when a test runs and not while the static table is initialised.
struct UnaryWrapper {
  char const* name;
  char const* id;
  IFunction const& (*shared)();
  double (*function)(double);
  char const* typeName;
};

struct BinaryWrapper {
  char const* name;
  char const* id;
  IBinaryFunction const& (*shared)();
  double (*function)(double, double);
  char const* typeName;
};

// NAME is used both as text and as a member of two classes, so an accessor and its plain function
// must be spelled alike. The trailing comma lets the list expand straight into the braces of the
// array.
#define OMBER_TEST_UNARY(NAME, ID)                                                \
  UnaryWrapper{#NAME, ID, &FunctionObjectsLibrary::NAME, &FunctionsLibrary::NAME, \
               Runtime::TTypeInfo<TFunction<&FunctionsLibrary::NAME>>::name},
UnaryWrapper const kUnary[] = {OMBER_MATH_UNARY_FUNCTIONS(OMBER_TEST_UNARY)};
#undef OMBER_TEST_UNARY

#define OMBER_TEST_BINARY(NAME, ID)                                                      \
  BinaryWrapper{#NAME, ID, &BinaryFunctionObjectsLibrary::NAME, &FunctionsLibrary::NAME, \
                Runtime::TTypeInfo<TBinaryFunction<&FunctionsLibrary::NAME>>::name},
BinaryWrapper const kBinary[] = {OMBER_MATH_BINARY_FUNCTIONS(OMBER_TEST_BINARY)};
#undef OMBER_TEST_BINARY

// The literal counts catch an entry dropped from a macro list; the loops alone could not, since
// they visit just what the list holds.
TEST(FunctionObjectsLibrary, HasEveryLibraryFunctionWithItsTypeNameAndId) {
  ASSERT_EQ(std::size(kUnary), 31u);
  ASSERT_EQ(std::size(kBinary), 22u);
  for (UnaryWrapper const& w : kUnary) {
    EXPECT_STREQ(w.shared().GetType(), w.id) << w.name;
    // The type name is the template spelled without its namespace, for example
    // "TFunction<&FunctionsLibrary::Square>".
    EXPECT_EQ(std::string(w.typeName), std::string("TFunction<&FunctionsLibrary::") + w.name + ">");
  }
  for (BinaryWrapper const& w : kBinary) {
    EXPECT_STREQ(w.shared().GetType(), w.id) << w.name;
    EXPECT_EQ(std::string(w.typeName), std::string("TBinaryFunction<&FunctionsLibrary::") + w.name + ">");
  }
  // Spot checks against the stored vocabulary, letter case included.
  EXPECT_STREQ(FunctionObjectsLibrary::Identity().GetType(), "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}");
  EXPECT_STREQ(BinaryFunctionObjectsLibrary::Average().GetType(), "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}");
  EXPECT_STREQ(BinaryFunctionObjectsLibrary::BitValue().GetType(), "{4DBEFED1-6F7A-4A1A-9611-87AC7CB54F66}");
}

TEST(FunctionObjectsLibrary, WrappersEvaluateTheirLibraryFunction) {
  for (double x : {-2.5, -0.0, 0.3, 1.0, 7.0}) {
    for (UnaryWrapper const& w : kUnary) {
      double const expected = w.function(x);
      double const actual = w.shared().f(x);
      // NaN compares unequal even to itself, so a pair of NaN results has to be accepted
      // separately; inputs such as -2.5 can lie outside a function's domain.
      EXPECT_TRUE(actual == expected || (std::isnan(actual) && std::isnan(expected)))
          << w.name << "(" << x << ")";
    }
    for (BinaryWrapper const& w : kBinary) {
      double const expected = w.function(x, 2.0);
      double const actual = w.shared().f(x, 2.0);
      EXPECT_TRUE(actual == expected || (std::isnan(actual) && std::isnan(expected)))
          << w.name << "(" << x << ")";
    }
  }
}

TEST(FunctionObjectsLibrary, SharedInstancesAreOneObjectAndClonesAreDistinct) {
  EXPECT_EQ(&FunctionObjectsLibrary::Square(), &FunctionObjectsLibrary::Square());
  EXPECT_EQ(&BinaryFunctionObjectsLibrary::Max(), &BinaryFunctionObjectsLibrary::Max());
  // Clone returns an object the caller must delete, hence the unique_ptr. The shared instance must
  // never be put into one.
  std::unique_ptr<IFunction> clone(FunctionObjectsLibrary::Square().Clone());
  EXPECT_NE(clone.get(), &FunctionObjectsLibrary::Square());
  EXPECT_STREQ(clone->GetType(), FunctionObjectsLibrary::Square().GetType());
  std::unique_ptr<IBinaryFunction> binaryClone(BinaryFunctionObjectsLibrary::Max().Clone());
  EXPECT_NE(binaryClone.get(), &BinaryFunctionObjectsLibrary::Max());
  EXPECT_EQ(binaryClone->f(1.0, 4.0), 4.0);
}

TEST(FunctionObjectsLibrary, EveryWrapperIsRebuiltFromItsTypeIdThroughXml) {
  for (UnaryWrapper const& w : kUnary) {
    std::unique_ptr<IFunction> rebuilt = Testing::RoundTripXml(w.shared());
    ASSERT_NE(rebuilt, nullptr) << w.name;
    EXPECT_STREQ(rebuilt->GetType(), w.id);
    EXPECT_NE(rebuilt.get(), &w.shared());
    double const expected = w.function(0.3);
    EXPECT_TRUE(rebuilt->f(0.3) == expected || std::isnan(expected)) << w.name;
  }
  for (BinaryWrapper const& w : kBinary) {
    std::unique_ptr<IBinaryFunction> rebuilt = Testing::RoundTripXml(w.shared());
    ASSERT_NE(rebuilt, nullptr) << w.name;
    EXPECT_STREQ(rebuilt->GetType(), w.id);
    // There is no NaN exception here, so each binary function has to yield a number at (6, 2).
    EXPECT_EQ(rebuilt->f(6.0, 2.0), w.function(6.0, 2.0)) << w.name;
  }
}

TEST(FunctionObjectsLibrary, FactoriesBuildOnlyUnderTheirOwnInterface) {
  char const* squareId = FunctionObjectsLibrary::Square().GetType();
  // The factory returns an untyped pointer, so the cast must name the same interface as the id
  // passed in.
  auto* built = static_cast<IFunction*>(Runtime::Utils::BuildObjectWithType(squareId, IFunction_TypeID));
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->f(3.0), 9.0);
  delete built;
  // Asking for the curve's id under the surface interface gives null instead of a pointer that the
  // caller would cast to the wrong type.
  EXPECT_EQ(Runtime::Utils::BuildObjectWithType(squareId, IBinaryFunction_TypeID), nullptr);
  EXPECT_EQ(
      Runtime::Utils::BuildObjectWithType(BinaryFunctionObjectsLibrary::Sum().GetType(), IFunction_TypeID),
      nullptr);
}

}  // namespace
}  // namespace Omber::Math
