#pragma once
// The image parameter knob and its parts, the pattern of the parameter
// widgets: a light widget that owns a parameter control, a state value, a
// graphics object, a mouse control and a keyboard control.
//
// The knob shows one frame of a film strip chosen from the parameter's
// position, one strip per widget state. The user drags it (60 pixels for
// the full range by default, ten times finer with Shift), turns the wheel,
// uses the keys (arrows, page keys, '+', '-', 'd' to reset, 'e' to type a
// value), resets it with a click and the reset modifier (Alt, or Ctrl when
// asked) or a right click, and opens the fine-edit dialog with a double
// click. Every change is one capture gesture on the parameter; a held key is
// one gesture from its first key-down to its key-up. A gesture still open
// when the widget is disabled or destroyed ends there.
//
// Thread safety: the main thread only.
// Lifetime: the parameter is not owned; disconnect the control before it dies.

#include <Omber/Core/Command.h>
#include <Omber/Core/Enable.h>
#include <Omber/DataModel/Controls/ParamControl.h>
#include <Omber/DataModel/GUIWidgets/FilmStripParamGraphics.h>
#include <Omber/DataModel/GUIWidgets/SysParamControls.h>
#include <Omber/DataModel/GUIWidgets/WidgetState.h>
#include <Omber/GUI/EventTargets.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/SimpleDrawers.h>

#include <memory>

namespace Omber::DataModel::GUIWidgets {

// Whether the control has one position only: every position maps to the same
// end of the range, so the keys, the wheel, clicks and drags move nothing (no
// value change, no gesture) rather than put the parameter there. What every
// positioned control does with the user's moves goes through the helpers
// below, which keep to that.
bool HasSinglePosition(Controls::IParamControl const& control);
// Opens the control's gesture for a move (a no-op while one is open) and
// tells whether the control may move; with a single position, no gesture
// and false.
bool BeginMove(Controls::IParamControl& control);
// Puts the control at `position`, or moves it by `delta`, in a gesture
// opened here (if none is) and left open; nothing with a single position.
void MoveTo(Controls::IParamControl& control, double position);
void MoveBy(Controls::IParamControl& control, double delta);
// Whether the key moves a knob-like control (the arrows, page up and down,
// '+' and '-'): its press opens a gesture that its release ends.
bool IsMoveKey(GUI::IKeyEvent const& event);
// A move key, or d (back to the default value) or e (the fine-edit dialog).
bool IsMoveOrEditKey(GUI::IKeyEvent const& event);
// One turn of the wheel by `notches`: as many steps (ComputeStep, in fine
// mode when `fine`) in a gesture of its own; nothing with a single position.
void WheelMove(Controls::IParamControl& control, int notches, double pixelRange, bool fine);
// One step of the knob's keys and wheel: one position when the
// configuration has a positions count (none when it has a single one), else
// the pixel range's share of the range (a tenth of it in fine mode).
double ComputeStep(Controls::IParamControl const& control, double pixelRange);
// The scale of a drag: the inverse of the control's fine-mode ratio when
// `fine`, else one.
double FineFactor(Controls::IParamControl const& control, bool fine);
// The event's point in screen coordinates.
Core::C2DPoint PointOnScreen(GUI::IMouseEvent const& event, GUI::ILightWidget const& widget);
// One gesture that puts the control at its default position.
void ResetToDefault(Controls::IParamControl& control);

class CParamKnobGraphics : public TFilmStripParamGraphics<PushableWidget::EStateValue> {
 public:
  // Both must outlive the graphics.
  CParamKnobGraphics(Controls::IParamViewer& viewer, Core::TIConstValue<PushableWidget::EStateValue>& state);

  // The strip's frame count (below 1 counts as 1), which also becomes the
  // viewer's positions count.
  void SetStatesCount(int count);
};

// What the knob-like mouse controls share: a drag that follows the pointer
// on screen from an anchor set again whenever fine mode changes, the wheel's
// direction, the reset modifier, the fine-edit dialog a double click opens,
// and the end of a drag when the widget is disabled or the control deleted.
class CParamDragMouseControl : public GUI::CMouseTarget {
 public:
  CParamDragMouseControl(const CParamDragMouseControl&) = delete;
  CParamDragMouseControl& operator=(const CParamDragMouseControl&) = delete;
  ~CParamDragMouseControl() override;

  bool OnMouseDrag(GUI::IMouseEvent const& event) override;

  void SetResetModifierKey(GUI::Keys::EVirtualModifierKey key) { resetModifierKey_ = key; }
  void SetMouseWheelReverse(bool reverse) { mouseWheelReverse_ = reverse; }
  bool IsDragging() const { return dragging_; }
  CGUISysParamFineEditDialog* GetFineEditDialog() const { return fineEditDialog_.get(); }

 protected:
  // Both must outlive the control.
  CParamDragMouseControl(GUI::IMouseTarget& next, GUI::ILightWidget& widget);

  // Called by the derived destructor: deletes the fine-edit dialog, then
  // ends a drag still under way.
  void Shutdown();
  // A drag begins at the event's point, in fine mode or not.
  void BeginDrag(GUI::IMouseEvent const& event, bool fine);
  // Ends the drag and its gestures (released, disabled or destroyed).
  void EndDrag();
  // A new fine-edit dialog on `control` at the event's point.
  void OpenFineEdit(Controls::IParamControl& control, GUI::IMouseEvent const& event);
  // The wheel's delta, reversed when asked.
  int GetWheelDelta(GUI::IMouseWheelEvent const& event) const;

  // Sets the controls' fine mode from the held keys; whether it is on.
  virtual bool ApplyFineMode(GUI::IMouseEvent const& event) = 0;
  // Takes the controls' current positions as the drag's anchor.
  virtual void AnchorPositions() = 0;
  // Moves the controls by the pointer's travel from `dragStartPoint_`.
  virtual void DragTo(Core::C2DPoint const& point, bool fine) = 0;
  // Ends the drag's gestures.
  virtual void OnDragEnd() = 0;
  // The widget was disabled: a drag under way ends, as nothing else will.
  virtual void OnWidgetDisabled();

  GUI::ILightWidget& widget_;
  GUI::Keys::EVirtualModifierKey resetModifierKey_ = GUI::Keys::kModifierAlt;
  Core::C2DPoint dragStartPoint_;

 private:
  void OnWidgetEnableChanged();

  bool dragging_ = false;
  bool lastFineMode_ = false;
  bool mouseWheelReverse_ = false;
  Core::C2DPoint lastPoint_;
  std::unique_ptr<CGUISysParamFineEditDialog> fineEditDialog_;
  Core::TCommand<CParamDragMouseControl> enableChanged_;
};

class CParamKnobMouseControl : public CParamDragMouseControl {
 public:
  // All must outlive the control.
  CParamKnobMouseControl(GUI::IMouseTarget& next, GUI::ILightWidget& widget, CPushableWidgetState& state,
                         Controls::IParamControl& control);
  // Ends a drag still under way and deletes the fine-edit dialog.
  ~CParamKnobMouseControl() override;

  void OnLButtonDown(GUI::IMouseEvent const& event) override;
  void OnLButtonUp(GUI::IMouseEvent const& event) override;
  void OnLButtonDoubleClick(GUI::IMouseEvent const& event) override;
  void OnRButtonDown(GUI::IMouseEvent const& event) override;
  void OnRButtonUp(GUI::IMouseEvent const& event) override;
  void OnMouseWheel(GUI::IMouseWheelEvent const& event) override;

  void SetHorizontal(bool horizontal) { horizontal_ = horizontal; }
  bool IsHorizontal() const { return horizontal_; }
  void SetPixelRange(int pixels) { pixelRange_ = pixels; }
  double GetPixelRange() const { return pixelRange_; }

 protected:
  bool ApplyFineMode(GUI::IMouseEvent const& event) override;
  void AnchorPositions() override;
  void DragTo(Core::C2DPoint const& point, bool fine) override;
  void OnDragEnd() override;
  // Also ends a gesture opened otherwise (a right click held).
  void OnWidgetDisabled() override;

  Controls::IParamControl& control_;
  CPushableWidgetState& state_;

 private:
  double dragStartPosition_ = 0.0;
  double pixelRange_ = 60.0;
  bool horizontal_ = false;
};

class CParamKnobKeyboardControl : public GUI::CKeyboardTarget, public Core::CEnable {
 public:
  CParamKnobKeyboardControl(GUI::IKeyboardTarget& next, GUI::ILightWidget& widget,
                            Controls::IParamControl& control);
  CParamKnobKeyboardControl(const CParamKnobKeyboardControl&) = delete;
  CParamKnobKeyboardControl& operator=(const CParamKnobKeyboardControl&) = delete;
  ~CParamKnobKeyboardControl() override;

  void OnKeyDown(GUI::IKeyEvent const& event) override;
  void OnKeyUp(GUI::IKeyEvent const& event) override;
  bool IsHandledKey(GUI::IKeyEvent const& event) const override;
  void OnKillFocus(GUI::IEvent const& event) override { CKeyboardTarget::OnKillFocus(event); }

  void SetPixelRange(int pixels) { pixelRange_ = pixels; }
  double GetPixelRange() const { return pixelRange_; }
  double ComputeIncrement() const { return ComputeStep(control_, pixelRange_); }
  // Begin the gesture (a no-op while one is open) and move by `count` steps
  // (large steps: the control's large increment factor); nothing with a
  // single position.
  void Increment(int count);
  void LargeIncrement(int count);
  CGUISysParamFineEditDialog* GetFineEditDialog() const { return fineEditDialog_.get(); }

 private:
  Controls::IParamControl& control_;
  double pixelRange_ = 60.0;
  std::unique_ptr<CGUISysParamFineEditDialog> fineEditDialog_;
  GUI::ILightWidget& widget_;
  // A key press moved the control: the gesture it opened is the keys' to end.
  bool keyGesture_ = false;
};

// The skin's knob element.
class CGUIImageParamKnob : public GUI::CLightWidget {
 public:
  explicit CGUIImageParamKnob(ICaptureParam* param = nullptr);
  ~CGUIImageParamKnob() override;

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  void SetHorizontal(bool horizontal) { mouseControl_.SetHorizontal(horizontal); }
  void SetPixelsRange(int pixels);

  Controls::CParamControl& GetControl() { return control_; }
  CPushableWidgetState& GetPushableState() { return state_; }
  CParamKnobGraphics& GetKnobGraphics() { return graphics_; }
  CParamKnobMouseControl& GetMouseControl() { return mouseControl_; }
  CParamKnobKeyboardControl& GetKeyboardControl() { return keyboardControl_; }

 protected:
  GUI::IKeyboardTarget& _GetKeyboardEventsHandler() override { return keyboardControl_; }
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return mouseControl_; }

 private:
  Controls::CParamControl control_;
  CPushableWidgetState state_;
  CParamKnobGraphics graphics_;
  CParamKnobMouseControl mouseControl_;
  CParamKnobKeyboardControl keyboardControl_;
};

}  // namespace Omber::DataModel::GUIWidgets
