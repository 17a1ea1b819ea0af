#pragma once
// Graphics contexts: bitmap contexts over pixel memory in three layouts
// (8-bit device gray without alpha; 16-bit x1r5g5b5, bitmap info 0x1006;
// 32-bit premultiplied ARGB in native-endian words, 0x2002), each with a
// current transform (CTM), a stack of saved states, a rectangular clip and a
// text matrix. Device space has its origin at the bottom-left corner with y
// upwards, as in Core Graphics: the top row in memory is device y = height.
// Contexts are CF objects (CFRetain/CFRelease).
//
// Drawing through Core Graphics itself is limited to CGContextDrawImage into
// 32-bit contexts; everything else is drawn by cairo over the same memory.
//
// Thread safety: a context is used by one thread at a time; reference counts
// are atomic.

#include <Platform/CoreFoundation/CFBase.h>
#include <Platform/CoreGraphics/CGAffineTransform.h>
#include <Platform/CoreGraphics/CGColorSpace.h>
#include <Platform/CoreGraphics/CGGeometry.h>
#include <Platform/CoreGraphics/CGImage.h>

typedef struct CGContext* CGContextRef;
typedef struct CGLayer* CGLayerRef;

// The type CGContextGetType answers for bitmap contexts.
enum : int { kCGContextTypeBitmap = 4 };

extern "C" {

// A bitmap context over `data` (not owned; null allocates zeroed memory that
// the context owns). Null for an unsupported layout, a zero size or a row
// size too small for the width.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo);
// Called with `releaseInfo` and the data when a context made over that data
// is destroyed (also when the context could not be made).
typedef void (*CGBitmapContextReleaseDataCallback)(void* releaseInfo, void* data);
// As CGBitmapContextCreate over caller's `data`, which the context hands to
// `releaseCallback` (when not null) once it no longer needs it.
CGContextRef CGBitmapContextCreateWithData(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                           size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo,
                                           CGBitmapContextReleaseDataCallback releaseCallback,
                                           void* releaseInfo);
void* CGBitmapContextGetData(CGContextRef context);
size_t CGBitmapContextGetWidth(CGContextRef context);
size_t CGBitmapContextGetHeight(CGContextRef context);
size_t CGBitmapContextGetBitsPerComponent(CGContextRef context);
size_t CGBitmapContextGetBitsPerPixel(CGContextRef context);
size_t CGBitmapContextGetBytesPerRow(CGContextRef context);
CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef context);
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef context);
// A new image over a copy of the context's pixels.
CGImageRef CGBitmapContextCreateImage(CGContextRef context);
// kCGContextTypeBitmap for bitmap contexts; 0 for null.
int CGContextGetType(CGContextRef context);

CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);

void CGContextSaveGState(CGContextRef context);
// Does nothing when no state is saved.
void CGContextRestoreGState(CGContextRef context);

CGAffineTransform CGContextGetCTM(CGContextRef context);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef context, CGFloat angle);
// `transform` acts before (inside) the current transform.
void CGContextConcatCTM(CGContextRef context, CGAffineTransform transform);
CGAffineTransform CGContextGetUserSpaceToDeviceSpaceTransform(CGContextRef context);

void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform matrix);
CGAffineTransform CGContextGetTextMatrix(CGContextRef context);

// The clip is kept as a device-space rectangle: clipping to a rectangle (or to
// the union of rectangles) intersects it with their device bounding box.
void CGContextClipToRect(CGContextRef context, CGRect rect);
void CGContextClipToRects(CGContextRef context, const CGRect* rects, size_t count);
// The clip's bounding box in user space.
CGRect CGContextGetClipBoundingBox(CGContextRef context);

// Draws the image upright into `rect` (user space), composited over the
// context's pixels. Only 32-bit contexts are drawn into.
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);

// An off-screen layer of `size` (user units) for drawing into `context`.
CGLayerRef CGLayerCreateWithContext(CGContextRef context, CGSize size, CFTypeRef auxiliaryInfo);
CGSize CGLayerGetSize(CGLayerRef layer);
void CGLayerRelease(CGLayerRef layer);
}
