/*
 * Connects mouse and keyboard input to actions and parameters in widgets that set no images here.
 * The button follows its action's enabled state, and the knob, slider and pad pass equal pixel
 * ranges to their mouse and keyboard controls. Slider and pad renew these ranges whenever their
 * size changes. The pad's press and the mouse coordinates control instead turn a pointer place
 * directly into positions, with y counted upwards.
 */
#include <Omber/DataModel/GUIWidgets/InvisibleWidgets.h>

namespace Omber::DataModel::GUIWidgets {

CGUIInvisibleWidget::CGUIInvisibleWidget() {
  RegisterGraphicsInvalidatedEvents();
  SetAutoFocus(true);
}

CGUIInvisibleWidget::~CGUIInvisibleWidget() {
  UnRegisterGraphicsInvalidatedEvents();
}

CGUIInvisibleActionButton::CGUIInvisibleActionButton(Objects::IConstAction* action,
                                                     Objects::IConstAction* rightClickAction)
    : action_(action),
      rightAction_(rightClickAction),
      state_(*this),
      userControl_(CLightWidget::_GetMouseEventsHandler(), CLightWidget::_GetKeyboardEventsHandler(), *this,
                   action_, rightAction_, state_),
      enableCommand_(this, &CGUIInvisibleActionButton::OnEnableChange) {
  action_.GetEnableChangedEvent().AddListener(enableCommand_);
  // The event reports only later changes, so the action's present state has to be fetched once by
  // hand.
  OnEnableChange();
}

CGUIInvisibleActionButton::~CGUIInvisibleActionButton() {
  action_.GetEnableChangedEvent().RemoveListener(enableCommand_);
}

void CGUIInvisibleActionButton::OnEnableChange() {
  Enable(action_.IsEnabled());
}

// The button base takes the address of the held action, so the holder base must be built first.
// The button's user control is passed twice because it is both a mouse and a keyboard target.
CGUIInvisibleParamDropDownList::CGUIInvisibleParamDropDownList(ICaptureParam* param)
    : Core::THolder<CDropDownListButtonAction, 0>(nullptr, param),
      CGUIInvisibleActionButton(&GetHeld(), nullptr),
      dropDownControl_(GetUserControl(), GetUserControl(), GetHeld().GetControl()) {
  // Set in the body, once both bases and the drop-down control exist.
  GetHeld().SetOwner(this);
}

CGUIInvisibleParamKnob::CGUIInvisibleParamKnob(ICaptureParam* param)
    : control_(param),
      state_(*this),
      mouseControl_(CLightWidget::_GetMouseEventsHandler(), *this, state_, control_),
      keyboardControl_(CLightWidget::_GetKeyboardEventsHandler(), *this, control_) {}

// This widget has no size listener, so its range changes only through this call.
void CGUIInvisibleParamKnob::SetPixelsRange(int pixels) {
  mouseControl_.SetPixelRange(pixels);
  keyboardControl_.SetPixelRange(pixels);
}

CGUIInvisibleParamLinearSlider::CGUIInvisibleParamLinearSlider(ICaptureParam* param)
    : control_(param),
      state_(*this),
      mouseTarget_(CLightWidget::_GetMouseEventsHandler(), *this, control_, state_, nullptr),
      keyboardControl_(CLightWidget::_GetKeyboardEventsHandler(), *this, control_),
      sizeCommand_(this, &CGUIInvisibleParamLinearSlider::SizeChanged) {
  GetSizeChangedEvent().AddListener(sizeCommand_);
}

CGUIInvisibleParamLinearSlider::~CGUIInvisibleParamLinearSlider() {
  GetSizeChangedEvent().RemoveListener(sizeCommand_);
}

void CGUIInvisibleParamLinearSlider::SetHorizontal(bool horizontal) {
  mouseTarget_.SetHorizontal(horizontal);
}

void CGUIInvisibleParamLinearSlider::SetPixelsRange(int pixels) {
  mouseTarget_.SetPixelRange(pixels);
  keyboardControl_.SetPixelRange(pixels);
}

// A 120 by 20 slider gets a range of 120 when horizontal and 20 when vertical. The direction is
// read at this moment, so set it before the size. A range given earlier through SetPixelsRange is
// overwritten.
void CGUIInvisibleParamLinearSlider::SizeChanged() {
  const Core::C2DSize size = GetSize();
  SetPixelsRange(mouseTarget_.IsHorizontal() ? size.width : size.height);
}

// Jumps to the pressed point before the base class handles the press, so that a drag goes on from
// there. On a 200 by 100 pad, a press at (50, 25) gives x 0.25 and y 0.75. With the reset modifier
// held, the jump is left out and the base class alone handles the press. An axis without length
// gives 0 rather than dividing by zero.
void CParamPadMouseTarget::OnLButtonDown(GUI::IMouseEvent const& event) {
  if (!event.IsKeyDown(resetModifierKey_)) {
    const Core::C2DSize size = widget_.GetGraphics().GetSize();
    const Core::C2DPoint point = event.GetPoint();
    MoveTo(x_, size.width > 0 ? static_cast<double>(point.x) / size.width : 0.0);
    MoveTo(y_, size.height > 0 ? 1.0 - static_cast<double>(point.y) / size.height : 0.0);
  }
  CScratchPadMouseControl::OnLButtonDown(event);
}

CGUIInvisibleParamPad::CGUIInvisibleParamPad(ICaptureParam* x, ICaptureParam* y, ICaptureParam* z)
    : x_(x),
      y_(y),
      z_(z),
      state_(*this),
      mouseTarget_(CLightWidget::_GetMouseEventsHandler(), *this, x_, y_, z_, &state_),
      keyboardControl_(CLightWidget::_GetKeyboardEventsHandler(), *this, x_, y_, z_),
      sizeCommand_(this, &CGUIInvisibleParamPad::OnWidgetSize) {
  GetGraphics().GetSizeChangedEvent().AddListener(sizeCommand_);
}

CGUIInvisibleParamPad::~CGUIInvisibleParamPad() {
  GetGraphics().GetSizeChangedEvent().RemoveListener(sizeCommand_);
}

void CGUIInvisibleParamPad::EnableFineEdit(bool enable) {
  mouseTarget_.EnableFineEdit(enable);
  keyboardControl_.EnableFineEdit(enable);
}

// The full width and height are the ranges, the same lengths by which the press handler divides,
// so jump and drag share one scale.
void CGUIInvisibleParamPad::OnWidgetSize() {
  const Core::C2DSize size = GetGraphics().GetSize();
  mouseTarget_.SetXPixelRange(size.width);
  keyboardControl_.SetXPixelRange(size.width);
  mouseTarget_.SetYPixelRange(size.height);
  keyboardControl_.SetYPixelRange(size.height);
}

CMouseCoordinatesMouseControl::CMouseCoordinatesMouseControl(GUI::IMouseTarget& next, Graphics::I2DSize& size,
                                                             Controls::IParamControl& x,
                                                             Controls::IParamControl& y)
    : CMouseTarget(&next), size_(size), x_(x), y_(y) {}

// Passes the move on first, then sets the parameters without needing a button press. Points
// outside the area leave both parameters as they are.
void CMouseCoordinatesMouseControl::OnMouseMove(GUI::IMouseEvent const& event) {
  CMouseTarget::OnMouseMove(event);
  const Core::C2DSize size = size_.GetSize();
  const Core::C2DPoint point = event.GetPoint();
  if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height) return;
  // An axis with a single position stays where it is.
  if (size.width >= 2 && !HasSinglePosition(x_))
    x_.SetPosition(static_cast<double>(point.x) / (size.width - 1));
  // Dividing by the height less one lets the border pixels reach both ends: with height 101, row 0
  // gives 1.0 and row 100 gives 0.0. A height of 1 would divide by zero, hence the minimum of 2.
  if (size.height >= 2 && !HasSinglePosition(y_))
    y_.SetPosition(static_cast<double>(size.height - 1 - point.y) / (size.height - 1));
}

// The control asks graphics_ for its size at each move, so no size listener is needed here.
CGUIParamMouseCoordinates::CGUIParamMouseCoordinates(ICaptureParam* x, ICaptureParam* y)
    : x_(x), y_(y), mouseControl_(CLightWidget::_GetMouseEventsHandler(), graphics_, x_, y_) {}

}  // namespace Omber::DataModel::GUIWidgets
