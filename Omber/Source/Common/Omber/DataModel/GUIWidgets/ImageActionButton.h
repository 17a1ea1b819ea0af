#pragma once
// The image action button: a push button that runs a model action when
// clicked (at the release over it, or at the press when asked), and a second
// action on a right click. It shows one image per widget state and is
// enabled exactly while its action is. The behaviour sits in the user
// control, which the invisible action button and the parameter drop-down
// lists reuse.
//
// Every press opens a capture gesture on both action controls and every
// release, leave, disabling or destruction closes it.
//
// Thread safety: the main thread only.
// Lifetime: the actions are not owned; disconnect before they die.

#include <Omber/Core/Command.h>
#include <Omber/Core/Enable.h>
#include <Omber/DataModel/Controls/ActionControl.h>
#include <Omber/DataModel/GUIWidgets/WidgetState.h>
#include <Omber/GUI/EventTargets.h>
#include <Omber/GUI/LightWidget.h>

namespace Omber::DataModel::GUIWidgets {

class CActionButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget, public Core::CEnable {
 public:
  // All must outlive the control.
  CActionButtonUserControl(GUI::IMouseTarget& nextMouse, GUI::IKeyboardTarget& nextKeys,
                           GUI::IWidgetBase& widget, Controls::CActionControl& action,
                           Controls::CActionControl& rightAction, CPushableWidgetState& state);
  CActionButtonUserControl(const CActionButtonUserControl&) = delete;
  CActionButtonUserControl& operator=(const CActionButtonUserControl&) = delete;
  // A press still open ends without running anything.
  ~CActionButtonUserControl() override;

  // Press (true) or release of `button` (0: left or keyboard, 1: right);
  // `mayRun` allows the button's action to run (at the press with
  // execute-on-mouse-down, else at the release).
  void Push(bool push, bool mayRun, int button);
  // The control's own pressed flag.
  bool IsPushed() const { return pushed_; }
  void SetExecuteOnMouseDown(bool on) { executeOnMouseDown_ = on; }

  void OnLButtonDown(GUI::IMouseEvent const& event) override;
  void OnLButtonUp(GUI::IMouseEvent const& event) override;
  void OnLButtonDoubleClick(GUI::IMouseEvent const& event) override;
  void OnRButtonDown(GUI::IMouseEvent const& event) override;
  void OnRButtonUp(GUI::IMouseEvent const& event) override;
  void OnRButtonDoubleClick(GUI::IMouseEvent const& event) override;
  void OnMouseEnter(GUI::IMouseEvent const& event) override;
  void OnMouseLeave(GUI::IEvent const& event) override;
  void OnKeyDown(GUI::IKeyEvent const& event) override;
  void OnKeyUp(GUI::IKeyEvent const& event) override;
  bool IsHandledKey(GUI::IKeyEvent const& event) const override;

 private:
  void Run(int button);
  void OnWidgetEnableChanged();

  GUI::IWidgetBase& widget_;
  bool pushedAtLeave_ = false;
  bool executeOnMouseDown_ = false;
  Controls::CActionControl& action_;
  Controls::CActionControl& rightAction_;
  CPushableWidgetState& state_;
  bool pushed_ = false;
  int pushedButton_ = 0;
  Core::TCommand<CActionButtonUserControl> enableChanged_;
};

// Skin element "IMAGE_ACTION_BUTTON".
class CGUIImageActionButton : public GUI::CLightWidget {
 public:
  CGUIImageActionButton(Objects::IConstAction* action = nullptr,
                        Objects::IConstAction* rightClickAction = nullptr);
  ~CGUIImageActionButton() override;

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  // The widget follows its action's enabled state.
  void OnEnableChange();
  Controls::CActionControl& GetActionControl() { return action_; }
  Controls::CActionControl& GetRightClickActionControl() { return rightAction_; }
  CPushableWidgetState& GetPushableState() { return state_; }
  CPushableImageWidgetGraphics& GetButtonGraphics() { return graphics_; }
  CActionButtonUserControl& GetUserControl() { return userControl_; }

 protected:
  GUI::IKeyboardTarget& _GetKeyboardEventsHandler() override { return userControl_; }
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return userControl_; }

 private:
  Controls::CActionControl action_;
  Controls::CActionControl rightAction_;
  CPushableWidgetState state_;
  CPushableImageWidgetGraphics graphics_;
  CActionButtonUserControl userControl_;
  Core::TCommand<CGUIImageActionButton> enableCommand_;
};

}  // namespace Omber::DataModel::GUIWidgets
