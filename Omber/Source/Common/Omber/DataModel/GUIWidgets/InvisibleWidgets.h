#pragma once
// Invisible widgets: hit areas without images that a skin lays over a
// background picture, each with the controls, state and user controls of
// its visible counterpart and an empty graphics in place of the images. The
// knob keeps its control's own positions (nothing sets a frame count); the
// slider's drag covers exactly its area; the click pad puts x and y at the
// pressed point, then drags on like the scratch pad. The mouse-coordinates
// area makes two parameters follow the pointer, without gestures.
//
// Thread safety: the main thread only.
// Lifetime: the parameters and actions are not owned; disconnect the
// controls before they die.

#include <Omber/Core/Command.h>
#include <Omber/Core/Holder.h>
#include <Omber/DataModel/Controls/ActionControl.h>
#include <Omber/DataModel/Controls/ParamControl.h>
#include <Omber/DataModel/GUIWidgets/ImageActionButton.h>
#include <Omber/DataModel/GUIWidgets/LinearMeter.h>
#include <Omber/DataModel/GUIWidgets/ParamButton.h>
#include <Omber/DataModel/GUIWidgets/ParamDropDownList.h>
#include <Omber/DataModel/GUIWidgets/ParamKnob.h>
#include <Omber/DataModel/GUIWidgets/ScratchPad.h>
#include <Omber/DataModel/GUIWidgets/WidgetState.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/SimpleDrawers.h>

namespace Omber::DataModel::GUIWidgets {

// What every invisible widget shares: the empty graphics, auto focus.
class CGUIInvisibleWidget : public GUI::CLightWidget {
 public:
  CGUIInvisibleWidget();
  ~CGUIInvisibleWidget() override;
  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }

 private:
  Graphics::C2DEmptyGraphics graphics_{true, true};
};

// An invisible pushable widget on one parameter, whose user control (a
// button's or a toggle switch's) takes both the mouse and the keys.
template <class TUserControl>
class TGUIInvisibleParamPushable : public CGUIInvisibleWidget {
 public:
  explicit TGUIInvisibleParamPushable(ICaptureParam* param = nullptr)
      : control_(param),
        state_(*this),
        userControl_(CLightWidget::_GetMouseEventsHandler(), CLightWidget::_GetKeyboardEventsHandler(), *this,
                     control_, state_) {}
  Controls::CParamControl& GetControl() { return control_; }
  TUserControl& GetUserControl() { return userControl_; }
  TUserControl const& GetUserControl() const { return userControl_; }
  CPushableWidgetState& GetPushableState() { return state_; }

 protected:
  GUI::IKeyboardTarget& _GetKeyboardEventsHandler() override { return userControl_; }
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return userControl_; }

 private:
  Controls::CParamControl control_;
  CPushableWidgetState state_;
  TUserControl userControl_;
};

// Skin element "INVISIBLE_PARAM_BUTTON".
class CGUIInvisibleParamButton : public TGUIInvisibleParamPushable<CButtonUserControl> {
 public:
  using TGUIInvisibleParamPushable::TGUIInvisibleParamPushable;
  void EnableLoop(bool loop) { GetUserControl().EnableLoop(loop); }
  bool IsLoopEnabled() const { return GetUserControl().IsLoopEnabled(); }
};

// Skin element "INVISIBLE_PARAM_TOGGLE_SWITCH".
class CGUIInvisibleParamToggleSwitch : public TGUIInvisibleParamPushable<CToggleSwitchUserControl> {
 public:
  using TGUIInvisibleParamPushable::TGUIInvisibleParamPushable;
};

// Skin element "INVISIBLE_ACTION_BUTTON": enabled while its action is.
class CGUIInvisibleActionButton : public CGUIInvisibleWidget {
 public:
  CGUIInvisibleActionButton(Objects::IConstAction* action = nullptr,
                            Objects::IConstAction* rightClickAction = nullptr);
  ~CGUIInvisibleActionButton() override;
  void OnEnableChange();
  Controls::CActionControl& GetActionControl() { return action_; }
  Controls::CActionControl& GetRightClickActionControl() { return rightAction_; }
  CPushableWidgetState& GetPushableState() { return state_; }
  CActionButtonUserControl& GetUserControl() { return userControl_; }

 protected:
  GUI::IKeyboardTarget& _GetKeyboardEventsHandler() override { return userControl_; }
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return userControl_; }

 private:
  Controls::CActionControl action_;
  Controls::CActionControl rightAction_;
  CPushableWidgetState state_;
  CActionButtonUserControl userControl_;
  Core::TCommand<CGUIInvisibleActionButton> enableCommand_;
};

// Skin element "INVISIBLE_PARAM_MENU_BUTTON".
class CGUIInvisibleParamDropDownList : public Core::THolder<CDropDownListButtonAction, 0>,
                                       public CGUIInvisibleActionButton {
 public:
  explicit CGUIInvisibleParamDropDownList(ICaptureParam* param = nullptr);
  Controls::CParamControl& GetControl() { return GetHeld().GetControl(); }
  CSkinParamDropDownUserControl& GetDropDownControl() { return dropDownControl_; }

 protected:
  GUI::IKeyboardTarget& _GetKeyboardEventsHandler() override { return dropDownControl_; }
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return dropDownControl_; }

 private:
  CSkinParamDropDownUserControl dropDownControl_;
};

// Skin element "INVISIBLE_PARAM_KNOB".
class CGUIInvisibleParamKnob : public CGUIInvisibleWidget {
 public:
  explicit CGUIInvisibleParamKnob(ICaptureParam* param = nullptr);
  void SetHorizontal(bool horizontal) { mouseControl_.SetHorizontal(horizontal); }
  void SetPixelsRange(int pixels);
  Controls::CParamControl& GetControl() { return control_; }
  CPushableWidgetState& GetPushableState() { return state_; }
  CParamKnobMouseControl& GetMouseControl() { return mouseControl_; }
  CParamKnobKeyboardControl& GetKeyboardControl() { return keyboardControl_; }

 protected:
  GUI::IKeyboardTarget& _GetKeyboardEventsHandler() override { return keyboardControl_; }
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return mouseControl_; }

 private:
  Controls::CParamControl control_;
  CPushableWidgetState state_;
  CParamKnobMouseControl mouseControl_;
  CParamKnobKeyboardControl keyboardControl_;
};

// Skin element "INVISIBLE_PARAM_SLIDER": its pixel range follows its size.
class CGUIInvisibleParamLinearSlider : public CGUIInvisibleWidget {
 public:
  explicit CGUIInvisibleParamLinearSlider(ICaptureParam* param = nullptr);
  ~CGUIInvisibleParamLinearSlider() override;
  void SetHorizontal(bool horizontal);
  void SetPixelsRange(int pixels);
  void SizeChanged();
  Controls::CParamControl& GetControl() { return control_; }
  CPushableWidgetState& GetPushableState() { return state_; }
  CParamSliderMouseTarget& GetMouseTarget() { return mouseTarget_; }
  CParamKnobKeyboardControl& GetKeyboardControl() { return keyboardControl_; }

 protected:
  GUI::IKeyboardTarget& _GetKeyboardEventsHandler() override { return keyboardControl_; }
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return mouseTarget_; }

 private:
  Controls::CParamControl control_;
  CPushableWidgetState state_;
  CParamSliderMouseTarget mouseTarget_;
  CParamKnobKeyboardControl keyboardControl_;
  Core::TCommand<CGUIInvisibleParamLinearSlider> sizeCommand_;
};

// The click pad's mouse: a press puts x and y at the point, then drags on.
class CParamPadMouseTarget : public CScratchPadMouseControl {
 public:
  using CScratchPadMouseControl::CScratchPadMouseControl;
  void OnLButtonDown(GUI::IMouseEvent const& event) override;
};

// Skin element "XYZ_PARAM_CLICK_PAD": its x and y ranges follow its size.
class CGUIInvisibleParamPad : public CGUIInvisibleWidget {
 public:
  CGUIInvisibleParamPad(ICaptureParam* x = nullptr, ICaptureParam* y = nullptr, ICaptureParam* z = nullptr);
  ~CGUIInvisibleParamPad() override;
  void EnableFineEdit(bool enable);
  void OnWidgetSize();
  Controls::CParamControl& GetXControl() { return x_; }
  Controls::CParamControl& GetYControl() { return y_; }
  Controls::CParamControl& GetZControl() { return z_; }
  CPushableWidgetState& GetPushableState() { return state_; }
  CParamPadMouseTarget& GetMouseTarget() { return mouseTarget_; }
  CScratchPadKeyboardControl& GetKeyboardControl() { return keyboardControl_; }

 protected:
  GUI::IKeyboardTarget& _GetKeyboardEventsHandler() override { return keyboardControl_; }
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return mouseTarget_; }

 private:
  Controls::CParamControl x_;
  Controls::CParamControl y_;
  Controls::CParamControl z_;
  CPushableWidgetState state_;
  CParamPadMouseTarget mouseTarget_;
  CScratchPadKeyboardControl keyboardControl_;
  Core::TCommand<CGUIInvisibleParamPad> sizeCommand_;
};

// Moves over the area (no button held) set x and y from the pointer: x 0 at
// the leftmost column and 1 at the rightmost, y 1 at the top row and 0 at
// the bottom one. No gesture is opened.
class CMouseCoordinatesMouseControl : public GUI::CMouseTarget {
 public:
  CMouseCoordinatesMouseControl(GUI::IMouseTarget& next, Graphics::I2DSize& size, Controls::IParamControl& x,
                                Controls::IParamControl& y);
  void OnMouseMove(GUI::IMouseEvent const& event) override;

 private:
  Graphics::I2DSize& size_;
  Controls::IParamControl& x_;
  Controls::IParamControl& y_;
};

// Skin element "XY_PARAM_PAD".
class CGUIParamMouseCoordinates : public GUI::CLightWidget {
 public:
  CGUIParamMouseCoordinates(ICaptureParam* x = nullptr, ICaptureParam* y = nullptr);
  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  Controls::CParamControl& GetXControl() { return x_; }
  Controls::CParamControl& GetYControl() { return y_; }

 protected:
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return mouseControl_; }

 private:
  Controls::CParamControl x_;
  Controls::CParamControl y_;
  Graphics::C2DEmptyGraphics graphics_{true, true};
  CMouseCoordinatesMouseControl mouseControl_;
};

}  // namespace Omber::DataModel::GUIWidgets
