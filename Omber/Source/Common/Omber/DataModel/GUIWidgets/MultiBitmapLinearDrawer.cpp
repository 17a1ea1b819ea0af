/*
 * Draws a bar whose filled part comes from one set of images and the rest from another, with fixed
 * caps at both ends. Margins set the cap lengths, and progress divides the travel between them.
 * Draw and GetSelectedRectangle both use FilledLength, so the area reported as filled ends where
 * the pictures change. One index picks the image in both sets.
 */
#include <Omber/DataModel/GUIWidgets/MultiBitmapLinearDrawer.h>

#include <algorithm>

namespace Omber::DataModel::GUIWidgets {

using Core::C2DPoint;
using Core::C2DRectangle;

// Both catalogs get the same count, so one index is valid for either.
CMultiBitmapLinearDrawer::CMultiBitmapLinearDrawer(int count)
    : normalCatalog_(count), selectedCatalog_(count) {}

void CMultiBitmapLinearDrawer::SetProgress(float progress) {
  Change(progress_, progress);
}
void CMultiBitmapLinearDrawer::SetIndex(int index) {
  Change(index_, index);
}
void CMultiBitmapLinearDrawer::SetReverse(bool reverse) {
  Change(reverse_, reverse);
}
void CMultiBitmapLinearDrawer::SetHorizontal(bool horizontal) {
  Change(horizontal_, horizontal);
}
void CMultiBitmapLinearDrawer::SetMarginBefore(int margin) {
  Change(marginBefore_, margin);
}
void CMultiBitmapLinearDrawer::SetMarginAfter(int margin) {
  Change(marginAfter_, margin);
}

int CMultiBitmapLinearDrawer::TravelLength() const {
  const Core::C2DSize size = GetSize();
  return (horizontal_ ? size.width : size.height) - marginBefore_ - marginAfter_;
}

// Rounds to the nearest pixel: a travel of 100 at progress 0.256 gives 25.6 and so 26.
int CMultiBitmapLinearDrawer::FilledLength() const {
  const float product = static_cast<float>(TravelLength()) * progress_;
  return static_cast<int>(static_cast<double>(product) + 0.5);
}

// Includes the caps drawn as filled. For a length of 120 with margins of 10, progress 0.5 gives 10
// + 50 = 60, while exactly 0 gives nothing and exactly 1 gives all 120. Vertical fills start at
// the bottom, so the rectangle's y falls as its length grows.
C2DRectangle CMultiBitmapLinearDrawer::GetSelectedRectangle() const {
  const Core::C2DSize size = GetSize();
  const int full = horizontal_ ? size.width : size.height;
  int length = 0;
  if (progress_ == 1.0f)
    length = full;
  else if (progress_ != 0.0f)
    length = marginBefore_ + FilledLength();
  if (horizontal_) return C2DRectangle(0, 0, length, size.height);
  return C2DRectangle(0, size.height - length, size.width, length);
}

// Takes the largest width and the largest height separately, so they may come from different
// images.
Core::C2DSize CMultiBitmapLinearDrawer::GetImageSize() const {
  Core::C2DSize result;
  for (Graphics::CImageCatalog const* catalog : {&normalCatalog_, &selectedCatalog_}) {
    for (int i = 0; i < catalog->GetCount(); ++i) {
      const Core::C2DSize size = catalog->GetImageSize(i);
      result.width = std::max(result.width, size.width);
      result.height = std::max(result.height, size.height);
    }
  }
  return result;
}

void CMultiBitmapLinearDrawer::Draw(Graphics::IDrawSurface& surface) const {
  const Core::C2DSize size = GetSize();
  const int w = size.width, h = size.height;
  const int before = marginBefore_, after = marginAfter_;
  const int travel = TravelLength();
  const int filled = FilledLength();
  Graphics::CImageCatalog const& selected = Selected();
  Graphics::CImageCatalog const& normal = Normal();
  // The start cap turns to the selected image as soon as progress leaves 0, the end cap only at
  // exactly 1.
  Graphics::CImageCatalog const& startCap = progress_ != 0.0f ? selected : normal;
  Graphics::CImageCatalog const& endCap = progress_ == 1.0f ? selected : normal;
  // Empty pieces are skipped, as with a zero margin or when nothing is filled.
  auto piece = [&](Graphics::CImageCatalog const& catalog, C2DRectangle const& source, C2DPoint const& at) {
    if (source.IsEmpty()) return;
    catalog.DrawImage(index_, surface, source, at, opacity_);
  };
  if (horizontal_) {
    piece(startCap, C2DRectangle(0, 0, before, h), C2DPoint(0, 0));
    // A selected image wider than the bar gives its filled part from its
    // right-hand side.
    const int excess = std::max(0, selected.GetImageSize(index_).width - w);
    // With a selected image 150 wide on a bar of 120, the excess is 30; a margin of 10 and a fill
    // of 50 then take source columns 40 to 89 and draw them from column 10.
    piece(selected, C2DRectangle(before + excess, 0, filled, h), C2DPoint(before, 0));
    piece(normal, C2DRectangle(before + filled, 0, travel - filled, h), C2DPoint(before + filled, 0));
    piece(endCap, C2DRectangle(w - after, 0, after, h), C2DPoint(w - after, 0));
  } else {
    // The order is turned round, with the end cap on top. At height 120, margins of 10 and a fill
    // of 50, normal covers rows 10 to 59, selected 60 to 109 and the start cap 110 to 119.
    piece(endCap, C2DRectangle(0, 0, w, after), C2DPoint(0, 0));
    piece(normal, C2DRectangle(0, after, w, travel - filled), C2DPoint(0, after));
    piece(selected, C2DRectangle(0, after + travel - filled, w, filled),
          C2DPoint(0, after + travel - filled));
    piece(startCap, C2DRectangle(0, h - before, w, before), C2DPoint(0, h - before));
  }
}

// Tests the image set shown at the point. The far edges are exclusive, so with a horizontal fill
// of 60, column 60 already belongs to the normal image.
bool CMultiBitmapLinearDrawer::ContainsPoint(C2DPoint const& point) const {
  const C2DRectangle selectedArea = GetSelectedRectangle();
  const bool inSelected = point.x >= selectedArea.x && point.x < selectedArea.x + selectedArea.width &&
                          point.y >= selectedArea.y && point.y < selectedArea.y + selectedArea.height;
  Graphics::CImageCatalog const& catalog = inSelected ? Selected() : Normal();
  return catalog.IsPointInside(index_, point, 0.2f, C2DPoint(0, 0));
}

bool CMultiBitmapLinearDrawer::HandleOpacity(double opacity) {
  opacity_ = opacity;
  return true;
}

// One transparent image is enough, whatever the progress, so the answer does not change as the
// fill moves.
bool CMultiBitmapLinearDrawer::IsTransparent() const {
  return normalCatalog_.IsTransparent(index_) || selectedCatalog_.IsTransparent(index_);
}

}  // namespace Omber::DataModel::GUIWidgets
