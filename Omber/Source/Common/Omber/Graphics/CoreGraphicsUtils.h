#pragma once
// The pixel layout of each bitmap depth as Core Graphics describes it, and
// Core Graphics images that share a bitmap's pixels instead of copying them.
//
// Layouts (bitmap info, colour space, bytes per row, bits per component):
// - 1 and 8: 0 (no alpha), device gray, width rounded up to 4, 8;
// - 16: 0x1006 (x1r5g5b5, 16-bit little-endian), device RGB, (w + w mod 2) x 2, 5;
// - 24 and 32: 0x2002 (premultiplied alpha first, 32-bit little-endian),
//   device RGB, w x 4, unchanged;
// - any other: info unchanged, device RGB, 0, 0.
//
// Thread safety: stateless; any thread. The release callbacks of the images
// may run on any thread.

#include <Omber/Core/2DGeometry.h>
#include <Omber/Graphics/Bitmap.h>

#include <Platform/CoreGraphics/CGContext.h>

namespace Omber::Graphics::CoreGraphicsUtils {

// Fills the outputs by the table above; the colour space is new and the
// caller releases it.
void BuildBitmapInfo(int bitDepth, Core::C2DSize const& size, unsigned& bitmapInfo, CGColorSpace*& colorSpace,
                     int& bytesPerRow, int& bitsPerComponent);

// An image over the context's pixels (shared, not copied) in `colorSpace`
// (null: the layout's own). Without `callback` the image keeps the context
// alive (retained) until its data is released; otherwise `callback` (info,
// data, size) runs then. A depth without layout gives a copy. Null for a null
// context.
CGImage* GetImageFromBitmap(CGContext* bitmapContext, CGColorSpace* colorSpace,
                            CGDataProviderReleaseDataCallback callback, void* info);

// An image over the shared bitmap's pixels that holds one share of `shared`
// until Core Graphics releases the image's data.
CGImage* GetImageFromSharedBitmap(BitmapRecord& shared);

}  // namespace Omber::Graphics::CoreGraphicsUtils
