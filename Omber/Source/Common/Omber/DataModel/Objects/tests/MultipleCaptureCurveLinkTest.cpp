/*
 * Checks how a link merges several source curves into one function and writes it to its
 * destination curves. A small fixture wires two constant sources, 2 and 0.5, to one destination
 * and leaves the link disabled, so each test decides when writing starts. The expected values are
 * read at 0, which is enough because constant functions combine into a constant.
 */
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/DataModel/Objects/MultipleCaptureCurveLink.h>
#include <Omber/DataModel/tests/support/GestureCounter.h>
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Math/FunctionsOperation.h>

#include <gtest/gtest.h>

using Omber::DataModel::Objects::CCaptureCurve;
using Omber::DataModel::Objects::CMultipleCaptureCurveLink;
using Omber::Math::CConstantFunction;

namespace {

struct CCurves {
  CCurves() : first(new CConstantFunction(2)), second(new CConstantFunction(0.5)) {
    link.AddFrom(&first);
    link.AddFrom(&second);
    link.AddTo(&destination);
  }
  CCaptureCurve first, second, destination;
  // Declared after the curves, so it is destroyed before them and the pointers it was given stay
  // valid for its whole life.
  CMultipleCaptureCurveLink link;
};

}  // namespace

TEST(MultipleCaptureCurveLink, SumsTheSourcesByDefault) {
  CCurves curves;
  curves.link.AddTo(&curves.first);  // also a source: written when the other source changes
  curves.link.Enable(true);          // a full recomputation writes every destination
  EXPECT_EQ(curves.destination.GetValue().f(0), 2.5);
  EXPECT_EQ(curves.first.GetValue().f(0), 2.5);
  EXPECT_EQ(curves.link.GetComputeFunction().GetCount(), 0);  // the clones are dropped

  // The first recomputation left 2.5 in the first curve, so the sum is now 2.5 + 1 = 3.5 and not 2
  // + 1 = 3.
  curves.second.SetValue(CConstantFunction(1));
  EXPECT_EQ(curves.destination.GetValue().f(0), 3.5);
  EXPECT_EQ(curves.first.GetValue().f(0), 3.5);

  curves.first.SetValue(CConstantFunction(4));  // the changed source is not written back
  EXPECT_EQ(curves.first.GetValue().f(0), 4.0);
  EXPECT_EQ(curves.destination.GetValue().f(0), 5.0);
}

TEST(MultipleCaptureCurveLink, KeepsAnEmptyCopyOfTheGivenCombination) {
  CCurves curves;
  curves.link.Enable(true);
  Omber::Math::CFunctionsRatio ratio(1, Omber::Core::kOwned);
  ratio.SetFunctionAt(0, new CConstantFunction(100));
  curves.link.SetComputeFunction(ratio);  // rewrites at once: 2 / 0.5
  EXPECT_EQ(curves.destination.GetValue().f(0), 4.0);
  EXPECT_EQ(ratio.GetCount(), 1);  // the caller's aggregate is untouched

  const Omber::Math::IFunction* written = &curves.destination.GetValue();
  curves.link.UpdateFunction(nullptr);  // the combination of the current curves, nothing written
  EXPECT_EQ(curves.link.GetComputeFunction().GetCount(), 2);
  EXPECT_EQ(curves.link.GetComputeFunction().f(0), 4.0);
  // The same address as before means that the destination still holds the same function object; an
  // equal value alone would not rule out a rewrite.
  EXPECT_EQ(&curves.destination.GetValue(), written);
}

TEST(MultipleCaptureCurveLink, DisabledLinkWritesNothing) {
  CCurves curves;
  const Omber::Math::IFunction* before = &curves.destination.GetValue();
  curves.link.SetComputeFunction(Omber::Math::CFunctionsProduct());
  curves.second.SetValue(CConstantFunction(3));
  EXPECT_EQ(&curves.destination.GetValue(), before);
}
