#pragma once
// A cairo image surface seen as a bitmap, for targets and images without a
// Core Graphics context behind them (the bitmap view of a surface drawing
// into a plain cairo image, and bitmaps read by CairoUtils::LoadPNG).
//
// Depth by cairo format: ARGB32 32, RGB24 24, A8 8, A1 1, RGB16_565 16,
// RGB30 24, others 0. RGB24 and RGB30 pixels are erased and accessed with
// cairo's own layout (four bytes a pixel, cairo's stride); the other depths
// with the rows of a bitmap of that depth.
//
// Thread safety: one thread at a time.

#include <Omber/Graphics/Bitmap.h>

typedef struct _cairo_surface cairo_surface_t;

namespace Omber::Graphics {

class CCairoBitmap : public virtual IBitmap {
 public:
  // Takes a reference of its own to `surface`.
  explicit CCairoBitmap(cairo_surface_t* surface);
  CCairoBitmap(CCairoBitmap const&) = delete;
  CCairoBitmap& operator=(CCairoBitmap const&) = delete;
  ~CCairoBitmap() override;

  // Null: no Core Graphics context stands behind the bitmap.
  CGContext* GetOSRef() const override;
  Core::C2DSize GetSize() const override;
  int GetBitDepth() const override;
  void const* GetBits() const override;
  void* GetBits() override;
  // A new surface over a new cairo context on the image.
  IDrawSurface* BuildSurface(IDrawSurface const* reference) override;
  IDrawSurface* BuildSurface(IDrawSurface const* reference) const override;
  void Erase() override;
  // Null: no Core Graphics image is offered.
  ISharedImage* BuildImage() const override;
  IRGBPixelAccess* BuildRGBPixelAccess() override;
  IRGBPixelAccess* BuildRGBPixelAccess() const override;

 private:
  cairo_surface_t* surface_;
};

}  // namespace Omber::Graphics
