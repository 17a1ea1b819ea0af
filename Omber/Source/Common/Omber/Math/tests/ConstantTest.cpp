/*
 * Tests constants with zero, one or two arguments, and the composition that feeds a constant into
 * a curve: evaluation, comparison, cloning, and what a read from a stream leaves behind. The
 * stream tests read a CMemDataObject directly as a full stream and through CIncrementalView as an
 * incremental one, because the same missing data has different effects in the two. Ownership is
 * checked through the number of live CCountedFunction objects, relative to a count taken at the
 * start of the test.
 */
#include <Omber/Math/Constant.h>
#include <Omber/Math/ConstantBinaryFunction.h>
#include <Omber/Math/ConstantComposition.h>
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Math/FunctionParts.h>
#include <Omber/Serialization/MemDataObject.h>

#include "FunctionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace Omber::Math {
namespace {

using Serialization::CMemDataObject;
using Testing::CCountedFunction;
using Testing::CIncrementalView;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Constants, ReturnTheirValueWhateverTheArguments) {
  CConstantFunction curve(2.5);
  for (double x : {-1e300, 0.0, kNaN}) EXPECT_EQ(curve.f(x), 2.5);
  CConstantBinaryFunction surface(-1.0);
  EXPECT_EQ(surface.f(kNaN, 3.0), -1.0);
  CConstant constant(std::numeric_limits<double>::infinity());
  EXPECT_EQ(constant.f(), std::numeric_limits<double>::infinity());
  constant.SetValue(4.0);
  std::unique_ptr<IConstant> clone(constant.Clone());
  EXPECT_EQ(clone->f(), 4.0);
  EXPECT_EQ(CConstant().f(), 0.0);
}

// The opposite of built-in double comparison, where NaN equals nothing. Equality with a NaN
// constant therefore says nothing about the other value.
TEST(Constants, NaNCompareEqualToEveryValue) {
  CConstantFunction nan(kNaN);
  CConstantFunction one(1.0);
  EXPECT_TRUE(nan == one);
  EXPECT_FALSE(nan != one);
  EXPECT_FALSE(CConstantFunction(2.0) == one);
  EXPECT_TRUE(CConstantFunction(2.0) != one);
}

// The return value follows the stream kind: a missing value is a failure on a full stream and an
// accepted "no change" on an incremental one.
TEST(Constants, AMissingValueResetsOnAFullStreamAndIsKeptOnAnIncrementalOne) {
  CMemDataObject empty;
  CConstant constant(7.0);
  EXPECT_FALSE(constant.DeSerializeFrom(empty));
  EXPECT_EQ(constant.f(), 0.0);

  constant.SetValue(7.0);
  EXPECT_TRUE(constant.DeSerializeFrom(CIncrementalView(empty)));
  EXPECT_EQ(constant.f(), 7.0);

  CConstantBinaryFunction surface(3.0);
  EXPECT_FALSE(surface.DeSerializeFrom(empty));
  EXPECT_EQ(surface.GetValue(), 0.0);

  CMemDataObject stored;
  ASSERT_TRUE(CConstantFunction(-2.0).SerializeTo(stored));
  CConstantFunction curve;
  EXPECT_TRUE(curve.DeSerializeFrom(stored));
  EXPECT_EQ(curve.f(9.0), -2.0);
}

TEST(ConstantComposition, AppliesTheCurveToTheConstant) {
  EXPECT_EQ(CConstantComposition().f(), 0.0);
  CConstantComposition composition(FunctionObjectsLibrary::Square(), *new CConstant(-3.0), Core::kNotOwned);
  EXPECT_EQ(composition.f(), 9.0);
  // With kNotOwned the composition leaves the constant to the test, so it is freed by hand. The
  // composition must not be evaluated after this.
  delete &composition.GetConstFunction();
}

TEST(ConstantComposition, CopiesOwnClonesOfTheirParts) {
  int const before = CCountedFunction::Live();
  CCountedFunction function(2.0);
  CConstant constant(5.0);
  {
    CConstantComposition shared(function, constant, Core::kNotOwned);
    std::unique_ptr<IConstant> clone(shared.Clone());
    // One for the local function and one for the clone's own copy; the shared composition adds
    // none.
    EXPECT_EQ(CCountedFunction::Live(), before + 2);
    EXPECT_EQ(clone->f(), 10.0);
  }
  EXPECT_EQ(CCountedFunction::Live(), before + 1);
  EXPECT_EQ(function.f(1.0), 2.0);
}

// Unlike a lone constant, a composition reports failure for an absent part even on an incremental
// stream, yet still applies the part it did find.
TEST(ConstantComposition, AMissingPartFailsAlsoOnAnIncrementalStream) {
  CMemDataObject stored;
  ASSERT_TRUE(FunctionParts::WritePart(stored, "function", &FunctionObjectsLibrary::Negate()));

  CConstantComposition composition(*FunctionObjectsLibrary::Square().Clone(), *new CConstant(3.0),
                                   Core::kOwned);
  EXPECT_FALSE(composition.DeSerializeFrom(CIncrementalView(stored)));
  EXPECT_EQ(composition.f(), -3.0);  // new function, constant kept

  EXPECT_FALSE(composition.DeSerializeFrom(stored));
  // Negating 0 gives -0.0, which compares equal to 0.0, so the sign of the zero is not checked.
  EXPECT_EQ(composition.f(), -0.0);  // constant reset to 0 on the full stream
}

TEST(ConstantComposition, AStoredNullPartIsRefused) {
  CMemDataObject stored;
  ASSERT_TRUE(FunctionParts::WritePart(stored, "function", nullptr));
  ASSERT_TRUE(FunctionParts::WritePart(stored, "constFunction", nullptr));

  CConstantComposition incremental(*FunctionObjectsLibrary::Square().Clone(), *new CConstant(3.0),
                                   Core::kOwned);
  EXPECT_FALSE(incremental.DeSerializeFrom(CIncrementalView(stored)));
  EXPECT_EQ(incremental.f(), 9.0);

  CConstantComposition full(*FunctionObjectsLibrary::Square().Clone(), *new CConstant(3.0), Core::kOwned);
  EXPECT_FALSE(full.DeSerializeFrom(stored));
  // Compared by address: the fallback is the library's shared object itself, not a clone.
  EXPECT_EQ(&full.GetFunction(), &FunctionObjectsLibrary::Identity());
  EXPECT_EQ(full.f(), 0.0);
}

TEST(ConstantComposition, ReadingNeverDeletesAPartItDoesNotOwn) {
  int const before = CCountedFunction::Live();
  CCountedFunction function(2.0);
  CConstant constant(5.0);
  CMemDataObject stored;
  ASSERT_TRUE(
      CConstantComposition(FunctionObjectsLibrary::Negate(), constant, Core::kNotOwned).SerializeTo(stored));
  {
    CConstantComposition composition(function, constant, Core::kNotOwned);
    EXPECT_TRUE(composition.DeSerializeFrom(stored));
    EXPECT_EQ(composition.f(), -5.0);
    // The values are equal (both 5), so only the address shows that the read replaced the part
    // instead of writing into the caller's constant.
    EXPECT_NE(&composition.GetConstFunction(), &constant);
  }
  EXPECT_EQ(CCountedFunction::Live(), before + 1);

  // An incremental update of a shared part works on a clone of it.
  Testing::CNestedWriter content(
      [](Serialization::IWriteDataStream& s) { return s.WriteAttribute("slope", 3.0); });
  // Holds content but no type, so the read updates the current function instead of creating
  // another. The lambda refers to the nested writer, which must outlive it.
  Testing::CNestedWriter typeless(
      [&](Serialization::IWriteDataStream& s) { return s.WriteAttribute("content", content); });
  CMemDataObject update;
  ASSERT_TRUE(update.WriteAttribute("function", typeless));
  {
    CConstantComposition composition(function, constant, Core::kNotOwned);
    EXPECT_FALSE(composition.DeSerializeFrom(CIncrementalView(update)));  // constFunction missing
    // The clone has the new slope and the constant is kept: 3 * 5 = 15.
    EXPECT_EQ(composition.f(), 15.0);
    EXPECT_EQ(function.GetSlope(), 2.0);
    EXPECT_EQ(CCountedFunction::Live(), before + 2);
  }
  // The clone went away with the composition, although that was built with kNotOwned; only the
  // local function remains.
  EXPECT_EQ(CCountedFunction::Live(), before + 1);
}

}  // namespace
}  // namespace Omber::Math
