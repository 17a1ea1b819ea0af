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
#include <Omber/DataModel/GUIWidgets/SysFineEditDialog.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/Native/NativeControls.h>
#include <Omber/GUI/Native/NativeWindow.h>
#include <Omber/GUI/Native/TextEditBoxBase.h>
#include <Omber/GUI/WidgetEventsTarget.h>

#include <memory>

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
    // One gesture: the current position, then 1 when checked, else 0; none
    // with a single position.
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
// editing ends, read as the fine-edit dialog reads it (a value typed in the
// parameter's unit, CParamTextControl::SetReadsTypedValues); text that does
// not read as a value is said on the diagnostic log and replaced by the text
// of the current value.
class CGUISysParamTextEditBox : public Core::THolder<Controls::CParamTextControl>,
                                public GUI::Widgets::CTextEditBoxBase {
 public:
  explicit CGUISysParamTextEditBox(ICaptureParam* param = nullptr);
  ~CGUISysParamTextEditBox() override = default;
  Controls::CParamTextControl& GetTextControl() { return GetHeld(); }
};

// The parameter fine-edit dialog: its field follows the opener's parameter
// control as that control is connected elsewhere, and reads the value typed
// in the parameter's unit (CParamTextControl::SetReadsTypedValues).
class CGUISysParamFineEditDialog : public CGUISysFineEditDialogBase {
 public:
  explicit CGUISysParamFineEditDialog(Controls::IParamControl& control);
  // Closes a window still open (which ends the gesture) and cancels a close
  // posted on focus loss.
  ~CGUISysParamFineEditDialog() override;

  void OnTargetChanged();
  CGUISysParamTextEditBox& GetTextEditBox() { return textBox_; }

 protected:
  // Connects the field and begins the gesture.
  void BeginEdit() override;
  // Disconnects the field, then ends the gesture.
  void EndEdit() override;
  const char* GetEditTitle() override;

 private:
  CGUISysParamTextEditBox textBox_;
  Core::TCommand<CGUISysParamFineEditDialog> targetChanged_;
  Controls::IParamControl& control_;
};

namespace FineEdit {
// Opens a window as the knob-like widgets open their fine-edit dialogs:
// hidden, created on the native owner of `widget`, moved to `screenPoint`,
// raised and shown. False (the window not created) when the widget is in no
// native widget.
bool Open(GUI::CWindow& dialog, GUI::ILightWidget& widget, Core::C2DPoint const& screenPoint);
// Opens a new parameter dialog on `control` in place of the old one (which is
// deleted first); `dialog` is left empty when the widget is in no native widget.
void Reopen(std::unique_ptr<CGUISysParamFineEditDialog>& dialog, Controls::IParamControl& control,
            GUI::ILightWidget& widget, Core::C2DPoint const& screenPoint);
}  // namespace FineEdit

}  // namespace Omber::DataModel::GUIWidgets
