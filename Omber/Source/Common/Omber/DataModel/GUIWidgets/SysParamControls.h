#pragma once
// Native controls bound to a parameter: a check box (checked above position
// one half), a pop-up list with one item per discrete position, a text field
// that sets the parameter from the text typed into it, and the parameter
// fine-edit dialog, a small frameless window holding such a field that knobs
// and text controls open over themselves so that a value can be typed.
//
// Gestures: a check box click and a list choice are one capture gesture on
// the parameter; one opening of the fine-edit dialog is one gesture, begun
// when its window is created and ended when the window goes away (or when the
// dialog object is deleted with its window still open).
//
// Thread safety: the main thread only.
// Lifetime: the parameters are not owned; disconnect before they die. The
// dialog refers to its opener's parameter control, which must outlive it.

#include <Omber/Core/Command.h>
#include <Omber/Core/Holder.h>
#include <Omber/DataModel/Controls/ParamControl.h>
#include <Omber/DataModel/Controls/ParamTextControl.h>
#include <Omber/DataModel/Controls/ParamTextViewer.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/NativeControls.h>
#include <Omber/GUI/NativeWindow.h>
#include <Omber/GUI/TextEditBoxBase.h>
#include <Omber/GUI/WidgetEventsTarget.h>

#include <memory>

namespace Omber::GUI {
class CWidgetLayoutCell;
}

namespace Omber::DataModel::GUIWidgets {

using Controls::ICaptureParam;

// Skin element "SYSTEM_PARAM_CHECKBOX".
class CGUISysParamCheckBox : public GUI::Widgets::CCheckBoxBase {
 public:
  explicit CGUISysParamCheckBox(ICaptureParam* param = nullptr);
  ~CGUISysParamCheckBox() override;

  // Checked when the position is above 0.5, then the native redraw.
  void Invalidate() override;
  GUI::IButtonEventsHandler& GetButtonEventsHandler() override { return handler_; }
  Controls::CParamControl& GetControl() { return control_; }

 private:
  class CGUISysParamCheckBoxEventsHandler : public GUI::IButtonEventsHandler {
   public:
    explicit CGUISysParamCheckBoxEventsHandler(CGUISysParamCheckBox& box) : box_(box) {}
    // One gesture: the current position, then 1 when checked, else 0.
    void OnButtonClicked() override;

   private:
    CGUISysParamCheckBox& box_;
  };

  Controls::CParamControl control_;
  Core::TCommand<CGUISysParamCheckBox> invalidation_;
  CGUISysParamCheckBoxEventsHandler handler_{*this};
};

// Skin element "SYSTEM_PARAM_DROPDOWN_LIST". With auto-fill, the items are
// the texts of the parameter's discrete positions, refilled whenever its
// positions or its text form change; refilling changes no value.
class CGUISysParamDropDownList : public GUI::Widgets::CDropDownListWidgetBase {
 public:
  CGUISysParamDropDownList(ICaptureParam* param, bool autoFill);
  ~CGUISysParamDropDownList() override;

  // Selects the item of the current position.
  void Invalidate() override;
  bool CreateWithWidget(GUI::IWidget& parent) override;
  void OnInfoChanged();
  GUI::IDropDownListEventsHandler& GetDropDownListEventsHandler() override { return handler_; }
  Controls::CParamControl& GetControl() { return control_; }
  Controls::CParamTextViewer& GetTextViewer() { return viewer_; }

  // The item of a position among `count` items, and back; one item is
  // position 0.
  static int PositionToItem(double position, int count);
  static double ItemToPosition(int item, int count);

 private:
  class CGUISysParamDropDownListEventsHandler : public GUI::IDropDownListEventsHandler {
   public:
    explicit CGUISysParamDropDownListEventsHandler(CGUISysParamDropDownList& list) : list_(list) {}
    void OnBeginSelectionChange() override;
    void OnSelectionChanged(int index) override;
    void OnEndSelectionChange() override;
    bool enabled = true;

   private:
    CGUISysParamDropDownList& list_;
  };

  Controls::CParamControl control_;
  Controls::CParamTextViewer viewer_;
  Core::TCommand<CGUISysParamDropDownList> infoListener_;
  CGUISysParamDropDownListEventsHandler handler_{*this};
  Core::TCommand<CGUISysParamDropDownList> invalidation_;
  bool autoFill_;
};

// Skin element "PARAM_TEXT_EDIT_BOX": the text reaches the parameter when
// editing ends; text that does not read as a value is replaced by the text
// of the current value.
class CGUISysParamTextEditBox : public Core::THolder<Controls::CParamTextControl>,
                                public GUI::Widgets::CTextEditBoxBase {
 public:
  explicit CGUISysParamTextEditBox(ICaptureParam* param = nullptr);
  ~CGUISysParamTextEditBox() override = default;
  Controls::CParamTextControl& GetTextControl() { return GetHeld(); }
};

class CGUISysParamFineEditDialog : public GUI::CWindow, public GUI::CWidgetEventsTarget {
 public:
  explicit CGUISysParamFineEditDialog(Controls::IParamControl& control);
  CGUISysParamFineEditDialog(const CGUISysParamFineEditDialog&) = delete;
  CGUISysParamFineEditDialog& operator=(const CGUISysParamFineEditDialog&) = delete;
  // Closes a window still open (which ends the gesture) and cancels a close
  // posted on focus loss.
  ~CGUISysParamFineEditDialog() override;

  // The text field's width in pixels (height unchanged).
  void SetTextWidth(int width);
  // A micro frame window owned by `owner`.
  bool CreateWithOSRef(objc_object* owner) override;
  GUI::IWidgetEventsTarget& GetWindowEventsHandler() override { return *this; }
  // Connects the field, begins the gesture, lays the field out in the window
  // and gives it the focus; false (nothing left open) without a content widget.
  bool OnWidgetCreate(GUI::IWindowCreateEvent const& event) override;
  // Disconnects the field, then ends the gesture.
  void OnWidgetDestroy(GUI::IEvent const& event) override;
  // Return or Enter in the field: the window closes at once.
  void OnEdit();
  // The window lost the focus: it closes after the current event.
  void OnFocusChanged();
  void OnTargetChanged();
  CGUISysParamTextEditBox& GetTextEditBox() { return textBox_; }

 private:
  void OnTextFocus();
  void RemoveListeners();

  CGUISysParamTextEditBox textBox_;
  Core::TCommand<CGUISysParamFineEditDialog> focusChanged_;
  Core::TCommand<CGUISysParamFineEditDialog> edit_;
  Core::TCommand<CGUISysParamFineEditDialog> textFocus_;
  Core::TCommand<CGUISysParamFineEditDialog> targetChanged_;
  Controls::IParamControl& control_;
  std::unique_ptr<GUI::CWidgetLayoutCell> layout_;
  // Cleared by the destructor, so that a close posted on focus loss finds
  // no dialog when it runs after the dialog was deleted.
  std::shared_ptr<CGUISysParamFineEditDialog*> self_;
};

namespace FineEdit {
// Opens a window as the knob-like widgets open their fine-edit dialogs:
// hidden, created on the native owner of `widget`, moved to `screenPoint`,
// raised and shown. False (the window not created) when the widget is in no
// native widget.
bool Open(GUI::CWindow& dialog, GUI::ILightWidget& widget, Core::C2DPoint const& screenPoint);
}  // namespace FineEdit

}  // namespace Omber::DataModel::GUIWidgets
