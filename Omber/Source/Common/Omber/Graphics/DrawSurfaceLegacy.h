#pragma once
// Pixel-oriented drawing on the vector drawing surface: byte colours,
// integer points and rectangles, bitmaps blitted at positions, clip
// rectangles and aligned, rotated text in a box. Integer lines lie on pixel
// centres so that one-pixel lines cover whole pixels.
//
// Every function that builds a shape clears the surface's path first and
// leaves the shape in the path. The colour, the clip and the path last on
// the surface after the call; the bitmap and text functions save and
// restore the rest of the state around their work.
//
// Thread safety: stateless; the painting thread.

#include <Omber/Core/2DGeometry.h>
#include <Omber/Core/Color.h>
#include <Omber/Graphics/DrawSurface.h>

namespace Omber::Graphics {

class CTextFormat;

// The pen style of legacy line drawing; the skin's "dash", "dot",
// "dash_dot" and "dash_dot_dot" give 1 to 4. It has no visible effect.
enum EPenStyle { kPenSolid = 0, kPenDash = 1, kPenDot = 2, kPenDashDot = 3, kPenDashDotDot = 4 };

namespace DrawSurfaceLegacy {

// Components are byte x 0.003921569 in single precision; an opacity below
// 1 gives a translucent source, 1 or more (or NaN) an opaque one.
void SetDrawColor(IDrawSurface& surface, Core::CColor const& color, double opacity);
void SetDrawStyle(IDrawSurface& surface, EPenStyle style);
// Fills the 1 x 1 rectangle at the point.
void DrawPoint(IDrawSurface& surface, Core::C2DPoint const& point);
void DrawPoint(IDrawSurface& surface, Core::C2DFloatPoint const& point);
// Strokes from pixel centre to pixel centre; a horizontal line starts on
// the left edge of its first pixel.
void DrawLine(IDrawSurface& surface, Core::C2DPoint const& from, Core::C2DPoint const& to);
void DrawLine(IDrawSurface& surface, Core::C2DFloatPoint const& from, Core::C2DFloatPoint const& to);
void PaintRectangle(IDrawSurface& surface, Core::C2DRectangle const& rectangle);
// Strokes the rectangle inset by half a pixel (with line width 1, exactly
// its outermost pixels); an empty rectangle draws nothing.
void DrawRectangle(IDrawSurface& surface, Core::C2DRectangle const& rectangle);
// The bitmap's part of `size` from `source` drawn at `destination`.
void DrawBitmap(IDrawSurface& surface, IBitmap const& bitmap, Core::C2DPoint const& source,
                Core::C2DPoint const& destination, Core::C2DSize const& size);
// The source rectangle stretched onto the destination (edges extended);
// painted with the opacity unless it is exactly 1.
void DrawStretchedBitmap(IDrawSurface& surface, IBitmap const& bitmap, Core::C2DRectangle const& source,
                         Core::C2DRectangle const& destination, PatternFilter filter, double opacity);
// As DrawBitmap, painted with alpha / 255 (not clamped).
void DrawAlphaBitmap(IDrawSurface& surface, IBitmap const& bitmap, Core::C2DPoint const& source,
                     Core::C2DPoint const& destination, Core::C2DSize const& size, int alpha);
void IntersectClipRegion(IDrawSurface& surface, Core::C2DRectangle const& rectangle);
// The clip box: origin truncated, size rounded up.
Core::C2DRectangle GetClipBoundingBox(IDrawSurface& surface);
bool IsClipRegionEmpty(IDrawSurface& surface);
// One line of text in `box`, aligned and rotated by `format`; `extent` (may
// be null) is the text's typographic extent when the caller has it. The
// vertical alignment "top" is placed like the centre; the text is neither
// clipped nor shortened.
void DrawFormattedText(IDrawSurface& surface, char const* text, Core::C2DRectangle const& box,
                       CTextFormat const& format, Geometry::Rectangle<double> const* extent);

}  // namespace DrawSurfaceLegacy

}  // namespace Omber::Graphics
