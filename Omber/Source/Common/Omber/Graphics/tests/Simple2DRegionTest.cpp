/*
 * Regions are built from rectangles, changed in place and judged by their bounding and
 * intersection rectangles. The second test covers a region around a null shape and the reference
 * counts of shapes passed in from outside.
 */
#include <Omber/Graphics/Simple2DRegion.h>

#include <gtest/gtest.h>

#include <memory>

namespace Omber::Graphics {
namespace {

using Core::C2DRectangle;
using Core::C2DVector;

TEST(CSimple2DRegion, SetArithmeticOnRectangles) {
  CSimple2DRegion region(C2DRectangle(0, 0, 100, 100));
  EXPECT_FALSE(region.IsEmpty());
  EXPECT_EQ(region.GetIntersectRectangle(C2DRectangle(200, 200, 10, 10)), C2DRectangle());
  EXPECT_EQ(region.GetBoundingRectangle(), C2DRectangle(0, 0, 100, 100));  // unchanged
  // Unlike GetIntersectRectangle, this changes the region: 50 to 150 cut by 0 to 100 leaves 50 by
  // 50.
  region.Intersect(C2DRectangle(50, 50, 100, 100));
  EXPECT_EQ(region.GetBoundingRectangle(), C2DRectangle(50, 50, 50, 50));
  region.Move(C2DVector(5, -5));
  EXPECT_EQ(region.GetBoundingRectangle(), C2DRectangle(55, 45, 50, 50));

  CSimple2DRegion two(C2DRectangle(0, 0, 10, 10));
  two.OSXUnion(C2DRectangle(20, 0, 10, 10));
  // The bounds span 0 to 30 although 10 to 20 is uncovered.
  EXPECT_EQ(two.GetBoundingRectangle(), C2DRectangle(0, 0, 30, 10));
  // The gap between the two rectangles is not part of the region.
  EXPECT_EQ(two.GetIntersectRectangle(C2DRectangle(12, 0, 5, 10)), C2DRectangle());
  // The clone must keep its own shape, since `two` is cut down next.
  std::unique_ptr<ISimple2DRegion> copy(two.Clone());
  two.Intersect(C2DRectangle(0, 0, 5, 5));
  EXPECT_EQ(copy->GetBoundingRectangle(), C2DRectangle(0, 0, 30, 10));

  EXPECT_TRUE(CSimple2DRegion(C2DRectangle(10, 10, 0, 5)).IsEmpty());
}

TEST(CSimple2DRegion, WithoutShapeItIsEmptyAndAdoptedShapesFollowTheOwnership) {
  // Every operation on a null shape must be harmless and leave the region empty.
  CSimple2DRegion none(nullptr, Core::kNotOwned);
  EXPECT_TRUE(none.IsEmpty());
  none.Intersect(C2DRectangle(0, 0, 5, 5));
  none.Move(C2DVector(1, 1));
  none.OSXUnion(C2DRectangle(0, 0, 5, 5));
  EXPECT_EQ(none.GetBoundingRectangle(), C2DRectangle());
  std::unique_ptr<ISimple2DRegion> clone(none.Clone());
  EXPECT_TRUE(clone->IsEmpty());

  CGRect const rect = CGRectMake(0, 0, 4, 4);
  HIMutableShapeRef shape = HIShapeCreateMutableWithRect(&rect);
  { CSimple2DRegion borrowed(shape, Core::kNotOwned); }
  EXPECT_EQ(CFGetRetainCount(shape), 1);
  // This extra reference is the one the owner releases, taking the count from 2 back to 1 and
  // keeping the shape alive for the check.
  CFRetain(shape);
  { CSimple2DRegion owner(shape, Core::kOwned); }
  EXPECT_EQ(CFGetRetainCount(shape), 1);
  CFRelease(shape);
}

}  // namespace
}  // namespace Omber::Graphics
