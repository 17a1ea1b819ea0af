/*
 * Shows the image in slot 0 of a private one-slot catalog in one of three ways chosen by the
 * resize mode. The plain and repeated modes draw straight from the catalog; the stretched mode
 * draws from a cached bitmap that UpdateStretchedCopy renews when the size differs or the dirty
 * flag is set. Setting an image raises that flag. Hit tests follow the same mode as drawing.
 */
#include <Omber/Graphics/DrawSurfaceLegacy.h>
#include <Omber/Graphics/ImageGraphics.h>
#include <Omber/Graphics/ImageHitTest.h>

#include <algorithm>
#include <memory>

namespace Omber::Graphics {

CImageGraphics::CImageGraphics() : catalog_(1), stretched_(Core::C2DSize(0, 0), IBitmap::k32Bits) {
  // The catalog is never empty: an empty image stands in until one is set.
  CSharedBitmap empty(nullptr);
  // An alpha element reports itself transparent, so the drawable does too until SetImage replaces
  // it.
  catalog_.SetAlphaImage(0, empty, nullptr, 255);
}

void CImageGraphics::SetImage(ISharedBitmap const& image, ISharedBitmap const* mask) {
  catalog_.SetImage(0, image, mask);
  // The size check in UpdateStretchedCopy cannot notice a new image while the drawable keeps its
  // size; this flag does.
  stretchedDirty_ = true;
}

void CImageGraphics::SetAlphaImage(ISharedBitmap const& image, ISharedBitmap const* mask,
                                   unsigned char alpha) {
  catalog_.SetAlphaImage(0, image, mask, alpha);
  stretchedDirty_ = true;
}

void CImageGraphics::SetResizeMode(EResizeMode mode) {
  if (mode == resizeMode_) return;
  resizeMode_ = mode;
  NotifyGraphicsChanged();
}

Core::C2DSize CImageGraphics::GetImageSize() const {
  return catalog_.GetImageSize(0);
}

void CImageGraphics::AutoSize() {
  SetSize(GetImageSize());
}

bool CImageGraphics::HandleOpacity(double opacity) {
  // Applied when drawing, not baked into the stretched copy, so a change of opacity needs no
  // resampling.
  opacity_ = opacity;
  return true;
}

bool CImageGraphics::IsTransparent() const {
  return catalog_.IsTransparent(0);
}

void CImageGraphics::UpdateStretchedCopy() const {
  Core::C2DSize size = GetSize();
  if (stretched_.GetSize() != size) {
    stretched_.SetSize(size);
    stretchedDirty_ = true;
  }
  if (!stretchedDirty_) return;
  std::unique_ptr<IDrawSurface> surface(stretched_.BuildSurface(nullptr));
  // Leaves the dirty flag set, so the next draw or hit test tries again.
  if (!surface) return;
  // The copy is reused across images of one size: old pixels would show
  // through a transparent new image.
  stretched_.Erase();
  if (ISharedBitmap const* image = catalog_.GetImage(0)) {
    Core::C2DSize imageSize = image->GetSize();
    DrawSurfaceLegacy::DrawStretchedBitmap(
        *surface, *image, Core::C2DRectangle(0, 0, imageSize.width, imageSize.height),
        Core::C2DRectangle(0, 0, size.width, size.height), kFilterBilinear, 1.0);
  }
  surface.reset();
  stretchedDirty_ = false;
}

void CImageGraphics::Draw(IDrawSurface& surface) const {
  Core::C2DSize size = GetSize();
  switch (resizeMode_) {
    case kResizeNone:
      catalog_.DrawImage(0, surface, Core::C2DRectangle(0, 0, size.width, size.height), Core::C2DPoint(0, 0),
                         opacity_);
      break;
    case kResizeRepeat: {
      Core::C2DSize image = GetImageSize();
      // A zero width or height would keep the loops below from advancing.
      if (image.width <= 0 || image.height <= 0) break;
      // Cells in the last row and column are cut to the area: a 40 x 30 image over 100 x 50 gives
      // columns 40, 40 and 20 wide and rows 30 and 20 high.
      for (int y = 0; y < size.height; y += image.height) {
        int cellHeight = std::min(image.height, size.height - y);
        for (int x = 0; x < size.width; x += image.width) {
          int cellWidth = std::min(image.width, size.width - x);
          catalog_.DrawImage(0, surface, Core::C2DRectangle(0, 0, cellWidth, cellHeight),
                             Core::C2DPoint(x, y), opacity_);
        }
      }
      break;
    }
    case kResizeStretch: {
      UpdateStretchedCopy();
      Core::C2DSize copy = stretched_.GetSize();
      // The plain copy serves only an image set without alpha at full opacity; otherwise the
      // opacity goes along as a byte, 0.5 becoming 128.
      if (IsTransparent() || opacity_ < 1.0) {
        DrawSurfaceLegacy::DrawAlphaBitmap(surface, stretched_, Core::C2DPoint(0, 0), Core::C2DPoint(0, 0),
                                           copy, static_cast<int>(opacity_ * 255 + 0.5) & 0xFF);
      } else {
        DrawSurfaceLegacy::DrawBitmap(surface, stretched_, Core::C2DPoint(0, 0), Core::C2DPoint(0, 0), copy);
      }
      break;
    }
  }
}

bool CImageGraphics::ContainsPoint(Core::C2DPoint const& point) const {
  switch (resizeMode_) {
    case kResizeStretch:
      UpdateStretchedCopy();
      return true;
    case kResizeRepeat: {
      Core::C2DSize image = GetImageSize();
      // Also keeps the remainders below from dividing by zero.
      if (image.width <= 0 || image.height <= 0) return false;
      // The remainder keeps the sign of the point, so negative points stay outside.
      Core::C2DPoint reduced(point.x % image.width, point.y % image.height);
      // Every cell is tested as if it were the first: with a 40 x 30 image, point (95, 35) is
      // looked up at (15, 5).
      return catalog_.IsPointInside(0, reduced, ImageHitTest::kDefaultThreshold, Core::C2DPoint(0, 0));
    }
    default:
      return catalog_.IsPointInside(0, point, ImageHitTest::kDefaultThreshold, Core::C2DPoint(0, 0));
  }
}

}  // namespace Omber::Graphics
