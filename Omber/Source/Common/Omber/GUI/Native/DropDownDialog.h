#pragma once
// CDropDownDialog: a small modal dialog that asks for one text out of a list:
// a welcome text, a drop-down list of the items and Ok and Cancel buttons
// (Ok is the default button; Escape closes the dialog as Cancel does, without
// a choice).
//
//   CDropDownDialog dialog;
//   dialog.SetWelcomeText("Choose a plug-in");
//   dialog.AddItem("Gain"); dialog.AddItem("Delay");
//   dialog.Create(parentWidget);  // or CreateWithOSRef(parentWindow)
//   dialog.SetTitle("Plug-ins");
//   int index = -1;
//   bool ok = dialog.DoModal(index);
//
// DoModal answers whether Ok was pressed and gives the index of the item
// chosen when Ok or Cancel closed the dialog, -1 when Escape did (or when the
// list was empty).
//
// Thread safety: the main thread only; DoModal runs a nested modal loop.

#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/GUI/EventTargets.h>
#include <Omber/GUI/Native/DropDownList.h>
#include <Omber/GUI/Native/LightWidgetAdapter.h>
#include <Omber/GUI/Native/NativeControls.h>
#include <Omber/GUI/Native/NativeWindow.h>
#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/GUI/WidgetEventsTarget.h>

#include <memory>
#include <vector>

namespace Omber::GUI {
class CWidgetLayoutCell;
}

namespace Omber::GUI::Dialogs {

class CDropDownDialog : public CWindow, public CWidgetEventsTarget {
 public:
  CDropDownDialog();
  CDropDownDialog(const CDropDownDialog&) = delete;
  CDropDownDialog& operator=(const CDropDownDialog&) = delete;
  ~CDropDownDialog() override;

  void SetWelcomeText(const char* text);
  // Appends a copy of the text (null: an empty item).
  void AddItem(const char* text);

  // A dialog window of the native parent window (null allowed).
  bool CreateWithOSRef(objc_object* parentWindow) override;
  IWidgetEventsTarget& GetWindowEventsHandler() override { return *this; }
  // Return and Enter click the default button, also in a dialog that hands
  // the keys it does not handle to its owner window.
  IKeyboardTarget& GetKeyboardEventsHandler() override { return keyboard_; }
  // Builds the content once the window exists: the list with the items (the
  // first selected), the buttons and the text, laid out in a column, the
  // window centred on the screen and the focus on the list.
  bool OnWidgetCreate(IWindowCreateEvent const& event) override;

  // Runs the dialog until it closes; true when Ok closed it. `index` gets
  // the chosen item (-1 when Escape closed it).
  bool DoModal(int& index);

 private:
  // A plain view widget, the dialog's own content when the window's content
  // view is no framework widget.
  class CContentWidget : public CWidget {
   public:
    bool CreateWithWidget(IWidget& parent) override { return CreateOSWidget(parent); }
  };

  class CDialogKeyboardTarget : public CKeyboardTarget {
   public:
    CDialogKeyboardTarget(CDropDownDialog& dialog, IKeyboardTarget& next)
        : CKeyboardTarget(&next), dialog_(dialog) {}
    bool IsHandledKey(IKeyEvent const& event) const override;
    void OnKeyDown(IKeyEvent const& event) override;

   private:
    CDropDownDialog& dialog_;
  };

  // The window's content widget; without one the dialog's own takes the
  // place of the content view.
  IWidget* ContentWidget();
  void OnOk();
  void OnCancel();

  CContentWidget content_;
  CDialogKeyboardTarget keyboard_;
  Core::ICommand* okCommand_ = nullptr;
  Core::ICommand* cancelCommand_ = nullptr;
  LightWidgets::CTextLightWidget welcomeText_;
  CLightWidgetAdapter welcomeAdapter_;
  Widgets::CDropDownList list_;
  Widgets::CButton ok_;
  Widgets::CButton cancel_;
  bool okFlag_ = false;
  std::vector<Core::CCharString> items_;
  int itemCount_ = 0;
  int longestItem_ = 0;
  int resultIndex_ = -1;
  std::unique_ptr<CWidgetLayoutCell> layout_;
};

}  // namespace Omber::GUI::Dialogs
