#pragma once
// Carbon shapes: areas of the plane made of rectangles, over cairo regions.
// Shapes are CF objects (CFRetain/CFRelease). Rectangles are reduced to the
// whole pixels they touch (origin rounded down, far edges rounded up), as
// cairo regions hold integer rectangles; an empty rectangle adds nothing.
//
// Thread safety: a shape is used by one thread at a time.

#include <Platform/CoreFoundation/CFBase.h>
#include <Platform/CoreGraphics/CGGeometry.h>

typedef const struct __HIShape* HIShapeRef;
typedef struct __HIShape* HIMutableShapeRef;
typedef int32_t OSStatus;

extern "C" {

HIShapeRef HIShapeCreateWithRect(const CGRect* rect);
HIMutableShapeRef HIShapeCreateMutable(void);
HIMutableShapeRef HIShapeCreateMutableWithRect(const CGRect* rect);
HIMutableShapeRef HIShapeCreateMutableCopy(HIShapeRef shape);
Boolean HIShapeIsEmpty(HIShapeRef shape);
// The bounding box, written to *rect and returned; (0, 0, 0, 0) when empty.
CGRect* HIShapeGetBounds(HIShapeRef shape, CGRect* rect);
// result = shape1 with shape2 (result may be either of them). 0 on success.
OSStatus HIShapeIntersect(HIShapeRef shape1, HIShapeRef shape2, HIMutableShapeRef result);
OSStatus HIShapeUnion(HIShapeRef shape1, HIShapeRef shape2, HIMutableShapeRef result);
OSStatus HIShapeDifference(HIShapeRef shape1, HIShapeRef shape2, HIMutableShapeRef result);
OSStatus HIShapeOffset(HIMutableShapeRef shape, CGFloat dx, CGFloat dy);
// Our own accessor: the shape's region (not retained).
struct _cairo_region* HIShapeGetCairoRegion(HIShapeRef shape);
}
