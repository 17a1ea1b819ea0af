/*
 * Checks how the curve and surface proxies choose, own, copy and store the function they forward
 * to. A proxy without a usable target falls back to a shared library object, the identity for
 * curves and the average for surfaces, which it must not delete. Most tests watch the
 * live-instance counter of the counting curve to see which targets were deleted. Reading is tried
 * on full streams and on incremental views, which treat missing data differently.
 */
#include <Omber/Math/BinaryFunctionObjectsLibrary.h>
#include <Omber/Math/BinaryFunctionProxy.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Math/FunctionParts.h>
#include <Omber/Math/FunctionProxy.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/MemDataObject.h>

#include "FunctionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace Omber::Math {
namespace {

using Serialization::CMemDataObject;
using Testing::CCountedFunction;
using Testing::CIncrementalView;

TEST(FunctionProxy, TheFactoryBuildsAProxyOfTheIdentityOnlyAsACurve) {
  char const* id = "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}";
  std::unique_ptr<IFunction> proxy(
      static_cast<IFunction*>(Runtime::Utils::BuildObjectWithType(id, IFunction_TypeID)));
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->f(4.5), 4.5);
  EXPECT_EQ(Runtime::Utils::BuildObjectWithType(id, IBinaryFunction_TypeID), nullptr);
}

TEST(FunctionProxy, ANullTargetForwardsToTheSharedDefaultWithoutOwningIt) {
  {
    // Ownership is requested on purpose: with a null target the proxy must ignore it, or its
    // destructor would delete the shared identity.
    CFunctionProxy proxy(nullptr, Core::kOwned);
    EXPECT_EQ(&proxy.GetTarget(), &FunctionObjectsLibrary::Identity());
    EXPECT_FALSE(proxy.IsTargetOwned());
    EXPECT_EQ(proxy.f(-2.0), -2.0);
    CBinaryFunctionProxy binary(nullptr, Core::kOwned);
    EXPECT_FALSE(binary.IsTargetOwned());
    // The fallback is the average: (1 + 4) / 2 = 2.5.
    EXPECT_EQ(binary.f(1.0, 4.0), 2.5);
  }
  // The shared defaults survive their proxies.
  EXPECT_EQ(FunctionObjectsLibrary::Identity().f(3.0), 3.0);
  EXPECT_EQ(BinaryFunctionObjectsLibrary::Average().f(1.0, 2.0), 1.5);
}

TEST(FunctionProxy, SetTargetReplacesAndDeletesOnlyAnOwnedTarget) {
  // The counter is shared by the whole process, so the tests compare against a starting value
  // rather than zero.
  int const before = CCountedFunction::Live();
  CCountedFunction shared(3.0);
  CFunctionProxy proxy(new CCountedFunction(2.0), Core::kOwned);
  EXPECT_EQ(proxy.f(1.0), 2.0);
  proxy.SetTarget(&shared, Core::kNotOwned);
  // Just the stack object is left; the owned curve with slope 2 was deleted when it was replaced.
  EXPECT_EQ(CCountedFunction::Live(), before + 1);
  EXPECT_EQ(proxy.f(1.0), 3.0);
  proxy.SetTarget(nullptr, Core::kOwned);
  EXPECT_EQ(proxy.f(5.0), 5.0);
  EXPECT_EQ(CCountedFunction::Live(), before + 1);
}

TEST(FunctionProxy, ACopyOwnsACloneOfTheTarget) {
  int const before = CCountedFunction::Live();
  CCountedFunction target(2.0);
  CFunctionProxy proxy(&target, Core::kNotOwned);
  {
    std::unique_ptr<IFunction> copy(proxy.Clone());
    // The original and its clone are both alive, although the source proxy did not own its target.
    EXPECT_EQ(CCountedFunction::Live(), before + 2);
    EXPECT_EQ(copy->f(2.0), 4.0);
  }
  EXPECT_EQ(CCountedFunction::Live(), before + 1);
  EXPECT_EQ(proxy.f(2.0), 4.0);
}

TEST(FunctionProxy, AMissingValueGivesTheDefaultOnlyOnAFullStream) {
  CMemDataObject empty;
  CFunctionProxy proxy(FunctionObjectsLibrary::Square().Clone(), Core::kOwned);
  // An incremental stream holds only changes, so a missing value means "unchanged": the read
  // succeeds and the square stays.
  EXPECT_TRUE(proxy.DeSerializeFrom(CIncrementalView(empty)));
  EXPECT_EQ(proxy.f(3.0), 9.0);
  // On a full stream the same gap is an error, and the old target is dropped for the default
  // instead of being kept.
  EXPECT_FALSE(proxy.DeSerializeFrom(empty));
  EXPECT_EQ(&proxy.GetTarget(), &FunctionObjectsLibrary::Identity());

  CBinaryFunctionProxy binary(BinaryFunctionObjectsLibrary::Product().Clone(), Core::kOwned);
  EXPECT_FALSE(binary.DeSerializeFrom(empty));
  // The average of 2 and 4 is 3; the former product would give 8.
  EXPECT_EQ(binary.f(2.0, 4.0), 3.0);
}

TEST(FunctionProxy, AStoredNullValueIsRefused) {
  CMemDataObject stored;
  ASSERT_TRUE(FunctionParts::WritePart(stored, "value", nullptr));
  CFunctionProxy proxy(FunctionObjectsLibrary::Square().Clone(), Core::kOwned);
  EXPECT_TRUE(proxy.DeSerializeFrom(CIncrementalView(stored)));
  EXPECT_EQ(proxy.f(3.0), 9.0);
  EXPECT_FALSE(proxy.DeSerializeFrom(stored));
  EXPECT_EQ(proxy.f(3.0), 3.0);
  EXPECT_EQ(&proxy.GetTarget(), &FunctionObjectsLibrary::Identity());
}

TEST(FunctionProxy, TheSameTypeReadsInPlaceAndAnotherTypeReplacesTheTarget) {
  int const before = CCountedFunction::Live();
  CMemDataObject stored;
  // The temporary proxy deletes its curve at the end of this statement, so it does not disturb the
  // later live count.
  ASSERT_TRUE(CFunctionProxy(new CCountedFunction(5.0), Core::kOwned).SerializeTo(stored));

  auto* target = new CCountedFunction(2.0);
  CFunctionProxy proxy(target, Core::kOwned);
  EXPECT_TRUE(proxy.DeSerializeFrom(stored));
  // With equal type ids the owned target is updated in place, so outside pointers to it stay valid
  // and see the new slope.
  EXPECT_EQ(&proxy.GetTarget(), target);
  EXPECT_EQ(target->GetSlope(), 5.0);

  CMemDataObject square;
  ASSERT_TRUE(CFunctionProxy(&FunctionObjectsLibrary::Square(), Core::kNotOwned).SerializeTo(square));
  EXPECT_TRUE(proxy.DeSerializeFrom(square));
  // The square has another type id, so the counting curve was deleted and `target` now dangles.
  EXPECT_EQ(CCountedFunction::Live(), before);
  EXPECT_EQ(proxy.f(3.0), 9.0);
  EXPECT_TRUE(proxy.IsTargetOwned());
}

TEST(FunctionProxy, ReadingNeverChangesOrDeletesATargetItDoesNotOwn) {
  int const before = CCountedFunction::Live();
  CCountedFunction shared(2.0);
  CMemDataObject stored;
  ASSERT_TRUE(CFunctionProxy(new CCountedFunction(7.0), Core::kOwned).SerializeTo(stored));
  {
    CFunctionProxy full(&shared, Core::kNotOwned);
    // The stored type matches, yet reading in place would change `shared` for its other users, so
    // the proxy has to build an object of its own.
    EXPECT_TRUE(full.DeSerializeFrom(stored));
    CFunctionProxy incremental(&shared, Core::kNotOwned);
    EXPECT_TRUE(incremental.DeSerializeFrom(CIncrementalView(stored)));
    EXPECT_EQ(full.f(1.0), 7.0);
    EXPECT_EQ(incremental.f(1.0), 7.0);
  }
  EXPECT_EQ(shared.GetSlope(), 2.0);
  EXPECT_EQ(CCountedFunction::Live(), before + 1);
}

}  // namespace
}  // namespace Omber::Math
