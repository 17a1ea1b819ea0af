// Compositions and combinations of function objects.
#include <Omber/Math/BinaryFunctionComposition.h>
#include <Omber/Math/BinaryFunctionObjectsLibrary.h>
#include <Omber/Math/BinaryFunctionsCombination.h>
#include <Omber/Math/Constant.h>
#include <Omber/Math/ConstantsCombination.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Math/FunctionParts.h>
#include <Omber/Math/FunctionsCombination.h>
#include <Omber/Serialization/MemDataObject.h>

#include "FunctionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace Omber::Math {
namespace {

using Serialization::CMemDataObject;
using Serialization::IWriteDataStream;
using Testing::CCountedFunction;
using Testing::CIncrementalView;
using Testing::CNestedWriter;

// The inner surface runs first and the outer curve second: Sum(2, 3) = 5, then Square(5) = 25. The
// default composition gives 2.5, the plain mean of 2 and 3.
TEST(BinaryFunctionComposition, AppliesTheCurveToTheSurface) {
  CBinaryFunctionComposition composition(FunctionObjectsLibrary::Square(),
                                         BinaryFunctionObjectsLibrary::Sum(), Core::kNotOwned);
  EXPECT_EQ(composition.f(2.0, 3.0), 25.0);
  EXPECT_EQ(CBinaryFunctionComposition().f(2.0, 3.0), 2.5);
}

TEST(BinaryFunctionComposition, AStoredNullPartGetsItsDefaultOnAFullStream) {
  CMemDataObject stored;
  ASSERT_TRUE(FunctionParts::WritePart(stored, "function", nullptr));
  ASSERT_TRUE(FunctionParts::WritePart(stored, "binaryFunction", &BinaryFunctionObjectsLibrary::Product()));
  // With kOwned the composition takes over both heap clones, so the test must not delete them.
  // Passing the library objects themselves here would hand shared objects to an owner.
  CBinaryFunctionComposition composition(*FunctionObjectsLibrary::Negate().Clone(),
                                         *BinaryFunctionObjectsLibrary::Sum().Clone(), Core::kOwned);
  // Through the incremental view a null part means "keep what is there". Negate stays and the
  // stored Product replaces Sum, giving -(2 * 3) = -6.
  EXPECT_TRUE(composition.DeSerializeFrom(CIncrementalView(stored)));
  EXPECT_EQ(composition.f(2.0, 3.0), -6.0);
  // Read as a full stream, the same null is reported as false, yet the composition stays usable
  // with the default function in place of Negate.
  EXPECT_FALSE(composition.DeSerializeFrom(stored));
  // The address is compared, so the default here is the shared library object itself and not a
  // clone of it.
  EXPECT_EQ(&composition.GetFunction(), &FunctionObjectsLibrary::Identity());
  EXPECT_EQ(composition.f(2.0, 3.0), 6.0);
}

TEST(FunctionsCombination, TheFirstOperandIsTheFirstArgumentOfTheCombineFunction) {
  std::unique_ptr<IFunction> twice = Testing::Linear(2.0, 0.0);
  std::unique_ptr<IFunction> plusOne = Testing::Linear(1.0, 1.0);
  // Difference depends on operand order: 2 * 3 = 6 minus 3 + 1 = 4 gives 2, while swapped operands
  // would give -2. The two pointers are declared before the combination, so they outlive its
  // unowned references.
  CFunctionsCombination combination(*twice, *plusOne, BinaryFunctionObjectsLibrary::Difference(),
                                    Core::kNotOwned);
  EXPECT_EQ(combination.f(3.0), 2.0);

  CConstantsCombination constants(*new CConstant(1.0), *new CConstant(4.0),
                                  *BinaryFunctionObjectsLibrary::Division().Clone(), Core::kOwned);
  // 1 / 4 = 0.25; swapped operands would give 4.
  EXPECT_EQ(constants.f(), 0.25);
  CBinaryFunctionsCombination surfaces(BinaryFunctionObjectsLibrary::X(), BinaryFunctionObjectsLibrary::Y(),
                                       BinaryFunctionObjectsLibrary::Power(), Core::kNotOwned);
  // X and Y pass on one argument each, so this is 2 to the power 3 = 8; swapped it would be 9.
  EXPECT_EQ(surfaces.f(2.0, 3.0), 8.0);
}

TEST(FunctionsCombination, DefaultsEvaluateAsTheirSharedParts) {
  EXPECT_EQ(CFunctionsCombination().f(7.0), 7.0);
  EXPECT_EQ(CBinaryFunctionsCombination().f(1.0, 2.0), 1.5);
  EXPECT_EQ(CConstantsCombination().f(), 0.0);
  // The default ownership differs between the classes: the constants version owns its parts from
  // the start, the functions version borrows them.
  EXPECT_EQ(CConstantsCombination().GetOwnership(), Core::kOwned);
  EXPECT_EQ(CFunctionsCombination().GetOwnership(), Core::kNotOwned);
}

TEST(FunctionsCombination, AnUnreadablePartGetsItsDefaultAndTheOthersAreStillRead) {
  // Describes a part that is not null but names a type with no content behind it, so reading func2
  // fails for a reason other than a stored null.
  CNestedWriter unknown([](IWriteDataStream& s) {
    return s.WriteAttribute("isNull", false) &&
           s.WriteAttribute("type", "{00000000-0000-0000-0000-000000000000}");
  });
  CMemDataObject stored;
  ASSERT_TRUE(FunctionParts::WritePart(stored, "func1", &FunctionObjectsLibrary::Square()));
  ASSERT_TRUE(stored.WriteAttribute("func2", unknown));
  ASSERT_TRUE(FunctionParts::WritePart(stored, "combineFunction", &BinaryFunctionObjectsLibrary::Sum()));

  CFunctionsCombination combination;
  // False reports the one failed part. It does not undo the other two, as the Square and Sum in
  // the next result show.
  EXPECT_FALSE(combination.DeSerializeFrom(stored));
  EXPECT_EQ(combination.f(3.0), 12.0);  // 9 + the default identity
  EXPECT_STREQ(combination.GetFunc2().GetType(), FunctionObjectsLibrary::Identity().GetType());
  // The type matches Identity but the address does not: the combination owns its parts after
  // reading, so the default has to be a clone. Deleting the shared Identity would break its other
  // users.
  EXPECT_NE(&combination.GetFunc2(), &FunctionObjectsLibrary::Identity());
  EXPECT_EQ(combination.GetOwnership(), Core::kOwned);
}

TEST(FunctionsCombination, ReadingNeverChangesOrDeletesPartsItDoesNotOwn) {
  // Live() is a running count of instances, so the test compares against a starting value and not
  // against zero.
  int const before = CCountedFunction::Live();
  CCountedFunction first(2.0);
  CCountedFunction second(3.0);
  CMemDataObject update;  // func1: slope 5 (no type id), func2 stored as null, combine function missing
  CNestedWriter slope([](IWriteDataStream& s) { return s.WriteAttribute("slope", 5.0); });
  // This lambda holds slope by reference, so slope must be declared first and stay alive while
  // typeless is in use.
  CNestedWriter typeless([&](IWriteDataStream& s) { return s.WriteAttribute("content", slope); });
  ASSERT_TRUE(update.WriteAttribute("func1", typeless));
  ASSERT_TRUE(FunctionParts::WritePart(update, "func2", nullptr));
  {
    // The inner scope destroys the combination before the checks at the end, which is what lets
    // the live count reveal a leaked clone or a wrongly deleted original.
    CFunctionsCombination combination(first, second, BinaryFunctionObjectsLibrary::Sum(), Core::kNotOwned);
    EXPECT_TRUE(combination.DeSerializeFrom(CIncrementalView(update)));
    EXPECT_EQ(combination.f(1.0), 8.0);  // 5 + 3: the update reached a clone of func1
    EXPECT_EQ(combination.GetOwnership(), Core::kOwned);
    // func2 was kept, yet it is no longer the caller's object. One ownership value covers the
    // whole combination, so once func1 is an owned clone the kept parts must be clones too.
    EXPECT_NE(&combination.GetFunc2(), &second);
  }
  {
    // A full stream: func2 is stored as null and takes the default; nothing shared is deleted.
    CFunctionsCombination combination(first, second, BinaryFunctionObjectsLibrary::Sum(), Core::kNotOwned);
    EXPECT_FALSE(combination.DeSerializeFrom(update));
  }
  EXPECT_EQ(first.GetSlope(), 2.0);
  EXPECT_EQ(second.GetSlope(), 3.0);
  // Exactly first and second remain: the clones made while reading are gone, and neither original
  // was destroyed.
  EXPECT_EQ(CCountedFunction::Live(), before + 2);
  EXPECT_EQ(BinaryFunctionObjectsLibrary::Sum().f(1.0, 2.0), 3.0);
}

TEST(FunctionsCombination, AKeptPartThatWasNotOwnedIsClonedBeforeTheCombinationOwnsIt) {
  int const before = CCountedFunction::Live();
  CCountedFunction shared(4.0);
  CMemDataObject stored;
  ASSERT_TRUE(FunctionParts::WritePart(stored, "func1", nullptr));
  {
    // On a full stream every part is replaced by a read part or a default; none is kept.
    CBinaryFunctionsCombination combination;
    // The result is not checked here. The point is that neither part examined below is the shared
    // Average, since the combination deletes what it owns.
    combination.DeSerializeFrom(stored);
    EXPECT_NE(&combination.GetFunc1(), &BinaryFunctionObjectsLibrary::Average());
    EXPECT_NE(&combination.GetCombineFunction(), &BinaryFunctionObjectsLibrary::Average());
  }
  // Average still evaluates after the combination is gone: (2 + 4) / 2 = 3.
  EXPECT_EQ(BinaryFunctionObjectsLibrary::Average().f(2.0, 4.0), 3.0);
  {
    CFunctionsCombination combination(shared, shared, BinaryFunctionObjectsLibrary::Sum(), Core::kNotOwned);
    std::unique_ptr<IFunction> copy(combination.Clone());
    // The live objects are shared plus two copies. Clone() copies each operand separately even
    // though both refer to the same object, and the unowned combination adds none.
    EXPECT_EQ(CCountedFunction::Live(), before + 3);
    EXPECT_EQ(copy->f(1.0), 8.0);
  }
  EXPECT_EQ(CCountedFunction::Live(), before + 1);
}

TEST(FunctionsCombination, TheSameTypeIsReadInPlaceIntoAnOwnedPart) {
  // The raw pointer is kept to compare addresses later. The combination owns the object, so it
  // must not be deleted here.
  auto* part = new CCountedFunction(1.0);
  CFunctionsCombination combination(*part, *new CCountedFunction(1.0),
                                    *BinaryFunctionObjectsLibrary::Sum().Clone(), Core::kOwned);
  CMemDataObject stored;
  ASSERT_TRUE(CFunctionsCombination(*new CCountedFunction(6.0), *new CCountedFunction(1.0),
                                    *BinaryFunctionObjectsLibrary::Product().Clone(), Core::kOwned)
                  .SerializeTo(stored));
  EXPECT_TRUE(combination.DeSerializeFrom(stored));
  // The stored type equals the type of the owned part, so its values are read into the existing
  // object and pointers to it stay valid.
  EXPECT_EQ(&combination.GetFunc1(), part);
  // (6 * 2) * (1 * 2) = 24. With the former Sum the result would be 14, so this also shows that
  // the combine function was replaced.
  EXPECT_EQ(combination.f(2.0), 24.0);
}

}  // namespace
}  // namespace Omber::Math
