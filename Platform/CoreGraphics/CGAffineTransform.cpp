/*
 * Implements affine transforms and the rectangle operations that go with them as functions on
 * plain values, with no shared state. Translate and Scale are built on Concat, and transformed
 * rectangles are built from transformed corner points. The null rectangle runs through the
 * rectangle functions as a special value, tested before any arithmetic on its infinite origin.
 */
#include <Platform/CoreGraphics/CGAffineTransform.h>

#include <algorithm>
#include <cmath>
#include <limits>

extern "C" {

const CGAffineTransform CGAffineTransformIdentity = {1, 0, 0, 1, 0, 0};
const CGRect CGRectNull = {
    {std::numeric_limits<CGFloat>::infinity(), std::numeric_limits<CGFloat>::infinity()}, {0, 0}};

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty) {
  return {a, b, c, d, tx, ty};
}

CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) {
  return {1, 0, 0, 1, tx, ty};
}

CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) {
  return {sx, 0, 0, sy, 0, 0};
}

// Order matters: scaling by 2 and then moving by 10 gives tx = 10, so x = 3 becomes 16. The other
// way round tx = 10 * 2 = 20 and x = 3 becomes 26.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
  return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
          t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
          t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
  return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}

CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
  return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}

// A transform with determinant 0 has no inverse and comes back unchanged, so callers can't tell
// that case from the result alone.
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
  CGFloat det = t.a * t.d - t.b * t.c;
  if (det == 0) return t;
  CGAffineTransform r{t.d / det, -t.b / det, -t.c / det, t.a / det, 0, 0};
  // Chosen so that the old translation maps back to 0: for scale 2 and tx 10, r.a is 0.5 and r.tx
  // is -5, which takes 16 back to 3.
  r.tx = -(t.tx * r.a + t.ty * r.c);
  r.ty = -(t.tx * r.b + t.ty * r.d);
  return r;
}

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
  return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

bool CGRectIsNull(CGRect rect) {
  return std::isinf(rect.origin.x) || std::isinf(rect.origin.y);
}

bool CGRectIsEmpty(CGRect rect) {
  return CGRectIsNull(rect) || rect.size.width == 0 || rect.size.height == 0;
}

// Keeps the covered area but makes the sizes positive: x = 10 with width -4 becomes x = 6 with
// width 4.
static CGRect Standardize(CGRect r) {
  if (r.size.width < 0) {
    r.origin.x += r.size.width;
    r.size.width = -r.size.width;
  }
  if (r.size.height < 0) {
    r.origin.y += r.size.height;
    r.size.height = -r.size.height;
  }
  return r;
}

CGRect CGRectApplyAffineTransform(CGRect rect, CGAffineTransform t) {
  // Infinity times a zero coefficient would turn the corners into NaN.
  if (CGRectIsNull(rect)) return rect;
  rect = Standardize(rect);
  // Rotation or a negative scale can make any corner the extreme one, so all four are compared.
  CGPoint const corners[4] = {
      CGPointApplyAffineTransform(rect.origin, t),
      CGPointApplyAffineTransform({rect.origin.x + rect.size.width, rect.origin.y}, t),
      CGPointApplyAffineTransform({rect.origin.x, rect.origin.y + rect.size.height}, t),
      CGPointApplyAffineTransform({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}, t)};
  CGFloat x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
  for (CGPoint const& p : corners) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}

CGRect CGRectIntersection(CGRect r1, CGRect r2) {
  if (CGRectIsNull(r1) || CGRectIsNull(r2)) return CGRectNull;
  r1 = Standardize(r1);
  r2 = Standardize(r2);
  CGFloat x0 = std::max(r1.origin.x, r2.origin.x);
  CGFloat y0 = std::max(r1.origin.y, r2.origin.y);
  CGFloat x1 = std::min(r1.origin.x + r1.size.width, r2.origin.x + r2.size.width);
  CGFloat y1 = std::min(r1.origin.y + r1.size.height, r2.origin.y + r2.size.height);
  // Rectangles that only touch give an area of size zero, not the null rectangle.
  if (x1 < x0 || y1 < y0) return CGRectNull;
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}

// Null is the neutral element, so a running union can start from CGRectNull.
CGRect CGRectUnion(CGRect r1, CGRect r2) {
  if (CGRectIsNull(r1)) return r2;
  if (CGRectIsNull(r2)) return r1;
  r1 = Standardize(r1);
  r2 = Standardize(r2);
  CGFloat x0 = std::min(r1.origin.x, r2.origin.x);
  CGFloat y0 = std::min(r1.origin.y, r2.origin.y);
  CGFloat x1 = std::max(r1.origin.x + r1.size.width, r2.origin.x + r2.size.width);
  CGFloat y1 = std::max(r1.origin.y + r1.size.height, r2.origin.y + r2.size.height);
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}
}
