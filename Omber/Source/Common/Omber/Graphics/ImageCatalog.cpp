/*
 * Draws and hit-tests bitmaps picked by index. A catalog call looks its slot up through Element,
 * which gives null for a bad index or an empty slot, and passes the work to the element found
 * there. Elements send whole-number positions to CImageUtils and fractional ones to PaintPart; the
 * alpha kind first folds its constant alpha and the caller's opacity into one byte. Masks take
 * part in hit tests only, not in drawing.
 */
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/ImageCatalog.h>
#include <Omber/Graphics/ImageHitTest.h>
#include <Omber/Graphics/ImageUtils.h>

namespace Omber::Graphics {

// ---- elements -------------------------------------------------------------------

CImageElement::CImageElement(ISharedBitmap const& image, ISharedBitmap const* mask)
    : image_(image.GetSharedCopy()), mask_(mask ? mask->GetSharedCopy() : nullptr) {}

CImageElement::~CImageElement() = default;

void CImageElement::DrawImage(IDrawSurface& surface, Geometry::Rectangle<double> const& source,
                              Geometry::XYPair<double> const& at, double opacity) const {
  PaintPart(surface, source, at, opacity);
}

void CImageElement::PaintPart(IDrawSurface& surface, Geometry::Rectangle<double> const& source,
                              Geometry::XYPair<double> const& at, double alpha) const {
  // An empty bitmap cannot become the source; painting would then spread
  // whatever source the surface had over the rectangle.
  if (!image_->GetOSRef()) return;
  // The translation, source and clip set below are undone by RestoreState, so the caller's surface
  // state survives the paint.
  surface.SaveState();
  // From here the target corner is (0, 0). With a source of origin (10, 0) and size 20 x 5 drawn
  // at (100.5, 40), the clip spans x from 100.5 to 120.5, and bitmap column 10 lands on its left
  // edge.
  surface.transform().Translate(at.x, at.y);
  surface.source().SetBitmap(*image_, source.origin.x, source.origin.y, kExtendNone, kFilterBilinear);
  // A path left over from earlier drawing would otherwise become part of the clip.
  surface.path().Clear();
  surface.path().Rectangle(0.0, 0.0, source.size.x, source.size.y);
  surface.ClipWithPath();
  surface.PaintWithAlpha(alpha);
  surface.RestoreState();
}

void CNormalImageElement::DrawImage(IDrawSurface& surface, Core::C2DPoint const& at, double opacity) const {
  CImageUtils::DrawImage(GetImage(), surface, at, opacity);
}

void CNormalImageElement::DrawImage(IDrawSurface& surface, Core::C2DRectangle const& source,
                                    Core::C2DPoint const& at, double opacity) const {
  CImageUtils::DrawImage(GetImage(), surface, source, at, opacity);
}

// Does the same as the base version, but the two overrides above hide the base's overloads by
// name; declaring this one keeps the fractional form callable on this type.
void CNormalImageElement::DrawImage(IDrawSurface& surface, Geometry::Rectangle<double> const& source,
                                    Geometry::XYPair<double> const& at, double opacity) const {
  PaintPart(surface, source, at, opacity);
}

CAlphaImageElement::CAlphaImageElement(ISharedBitmap const& image, ISharedBitmap const* mask,
                                       unsigned char alpha)
    : CImageElement(image, mask), alpha_(alpha) {}

unsigned char CAlphaImageElement::AlphaFor(double opacity) const {
  // Adding 0.5 before the cast rounds to nearest: alpha 255 at opacity 0.5 gives 128. The mask
  // wraps instead of clamping, so alpha 200 at opacity 1.5 gives 300 and comes out as 44.
  return static_cast<unsigned char>(static_cast<int>(alpha_ * opacity + 0.5) & 0xFF);
}

void CAlphaImageElement::DrawImage(IDrawSurface& surface, Core::C2DPoint const& at, double opacity) const {
  CImageUtils::DrawAlphaImage(GetImage(), surface, at, AlphaFor(opacity));
}

void CAlphaImageElement::DrawImage(IDrawSurface& surface, Core::C2DRectangle const& source,
                                   Core::C2DPoint const& at, double opacity) const {
  CImageUtils::DrawAlphaImage(GetImage(), surface, source, at, AlphaFor(opacity));
}

void CAlphaImageElement::DrawImage(IDrawSurface& surface, Geometry::Rectangle<double> const& source,
                                   Geometry::XYPair<double> const& at, double opacity) const {
  // Goes through the byte so that fractional drawing has the same alpha steps as the other two
  // forms, then back to a fraction: alpha 128 at opacity 0.5 becomes 64 / 255, about 0.251.
  PaintPart(surface, source, at, AlphaFor(opacity) / 255.0);
}

// ---- catalogs -------------------------------------------------------------------

CImageCatalog::CImageCatalog(int count) {
  SetCount(count);
}

CImageCatalog::~CImageCatalog() = default;

void CImageCatalog::SetCount(int count) {
  // A negative count would turn into a huge size_t, so it is taken as zero. Slots below the new
  // count keep their elements.
  elements_.resize(static_cast<size_t>(count > 0 ? count : 0));
}

CImageElement const* CImageCatalog::Element(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return elements_[static_cast<size_t>(index)].get();
}

void CImageCatalog::SetImage(int index, ISharedBitmap const& image, ISharedBitmap const* mask) {
  if (index < 0 || index >= GetCount()) return;
  // The new element takes its shares before the old one is destroyed, so the arguments may be
  // bitmaps this very slot holds, as returned by GetImage.
  elements_[static_cast<size_t>(index)] = std::make_unique<CNormalImageElement>(image, mask);
}

void CImageCatalog::SetAlphaImage(int index, ISharedBitmap const& image, ISharedBitmap const* mask,
                                  unsigned char alpha) {
  if (index < 0 || index >= GetCount()) return;
  elements_[static_cast<size_t>(index)] = std::make_unique<CAlphaImageElement>(image, mask, alpha);
}

void CImageCatalog::DrawImage(int index, IDrawSurface& surface, Core::C2DPoint const& at,
                              double opacity) const {
  if (CImageElement const* element = Element(index)) element->DrawImage(surface, at, opacity);
}

void CImageCatalog::DrawImage(int index, IDrawSurface& surface, Core::C2DRectangle const& source,
                              Core::C2DPoint const& at, double opacity) const {
  if (CImageElement const* element = Element(index)) element->DrawImage(surface, source, at, opacity);
}

void CImageCatalog::DrawImage(int index, IDrawSurface& surface, Geometry::Rectangle<double> const& source,
                              Geometry::XYPair<double> const& at, double opacity) const {
  if (CImageElement const* element = Element(index)) element->DrawImage(surface, source, at, opacity);
}

bool CImageCatalog::IsPointInside(int index, Core::C2DPoint const& point, float threshold,
                                  Core::C2DPoint const& origin) const {
  CImageElement const* element = Element(index);
  if (!element) return false;
  Core::C2DPoint p(point.x - origin.x, point.y - origin.y);
  // The mask's size, not the image's, bounds the hit area when there is a mask.
  IBitmap const& box = element->GetMask() ? *element->GetMask() : element->GetImage();
  Core::C2DSize size = box.GetSize();
  // Must come before the pixel read below, which relies on p lying within the mask. A bitmap of
  // size (0, 0) fails here for every point.
  if (p.x < 0 || p.y < 0 || p.x >= size.width || p.y >= size.height) return false;
  if (!element->GetMask()) return true;
  // At a threshold of 0.2 a grey mask pixel of 52 hits (about 0.204) and one of 50 does not (about
  // 0.196).
  return ImageHitTest::IsBrighterThan(CImageUtils::GetBitmapPixel(*element->GetMask(), p), threshold);
}

bool CImageCatalog::IsTransparent(int index) const {
  CImageElement const* element = Element(index);
  return element ? element->IsTransparent() : true;
}

Core::C2DSize CImageCatalog::GetImageSize(int index) const {
  CImageElement const* element = Element(index);
  return element ? element->GetImage().GetSize() : Core::C2DSize(0, 0);
}

// The pointer is good only until the slot is set again or removed by SetCount, as either destroys
// the element that owns the bitmap.
ISharedBitmap const* CImageCatalog::GetImage(int index) const {
  CImageElement const* element = Element(index);
  return element ? &element->GetImage() : nullptr;
}

bool CImageCatalog::OSImageRefsEqual(int index1, int index2) const {
  CImageElement const* a = Element(index1);
  CImageElement const* b = Element(index2);
  // Compares context addresses, not pixels: equal pictures in separate contexts differ. An empty
  // slot equals nothing, not even another empty slot.
  return a && b && a->GetImage().GetOSRef() == b->GetImage().GetOSRef();
}

}  // namespace Omber::Graphics
