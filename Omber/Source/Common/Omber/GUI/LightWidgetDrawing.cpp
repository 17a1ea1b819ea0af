// A light widget's picture with its children: the own drawable, then each
// shown child clipped to its rectangle and moved to its position, with the
// widget's opacity and blend mode. When the own drawable cannot apply them
// (children, a blend mode over children, or a buffered widget), the picture
// goes through an offscreen bitmap at the surface's pixel density, which is
// then composited with the opacity and the operator.

#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/DrawSurfaceLegacy.h>

namespace Omber::GUI {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using CRecursiveGraphics = CLightWidget::CRecursiveGraphics;

// Listens to the widget's invalidations for its whole life; the destructor must remove the same
// command, or the event would keep a listener that is gone.
CRecursiveGraphics::CRecursiveGraphics(CLightWidget& widget)
    : widget_(widget), invalidatedCommand_(this, &CRecursiveGraphics::OnWidgetInvalidated) {
  widget_.invalidateRect_.AddListener(invalidatedCommand_);
}

CRecursiveGraphics::~CRecursiveGraphics() {
  widget_.invalidateRect_.RemoveListener(invalidatedCommand_);
}

// The own drawable alone sets the size; children do not enlarge it, and Draw clips them to it.
C2DSize CRecursiveGraphics::GetSize() const {
  return widget_.GetGraphics().GetSize();
}

Core::IEventProvider& CRecursiveGraphics::GetSizeChangedEvent() {
  return widget_.GetGraphics().GetSizeChangedEvent();
}

void CRecursiveGraphics::SetSize(C2DSize const& size) {
  widget_.GetGraphics().SetSize(size);
}

bool CRecursiveGraphics::IsTransparent() const {
  return widget_.GetGraphics().IsTransparent();
}

// Turning buffering off frees the bitmap, though a later Draw may build one again for opacity or a
// blend mode.
void CRecursiveGraphics::SetBuffered(bool buffered) {
  if (buffered == buffered_) return;
  buffered_ = buffered;
  if (!buffered_) buffer_.reset();
}

// Marks the kept bitmap stale before listeners are told, so one that draws at once gets a new
// picture.
void CRecursiveGraphics::OnWidgetInvalidated(C2DRectangle const& rectangle) {
  dirty_ = true;
  changed_.Notify(rectangle);
}

// False means the opacity was not taken and the stored value is unchanged. A buffered widget
// accepts without asking its drawable, since the bitmap is composited with the opacity. An
// unbuffered one with children refuses.
bool CRecursiveGraphics::HandleOpacity(double opacity) {
  const bool hasChildren = !widget_.children_.empty();
  if (!buffered_ && hasChildren) return false;
  if (!buffered_ && !widget_.GetGraphics().HandleOpacity(opacity)) return false;
  widget_.opacity_ = opacity;
  return true;
}

// The point is shifted into each child's coordinates: (15, 25) against a child at (10, 20) is
// tested as (5, 5). The recursion covers grandchildren.
bool CRecursiveGraphics::ContainsPoint(C2DPoint const& point) const {
  if (widget_.GetGraphics().ContainsPoint(point)) return true;
  for (auto const& record : widget_.children_) {
    const C2DPoint position = record.pointer->GetPosition();
    if (record.pointer->GetGraphicsWithChildren().ContainsPoint(
            C2DPoint(point.x - position.x, point.y - position.y))) {
      return true;
    }
  }
  return false;
}

void CRecursiveGraphics::Draw(Graphics::IDrawSurface& surface) const {
  if (!widget_.shown_) return;
  surface.SaveState();
  Graphics::DrawSurfaceLegacy::IntersectClipRegion(surface, C2DRectangle(C2DPoint(0, 0), GetSize()));
  const double opacity = widget_.opacity_;
  const bool hasChildren = !widget_.children_.empty();
  bool handled = false;
  Graphics::I2DGraphics& own = widget_.GetGraphics();
  if (!hasChildren && !buffered_) {
    handled = own.HandleOpacity(opacity);
  } else {
    // The own drawable is reset to full opacity, otherwise an opacity of 0.5 would be applied to
    // it twice, giving 0.25.
    own.HandleOpacity(1.0);
  }
  // With children, drawing directly would blend each one with what the widget has just painted;
  // the bitmap lets the whole picture be blended once.
  const bool layered = widget_.blendMode_ != Graphics::kDrawOpOver && hasChildren;
  surface.settings().SetOperator(widget_.blendMode_);
  // Direct drawing needs an opacity that the drawable took or that is at least 1. At 0 or below,
  // the other branch draws nothing.
  if (!buffered_ && !layered && (handled || opacity >= 1.0)) {
    DoDraw(surface);
  } else if (opacity > 0.0) {
    DrawThroughBuffer(surface, opacity);
  }
  surface.RestoreState();
}

void CRecursiveGraphics::DrawThroughBuffer(Graphics::IDrawSurface& surface, double opacity) const {
  const C2DSize size = GetSize();
  const Geometry::XYPair<double> raster = surface.GetRasterPixelSize();
  C2DSize pixels = size;
  double scaleX = 1.0;
  double scaleY = 1.0;
  // A zero density falls back to one pixel per unit. Otherwise sizes are cut to whole pixels: a
  // width of 101 at 1.5 gives 151.
  if (raster.x != 0.0 && raster.y != 0.0) {
    pixels = C2DSize(static_cast<int>(size.width * raster.x), static_cast<int>(size.height * raster.y));
    scaleX = raster.x;
    scaleY = raster.y;
  }
  // A change of size or density makes the old bitmap useless; the new one starts dirty so that it
  // is filled below.
  if (buffer_ && buffer_->GetSize() != pixels) buffer_.reset();
  if (!buffer_) {
    buffer_ = std::make_unique<Graphics::CDIBBitmap>(pixels, Graphics::IBitmap::k32Bits);
    dirty_ = true;
  }
  // An unbuffered widget repaints the bitmap on each draw and reuses only its memory; a buffered
  // one repaints only when dirty.
  if (dirty_ || !buffered_) {
    if (widget_.IsTransparent()) buffer_->Erase();
    std::unique_ptr<Graphics::IDrawSurface> bufferSurface(buffer_->BuildSurface(nullptr));
    // Without a surface the buffer keeps its previous picture.
    if (bufferSurface) {
      bufferSurface->transform().Scale(scaleX, scaleY);
      DoDraw(*bufferSurface);
      // The surface is released before its bitmap is read for compositing.
      bufferSurface.reset();
      dirty_ = false;
    }
  }
  // Stretching from pixels back to the logical size undoes the scale set above, and the operator
  // set in Draw applies here.
  Graphics::DrawSurfaceLegacy::DrawStretchedBitmap(
      surface, *buffer_, C2DRectangle(C2DPoint(0, 0), buffer_->GetSize()), C2DRectangle(C2DPoint(0, 0), size),
      Graphics::kFilterBilinear, opacity);
}

// Children paint over the own drawable in list order, so later ones end up on top.
void CRecursiveGraphics::DoDraw(Graphics::IDrawSurface& surface) const {
  widget_.GetGraphics().Draw(surface);
  for (auto const& record : widget_.children_) {
    ILightWidget& child = *record.pointer;
    if (!child.GetShow()) continue;
    // Saved and restored per child, so that one child's clip and shift do not reach its siblings.
    surface.SaveState();
    const C2DPoint position = child.GetPosition();
    // The clip is set before the translation because the rectangle is in the parent's coordinates.
    // A child wholly outside the clip is not drawn at all.
    Graphics::DrawSurfaceLegacy::IntersectClipRegion(surface, C2DRectangle(position, child.GetSize()));
    if (!Graphics::DrawSurfaceLegacy::IsClipRegionEmpty(surface)) {
      surface.transform().Translate(position.x, position.y);
      child.GetGraphicsWithChildren().Draw(surface);
    }
    surface.RestoreState();
  }
}

}  // namespace Omber::GUI
