/*
 * Turns pixel-based drawing calls into path, source, transform and clip operations on an
 * IDrawSurface. Shapes replace the current path and are filled or stroked with the source set
 * earlier, for example by SetDrawColor. Bitmaps and text move the origin to their destination
 * inside a saved state and then draw in local coordinates.
 */
#include <Omber/Graphics/DrawSurfaceLegacy.h>
#include <Omber/Graphics/TextFormat.h>

#include <cmath>

namespace Omber::Graphics::DrawSurfaceLegacy {

namespace {

// The product is rounded to single precision before it widens, which brings byte 255 to exactly
// 1.0.
double Component(std::uint8_t byte) {
  return static_cast<double>(static_cast<float>(byte) * 0.003921569f);
}

void NewRectangle(IDrawSurface& surface, double x, double y, double w, double h) {
  surface.path().Clear();
  surface.path().Rectangle(x, y, w, h);
}

// The part of a bitmap from `source`, clipped to `size` at `destination`,
// painted with `alpha` (null: opaque).
void Blit(IDrawSurface& surface, IBitmap const& bitmap, Core::C2DPoint const& source,
          Core::C2DPoint const& destination, Core::C2DSize const& size, double const* alpha) {
  surface.SaveState();
  // SetBitmap puts the source pixel on user point 0, 0, so the origin moves first. With source
  // (10, 0), destination (100, 50) and size 20 x 20, pixel (10, 0) lands on (100, 50) and the clip
  // ends at (120, 70).
  surface.transform().Translate(destination.x, destination.y);
  surface.source().SetBitmap(bitmap, source.x, source.y, kExtendNone, kFilterBilinear);
  NewRectangle(surface, 0, 0, size.width, size.height);
  surface.ClipWithPath();
  if (alpha != nullptr)
    surface.PaintWithAlpha(*alpha);
  else
    surface.Paint();
  surface.RestoreState();
}

}  // namespace

void SetDrawColor(IDrawSurface& surface, Core::CColor const& color, double opacity) {
  double const r = Component(color.red), g = Component(color.green), b = Component(color.blue);
  if (1.0 > opacity)
    surface.source().SetRGBA(r, g, b, opacity);
  else
    surface.source().SetRGB(r, g, b);
}

void SetDrawStyle(IDrawSurface&, EPenStyle) {}

void DrawPoint(IDrawSurface& surface, Core::C2DPoint const& point) {
  NewRectangle(surface, point.x, point.y, 1.0, 1.0);
  surface.FillPath();
}

void DrawPoint(IDrawSurface& surface, Core::C2DFloatPoint const& point) {
  NewRectangle(surface, point.x, point.y, 1.0, 1.0);
  surface.FillPath();
}

void DrawLine(IDrawSurface& surface, Core::C2DPoint const& from, Core::C2DPoint const& to) {
  surface.path().Clear();
  // From (2, 5) to (6, 5) the path runs from x = 2 to 6.5 at y = 5.5; from (3, 1) to (3, 4) it
  // runs down x = 3.5 from 1.5 to 4.5.
  double const startX = from.y == to.y ? from.x : from.x + 0.5;
  surface.path().MoveTo(startX, from.y + 0.5);
  surface.path().LineTo(to.x + 0.5, to.y + 0.5);
  surface.StrokePath();
}

void DrawLine(IDrawSurface& surface, Core::C2DFloatPoint const& from, Core::C2DFloatPoint const& to) {
  surface.path().Clear();
  surface.path().MoveTo(from.x, from.y);
  surface.path().LineTo(to.x, to.y);
  surface.StrokePath();
}

void PaintRectangle(IDrawSurface& surface, Core::C2DRectangle const& r) {
  NewRectangle(surface, r.x, r.y, r.width, r.height);
  surface.FillPath();
}

void DrawRectangle(IDrawSurface& surface, Core::C2DRectangle const& r) {
  // Without this test a width of 0 would become -1 below and still be stroked. A 5 x 4 rectangle
  // at (10, 10) gives a path from (10.5, 10.5) to (14.5, 13.5).
  if (r.width <= 0 || r.height <= 0) return;
  NewRectangle(surface, r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
  surface.StrokePath();
}

void DrawBitmap(IDrawSurface& surface, IBitmap const& bitmap, Core::C2DPoint const& source,
                Core::C2DPoint const& destination, Core::C2DSize const& size) {
  Blit(surface, bitmap, source, destination, size, nullptr);
}

void DrawAlphaBitmap(IDrawSurface& surface, IBitmap const& bitmap, Core::C2DPoint const& source,
                     Core::C2DPoint const& destination, Core::C2DSize const& size, int alpha) {
  double const a = alpha * 0.00392156862745098;
  Blit(surface, bitmap, source, destination, size, &a);
}

void DrawStretchedBitmap(IDrawSurface& surface, IBitmap const& bitmap, Core::C2DRectangle const& source,
                         Core::C2DRectangle const& destination, PatternFilter filter, double opacity) {
  // A zero source side would divide by zero in the scale.
  if (source.width == 0 || source.height == 0) return;
  surface.SaveState();
  surface.transform().Translate(destination.x, destination.y);
  // Set after the translation, the scale acts first on coordinates, so the clip below is in source
  // pixels: 10 source pixels on a destination 30 wide scale by 3.
  surface.transform().Scale(static_cast<double>(destination.width) / source.width,
                            static_cast<double>(destination.height) / source.height);
  surface.source().SetBitmap(bitmap, source.x, source.y, kExtendPad, filter);
  NewRectangle(surface, 0, 0, source.width, source.height);
  surface.ClipWithPath();
  if (opacity == 1.0)
    surface.Paint();
  else
    surface.PaintWithAlpha(opacity);
  surface.RestoreState();
}

// The surface offers no way to widen a clip but RestoreState, so a caller that needs the old clip
// back saves the state first.
void IntersectClipRegion(IDrawSurface& surface, Core::C2DRectangle const& r) {
  NewRectangle(surface, r.x, r.y, r.width, r.height);
  surface.ClipWithPath();
}

Core::C2DRectangle GetClipBoundingBox(IDrawSurface& surface) {
  Geometry::Rectangle<double> const box = surface.clipRegion().GetBox();
  return Core::C2DRectangle(static_cast<int>(box.origin.x), static_cast<int>(box.origin.y),
                            static_cast<int>(std::ceil(box.size.x)), static_cast<int>(std::ceil(box.size.y)));
}

bool IsClipRegionEmpty(IDrawSurface& surface) {
  Geometry::Rectangle<double> const box = surface.clipRegion().GetBox();
  return box.size.x == 0 || box.size.y == 0;
}

void DrawFormattedText(IDrawSurface& surface, char const* text, Core::C2DRectangle const& box,
                       CTextFormat const& format, Geometry::Rectangle<double> const* extent) {
  surface.SaveState();
  surface.transform().Translate(box.x, box.y);
  double const w = box.width, h = box.height;
  double W = w, H = h;
  // NaN differs from 0 and would otherwise enter the rotation branch and spoil the transform.
  double const theta = std::isnan(format.rotation) ? 0.0 : format.rotation;
  if (theta != 0) {
    double const a = theta * 0.017453292519943295;
    double const C = std::fabs(std::cos(a)), S = std::fabs(std::sin(a));
    if (std::fabs(C - S) >= 1e-6) {
      // Solves W * C + H * S = w and W * S + H * C = h: a W x H area with positive sides then has
      // the box as its bounds once rotated. At 90 degrees a 100 x 20 box gives d = -1, W = 20 and
      // H = 100. At 45 degrees d would be 0, hence the test above.
      double const d = std::cos(a) * std::cos(a) - std::sin(a) * std::sin(a);
      W = (C * w - S * h) / d;
      H = (C * h - S * w) / d;
    } else {
      // Near odd multiples of 45 degrees the area is one text line high.
      H = surface.font().GetTextExtents(text, kTextAsTypographicLine).size.y;
      W = h / C - H;
    }
    // The quadrant decides where the rotated area's origin goes: in the 90 degree example it is
    // (0, 20), the bottom left corner, and the text runs upwards. A rotation of -30 gives m = 330
    // and the last case.
    double const m = std::fmod(theta + 360, 360);
    double tx, ty;
    if (m <= 90) {
      tx = 0, ty = W * S;
    } else if (m <= 180) {
      tx = W * C, ty = h;
    } else if (m <= 270) {
      tx = w, ty = h - W * S;
    } else {
      tx = w - W * C, ty = 0;
    }
    surface.transform().Translate(tx, ty);
    surface.transform().Rotate(-theta);
  }
  Geometry::Rectangle<double> const e =
      extent != nullptr ? *extent : surface.font().GetTextExtents(text, kTextAsTypographicLine);
  double const ty =
      format.verticalAlignment == CTextFormat::kAlignBottom ? H - e.size.y : (H - e.size.y) * 0.5;
  double tx = 0;
  if (format.horizontalAlignment == CTextFormat::kAlignHCenter)
    tx = (W - e.size.x) * 0.5;
  else if (format.horizontalAlignment == CTextFormat::kAlignRight)
    tx = W - e.size.x;
  surface.path().MoveTo(tx - e.origin.x, ty - e.origin.y);
  surface.WriteText(text);
  surface.RestoreState();
}

}  // namespace Omber::Graphics::DrawSurfaceLegacy
