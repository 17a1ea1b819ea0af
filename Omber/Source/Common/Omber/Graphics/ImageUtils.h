#pragma once
// Stateless operations on bitmaps: drawing a bitmap (whole or in part, with
// an opacity or a constant alpha) onto a surface or into another bitmap,
// building an image with an alpha channel from an image and a gray mask,
// an 8-bit mask from an image's alpha, scaled copies, and reading one
// pixel's colour or alpha. Every bitmap returned is a new CDIBBitmap that
// the caller deletes; a bitmap without a context gives empty results.
//
// Thread safety: only the arguments are touched; one thread per bitmap.

#include <Omber/Core/2DGeometry.h>
#include <Omber/Core/Color.h>
#include <Omber/Graphics/Bitmap.h>

namespace Omber::Graphics {

namespace CImageUtils {

// Opacity 1 or more draws plainly; less, with the alpha byte of
// opacity x 255 rounded (its low 8 bits).
void DrawImage(IBitmap const& bitmap, IDrawSurface& surface, Core::C2DPoint const& at, double opacity);
void DrawAlphaImage(IBitmap const& bitmap, IDrawSurface& surface, Core::C2DPoint const& at,
                    unsigned char alpha);
// The part of the bitmap in `source`, cut to the bitmap's bounds.
void DrawImage(IBitmap const& bitmap, IDrawSurface& surface, Core::C2DRectangle const& source,
               Core::C2DPoint const& at, double opacity);
void DrawAlphaImage(IBitmap const& bitmap, IDrawSurface& surface, Core::C2DRectangle const& source,
                    Core::C2DPoint const& at, unsigned char alpha);
// Into `target`, through a surface built on it.
void DrawImage(IBitmap const& source, IBitmap& target, IDrawSurface const* reference,
               Core::C2DPoint const& at);
void DrawAlphaImage(IBitmap const& source, IBitmap& target, IDrawSurface const* reference,
                    Core::C2DPoint const& at, unsigned char alpha);

// The image's colours with the mask's brightness ((r + 2g + b) / 4) as alpha.
ISharedBitmap* CreateAlphaImage(IBitmap const& image, IBitmap const& mask, IDrawSurface const* reference);
ISharedBitmap* CreateAlphaBitmap(IBitmap const& image, IBitmap const& mask);
// An 8-bit mask whose gray is the image's alpha.
ISharedBitmap* CreateAlphaImageBitMask(IBitmap const& image);
// Each side times `scale`, rounded half away from zero; bilinear.
ISharedBitmap* CreateScaledImage(IBitmap const& image, double scale);

// Black outside the bitmap or without an accessor.
Core::CColor GetBitmapPixel(IBitmap const& bitmap, Core::C2DPoint const& point);
// The alpha of a 32-bit pixel inside the bitmap; 1.0 otherwise.
float GetBitmapPixelAlpha(IBitmap const& bitmap, Core::C2DPoint const& point);

}  // namespace CImageUtils

}  // namespace Omber::Graphics
