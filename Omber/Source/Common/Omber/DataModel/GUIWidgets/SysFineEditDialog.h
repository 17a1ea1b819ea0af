#pragma once
// The frame shared by the fine-edit dialogs: a small frameless window holding
// one text field. Creating the window begins the edit, lays the field out and
// gives it the focus; Return or Enter in the field, or the field losing the
// focus, closes the window at once; the window losing the focus closes it
// after the current event. Destroying the window ends the edit.
//
// Thread safety: the main thread only.
// Lifetime: the text field belongs to the derived dialog, whose destructor
// calls Close() while the field and the edited target are still whole.

#include <Omber/Core/Command.h>
#include <Omber/GUI/Native/NativeWindow.h>
#include <Omber/GUI/Native/TextEditBoxBase.h>
#include <Omber/GUI/WidgetEventsTarget.h>

#include <memory>

namespace Omber::GUI {
class CWidgetLayoutCell;
}

namespace Omber::DataModel::GUIWidgets {

class CGUISysFineEditDialogBase : public GUI::CWindow, public GUI::CWidgetEventsTarget {
 public:
  CGUISysFineEditDialogBase(const CGUISysFineEditDialogBase&) = delete;
  CGUISysFineEditDialogBase& operator=(const CGUISysFineEditDialogBase&) = delete;
  ~CGUISysFineEditDialogBase() override;

  // The text field's width in pixels (height unchanged).
  void SetTextWidth(int width);
  // A micro frame window owned by `owner`.
  bool CreateWithOSRef(objc_object* owner) override;
  GUI::IWidgetEventsTarget& GetWindowEventsHandler() override { return *this; }
  // Begins the edit, lays the field out in the window and gives it the
  // focus; false (the edit ended again, nothing left open) without a content
  // widget.
  bool OnWidgetCreate(GUI::IWindowCreateEvent const& event) override;
  // Ends the edit.
  void OnWidgetDestroy(GUI::IEvent const& event) override;
  // Return or Enter in the field: the window closes at once.
  void OnEdit();
  // The window lost the focus: it closes after the current event.
  void OnFocusChanged();

 protected:
  // `textBox` is a member of the derived dialog: only its address is taken here.
  explicit CGUISysFineEditDialogBase(GUI::Widgets::CTextEditBoxBase& textBox);

  // Called by the derived destructor: cancels a close posted on focus loss,
  // closes a window still open (which ends the edit) and lets go of the field.
  void Close();

  // The edit's beginning (before the window's content exists) and end.
  virtual void BeginEdit() = 0;
  virtual void EndEdit() = 0;
  // The window's title; null leaves it unset.
  virtual const char* GetEditTitle() = 0;

 private:
  void OnTextFocus();
  void RemoveListeners();

  GUI::Widgets::CTextEditBoxBase& textBox_;
  Core::TCommand<CGUISysFineEditDialogBase> focusChanged_;
  Core::TCommand<CGUISysFineEditDialogBase> edit_;
  Core::TCommand<CGUISysFineEditDialogBase> textFocus_;
  std::unique_ptr<GUI::CWidgetLayoutCell> layout_;
  // Cleared by Close(), so that a close posted on focus loss finds no dialog
  // when it runs after the dialog was deleted.
  std::shared_ptr<CGUISysFineEditDialogBase*> self_;
};

}  // namespace Omber::DataModel::GUIWidgets
