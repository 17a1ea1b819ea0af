#pragma once
// Affine transforms in Core Graphics' convention: a point (x, y) becomes
// (a x + c y + tx, b x + d y + ty). Concatenating t1 with t2 applies t1 first.

#include <Platform/CoreGraphics/CGGeometry.h>

struct CGAffineTransform {
  CGFloat a, b, c, d;
  CGFloat tx, ty;
};

extern "C" {

extern const CGAffineTransform CGAffineTransformIdentity;

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);
// t1 first, then t2.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
// Translation and scale act before (inside) t.
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t);
CGPoint CGPointApplyAffineTransform(CGPoint point, CGAffineTransform t);
// The bounding box of the transformed rectangle.
CGRect CGRectApplyAffineTransform(CGRect rect, CGAffineTransform t);
}

extern "C" {
// Rectangle helpers. A rectangle with a negative width or height is
// standardised first; the null rectangle (infinite origin) stands for "no area".
extern const CGRect CGRectNull;
CGRect CGRectIntersection(CGRect r1, CGRect r2);
CGRect CGRectUnion(CGRect r1, CGRect r2);
bool CGRectIsNull(CGRect rect);
bool CGRectIsEmpty(CGRect rect);
}
