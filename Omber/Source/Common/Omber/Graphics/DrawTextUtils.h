#pragma once
// Measuring text, on a given surface or, without one, on one process-wide
// measuring surface guarded by a lock, and turning text extents into
// integer sizes: the extent plus 3 on each axis, rounded half away from
// zero, enlarged to the box of the rotated rectangle for rotated text.
//
// Thread safety: any thread. Measurements without a surface are serialised
// by the measuring surface's recursive lock; measurements on a given surface
// take no lock (the caller owns that surface).

#include <Omber/Core/2DGeometry.h>
#include <Omber/Graphics/Geometry.h>

namespace Omber::System {
class CCriticalSection;
}

namespace Omber::Graphics {

class CTextFormat;
class IDrawSurface;
class IFont;

namespace DrawTextUtils {
// The extent of `text` as a typographic line with `font` (null: the
// surface's current font) on `surface` (null: the measuring surface).
Geometry::Rectangle<double> GetTextExtent(char const* text, IFont const* font, IDrawSurface const* surface);
Core::C2DSize GetTextSize(char const* text, IFont const* font, IDrawSurface const* surface);
Core::C2DSize TextExtentToSize(Geometry::XYPair<double> const& size);
// `width` has no effect.
Core::C2DSize TextExtentToFormattedSize(Geometry::XYPair<double> const& size, CTextFormat const& format,
                                        int width);
Core::C2DSize GetFormattedTextSize(char const* text, CTextFormat const& format, int width, IFont const* font,
                                   IDrawSurface const* surface);
}  // namespace DrawTextUtils

// The process-wide measuring surface over a 2 x 2 bitmap.
namespace CTextExtentSurfaceCache {
// Built on first use; null only when it could not be made. Hold GetLock()
// while using it.
IDrawSurface* GetSurface();
System::CCriticalSection& GetLock();
}  // namespace CTextExtentSurfaceCache

}  // namespace Omber::Graphics
