/*
 * Wraps cairo regions in reference-counted CF objects and does the shape arithmetic on whole
 * pixels. Each shape owns one region and destroys it with itself. The create calls go through
 * Make, which turns a failed region into null, and the three set operations go through Combine,
 * which replaces the result's region only after success.
 */
#include <Platform/Carbon/HIShape.h>
#include <Platform/CoreFoundation/CFObject.h>

#include <cairo.h>

#include <cmath>
#include <limits>

namespace {

// CFEqual compares two objects' contents only when their type IDs match, so this number must not
// be shared with another type.
enum : CFTypeID { kShapeTypeID = 130 };
enum : OSStatus { kNoErr = 0, kParamErr = -50 };

// A rectangle as the whole pixels it touches; empty when it covers nothing
// or lies beyond the int range.
cairo_rectangle_int_t Pixels(CGRect const& r) {
  // The smaller and larger edge are picked first, so a negative size works: x 5 with width -2
  // covers 3 to 5. Fractions grow outwards: x 1.5 with width 2 ends at 3.5 and becomes 1 to 4,
  // width 3.
  double const x0 = std::floor(std::fmin(r.origin.x, r.origin.x + r.size.width));
  double const y0 = std::floor(std::fmin(r.origin.y, r.origin.y + r.size.height));
  double const x1 = std::ceil(std::fmax(r.origin.x, r.origin.x + r.size.width));
  double const y1 = std::ceil(std::fmax(r.origin.y, r.origin.y + r.size.height));
  // Half the int range, so that the difference of two accepted edges still fits an int.
  constexpr double kLimit = std::numeric_limits<int>::max() / 2;
  if (r.size.width == 0 || r.size.height == 0 ||
      !(std::fabs(x0) < kLimit && std::fabs(y0) < kLimit && std::fabs(x1) < kLimit && std::fabs(y1) < kLimit))
    return {0, 0, 0, 0};
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

}  // namespace

struct __HIShape : pf::cf::Object {
  explicit __HIShape(cairo_region_t* region) : Object(kShapeTypeID), region(region) {}
  ~__HIShape() override { cairo_region_destroy(region); }
  cairo_region_t* region;
};

namespace {

// Takes ownership of the region, also on failure. Cairo reports lack of memory through the
// region's status, not a null pointer.
HIMutableShapeRef Make(cairo_region_t* region) {
  if (cairo_region_status(region) != CAIRO_STATUS_SUCCESS) {
    cairo_region_destroy(region);
    return nullptr;
  }
  return new __HIShape(region);
}

HIMutableShapeRef MakeWithRect(const CGRect* rect) {
  if (!rect) return nullptr;
  cairo_rectangle_int_t const pixels = Pixels(*rect);
  // An empty rectangle gives a valid shape with an empty region; null is left for a missing
  // rectangle or a failure.
  return Make(pixels.width > 0 ? cairo_region_create_rectangle(&pixels) : cairo_region_create());
}

// result = op(shape1, shape2), through a copy so that result may be either.
template <class Op>
OSStatus Combine(HIShapeRef shape1, HIShapeRef shape2, HIMutableShapeRef result, Op op) {
  if (!shape1 || !shape2 || !result) return kParamErr;
  cairo_region_t* out = cairo_region_copy(shape1->region);
  if (op(out, shape2->region) != CAIRO_STATUS_SUCCESS) {
    cairo_region_destroy(out);
    return kParamErr;
  }
  // The old region goes only now, because it may be the one op has just read as shape2.
  cairo_region_destroy(result->region);
  result->region = out;
  return kNoErr;
}

}  // namespace

extern "C" {

HIShapeRef HIShapeCreateWithRect(const CGRect* rect) {
  return MakeWithRect(rect);
}

HIMutableShapeRef HIShapeCreateMutable(void) {
  return Make(cairo_region_create());
}

HIMutableShapeRef HIShapeCreateMutableWithRect(const CGRect* rect) {
  return MakeWithRect(rect);
}

HIMutableShapeRef HIShapeCreateMutableCopy(HIShapeRef shape) {
  return shape ? Make(cairo_region_copy(shape->region)) : nullptr;
}

// A null shape counts as empty.
Boolean HIShapeIsEmpty(HIShapeRef shape) {
  return !shape || cairo_region_is_empty(shape->region);
}

CGRect* HIShapeGetBounds(HIShapeRef shape, CGRect* rect) {
  if (!rect) return nullptr;
  cairo_rectangle_int_t extents{0, 0, 0, 0};
  if (shape && !cairo_region_is_empty(shape->region)) cairo_region_get_extents(shape->region, &extents);
  *rect = CGRectMake(extents.x, extents.y, extents.width, extents.height);
  return rect;
}

OSStatus HIShapeIntersect(HIShapeRef shape1, HIShapeRef shape2, HIMutableShapeRef result) {
  return Combine(shape1, shape2, result, cairo_region_intersect);
}

OSStatus HIShapeUnion(HIShapeRef shape1, HIShapeRef shape2, HIMutableShapeRef result) {
  return Combine(shape1, shape2, result, cairo_region_union);
}

OSStatus HIShapeDifference(HIShapeRef shape1, HIShapeRef shape2, HIMutableShapeRef result) {
  return Combine(shape1, shape2, result, cairo_region_subtract);
}

OSStatus HIShapeOffset(HIMutableShapeRef shape, CGFloat dx, CGFloat dy) {
  if (!shape) return kParamErr;
  // Offsets are rounded to whole pixels, halves away from zero: 2.5 moves by 3 and -2.5 by -3.
  cairo_region_translate(shape->region, static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)));
  return kNoErr;
}

// The pointer stays valid until the shape is destroyed or is used as the result of a set
// operation, which replaces its region.
struct _cairo_region* HIShapeGetCairoRegion(HIShapeRef shape) {
  return shape ? shape->region : nullptr;
}
}
