/*
 * Measures text on the caller's surface, or on one small shared surface when there is none.
 * GetTextExtent does the measuring; the size functions pad and round its result and, for rotated
 * text, turn it into the bounds of the rotated box.
 */
#include <Omber/Core/Lock.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/DrawTextUtils.h>
#include <Omber/Graphics/Font.h>
#include <Omber/Graphics/TextFormat.h>
#include <Omber/System/CriticalSection.h>

#include <cmath>
#include <memory>

namespace Omber::Graphics {

namespace CTextExtentSurfaceCache {

namespace {

struct CCache {
  CCache() : bitmap(Core::C2DSize(2, 2), IBitmap::k32Bits), surface(bitmap.BuildSurface(nullptr)) {}
  // The surface goes before the bitmap it draws into.
  CDIBBitmap bitmap;
  std::unique_ptr<IDrawSurface> surface;
};

}  // namespace

System::CCriticalSection& GetLock() {
  static System::CCriticalSection lock;
  return lock;
}

// Every caller gets the same surface, so GetLock has to be held from before this call until the
// last use of the result.
IDrawSurface* GetSurface() {
  static CCache cache;
  return cache.surface.get();
}

}  // namespace CTextExtentSurfaceCache

namespace DrawTextUtils {

Geometry::Rectangle<double> GetTextExtent(char const* text, IFont const* font, IDrawSurface const* surface) {
  std::unique_ptr<Core::CLockGuard> hold;
  if (surface == nullptr) {
    // `hold` lives until the function returns, so the lock also covers RestoreState; a surface
    // passed in by the caller is not locked here.
    hold = std::make_unique<Core::CLockGuard>(CTextExtentSurfaceCache::GetLock());
    surface = CTextExtentSurfaceCache::GetSurface();
    if (surface == nullptr) return {};
  }
  // Measuring changes the font only inside a saved state.
  auto& measured = const_cast<IDrawSurface&>(*surface);
  measured.SaveState();
  if (font != nullptr) measured.font().SetFont(font);
  Geometry::Rectangle<double> const extent = measured.font().GetTextExtents(text, kTextAsTypographicLine);
  measured.RestoreState();
  return extent;
}

Core::C2DSize GetTextSize(char const* text, IFont const* font, IDrawSurface const* surface) {
  return TextExtentToSize(GetTextExtent(text, font, surface).size);
}

// Adds 3 to each dimension before rounding: 40.2 x 12.6 becomes 43 x 16.
Core::C2DSize TextExtentToSize(Geometry::XYPair<double> const& size) {
  return Core::C2DSize(Core::RoundDoubleToInt(size.x + 3), Core::RoundDoubleToInt(size.y + 3));
}

Core::C2DSize TextExtentToFormattedSize(Geometry::XYPair<double> const& size, CTextFormat const& format,
                                        int) {
  Core::C2DSize const plain = TextExtentToSize(size);
  if (format.rotation == 0) return plain;
  float const a = static_cast<float>(format.rotation * 0.017453292519943295);
  float const c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
  float const w = static_cast<float>(plain.width), h = static_cast<float>(plain.height);
  // Bounds of the padded box after rotation; adding 0.5 before the truncation rounds to nearest. A
  // 100 x 20 box at 30 degrees gives sums of 97.1 and 67.8, so 97 x 67.
  return Core::C2DSize(static_cast<int>(c * w + 0.5f + s * h), static_cast<int>(c * h + 0.5f + s * w));
}

Core::C2DSize GetFormattedTextSize(char const* text, CTextFormat const& format, int width, IFont const* font,
                                   IDrawSurface const* surface) {
  return TextExtentToFormattedSize(GetTextExtent(text, font, surface).size, format, width);
}

}  // namespace DrawTextUtils

}  // namespace Omber::Graphics
