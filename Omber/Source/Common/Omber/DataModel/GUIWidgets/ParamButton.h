#pragma once
// The image parameter button and the toggle switch: widgets that drive one
// parameter by clicks and keys. The button steps its parameter to the next
// of its positions on every click (at the last one it wraps to the first, or
// with loop off stays there); the toggle switch holds its parameter at
// position 1 while it is held down and puts it back to 0 when released. The
// behaviour sits in the two user controls, which the invisible forms of
// these widgets reuse.
//
// Every press is one capture gesture, closed by the release, by leaving the
// widget with the button down (re-entering opens a new one), or by the
// widget being disabled or destroyed while pressed. With a single position
// a press shows but moves nothing and opens no gesture.
//
// Thread safety: the main thread only.
// Lifetime: the parameter is not owned; disconnect the control before it dies.

#include <Omber/Core/Command.h>
#include <Omber/Core/Enable.h>
#include <Omber/DataModel/Controls/ParamControl.h>
#include <Omber/DataModel/GUIWidgets/ParamKnob.h>
#include <Omber/DataModel/GUIWidgets/WidgetState.h>
#include <Omber/GUI/EventTargets.h>
#include <Omber/GUI/LightWidget.h>

namespace Omber::DataModel::GUIWidgets {

// The keys that press a button: "Enter", the arrows and the page keys.
bool IsButtonKey(GUI::IKeyEvent const& event);

// What the button's and the toggle switch's user controls share: the
// pressed flag, a press that ends on leaving the widget and comes back on
// re-entering it, and the end of a press when the widget is disabled.
class CPushUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget, public Core::CEnable {
 public:
  CPushUserControl(const CPushUserControl&) = delete;
  CPushUserControl& operator=(const CPushUserControl&) = delete;
  ~CPushUserControl() override;

  // The control's own pressed flag (a disabled widget still knows it was
  // pressed, and its release or disabling ends the gesture).
  bool IsPushed() const { return pushed_; }

  void OnMouseEnter(GUI::IMouseEvent const& event) override;
  void OnMouseLeave(GUI::IEvent const& event) override;
  void OnKillFocus(GUI::IEvent const& event) override { CKeyboardTarget::OnKillFocus(event); }

 protected:
  // All must outlive the control.
  CPushUserControl(GUI::IMouseTarget& nextMouse, GUI::IKeyboardTarget& nextKeys, GUI::ILightWidget& widget,
                   Controls::IParamControl& control, CPushableWidgetState& state);
  // Press or release without anything else (a button's release moves no step).
  virtual void SetPushed(bool push) = 0;

  GUI::ILightWidget& widget_;
  Controls::IParamControl& control_;
  CPushableWidgetState& state_;
  bool pushed_ = false;
  bool pushedAtLeave_ = false;

 private:
  void OnWidgetEnableChanged();

  Core::TCommand<CPushUserControl> enableChanged_;
};

class CButtonUserControl : public CPushUserControl {
 public:
  // All must outlive the control.
  CButtonUserControl(GUI::IMouseTarget& nextMouse, GUI::IKeyboardTarget& nextKeys, GUI::ILightWidget& widget,
                     Controls::IParamControl& control, CPushableWidgetState& state);
  // A press still open ends without a step.
  ~CButtonUserControl() override;

  // Press (true) or release; a release with `step` moves to the next position.
  void Push(bool push, bool step);
  void EnableLoop(bool loop) { loop_ = loop; }
  bool IsLoopEnabled() const { return loop_; }
  void SetResetModifierKey(GUI::Keys::EVirtualModifierKey key) { resetModifierKey_ = key; }

  void OnLButtonDown(GUI::IMouseEvent const& event) override;
  void OnLButtonUp(GUI::IMouseEvent const& event) override;
  void OnLButtonDoubleClick(GUI::IMouseEvent const& event) override;
  void OnRButtonDown(GUI::IMouseEvent const& event) override;
  void OnRButtonUp(GUI::IMouseEvent const& event) override;
  void OnKeyDown(GUI::IKeyEvent const& event) override;
  void OnKeyUp(GUI::IKeyEvent const& event) override;
  bool IsHandledKey(GUI::IKeyEvent const& event) const override;

 protected:
  void SetPushed(bool push) override { Push(push, false); }

 private:
  void Press(GUI::IMouseEvent const& event);
  void Release(GUI::IMouseEvent const& event);
  void Step();

  bool loop_ = true;
  GUI::Keys::EVirtualModifierKey resetModifierKey_ = GUI::Keys::kModifierAlt;
};

class CToggleSwitchUserControl : public CPushUserControl {
 public:
  CToggleSwitchUserControl(GUI::IMouseTarget& nextMouse, GUI::IKeyboardTarget& nextKeys,
                           GUI::ILightWidget& widget, Controls::IParamControl& control,
                           CPushableWidgetState& state);
  // A switch still on ends its gesture (the parameter keeps its value).
  ~CToggleSwitchUserControl() override;

  // On: the gesture begins and the parameter goes to position 1; off: back
  // to 0 and the gesture ends.
  void Push(bool push);

  void OnLButtonDown(GUI::IMouseEvent const& event) override;
  void OnLButtonUp(GUI::IMouseEvent const& event) override;
  void OnLButtonDoubleClick(GUI::IMouseEvent const& event) override;
  void OnKeyDown(GUI::IKeyEvent const& event) override;
  void OnKeyUp(GUI::IKeyEvent const& event) override;
  bool IsHandledKey(GUI::IKeyEvent const& event) const override;

 protected:
  void SetPushed(bool push) override { Push(push); }
};

// Skin element "IMAGE_PARAM_BUTTON": the frame of the current position from
// the strip of the current state.
class CGUIImageParamButton : public GUI::CLightWidget {
 public:
  explicit CGUIImageParamButton(ICaptureParam* param = nullptr);
  ~CGUIImageParamButton() override;

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  void EnableLoop(bool loop) { userControl_.EnableLoop(loop); }
  bool IsLoopEnabled() const { return userControl_.IsLoopEnabled(); }
  Controls::CParamControl& GetControl() { return control_; }
  CPushableWidgetState& GetPushableState() { return state_; }
  CParamKnobGraphics& GetButtonGraphics() { return graphics_; }
  CButtonUserControl& GetUserControl() { return userControl_; }

 protected:
  GUI::IKeyboardTarget& _GetKeyboardEventsHandler() override { return userControl_; }
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return userControl_; }

 private:
  Controls::CParamControl control_;
  CPushableWidgetState state_;
  CParamKnobGraphics graphics_;
  CButtonUserControl userControl_;
};

// Skin element "IMAGE_PARAM_TOGGLE_SWITCH": the image of the current state.
class CGUIImageParamToggleSwitch : public GUI::CLightWidget {
 public:
  explicit CGUIImageParamToggleSwitch(ICaptureParam* param = nullptr);
  ~CGUIImageParamToggleSwitch() override;

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  Controls::CParamControl& GetControl() { return control_; }
  CPushableWidgetState& GetPushableState() { return state_; }
  CPushableImageWidgetGraphics& GetSwitchGraphics() { return graphics_; }
  CToggleSwitchUserControl& GetUserControl() { return userControl_; }

 protected:
  GUI::IKeyboardTarget& _GetKeyboardEventsHandler() override { return userControl_; }
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return userControl_; }

 private:
  Controls::CParamControl control_;
  CPushableWidgetState state_;
  CPushableImageWidgetGraphics graphics_;
  CToggleSwitchUserControl userControl_;
};

}  // namespace Omber::DataModel::GUIWidgets
