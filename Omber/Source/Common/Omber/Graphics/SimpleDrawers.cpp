/*
 * Draws plain fills, outlines, catalog images and film strip frames in each drawable's own
 * coordinates, starting at (0, 0). Setters store state and may raise the graphics changed event;
 * Draw and ContainsPoint later read that state together with the size kept by the base class. In
 * the two catalog drawers index_ picks the image, and the catalog paints it, hit tests it and
 * tells whether it is transparent. Their public fields (catalog, frameCount, orientation) notify
 * nobody, so they must be filled in before AutoSize, drawing or hit testing.
 */
#include <Omber/Graphics/ImageHitTest.h>
#include <Omber/Graphics/SimpleDrawers.h>

#include <algorithm>
#include <climits>

namespace Omber::Graphics {

namespace {

Core::C2DRectangle WholeArea(Core::C2DSize const& size) {
  return Core::C2DRectangle(0, 0, size.width, size.height);
}

// The componentwise largest image size of a catalog.
Core::C2DSize LargestImage(CImageCatalog const& catalog) {
  // Width and height are maximised separately: images of 10 x 40 and 30 x 5 give 30 x 40, a size
  // neither has. An empty catalog gives 0 x 0.
  Core::C2DSize largest(0, 0);
  for (int i = 0; i < catalog.GetCount(); ++i) {
    Core::C2DSize size = catalog.GetImageSize(i);
    largest.width = std::max(largest.width, size.width);
    largest.height = std::max(largest.height, size.height);
  }
  return largest;
}

// Stores a changed value and notifies; the setters' one rule.
template <class T, class F>
void SetAndNotify(T& field, T const& value, F notify) {
  if (field == value) return;
  field = value;
  notify();
}

}  // namespace

// ---- CColorDrawer ---------------------------------------------------------------

CColorDrawer::CColorDrawer(Core::CColor const& color, bool hit) : color_(color), hit_(hit) {}

void CColorDrawer::Draw(IDrawSurface& surface) const {
  DrawSurfaceLegacy::SetDrawColor(surface, color_, opacity_);
  DrawSurfaceLegacy::PaintRectangle(surface, WholeArea(GetSize()));
}

bool CColorDrawer::ContainsPoint(Core::C2DPoint const&) const {
  return hit_;
}

bool CColorDrawer::HandleOpacity(double opacity) {
  opacity_ = opacity;
  return true;
}

bool CColorDrawer::IsTransparent() const {
  return false;
}

void CColorDrawer::SetColor(Core::CColor const& color) {
  SetAndNotify(color_, color, [this] { NotifyGraphicsChanged(); });
}

// ---- C2DRectangleGraphics -------------------------------------------------------

C2DRectangleGraphics::C2DRectangleGraphics() : color_(255, 255, 255) {}

void C2DRectangleGraphics::Draw(IDrawSurface& surface) const {
  Core::C2DSize size = GetSize();
  if (size.width == 0 && size.height == 0) return;
  DrawSurfaceLegacy::SetDrawColor(surface, color_, opacity_);
  DrawSurfaceLegacy::SetDrawStyle(surface, penStyle_);
  surface.settings().SetLineWidth(1.0);
  DrawSurfaceLegacy::DrawRectangle(surface, WholeArea(size));
}

bool C2DRectangleGraphics::ContainsPoint(Core::C2DPoint const&) const {
  return false;
}

bool C2DRectangleGraphics::HandleOpacity(double opacity) {
  opacity_ = opacity;
  return true;
}

bool C2DRectangleGraphics::IsTransparent() const {
  return true;
}

void C2DRectangleGraphics::SetColor(Core::CColor const& color) {
  SetAndNotify(color_, color, [this] { NotifyGraphicsChanged(); });
}

void C2DRectangleGraphics::SetPenStyle(EPenStyle style) {
  SetAndNotify(penStyle_, style, [this] { NotifyGraphicsChanged(); });
}

// ---- CMultiImageDrawer ----------------------------------------------------------

CMultiImageDrawer::CMultiImageDrawer() : catalog(0) {}

void CMultiImageDrawer::Draw(IDrawSurface& surface) const {
  catalog.DrawImage(index_, surface, WholeArea(GetSize()), Core::C2DPoint(0, 0), opacity_);
}

bool CMultiImageDrawer::ContainsPoint(Core::C2DPoint const& point) const {
  return catalog.IsPointInside(index_, point, ImageHitTest::kDefaultThreshold, Core::C2DPoint(0, 0));
}

bool CMultiImageDrawer::HandleOpacity(double opacity) {
  opacity_ = opacity;
  return true;
}

bool CMultiImageDrawer::IsTransparent() const {
  return catalog.IsTransparent(index_);
}

void CMultiImageDrawer::SetIndex(int index) {
  SetAndNotify(index_, index, [this] { NotifyGraphicsChanged(); });
}

Core::C2DSize CMultiImageDrawer::GetImageSize() const {
  return LargestImage(catalog);
}

// Fits the largest image rather than the current one, so a later SetIndex needs no new size.
void CMultiImageDrawer::AutoSize() {
  SetSize(GetImageSize());
}

// ---- CMultiFilmStripDrawer ------------------------------------------------------

CMultiFilmStripDrawer::CMultiFilmStripDrawer() : catalog(0) {}

void CMultiFilmStripDrawer::Draw(IDrawSurface& surface) const {
  Core::C2DSize strip = catalog.GetImageSize(index_);
  Core::C2DSize size = GetSize();
  Geometry::Rectangle<double> source(0.0, 0.0, size.width, size.height);
  bool vertical = orientation != Core::kHorizontal;
  double length = vertical ? strip.height : strip.width;
  // The double keeps the fraction: frame 2 of 3 in a strip of length 100 starts at 66.67.
  // FrameCount() is at least 1, so this never divides by zero.
  double offset = stripIndex_ * length / FrameCount();
  if (vertical)
    source.origin.y += offset;
  else
    source.origin.x += offset;
  catalog.DrawImage(index_, surface, source, Geometry::XYPair<double>(0.0, 0.0), opacity_);
}

bool CMultiFilmStripDrawer::ContainsPoint(Core::C2DPoint const& point) const {
  Core::C2DSize size = GetSize();
  // Rejected before the shift along the strip; otherwise a point past the drawable's edge could
  // hit the pixels of a neighbouring frame.
  if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height) return false;
  Core::C2DSize strip = catalog.GetImageSize(index_);
  bool vertical = orientation != Core::kHorizontal;
  // In 64 bits: strip indexes are not clamped, and a long strip times a
  // large index must not overflow.
  long long length = vertical ? strip.height : strip.width;
  // Multiplied before dividing to lose the least: strip index 3 of 8 over length 100 gives 300 / 8
  // = 37, while 100 / 8 * 3 would give 36. Draw uses 37.5 there, so the two differ by less than a
  // pixel.
  long long offset = length * stripIndex_ / FrameCount();
  long long along = (vertical ? point.y : point.x) + offset;
  // Checked while still 64 bits wide, because the casts below would change a value outside the
  // range of int.
  if (along < INT_MIN || along > INT_MAX) return false;
  Core::C2DPoint moved = vertical ? Core::C2DPoint(point.x, static_cast<int>(along))
                                  : Core::C2DPoint(static_cast<int>(along), point.y);
  return catalog.IsPointInside(index_, moved, ImageHitTest::kDefaultThreshold, Core::C2DPoint(0, 0));
}

bool CMultiFilmStripDrawer::HandleOpacity(double opacity) {
  opacity_ = opacity;
  return true;
}

bool CMultiFilmStripDrawer::IsTransparent() const {
  return catalog.IsTransparent(index_);
}

void CMultiFilmStripDrawer::SetIndex(int index) {
  if (index == index_) return;
  // Compared while index_ still holds the old index. The new one is stored even for a shared
  // image, since later catalog calls use it.
  bool sameImage = catalog.OSImageRefsEqual(index, index_);
  index_ = index;
  if (!sameImage) NotifyGraphicsChanged();
}

void CMultiFilmStripDrawer::SetStripIndex(int stripIndex) {
  SetAndNotify(stripIndex_, stripIndex, [this] { NotifyGraphicsChanged(); });
}

// Integer division drops the remainder: a largest height of 100 with 3 frames gives 33. Changing
// frameCount or orientation later leaves the size as it is until the next call.
void CMultiFilmStripDrawer::AutoSize() {
  Core::C2DSize largest = LargestImage(catalog);
  if (orientation != Core::kHorizontal)
    largest.height /= FrameCount();
  else
    largest.width /= FrameCount();
  SetSize(largest);
}

}  // namespace Omber::Graphics
