#pragma once
// Images in several states: image elements draw one shared bitmap with an
// optional mask (used only for hit testing) and an optional constant alpha;
// an image catalog maps state indices to elements. Which index to draw, and
// how several states are cut out of one file, is decided by the catalog's
// users (drawers and widgets).
//
// Elements and catalogs own shared copies of the bitmaps they are given.
// Empty slots, empty bitmaps and indices outside the catalog draw nothing,
// hit nothing and report themselves transparent with an empty size.
//
// Thread safety: these objects belong to the thread that draws the skin
// (the main thread); nothing locks. Not real-time safe.

#include <Omber/Core/2DGeometry.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/Geometry.h>

#include <memory>
#include <vector>

namespace Omber::Graphics {

class IDrawSurface;

class CImageElement {
 public:
  // Takes shared copies of the image and of the mask (which may be null).
  CImageElement(ISharedBitmap const& image, ISharedBitmap const* mask);
  CImageElement(CImageElement const&) = delete;
  CImageElement& operator=(CImageElement const&) = delete;
  virtual ~CImageElement();

  // The whole image with its top-left corner at `at`.
  virtual void DrawImage(IDrawSurface& surface, Core::C2DPoint const& at, double opacity) const = 0;
  // The part of the image in `source` (cut to the image) at `at`.
  virtual void DrawImage(IDrawSurface& surface, Core::C2DRectangle const& source, Core::C2DPoint const& at,
                         double opacity) const = 0;
  // The part of the image in `source`, at fractional positions: the image's
  // pixel at the source's origin falls on `at`, filtered bilinearly.
  virtual void DrawImage(IDrawSurface& surface, Geometry::Rectangle<double> const& source,
                         Geometry::XYPair<double> const& at, double opacity) const;
  virtual bool IsTransparent() const = 0;

  ISharedBitmap const& GetImage() const { return *image_; }
  ISharedBitmap const* GetMask() const { return mask_.get(); }

 protected:
  // The clipped, translated paint behind the fractional DrawImage.
  void PaintPart(IDrawSurface& surface, Geometry::Rectangle<double> const& source,
                 Geometry::XYPair<double> const& at, double alpha) const;

 private:
  std::unique_ptr<ISharedBitmap> image_;
  std::unique_ptr<ISharedBitmap> mask_;
};

// An image drawn with the caller's opacity; not transparent.
class CNormalImageElement : public CImageElement {
 public:
  using CImageElement::CImageElement;
  void DrawImage(IDrawSurface& surface, Core::C2DPoint const& at, double opacity) const override;
  void DrawImage(IDrawSurface& surface, Core::C2DRectangle const& source, Core::C2DPoint const& at,
                 double opacity) const override;
  void DrawImage(IDrawSurface& surface, Geometry::Rectangle<double> const& source,
                 Geometry::XYPair<double> const& at, double opacity) const override;
  bool IsTransparent() const override { return false; }
};

// An image drawn with a constant alpha (255 opaque) times the caller's
// opacity, rounded to a byte; always transparent.
class CAlphaImageElement : public CImageElement {
 public:
  CAlphaImageElement(ISharedBitmap const& image, ISharedBitmap const* mask, unsigned char alpha);
  void DrawImage(IDrawSurface& surface, Core::C2DPoint const& at, double opacity) const override;
  void DrawImage(IDrawSurface& surface, Core::C2DRectangle const& source, Core::C2DPoint const& at,
                 double opacity) const override;
  void DrawImage(IDrawSurface& surface, Geometry::Rectangle<double> const& source,
                 Geometry::XYPair<double> const& at, double opacity) const override;
  bool IsTransparent() const override { return true; }
  unsigned char GetAlpha() const { return alpha_; }

 private:
  // (int)(alpha x opacity + 0.5), kept to its low 8 bits.
  unsigned char AlphaFor(double opacity) const;

  unsigned char alpha_;
};

class CImageCatalog {
 public:
  explicit CImageCatalog(int count);
  CImageCatalog(CImageCatalog const&) = delete;
  CImageCatalog& operator=(CImageCatalog const&) = delete;
  virtual ~CImageCatalog();

  int GetCount() const { return static_cast<int>(elements_.size()); }
  // Replace the slot's element; an index outside the catalog changes nothing.
  void SetImage(int index, ISharedBitmap const& image, ISharedBitmap const* mask);
  void SetAlphaImage(int index, ISharedBitmap const& image, ISharedBitmap const* mask, unsigned char alpha);

  void DrawImage(int index, IDrawSurface& surface, Core::C2DPoint const& at, double opacity) const;
  void DrawImage(int index, IDrawSurface& surface, Core::C2DRectangle const& source, Core::C2DPoint const& at,
                 double opacity) const;
  void DrawImage(int index, IDrawSurface& surface, Geometry::Rectangle<double> const& source,
                 Geometry::XYPair<double> const& at, double opacity) const;

  // The point, taken relative to `origin`, inside the slot's mask and on a
  // mask pixel brighter than `threshold`; without a mask, inside the image.
  bool IsPointInside(int index, Core::C2DPoint const& point, float threshold,
                     Core::C2DPoint const& origin) const;
  bool IsTransparent(int index) const;
  Core::C2DSize GetImageSize(int index) const;
  // The slot's image (the catalog keeps it), or null.
  ISharedBitmap const* GetImage(int index) const;
  // Whether both slots hold images on the same bitmap context.
  bool OSImageRefsEqual(int index1, int index2) const;

 protected:
  // Shrinking deletes the elements of the slots removed; growing adds empty
  // slots.
  void SetCount(int count);

 private:
  CImageElement const* Element(int index) const;

  std::vector<std::unique_ptr<CImageElement>> elements_;
};

// A catalog whose number of states its owner changes.
class CDynamicImageCatalog : public CImageCatalog {
 public:
  explicit CDynamicImageCatalog(int count) : CImageCatalog(count) {}
  using CImageCatalog::SetCount;
};

}  // namespace Omber::Graphics
