#pragma once
// CImageGraphics: one image filling a drawable, drawn once from the top-left
// corner (cut to the area), repeated over the area, or stretched to it. The
// stretched form draws a bitmap copy at the drawable's size, resampled only
// after a change of size or image. The drawable applies opacity itself.
//
// Thread safety: main thread only; nothing locks. Not real-time safe.

#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/ImageCatalog.h>

namespace Omber::Graphics {

class CImageGraphics : public C2DGraphicsBase {
 public:
  enum EResizeMode { kResizeNone = 0, kResizeRepeat = 1, kResizeStretch = 2 };

  CImageGraphics();

  void Draw(IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  // Stores the opacity; true.
  bool HandleOpacity(double opacity) override;
  bool IsTransparent() const override;

  void SetImage(ISharedBitmap const& image, ISharedBitmap const* mask);
  void SetAlphaImage(ISharedBitmap const& image, ISharedBitmap const* mask, unsigned char alpha);
  // Notifies the graphics changed event when the mode changes.
  void SetResizeMode(EResizeMode mode);
  EResizeMode GetResizeMode() const { return resizeMode_; }
  Core::C2DSize GetImageSize() const;
  // Sets the drawable's size to the image's.
  void AutoSize();

 private:
  void UpdateStretchedCopy() const;

  CImageCatalog catalog_;
  EResizeMode resizeMode_ = kResizeNone;
  mutable CDIBBitmap stretched_;
  mutable bool stretchedDirty_ = false;
  double opacity_ = 1.0;
};

}  // namespace Omber::Graphics
