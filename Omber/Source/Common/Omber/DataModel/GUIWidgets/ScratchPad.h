#pragma once
// The parameter scratch pad: an invisible area bound to three parameters,
// x, y and z. Dragging shifts x with the horizontal travel and y with the
// vertical travel from where the drag started (40 pixels for the full range
// by default, ten times finer with Shift); the wheel moves z; the keys move
// all three; a reset click, a right click or 'd' puts all three back to
// their defaults; a double click or 'e' opens the fine-edit dialog of z.
// Its input controls serve the joystick and the invisible pad too.
//
// Thread safety: the main thread only.
// Lifetime: the parameters are not owned; disconnect the controls before
// they die.

#include <Omber/Core/Enable.h>
#include <Omber/DataModel/Controls/ParamControl.h>
#include <Omber/DataModel/GUIWidgets/ParamKnob.h>
#include <Omber/DataModel/GUIWidgets/SysParamControls.h>
#include <Omber/DataModel/GUIWidgets/WidgetState.h>
#include <Omber/GUI/EventTargets.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/SimpleDrawers.h>

#include <memory>

namespace Omber::DataModel::GUIWidgets {

class CScratchPadMouseControl : public CParamDragMouseControl {
 public:
  // `state` may be null; the others must outlive the control.
  CScratchPadMouseControl(GUI::IMouseTarget& next, GUI::ILightWidget& widget, Controls::IParamControl& x,
                          Controls::IParamControl& y, Controls::IParamControl& z,
                          CPushableWidgetState* state);
  // Ends a drag still under way and deletes the fine-edit dialog.
  ~CScratchPadMouseControl() override;

  void OnLButtonDown(GUI::IMouseEvent const& event) override;
  void OnLButtonUp(GUI::IMouseEvent const& event) override;
  void OnLButtonDoubleClick(GUI::IMouseEvent const& event) override;
  void OnRButtonDown(GUI::IMouseEvent const& event) override;
  void OnRButtonUp(GUI::IMouseEvent const& event) override;
  void OnMouseWheel(GUI::IMouseWheelEvent const& event) override;

  void SetXPixelRange(int pixels) { xPixelRange_ = pixels; }
  void SetYPixelRange(int pixels) { yPixelRange_ = pixels; }
  void SetZPixelRange(int pixels) { zPixelRange_ = pixels; }
  int GetXPixelsRange() const { return static_cast<int>(xPixelRange_ + 0.5); }
  int GetYPixelsRange() const { return static_cast<int>(yPixelRange_ + 0.5); }
  int GetZPixelsRange() const { return static_cast<int>(zPixelRange_ + 0.5); }
  void EnableFineEdit(bool enable) { fineEditEnabled_ = enable; }

 protected:
  bool ApplyFineMode(GUI::IMouseEvent const& event) override;
  void AnchorPositions() override;
  void DragTo(Core::C2DPoint const& point, bool fine) override;
  void OnDragEnd() override;

  Controls::IParamControl& x_;
  Controls::IParamControl& y_;
  Controls::IParamControl& z_;

 private:
  CPushableWidgetState* state_;
  double dragStartX_ = 0.0;
  double dragStartY_ = 0.0;
  double xPixelRange_ = 40.0;
  double yPixelRange_ = 40.0;
  double zPixelRange_ = 40.0;
  bool fineEditEnabled_ = true;
};

class CScratchPadKeyboardControl : public GUI::CKeyboardTarget, public Core::CEnable {
 public:
  CScratchPadKeyboardControl(GUI::IKeyboardTarget& next, GUI::ILightWidget& widget,
                             Controls::IParamControl& x, Controls::IParamControl& y,
                             Controls::IParamControl& z);
  CScratchPadKeyboardControl(const CScratchPadKeyboardControl&) = delete;
  CScratchPadKeyboardControl& operator=(const CScratchPadKeyboardControl&) = delete;
  ~CScratchPadKeyboardControl() override;

  void OnKeyDown(GUI::IKeyEvent const& event) override;
  void OnKeyUp(GUI::IKeyEvent const& event) override;
  bool IsHandledKey(GUI::IKeyEvent const& event) const override;
  void OnKillFocus(GUI::IEvent const& event) override { CKeyboardTarget::OnKillFocus(event); }

  void SetXPixelRange(int pixels) { xPixelRange_ = pixels; }
  void SetYPixelRange(int pixels) { yPixelRange_ = pixels; }
  void SetZPixelRange(int pixels) { zPixelRange_ = pixels; }
  void EnableFineEdit(bool enable) { fineEditEnabled_ = enable; }
  // One step of an axis: one position with discrete positions (none with a
  // single one), else the range's share (a ratio finer in fine mode).
  static double ComputeIncrement(Controls::IParamControl const& control, double pixelRange) {
    return GUIWidgets::ComputeStep(control, pixelRange);
  }
  // The gesture begins (a no-op while one is open) and the control moves;
  // nothing with a single position.
  static void Increment(Controls::IParamControl& control, int count, double pixelRange);
  static void LargeIncrement(Controls::IParamControl& control, int count, double pixelRange);
  CGUISysParamFineEditDialog* GetFineEditDialog() const { return fineEditDialog_.get(); }

 private:
  GUI::ILightWidget& widget_;
  Controls::IParamControl& x_;
  Controls::IParamControl& y_;
  Controls::IParamControl& z_;
  double xPixelRange_ = 40.0;
  double yPixelRange_ = 40.0;
  double zPixelRange_ = 40.0;
  bool fineEditEnabled_ = true;
  std::unique_ptr<CGUISysParamFineEditDialog> fineEditDialog_;
  // A key press moved a control: the gesture it opened is the keys' to end.
  bool keyGesture_ = false;
};

// Skin element "XYZ_PARAM_SCRATCH_PAD".
class CParamScratchPad : public GUI::CLightWidget {
 public:
  CParamScratchPad(ICaptureParam* x = nullptr, ICaptureParam* y = nullptr, ICaptureParam* z = nullptr);
  ~CParamScratchPad() override;

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  void SetXPixelsRange(int pixels);
  void SetYPixelsRange(int pixels);
  void SetZPixelsRange(int pixels);
  int GetXPixelsRange() const { return mouseControl_.GetXPixelsRange(); }
  int GetYPixelsRange() const { return mouseControl_.GetYPixelsRange(); }
  int GetZPixelsRange() const { return mouseControl_.GetZPixelsRange(); }
  void EnableFineEdit(bool enable);

  Controls::CParamControl& GetXControl() { return x_; }
  Controls::CParamControl& GetYControl() { return y_; }
  Controls::CParamControl& GetZControl() { return z_; }
  CPushableWidgetState& GetPushableState() { return state_; }
  CScratchPadMouseControl& GetMouseControl() { return mouseControl_; }
  CScratchPadKeyboardControl& GetKeyboardControl() { return keyboardControl_; }

 protected:
  GUI::IKeyboardTarget& _GetKeyboardEventsHandler() override { return keyboardControl_; }
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return mouseControl_; }

 private:
  Controls::CParamControl x_;
  Controls::CParamControl y_;
  Controls::CParamControl z_;
  CPushableWidgetState state_;
  Graphics::C2DEmptyGraphics graphics_{true, true};
  CScratchPadMouseControl mouseControl_;
  CScratchPadKeyboardControl keyboardControl_;
};

}  // namespace Omber::DataModel::GUIWidgets
