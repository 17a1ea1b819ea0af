/*
 * Draws a parameter's value as text, either as an editable control or as a plain display. A text
 * viewer supplies the string and a text drawer paints it; in the editable control
 * `CTextControlGraphics` wraps the drawer, passes its changes on and recolours it when the widget
 * state changes. The knob's mouse and keyboard controls move `control_`, while `viewer_` is built
 * on the same parameter, which is what links a move to the text shown.
 */
#include <Omber/DataModel/GUIWidgets/ParamTextControl.h>
#include <Omber/GUI/Native/OSUtils.h>

#include <algorithm>

namespace Omber::DataModel::GUIWidgets {

CTextControlGraphics::CTextControlGraphics(Core::TIConstValue<char const*>& text, CPushableWidgetState& state,
                                           bool autoSize)
    : drawer_(text, autoSize),
      state_(state),
      forwarder_(this, &CTextControlGraphics::OnDrawerChanged),
      textSize_(this, &CTextControlGraphics::OnTextSize),
      stateChange_(this, &CTextControlGraphics::OnStateChange) {
  drawer_.GetGraphicsChangedEvent().AddListener(forwarder_);
  drawer_.GetSizeChangedEvent().AddListener(textSize_);
  state_.GetValueChangedEvent().AddListener(stateChange_);
  // The size and colour are copied by hand once, because the listeners only hear of later changes.
  SetSize(drawer_.GetSize());
  drawer_.SetColor(colors_[state_.GetValue()]);
}

// The commands are declared after `drawer_` and so die before it; the drawer must not be left
// holding them.
CTextControlGraphics::~CTextControlGraphics() {
  drawer_.GetGraphicsChangedEvent().RemoveListener(forwarder_);
  drawer_.GetSizeChangedEvent().RemoveListener(textSize_);
  state_.GetValueChangedEvent().RemoveListener(stateChange_);
}

void CTextControlGraphics::SetTextColor(PushableWidget::EStateValue state, Core::CColor const& color) {
  // An out-of-range state is ignored, which protects the array index.
  if (state < 0 || state >= PushableWidget::kStatesCount || colors_[state] == color) return;
  colors_[state] = color;
  // Applies the current state's colour, so setting another state's colour leaves the drawn text as
  // it is.
  drawer_.SetColor(colors_[state_.GetValue()]);
}

void CTextControlGraphics::OnStateChange() {
  drawer_.SetColor(colors_[state_.GetValue()]);
}

// The size passed equals the drawer's own, so `SetSize` skips the drawer and the round trip stops
// after one turn.
void CTextControlGraphics::OnTextSize() {
  SetSize(drawer_.GetSize());
}

void CTextControlGraphics::SetSize(Core::C2DSize const& size) {
  // Drawer first: its size-changed event comes back here with the clamped
  // size, which the own size then takes.
  if (size != drawer_.GetSize()) drawer_.SetSize(size);
  C2DGraphicsBase::SetSize(size);
}

CGUIParamTextControl::CGUIParamTextControl(ICaptureParam* param, bool transparent, bool autoSize)
    : control_(param),
      viewer_(param),
      state_(*this),
      graphics_(viewer_, state_, autoSize),
      mouseControl_(CLightWidget::_GetMouseEventsHandler(), *this, state_, control_),
      keyboardControl_(CLightWidget::_GetKeyboardEventsHandler(), *this, control_) {
  SetAutoFocus(true);
  SetMouseSensitive(true);
  RegisterGraphicsInvalidatedEvents();
  Graphics::CTextDrawer& drawer = graphics_.GetTextDrawer();
  drawer.SetTransparent(transparent);
  drawer.SetBgColor(GUI::OSUtils::GetSystemColor(GUI::OSUtils::kControlBackgroundColor));
  const Core::CColor text = GUI::OSUtils::GetSystemColor(GUI::OSUtils::kTextColor);
  drawer.SetColor(text);
  // Every state starts with the same colour, so hover or focus changes nothing visible until a
  // state is given its own.
  for (int state = 0; state < PushableWidget::kStatesCount; ++state)
    graphics_.SetTextColor(PushableWidget::EStateValue(state), text);
}

// Done in the body, while `graphics_` still exists.
CGUIParamTextControl::~CGUIParamTextControl() {
  UnRegisterGraphicsInvalidatedEvents();
}

void CGUIParamTextControl::SetPixelsRange(int pixels) {
  mouseControl_.SetPixelRange(pixels);
  keyboardControl_.SetPixelRange(pixels);
}

CGUIParamTextWidget::CGUIParamTextWidget(Controls::IConstCaptureParam* param, bool transparent, bool autoSize)
    : viewer_(param), drawer_(viewer_, autoSize) {
  // Colours are set once on the drawer, as this widget has no state to follow. `viewer_` is
  // declared before `drawer_` because the drawer reads its text from it, and so also outlives it.
  drawer_.SetBgColor(GUI::OSUtils::GetSystemColor(GUI::OSUtils::kControlBackgroundColor));
  drawer_.SetColor(GUI::OSUtils::GetSystemColor(GUI::OSUtils::kTextColor));
  drawer_.SetTransparent(transparent);
  RegisterGraphicsInvalidatedEvents();
  SetMouseSensitive(false);
}

CGUIParamTextWidget::~CGUIParamTextWidget() {
  UnRegisterGraphicsInvalidatedEvents();
}

}  // namespace Omber::DataModel::GUIWidgets
