#pragma once
// Regions: areas of the plane made of rectangles, kept as Carbon shapes
// that do the set arithmetic. The widget code collects the rectangles a
// paint must refresh into a region, intersects it with a widget's bounds and
// moves it between coordinate systems.
//
// Integer rectangles become shape rectangles in single precision; shape
// bounds come back with the origin truncated and the size rounded. A region
// adopted from a null shape behaves as empty for every operation.
//
// Thread safety: a region belongs to the painting thread; nothing locks.

#include <Omber/Core/2DGeometry.h>
#include <Omber/Core/Ownership.h>

#include <Platform/Carbon/HIShape.h>

namespace Omber::Graphics {

class ISimple2DRegion {
 public:
  // (0, 0, 0, 0) without a shape.
  virtual Core::C2DRectangle GetBoundingRectangle() const = 0;
  virtual bool IsEmpty() const = 0;
  // A new region owning a copy of the shape (an empty shape without one).
  virtual ISimple2DRegion* Clone() const = 0;
  virtual void Intersect(Core::C2DRectangle const& rectangle) = 0;
  virtual void Move(Core::C2DVector const& vector) = 0;
  // The bounds of the shape's intersection with `rectangle`; the region is
  // unchanged.
  virtual Core::C2DRectangle GetIntersectRectangle(Core::C2DRectangle const& rectangle) const = 0;
  virtual ~ISimple2DRegion() = default;
};

class CSimple2DRegion : public virtual ISimple2DRegion {
 public:
  // Adopts `shape` (may be null), releasing it at the end when owned.
  CSimple2DRegion(HIMutableShapeRef shape, Core::EOwnership ownership);
  // A new shape of the rectangle, owned.
  explicit CSimple2DRegion(Core::C2DRectangle const& rectangle);
  CSimple2DRegion(CSimple2DRegion const&) = delete;
  CSimple2DRegion& operator=(CSimple2DRegion const&) = delete;
  ~CSimple2DRegion() override;

  Core::C2DRectangle GetBoundingRectangle() const override;
  bool IsEmpty() const override;
  ISimple2DRegion* Clone() const override;
  void Intersect(Core::C2DRectangle const& rectangle) override;
  void Move(Core::C2DVector const& vector) override;
  Core::C2DRectangle GetIntersectRectangle(Core::C2DRectangle const& rectangle) const override;

  // The shape becomes its union with `rectangle`.
  void OSXUnion(Core::C2DRectangle const& rectangle);
  HIShapeRef GetShape() const { return shape_; }

 private:
  HIMutableShapeRef shape_;
  bool owns_;
};

}  // namespace Omber::Graphics
