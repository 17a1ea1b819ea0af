/*
 * Draws a thumb at the place given by two parameter positions and turns the widget's size and
 * margins into drag ranges. Parameter and size changes invalidate the thumb's old and new
 * rectangles, while a state change repaints everything. Size and margin changes also reach the
 * widget, which gives the remaining travel to its mouse and keyboard controls. Drawing and ranges
 * use the same limited margins, and this keeps the thumb in step with the drag.
 */
#include <Omber/DataModel/GUIWidgets/ImageJoystick.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/DrawSurfaceLegacy.h>

#include <algorithm>

namespace Omber::DataModel::GUIWidgets {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

CImageJoystickGraphics::CImageJoystickGraphics(CPushableWidgetState& state, Controls::IParamControl& x,
                                               Controls::IParamControl& y)
    : state_(state),
      x_(x),
      y_(y),
      modelChanged_(this, &CImageJoystickGraphics::OnModelChanged),
      stateChanged_(this, &CImageJoystickGraphics::OnStateChanged) {
  x_.GetPositionChangedEvent().AddListener(modelChanged_);
  y_.GetPositionChangedEvent().AddListener(modelChanged_);
  GetSizeChangedEvent().AddListener(modelChanged_);
  state_.GetValueChangedEvent().AddListener(stateChanged_);
  // Remembers the starting place, so that the first change knows which rectangle to invalidate as
  // the old one.
  thumbPosition_ = GetThumbPosition();
}

CImageJoystickGraphics::~CImageJoystickGraphics() {
  // The parameter controls and the state outlive this object, so a listener left behind would be
  // called after its destruction.
  x_.GetPositionChangedEvent().RemoveListener(modelChanged_);
  y_.GetPositionChangedEvent().RemoveListener(modelChanged_);
  GetSizeChangedEvent().RemoveListener(modelChanged_);
  state_.GetValueChangedEvent().RemoveListener(stateChanged_);
}

void CImageJoystickGraphics::SetThumbImage(PushableWidget::EStateValue state,
                                           Graphics::ISharedBitmap const& image,
                                           Graphics::ISharedBitmap const* mask) {
  thumbImages_.SetImage(state, image, mask);
}

void CImageJoystickGraphics::SetThumbAlphaImage(PushableWidget::EStateValue state,
                                                Graphics::ISharedBitmap const& image,
                                                Graphics::ISharedBitmap const* mask, unsigned char alpha) {
  thumbImages_.SetAlphaImage(state, image, mask, alpha);
}

// A margin of 60 on a length of 101 is cut to 50, leaving 1 pixel of travel; on a length of 100 it
// is cut to 49, leaving 2. A negative margin counts as 0.
int CImageJoystickGraphics::Limited(int margin, int length) {
  // A travel of 0 or less would make the drag range 0 or negative, which
  // stops or inverts the drag.
  return std::max(0, std::min(margin, (length - 1) / 2));
}

int CImageJoystickGraphics::GetXMargin() const {
  return Limited(xMargin_, GetSize().width);
}

int CImageJoystickGraphics::GetYMargin() const {
  return Limited(yMargin_, GetSize().height);
}

// Keeps the margin as given; GetXMargin limits it against the current size, so a large margin
// takes full effect again once the widget grows. The drag ranges are updated before the repaint is
// requested.
void CImageJoystickGraphics::SetXMargin(int margin) {
  if (margin == xMargin_) return;
  xMargin_ = margin;
  marginsChanged_.Notify();
  NotifyGraphicsChanged();
}

void CImageJoystickGraphics::SetYMargin(int margin) {
  if (margin == yMargin_) return;
  yMargin_ = margin;
  marginsChanged_.Notify();
  NotifyGraphicsChanged();
}

C2DSize CImageJoystickGraphics::GetThumbSize() const {
  const C2DSize image = thumbImages_.GetImageSize(PushableWidget::kNormal);
  return C2DSize(forcedThumbSize_.width == -1 ? image.width : forcedThumbSize_.width,
                 forcedThumbSize_.height == -1 ? image.height : forcedThumbSize_.height);
}

C2DPoint CImageJoystickGraphics::GetThumbCenter() const {
  const C2DSize thumb = GetThumbSize();
  return C2DPoint(thumbCenter_.x == -1 ? thumb.width / 2 : thumbCenter_.x,
                  thumbCenter_.y == -1 ? thumb.height / 2 : thumbCenter_.y);
}

// Scales each position over the travel between the margins, adding 0.5 to round, then steps back
// by the thumb's centre. With width 100, margin 10, x at 0.5 and a thumb centre of 10, the left
// edge is 40 - 10 + 10 = 40 and the centre lies at 50. Using 1 - y puts high values at the top.
C2DPoint CImageJoystickGraphics::GetThumbPosition() const {
  const C2DSize size = GetSize();
  const C2DPoint c = GetThumbCenter();
  const int xm = GetXMargin(), ym = GetYMargin();
  const double px = x_.GetPosition(), py = y_.GetPosition();
  return C2DPoint(static_cast<int>((size.width - 2 * xm) * px + 0.5) - c.x + xm,
                  static_cast<int>((size.height - 2 * ym) * (1.0 - py) + 0.5) - c.y + ym);
}

bool CImageJoystickGraphics::ThumbContainsPoint(C2DPoint const& point) const {
  const C2DPoint p = GetThumbPosition();
  const C2DPoint d(point.x - p.x, point.y - p.y);
  // Without a forced size the image of the current state decides the hit. Forcing even one
  // dimension switches to a plain rectangle test, whose right and bottom edges are excluded.
  if (forcedThumbSize_.width == -1 && forcedThumbSize_.height == -1)
    return thumbImages_.IsPointInside(state_.GetValue(), d, 0.2f, C2DPoint(0, 0));
  const C2DSize thumb = GetThumbSize();
  return d.x >= 0 && d.y >= 0 && d.x < thumb.width && d.y < thumb.height;
}

void CImageJoystickGraphics::Draw(Graphics::IDrawSurface& surface) const {
  surface.SaveState();
  C2DPoint p = GetThumbPosition();
  const C2DSize t = GetThumbSize();
  const C2DSize i = thumbImages_.GetImageSize(PushableWidget::kNormal);
  if (t != i) p.Move(Core::C2DVector(t.width - i.width, t.height - i.height));
  Graphics::DrawSurfaceLegacy::IntersectClipRegion(surface, C2DRectangle(p, i));
  if (!Graphics::DrawSurfaceLegacy::IsClipRegionEmpty(surface))
    thumbImages_.DrawImage(state_.GetValue(), surface, C2DRectangle(0, 0, i.width, i.height), p, opacity_);
  surface.RestoreState();
}

// Only stores the value; Draw passes it on with the thumb image.
bool CImageJoystickGraphics::HandleOpacity(double opacity) {
  opacity_ = opacity;
  return true;
}

// The stored place must be replaced last: the first notification needs the old one, or the thumb
// would leave its former picture behind.
void CImageJoystickGraphics::OnModelChanged() {
  const C2DPoint p = GetThumbPosition();
  const C2DSize thumb = GetThumbSize();
  NotifyGraphicsChanged(C2DRectangle(thumbPosition_, thumb));
  NotifyGraphicsChanged(C2DRectangle(p, thumb));
  thumbPosition_ = p;
}

// The qualified handler calls reach the base widget's targets. The overrides return the very
// controls being built here, which would make each control its own next target. The graphics and
// controls keep using x_, y_, z_ and state_, so those members must stay declared before them.
CGUIImageParamJoystick::CGUIImageParamJoystick(ICaptureParam* x, ICaptureParam* y, ICaptureParam* z)
    : x_(x),
      y_(y),
      z_(z),
      state_(*this),
      graphics_(state_, x_, y_),
      mouseControl_(CLightWidget::_GetMouseEventsHandler(), *this, x_, y_, z_, &state_),
      keyboardControl_(CLightWidget::_GetKeyboardEventsHandler(), *this, x_, y_, z_),
      sizeChanged_(this, &CGUIImageParamJoystick::OnWidgetSize) {
  RegisterGraphicsInvalidatedEvents();
  graphics_.GetSizeChangedEvent().AddListener(sizeChanged_);
  graphics_.GetMarginsChangedEvent().AddListener(sizeChanged_);
  SetAutoFocus(true);
}

CGUIImageParamJoystick::~CGUIImageParamJoystick() {
  UnRegisterGraphicsInvalidatedEvents();
  graphics_.GetSizeChangedEvent().RemoveListener(sizeChanged_);
  graphics_.GetMarginsChangedEvent().RemoveListener(sizeChanged_);
}

void CGUIImageParamJoystick::EnableFineEdit(bool enable) {
  mouseControl_.EnableFineEdit(enable);
  keyboardControl_.EnableFineEdit(enable);
}

// A width of 100 with a margin of 10 gives a range of 80, the same length over which
// GetThumbPosition spreads x. Both input controls must get the same value, or mouse and keys would
// move at different scales.
void CGUIImageParamJoystick::OnWidgetSize() {
  const C2DSize size = graphics_.GetSize();
  const int xRange = size.width - 2 * graphics_.GetXMargin();
  const int yRange = size.height - 2 * graphics_.GetYMargin();
  mouseControl_.SetXPixelRange(xRange);
  keyboardControl_.SetXPixelRange(xRange);
  mouseControl_.SetYPixelRange(yRange);
  keyboardControl_.SetYPixelRange(yRange);
}

}  // namespace Omber::DataModel::GUIWidgets
