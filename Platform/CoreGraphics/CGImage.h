#pragma once
// Images over memory and the data providers behind them. An image made by
// CGImageCreate shows the provider's bytes as they are (no copy): later
// changes of that memory show in the image. The provider's release callback
// runs when the last reference to the provider goes, on whichever thread
// releases it.
//
// Bitmap info: the low five bits are the alpha info, the byte-order bits
// (0x1000 16-bit little-endian, 0x2000 32-bit little-endian) follow.

#include <Platform/CoreFoundation/CFBase.h>
#include <Platform/CoreGraphics/CGColorSpace.h>
#include <Platform/CoreGraphics/CGGeometry.h>

typedef struct CGImage* CGImageRef;
typedef struct CGDataProvider* CGDataProviderRef;
typedef uint32_t CGBitmapInfo;

enum : uint32_t {
  kCGImageAlphaNone = 0,
  kCGImageAlphaPremultipliedLast = 1,
  kCGImageAlphaPremultipliedFirst = 2,
  kCGImageAlphaLast = 3,
  kCGImageAlphaFirst = 4,
  kCGImageAlphaNoneSkipLast = 5,
  kCGImageAlphaNoneSkipFirst = 6,
  kCGImageAlphaOnly = 7,
  kCGBitmapAlphaInfoMask = 0x1F,
  kCGBitmapByteOrderMask = 0x7000,
  kCGBitmapByteOrder16Little = 0x1000,
  kCGBitmapByteOrder32Little = 0x2000,
};

typedef enum { kCGRenderingIntentDefault = 0 } CGColorRenderingIntent;

typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);

extern "C" {

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData);
void CGDataProviderRelease(CGDataProviderRef provider);

// Null when a size or layout argument is zero or inconsistent, or the
// provider is null. The image retains the colour space and the provider.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate,
                         CGColorRenderingIntent intent);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
size_t CGImageGetBitsPerComponent(CGImageRef image);
size_t CGImageGetBitsPerPixel(CGImageRef image);
size_t CGImageGetBytesPerRow(CGImageRef image);
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image);
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image);
// The first byte of the image's pixels (our own accessor; the images here are
// always over memory).
const void* CGImageGetDataPointer(CGImageRef image);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
}
