/*
 * Checks how a captured curve and a captured surface hold their function: borrowed, adopted or
 * cloned. Addresses tell which object is held and sample values tell what it computes. SetValue
 * goes by the identity of the object and not by equality of the functions, which decides whether
 * the change event fires.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/Math/ConstantBinaryFunction.h>
#include <Omber/Math/ConstantFunction.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Omber::Core::kNotOwned;
using Omber::Core::kOwned;
using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Objects::CCaptureCurve;
using Omber::DataModel::Objects::CCaptureSurface;
using Omber::Math::CConstantBinaryFunction;
using Omber::Math::CConstantFunction;

TEST(CaptureCurve, NullFunctionGivesAnIdentityCurve) {
  CCaptureCurve curve;
  // An exact match, also outside 0 to 1: the input comes back unchanged and unclamped.
  EXPECT_EQ(curve.GetValue().f(0.3), 0.3);
  EXPECT_EQ(curve.GetValue().f(-2.0), -2.0);
}

TEST(CaptureCurve, HoldsAnUnownedFunctionUntilTheFirstSetValue) {
  CConstantFunction function(0.5);
  CCaptureCurve curve(&function, kNotOwned);
  EXPECT_EQ(&curve.GetValue(), &function);
  CEventRecorder events;
  events.Listen(curve.GetValueChangedEvent(), "changed");
  events.Listen(curve.GetValueSetEvent(), "set");
  // The set event fires for every SetValue here, the changed event only when another object comes
  // in. So this call logs "set", and the next one "changed" and then "set".
  curve.SetValue(function);  // the very object stored: no change
  EXPECT_EQ(&curve.GetValue(), &function);
  curve.SetValue(CConstantFunction(0.5));  // the same function in another object: a change
  EXPECT_NE(&curve.GetValue(), &function);
  EXPECT_EQ(curve.GetValue().f(0.0), 0.5);
  EXPECT_EQ(events.log, (std::vector<std::string>{"set", "changed", "set"}));
}

TEST(CaptureCurve, OwnedFunctionIsAdoptedAndCopiesHoldClones) {
  // The curve takes over this object, so the test must not delete it.
  auto* function = new CConstantFunction(0.25);
  CCaptureCurve curve(function, kOwned);
  EXPECT_EQ(&curve.GetValue(), function);
  // The copy needs a clone: if both curves held the same owned function, it would be deleted
  // twice.
  CCaptureCurve copy(curve);
  EXPECT_NE(&copy.GetValue(), function);
  EXPECT_EQ(copy.GetValue().f(1.0), 0.25);
  curve.SetValue(copy.GetValue());  // frees the adopted function (checked by sanitizer builds)
  EXPECT_EQ(curve.GetValue().f(1.0), 0.25);
}

TEST(CaptureSurface, NullFunctionKeepsTheInfosDefault) {
  CCaptureSurface surface;
  EXPECT_EQ(surface.GetValue().f(0.2, 0.4), 0.0);
  CConstantBinaryFunction function(0.6);
  CCaptureSurface adopted(&function, kNotOwned);
  EXPECT_EQ(&adopted.GetValue(), &function);
  CEventRecorder events;
  events.Listen(adopted.GetValueChangedEvent(), "changed");
  // The value is 0.6 as before, but in another object, so it counts as a change. The argument dies
  // with this statement, so the surface has to keep a copy.
  adopted.SetValue(CConstantBinaryFunction(0.6));
  EXPECT_EQ(events.Count("changed"), 1);
  EXPECT_NE(&adopted.GetValue(), &function);
}
