#pragma once
// The parameter drop-down list: an image action button whose action opens a
// pop-up menu of every position of one parameter, the current one checked;
// choosing an item sets the parameter to it, as one gesture (a dismissed
// menu changes nothing but still brackets one). The wheel, the arrow keys
// and the keys '+', '-' and 'd' step or reset the parameter without a menu.
// With a single position the menu shows its one item, checked, and
// choosing it changes nothing and opens no gesture; the wheel and the keys
// do nothing but the reset.
//
// Thread safety: the main thread only; the menu runs a nested tracking loop.
// Lifetime: the parameter is not owned; disconnect the control before it dies.

#include <Omber/Core/Enable.h>
#include <Omber/Core/Holder.h>
#include <Omber/DataModel/Controls/ParamControl.h>
#include <Omber/DataModel/Controls/ParamTextViewer.h>
#include <Omber/DataModel/GUIWidgets/ImageActionButton.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/Objects/CaptureParam.h>

namespace Omber::DataModel::GUIWidgets {

using Controls::ICaptureParam;

class CDropDownListButtonAction : public Core::CEnable, public virtual Objects::IConstAction {
 public:
  // The owner is the widget the menu opens over (set later when null).
  CDropDownListButtonAction(GUI::ILightWidget* owner, ICaptureParam* param);
  CDropDownListButtonAction(const CDropDownListButtonAction&) = delete;
  CDropDownListButtonAction& operator=(const CDropDownListButtonAction&) = delete;
  ~CDropDownListButtonAction() override;

  void SetOwner(GUI::ILightWidget* owner) { owner_ = owner; }
  Objects::IActionInfo& GetInfo() override { return info_; }
  // Shows the menu over the owner and sets the chosen position; returns when
  // the menu closed. Nothing is shown without an owner in a native widget or
  // without discrete positions.
  void Execute() override;
  // While a menu is open.
  bool IsRunning() const override { return running_ > 0; }
  Core::IEventProvider& GetRunningChangedEvent() override { return runningChanged_; }
  Controls::CParamControl& GetControl() { return control_; }
  // Writes the item texts; the skin configures its converter.
  Controls::CParamTextViewer& GetTextViewer() { return viewer_; }

 private:
  Objects::CActionInfo info_;
  // Formats the item texts with the parameter's info.
  Objects::CCaptureParam scratch_;
  int running_ = 0;
  Core::CEventProvider runningChanged_;
  GUI::ILightWidget* owner_;
  Controls::CParamControl control_;
  Controls::CParamTextViewer viewer_;
};

class CSkinParamDropDownUserControl : public GUI::CMouseTarget,
                                      public GUI::CKeyboardTarget,
                                      public Core::CEnable {
 public:
  CSkinParamDropDownUserControl(GUI::IMouseTarget& nextMouse, GUI::IKeyboardTarget& nextKeys,
                                Controls::IParamControl& control);

  void SetMouseWheelReverse(bool reverse) { mouseWheelReverse_ = reverse; }
  // A right click resets, as one gesture.
  void OnRButtonClick(GUI::IMouseEvent const& event) override;
  // One notch, one visible position.
  void OnMouseWheel(GUI::IMouseWheelEvent const& event) override;
  void OnKeyDown(GUI::IKeyEvent const& event) override;
  void OnKeyUp(GUI::IKeyEvent const& event) override;
  bool IsHandledKey(GUI::IKeyEvent const& event) const override;

 private:
  void Move(int count);

  Controls::IParamControl& control_;
  bool mouseWheelReverse_ = false;
};

// Skin element "IMAGE_PARAM_MENU_BUTTON".
class CGUIImageParamDropDownList : public Core::THolder<CDropDownListButtonAction, 0>,
                                   public CGUIImageActionButton {
 public:
  explicit CGUIImageParamDropDownList(ICaptureParam* param = nullptr);
  ~CGUIImageParamDropDownList() override = default;

  CDropDownListButtonAction& GetListAction() { return GetHeld(); }
  Controls::CParamControl& GetControl() { return GetHeld().GetControl(); }
  CSkinParamDropDownUserControl& GetDropDownControl() { return dropDownControl_; }

 protected:
  GUI::IKeyboardTarget& _GetKeyboardEventsHandler() override { return dropDownControl_; }
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return dropDownControl_; }

 private:
  CSkinParamDropDownUserControl dropDownControl_;
};

}  // namespace Omber::DataModel::GUIWidgets
