/*
 * Turns a mouse drag over a pad into zoom factors and offsets for two axes. The mouse control
 * sizes the frame in the graphics while the button is down and at the release computes the new
 * view from the selected rectangle. It writes the result through the selector's four view
 * controls, between BeginViewCapture at the press and EndViewCapture at the release. The view in
 * force before the drag is read from the x and y controls, so a selection made in a zoomed view
 * refines it.
 */
#include <Omber/DataModel/GUIWidgets/ZoomSelector.h>

#include <algorithm>

namespace Omber::DataModel::GUIWidgets {

// --- graphics

CGUIXYZoomSelectorGraphics::CGUIXYZoomSelectorGraphics()
    : frameChanged_(this, &CGUIXYZoomSelectorGraphics::OnRectChanged) {
  frame_.SetSize(Core::C2DSize(0, 0));
  frame_.GetGraphicsChangedEvent().AddListener(frameChanged_);
}

CGUIXYZoomSelectorGraphics::~CGUIXYZoomSelectorGraphics() {
  frame_.GetGraphicsChangedEvent().RemoveListener(frameChanged_);
}

// The frame draws from its own origin; the translation puts it at position_, and restoring the
// state keeps that shift from later drawing.
void CGUIXYZoomSelectorGraphics::Draw(Graphics::IDrawSurface& surface) const {
  surface.SaveState();
  surface.transform().Translate(position_.x, position_.y);
  frame_.Draw(surface);
  surface.RestoreState();
}

Core::C2DRectangle CGUIXYZoomSelectorGraphics::GetRectangle() const {
  Core::C2DSize const size = frame_.GetSize();
  return Core::C2DRectangle(position_.x, position_.y, size.width, size.height);
}

void CGUIXYZoomSelectorGraphics::SetRectangle(Core::C2DRectangle const& rectangle) {
  // Read before position_ changes, otherwise the area the frame leaves would not be repainted.
  Core::C2DRectangle const old = GetRectangle();
  bool moved = false;
  if (rectangle.x != position_.x || rectangle.y != position_.y) {
    position_ = Core::C2DPoint(rectangle.x, rectangle.y);
    moved = true;
  }
  Core::C2DSize const size = frame_.GetSize();
  bool const resized = rectangle.width != size.width || rectangle.height != size.height;
  if (!resized && !moved) return;
  // Negative sizes are stored as 0.
  if (resized) frame_.SetSize(Core::C2DSize(std::max(0, rectangle.width), std::max(0, rectangle.height)));
  NotifyGraphicsChanged(old);
  NotifyGraphicsChanged(rectangle);
}

// --- mouse control

CGUIXYZoomSelectorMouseControl::CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget& next,
                                                               Graphics::I2DSize& size,
                                                               Controls::IParamControl& x,
                                                               Controls::IParamControl& y,
                                                               CGUIXYZoomSelector& selector)
    : CMouseCoordinatesMouseControl(next, size, x, y), selector_(selector) {}

namespace {
// The second point may lie left of or above the first. Points (50,40) and (20,60) give a width of
// -30 until Normalize turns the rectangle into x 20, y 40, 30 by 20.
Core::C2DRectangle Between(Core::C2DPoint const& a, Core::C2DPoint const& b) {
  Core::C2DRectangle rectangle(a.x, a.y, b.x - a.x, b.y - a.y);
  rectangle.Normalize();
  return rectangle;
}
}  // namespace

void CGUIXYZoomSelectorMouseControl::OnLButtonDown(GUI::IMouseEvent const& event) {
  Core::C2DPoint const p = event.GetPoint();
  // A reset click leaves dragging_ false, so the matching release neither zooms nor ends a
  // capture; ResetView opens and closes its own.
  if (event.IsKeyDown(resetModifierKey_)) {
    selector_.ResetView();
  } else {
    dragging_ = true;
    anchor_ = p;
    selector_.GetSelectorGraphics().SetRectangle(Core::C2DRectangle(p.x, p.y, 0, 0));
    selector_.BeginViewCapture();
  }
  CMouseCoordinatesMouseControl::OnLButtonDown(event);
}

bool CGUIXYZoomSelectorMouseControl::OnMouseDrag(GUI::IMouseEvent const& event) {
  // The frame follows the pointer unclamped; the limits are applied at the release.
  if (dragging_) selector_.GetSelectorGraphics().SetRectangle(Between(anchor_, event.GetPoint()));
  CMouseCoordinatesMouseControl::OnMouseMove(event);
  return true;
}

void CGUIXYZoomSelectorMouseControl::OnLButtonUp(GUI::IMouseEvent const& event) {
  if (dragging_) {
    dragging_ = false;
    CGUIXYZoomSelectorGraphics& graphics = selector_.GetSelectorGraphics();
    // This is the size of the pad, not of the frame. Below 2 pixels the divisions by w - 1 and h -
    // 1 would have no usable divisor.
    Core::C2DSize const size = graphics.GetSize();
    int const w = size.width, h = size.height;
    if (w >= 2 && h >= 2) {
      Controls::CParamControl& xc = selector_.GetXControl();
      Controls::CParamControl& yc = selector_.GetYControl();
      double const zx = xc.GetZoomFactor(), ox = xc.GetOffset();
      double const zy = yc.GetZoomFactor(), oy = yc.GetOffset();
      Core::C2DPoint p = event.GetPoint();
      // Keeps the end point within the full parameter range, expressed in pixels of the current
      // view. For w 101 the limits are 0 and 100 at zoom 1; at zoom 2 and offset 0.5 the right
      // limit becomes 150.
      p.x = std::min(std::max(p.x, static_cast<int>(0.5 - (zx - 1) * ox * (w - 1))),
                     static_cast<int>((zx - (zx - 1) * ox) * (w - 1) + 0.5));
      // Uses 1 - oy because the offset counts upwards and pixels count downwards.
      p.y = std::min(std::max(p.y, static_cast<int>(0.5 - (zy - 1) * (1 - oy) * (h - 1))),
                     static_cast<int>((zy - (zy - 1) * (1 - oy)) * (h - 1) + 0.5));
      Core::C2DRectangle const rect = Between(anchor_, p);
      graphics.SetRectangle(rect);
      double const x0 = rect.x, x1 = rect.x + rect.width, y0 = rect.y, y1 = rect.y + rect.height;
      // The factor is pad size over selection size: 200 over 50 multiplies the zoom by 4. An
      // extent of 0 or 1 pixel keeps the zoom, so a plain click in a zoomed view just centres it
      // on the point.
      double const fx = x1 - x0 > 1.0 ? w / (x1 - x0) : 1.0;
      double const fy = y1 - y0 > 1.0 ? h / (y1 - y0) : 1.0;
      double nzx = fx * zx, nzy = fy * zy;
      if (Controls::ICaptureParam* param = selector_.GetXZoomControl().GetParam()) {
        param->SetValue(nzx);
        // Read back because the parameter may hold something other than what was written; the
        // offset must match the zoom in force.
        nzx = param->GetValue();
      }
      if (Controls::ICaptureParam* param = selector_.GetYZoomControl().GetParam()) {
        param->SetValue(nzy);
        nzy = param->GetValue();
      }
      // At zoom 1 the whole range is visible and the offset formula would divide by zero.
      if (Controls::ICaptureParam* param = selector_.GetXOffsetControl().GetParam(); param && nzx != 1.0) {
        // cx is the selection's centre as a fraction of the full range, and the offset puts it
        // mid-view. For cx 0.625 and zoom 4 it is (2.5 - 0.5) / 3, about 0.667; going back, 0.625
        // * 4 - 3 * 0.667 gives 0.5.
        double const cx = ((zx - 1) * ox + (x0 + x1) * 0.5 / (w - 1)) / zx;
        param->SetValue((cx * nzx - 0.5) / (nzx - 1));
      }
      if (Controls::ICaptureParam* param = selector_.GetYOffsetControl().GetParam(); param && nzy != 1.0) {
        // The centre is flipped to count upwards: pixel 25 of a height of 101 at zoom 1 gives
        // 0.75.
        double const cy = (1 - (y0 + y1) * 0.5 / (h - 1) + (zy - 1) * oy) / zy;
        param->SetValue((cy * nzy - 0.5) / (nzy - 1));
      }
    }
    // Outside the size test, so the capture begun at the press ends even when the pad is too small
    // to zoom.
    selector_.EndViewCapture();
    Core::C2DPoint const at = event.GetPoint();
    graphics.SetRectangle(Core::C2DRectangle(at.x, at.y, 0, 0));
  }
  CMouseCoordinatesMouseControl::OnLButtonUp(event);
}

// The capture opened here stays open until the right button is released, where the defaults are
// set. Neither handler passes the event to the base class.
void CGUIXYZoomSelectorMouseControl::OnRButtonDown(GUI::IMouseEvent const&) {
  selector_.BeginViewCapture();
}

void CGUIXYZoomSelectorMouseControl::OnRButtonUp(GUI::IMouseEvent const&) {
  for (Controls::CParamControl* control : {&selector_.GetXZoomControl(), &selector_.GetYZoomControl(),
                                           &selector_.GetXOffsetControl(), &selector_.GetYOffsetControl()})
    control->SetDefaultPosition();
  selector_.EndViewCapture();
}

// --- widget

CGUIXYZoomSelector::CGUIXYZoomSelector(ICaptureParam* x, ICaptureParam* y, ICaptureParam* xZoom,
                                       ICaptureParam* xOffset, ICaptureParam* yZoom, ICaptureParam* yOffset)
    : xControl_(x),
      yControl_(y),
      xZoomControl_(xZoom),
      yZoomControl_(yZoom),
      xOffsetControl_(xOffset),
      yOffsetControl_(yOffset),
      mouseControl_(CLightWidget::_GetMouseEventsHandler(), graphics_, xControl_, yControl_, *this) {
  // graphics_ is complete by now, as members are built before this body.
  RegisterGraphicsInvalidatedEvents();
}

CGUIXYZoomSelector::~CGUIXYZoomSelector() {
  UnRegisterGraphicsInvalidatedEvents();
}

// Needs a matching EndViewCapture, which goes through the same four controls.
void CGUIXYZoomSelector::BeginViewCapture() {
  for (Controls::CParamControl* control :
       {&xZoomControl_, &yZoomControl_, &xOffsetControl_, &yOffsetControl_})
    control->BeginCapture();
}

void CGUIXYZoomSelector::EndViewCapture() {
  for (Controls::CParamControl* control :
       {&xZoomControl_, &yZoomControl_, &xOffsetControl_, &yOffsetControl_})
    control->EndCapture();
}

void CGUIXYZoomSelector::ResetView() {
  BeginViewCapture();
  for (Controls::CParamControl* control :
       {&xZoomControl_, &yZoomControl_, &xOffsetControl_, &yOffsetControl_})
    control->SetDefaultPosition();
  EndViewCapture();
}

}  // namespace Omber::DataModel::GUIWidgets
