/*
 * Checks the history of curves that is read by a time offset and an argument: f(x, y) looks back
 * by x from the newest curve, evaluates the curves around that moment at y and interpolates. Init
 * has to come before PushCurve, and offsets older than the history fall to a default curve. The
 * tests also watch ownership through the live count of CCountedFunction, and write histories into
 * a memory stream, some of them damaged, to see what a reader keeps.
 */
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Math/FunctionParts.h>
#include <Omber/Math/SweptCurvesFunction.h>
#include <Omber/Serialization/MemDataObject.h>

#include "FunctionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace Omber::Math {
namespace {

using Serialization::CMemDataObject;
using Testing::CCountedFunction;
using Testing::CIncrementalView;

TEST(SweptCurves, InterpolatesInTimeBetweenTheEnclosingCurves) {
  CSweptCurvesFunction swept;
  swept.Init(4);
  ASSERT_TRUE(swept.PushCurve(0.0, CConstantFunction(0.0)));
  ASSERT_TRUE(swept.PushCurve(1.0, CCountedFunction(2.0)));
  // The target time is 1.0 - 0.5 = 0.5, midway between the curves, which give 0 and 6 for y = 3,
  // hence 3.
  EXPECT_EQ(swept.f(-0.5, 3.0), 3.0);
  EXPECT_EQ(swept.f(0.0, 3.0), 6.0);
  EXPECT_EQ(swept.f(-1.0, 3.0), 0.0);
  EXPECT_EQ(swept.f(-2.0, 3.0), 0.0);  // the default curve
  swept.SetDefaultValue(FunctionObjectsLibrary::Square());
  EXPECT_EQ(swept.f(-2.0, 3.0), 9.0);
  // Times must strictly increase, so a push at the newest time is refused.
  EXPECT_FALSE(swept.PushCurve(1.0, CConstantFunction(1.0)));
}

TEST(SweptCurves, KeepsClonesAndDeletesTheCurvesItDrops) {
  int const before = CCountedFunction::Live();
  CCountedFunction curve(1.0);
  {
    CSweptCurvesFunction swept;
    EXPECT_FALSE(swept.PushCurve(0.0, curve));  // before Init
    swept.Init(2);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(swept.PushCurve(i, curve));
    // Besides `curve` itself, two clones live: capacity 2 keeps the pushes at times 3 and 4, and
    // each overwritten slot has deleted its clone.
    EXPECT_EQ(CCountedFunction::Live(), before + 1 + 2);
    swept.SetDefaultValue(curve);
    EXPECT_EQ(CCountedFunction::Live(), before + 1 + 3);
    {
      std::unique_ptr<IBinaryFunction> copy(swept.Clone());
      // The copy is deep: it clones two curves and the default, which doubles three to six.
      EXPECT_EQ(CCountedFunction::Live(), before + 1 + 6);
      EXPECT_EQ(copy->f(-0.5, 2.0), 2.0);
    }
    // Init on a used object drops the recorded curves but keeps the default, the one clone left.
    swept.Init(4);
    EXPECT_EQ(CCountedFunction::Live(), before + 1 + 1);
    ASSERT_TRUE(swept.PushCurve(0.0, curve));
    swept.Clear();
    EXPECT_EQ(CCountedFunction::Live(), before + 1 + 1);
    // Clear also gives up the capacity, so pushes fail until the next Init.
    EXPECT_FALSE(swept.PushCurve(1.0, curve));
    EXPECT_EQ(swept.f(0.0, 3.0), 3.0);  // the default curve
  }
  EXPECT_EQ(CCountedFunction::Live(), before + 1);
}

TEST(SweptCurves, AStoredPointWithoutACurveIsDiscarded) {
  CSweptCurvesFunction source;
  source.Init(2);
  source.PushCurve(0.0, CConstantFunction(1.0));
  source.PushCurve(1.0, CConstantFunction(2.0));
  CMemDataObject stored;
  ASSERT_TRUE(source.SerializeTo(stored));
  // This list announces two curves but stores null for the second, while the stored times still
  // describe two points.
  Testing::CNestedWriter curves([](Serialization::IWriteDataStream& s) {
    CConstantFunction one(1.0);
    return s.WriteAttribute("valueCount", 2) && FunctionParts::WritePart(s, "value0", &one) &&
           FunctionParts::WritePart(s, "value1", nullptr);
  });
  ASSERT_TRUE(stored.WriteAttribute("values", curves));

  CSweptCurvesFunction read;
  read.SetDefaultValue(CConstantFunction(5.0));
  EXPECT_FALSE(read.DeSerializeFrom(stored));
  EXPECT_EQ(read.GetCapacity(), 0);
  EXPECT_EQ(read.GetPointsCount(), 0);
  // The result is 0 and not 5: the default set before the read is replaced even though the history
  // is discarded.
  EXPECT_EQ(read.f(0.0, 1.0), 0.0);
  EXPECT_STREQ(read.GetDefaultValue().GetType(), CConstantFunction().GetType());
}

TEST(SweptCurves, AMaskThatDisagreesWithTheListsEmptiesTheHistory) {
  CSweptCurvesFunction source;
  source.Init(4);
  source.PushCurve(0.0, CConstantFunction(1.0));
  CMemDataObject stored;
  ASSERT_TRUE(source.SerializeTo(stored));
  ASSERT_TRUE(stored.WriteAttribute("mask", 1));
  CSweptCurvesFunction read;
  // The same damage is reported differently: an incremental read returns true, the full read below
  // returns false.
  EXPECT_TRUE(read.DeSerializeFrom(CIncrementalView(stored)));  // discarded, but incremental
  EXPECT_EQ(read.GetCapacity(), 0);
  EXPECT_FALSE(read.DeSerializeFrom(stored));
}

TEST(SweptCurves, ReadsCurvesInPlaceAndReplacesThoseOfAnotherType) {
  CSweptCurvesFunction source;
  source.Init(2);
  source.PushCurve(0.0, CCountedFunction(4.0));
  source.PushCurve(1.0, FunctionObjectsLibrary::Square());
  source.SetDefaultValue(CConstantFunction(-1.0));
  CMemDataObject stored;
  ASSERT_TRUE(source.SerializeTo(stored));

  // Taken after `source` has made its own clone, so that the difference counts the curves of
  // `read` alone.
  int const before = CCountedFunction::Live();
  CSweptCurvesFunction read;
  read.Init(2);
  read.PushCurve(5.0, CCountedFunction(1.0));
  read.PushCurve(6.0, CCountedFunction(1.0));
  EXPECT_TRUE(read.DeSerializeFrom(stored));
  // The second slot changed from a counted curve to a square, so one of the two counted curves is
  // gone.
  EXPECT_EQ(CCountedFunction::Live(), before + 1);
  for (double x : {0.0, -0.5, -1.0, -1.5})
    for (double y : {-2.0, 3.0}) EXPECT_EQ(read.f(x, y), source.f(x, y)) << x << ", " << y;

  // A stored default that is null gives the constant 0 default on a full stream.
  ASSERT_TRUE(FunctionParts::WritePart(stored, "defaultValue", nullptr));
  EXPECT_FALSE(read.DeSerializeFrom(stored));
  EXPECT_EQ(read.f(-5.0, 3.0), 0.0);
  // A missing default costs just the default, unlike a missing curve, which empties the history.
  EXPECT_EQ(read.GetPointsCount(), 2);
}

}  // namespace
}  // namespace Omber::Math
