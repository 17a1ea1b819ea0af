/*
 * Wraps a mutable HIShape and turns rectangles into shapes for its set operations, then turns the
 * resulting bounds back into integers. Intersect, OSXUnion and GetIntersectRectangle share
 * CombineWithRect, the last on a temporary copy. Each shape made here by a Create call carries a
 * reference that is either released in the same function or handed to a region that owns it.
 */
#include <Omber/Graphics/Simple2DRegion.h>

namespace Omber::Graphics {

namespace {

CGRect ToShapeRect(Core::C2DRectangle const& r) {
  return CGRectMake(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                    static_cast<float>(r.height));
}

Core::C2DRectangle BoundsOf(HIShapeRef shape) {
  if (shape == nullptr) return Core::C2DRectangle();
  CGRect bounds;
  HIShapeGetBounds(shape, &bounds);
  // Adding 0.5 before the cast rounds a size that is never negative: 10.5 becomes 11 and 10.4
  // becomes 10.
  return Core::C2DRectangle(static_cast<int>(bounds.origin.x), static_cast<int>(bounds.origin.y),
                            static_cast<int>(bounds.size.width + 0.5),
                            static_cast<int>(bounds.size.height + 0.5));
}

// Applies `op` (intersection or union) of the rectangle to `shape` in place.
template <class Op>
void CombineWithRect(HIMutableShapeRef shape, Core::C2DRectangle const& r, Op op) {
  if (shape == nullptr) return;
  CGRect const rect = ToShapeRect(r);
  HIShapeRef other = HIShapeCreateWithRect(&rect);
  // The shape is both first operand and destination, so the region keeps the same reference
  // throughout.
  op(shape, other, shape);
  CFRelease(other);
}

}  // namespace

CSimple2DRegion::CSimple2DRegion(HIMutableShapeRef shape, Core::EOwnership ownership)
    : shape_(shape), owns_(ownership == Core::kOwned) {}

CSimple2DRegion::CSimple2DRegion(Core::C2DRectangle const& rectangle) : owns_(true) {
  CGRect const rect = ToShapeRect(rectangle);
  shape_ = HIShapeCreateMutableWithRect(&rect);
}

CSimple2DRegion::~CSimple2DRegion() {
  // A region built without ownership leaves the release to whoever supplied the shape.
  if (owns_ && shape_ != nullptr) CFRelease(shape_);
}

Core::C2DRectangle CSimple2DRegion::GetBoundingRectangle() const {
  return BoundsOf(shape_);
}

bool CSimple2DRegion::IsEmpty() const {
  return shape_ == nullptr || HIShapeIsEmpty(shape_);
}

ISimple2DRegion* CSimple2DRegion::Clone() const {
  if (shape_ == nullptr) return new CSimple2DRegion(Core::C2DRectangle(0, 0, 0, 0));
  // The copy arrives with its own reference, so the clone must be marked owned or it would leak.
  return new CSimple2DRegion(HIShapeCreateMutableCopy(shape_), Core::kOwned);
}

void CSimple2DRegion::Intersect(Core::C2DRectangle const& rectangle) {
  CombineWithRect(shape_, rectangle, HIShapeIntersect);
}

void CSimple2DRegion::Move(Core::C2DVector const& vector) {
  if (shape_ != nullptr) HIShapeOffset(shape_, vector.x, vector.y);
}

Core::C2DRectangle CSimple2DRegion::GetIntersectRectangle(Core::C2DRectangle const& rectangle) const {
  if (shape_ == nullptr) return Core::C2DRectangle();
  HIMutableShapeRef copy = HIShapeCreateMutableCopy(shape_);
  CombineWithRect(copy, rectangle, HIShapeIntersect);
  Core::C2DRectangle const bounds = BoundsOf(copy);
  // Released only after the bounds have been read from it.
  if (copy != nullptr) CFRelease(copy);
  return bounds;
}

void CSimple2DRegion::OSXUnion(Core::C2DRectangle const& rectangle) {
  CombineWithRect(shape_, rectangle, HIShapeUnion);
}

}  // namespace Omber::Graphics
