/*
 * Paints a box from nine image pieces kept in parallel arrays of images, positions and sizes.
 * SetSize fills the position and size arrays from the images' natural sizes, and drawing and hit
 * testing then only read them, so a new image is placed by the old layout until SetSize runs
 * again. Transparency is worked out from the pieces and from gaps in the three by three grid. The
 * widget ties the graphics' repaint events to its own lifetime.
 */
#include <Omber/DataModel/GUIWidgets/ImageGroupBox.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/DrawSurfaceLegacy.h>

#include <algorithm>

namespace Omber::DataModel::GUIWidgets {

using Core::C2DPoint;
using Core::C2DSize;
using Graphics::CImageGraphics;

namespace {

bool IsZeroSize(CImageGraphics const& piece) {
  const C2DSize size = piece.GetImageSize();
  return size.width == 0 || size.height == 0;
}

// True as soon as one of the three flags differs from the others; three equal flags, set or not,
// give false.
bool CheckHoles(bool a, bool b, bool c) {
  return !(a == b && b == c);
}

// Names the pieces that SetSize resizes along at least one axis. The corners keep their natural
// size, so they need no resize mode.
bool IsFill(int piece) {
  return piece == CImageGroupBoxGraphics::kTop || piece == CImageGroupBoxGraphics::kLeft ||
         piece == CImageGroupBoxGraphics::kCenter || piece == CImageGroupBoxGraphics::kRight ||
         piece == CImageGroupBoxGraphics::kBottom;
}

}  // namespace

CImageGroupBoxGraphics::CImageGroupBoxGraphics() {
  for (int i = 0; i < kPiecesCount; ++i) {
    if (IsFill(i)) pieces_[i].SetResizeMode(resizeMode_);
  }
}

void CImageGroupBoxGraphics::SetImage(EBitmaps piece, Graphics::ISharedBitmap const& image,
                                      Graphics::ISharedBitmap const* mask) {
  if (piece < 0 || piece >= kPiecesCount) return;
  pieces_[piece].SetImage(image, mask);
  NotifyGraphicsChanged();
}

void CImageGroupBoxGraphics::SetAlphaImage(EBitmaps piece, Graphics::ISharedBitmap const& image,
                                           Graphics::ISharedBitmap const* mask, unsigned char alpha) {
  if (piece < 0 || piece >= kPiecesCount) return;
  pieces_[piece].SetAlphaImage(image, mask, alpha);
  NotifyGraphicsChanged();
}

// The pieces receive the mode even when it is unchanged; the early return below saves only the
// repaint.
void CImageGroupBoxGraphics::SetResizeMode(CImageGraphics::EResizeMode mode) {
  for (int i = 0; i < kPiecesCount; ++i) {
    if (IsFill(i)) pieces_[i].SetResizeMode(mode);
  }
  if (mode == resizeMode_) return;
  resizeMode_ = mode;
  NotifyGraphicsChanged();
}

void CImageGroupBoxGraphics::SetSize(C2DSize const& size) {
  C2DGraphicsBase::SetSize(size);
  const int w = GetSize().width, h = GetSize().height;
  C2DSize natural[kPiecesCount];
  // Example: in a 100 by 60 box with 10 by 10 corners and edges 10 thick, the centre starts at
  // (10, 10) and measures 80 by 40, and the top edge starts at (10, 0) and measures 80 by 10.
  for (int i = 0; i < kPiecesCount; ++i) natural[i] = pieces_[i].GetImageSize();
  auto width = [&](int i) { return natural[i].width; };
  auto height = [&](int i) { return natural[i].height; };
  positions_[kTopLeft] = C2DPoint(0, 0);
  positions_[kTop] = C2DPoint(width(kTopLeft), 0);
  positions_[kTopRight] = C2DPoint(w - width(kTopRight), 0);
  positions_[kLeft] = C2DPoint(0, height(kTopLeft));
  positions_[kCenter] = C2DPoint(width(kLeft), height(kTop));
  positions_[kRight] = C2DPoint(w - width(kRight), height(kTopRight));
  positions_[kBottomLeft] = C2DPoint(0, h - height(kBottomLeft));
  positions_[kBottom] = C2DPoint(width(kBottomLeft), h - height(kBottom));
  positions_[kBottomRight] = C2DPoint(w - width(kBottomRight), h - height(kBottomRight));
  for (int i = 0; i < kPiecesCount; ++i) sizes_[i] = natural[i];
  // A box narrower than its two corners would give a negative length. With a width of 15 and
  // corners of 10, the top right corner starts at 5 and overlaps the left one, and the top edge
  // gets width 0, which Draw skips.
  sizes_[kTop].width = std::max(0, w - width(kTopLeft) - width(kTopRight));
  sizes_[kLeft].height = std::max(0, h - height(kTopLeft) - height(kBottomLeft));
  sizes_[kCenter] =
      C2DSize(std::max(0, w - width(kLeft) - width(kRight)), std::max(0, h - height(kTop) - height(kBottom)));
  sizes_[kRight].height = std::max(0, h - height(kTopRight) - height(kBottomRight));
  sizes_[kBottom].width = std::max(0, w - width(kBottomLeft) - width(kBottomRight));
  for (int i = 0; i < kPiecesCount; ++i) pieces_[i].SetSize(sizes_[i]);
}

void CImageGroupBoxGraphics::Draw(Graphics::IDrawSurface& surface) const {
  for (int i = 0; i < kPiecesCount; ++i) {
    if (sizes_[i].width <= 0 || sizes_[i].height <= 0) continue;
    surface.SaveState();
    // The clip rectangle is in box coordinates, so it must be set before the translation.
    // Restoring the state undoes both, and the next piece starts again from the box's origin.
    Graphics::DrawSurfaceLegacy::IntersectClipRegion(surface, Core::C2DRectangle(positions_[i], sizes_[i]));
    if (!Graphics::DrawSurfaceLegacy::IsClipRegionEmpty(surface)) {
      surface.transform().Translate(positions_[i].x, positions_[i].y);
      pieces_[i].Draw(surface);
    }
    surface.RestoreState();
  }
}

bool CImageGroupBoxGraphics::ContainsPoint(C2DPoint const& point) const {
  for (int i = 0; i < kPiecesCount; ++i) {
    if (pieces_[i].ContainsPoint(C2DPoint(point.x - positions_[i].x, point.y - positions_[i].y))) return true;
  }
  return false;
}

bool CImageGroupBoxGraphics::HandleOpacity(double opacity) {
  bool all = true;
  // The call stands left of the && so that every piece gets the opacity, even after one has
  // returned false.
  for (CImageGraphics& piece : pieces_) all = piece.HandleOpacity(opacity) && all;
  return all;
}

bool CImageGroupBoxGraphics::HasHoles() const {
  bool empty[kPiecesCount];
  int count = 0;
  for (int i = 0; i < kPiecesCount; ++i) {
    empty[i] = IsZeroSize(pieces_[i]);
    if (empty[i]) ++count;
  }
  if (count == kPiecesCount) return true;
  // A centre image alone covers the whole box, because the empty edges take no room from it.
  if (count == kPiecesCount - 1 && !empty[kCenter]) return false;
  // Rows are 3i to 3i+2 and columns i, i+3, i+6. A missing top row passes the row test, but each
  // column then mixes one empty piece with two drawn ones, so it counts as a hole.
  for (int i = 0; i < 3; ++i) {
    if (CheckHoles(empty[3 * i], empty[3 * i + 1], empty[3 * i + 2])) return true;
    if (CheckHoles(empty[i], empty[i + 3], empty[i + 6])) return true;
  }
  return false;
}

bool CImageGroupBoxGraphics::IsTransparent() const {
  for (CImageGraphics const& piece : pieces_) {
    if (piece.IsTransparent()) return true;
  }
  return HasHoles();
}

CGUIImageGroupBox::CGUIImageGroupBox() {
  RegisterGraphicsInvalidatedEvents();
  SetMouseSensitive(false);
}

CGUIImageGroupBox::~CGUIImageGroupBox() {
  // The events are disconnected here, while graphics_ still exists; members are destroyed after
  // this body.
  UnRegisterGraphicsInvalidatedEvents();
}

}  // namespace Omber::DataModel::GUIWidgets
