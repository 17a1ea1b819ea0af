/*
 * Runs a modal choice from a list. Texts are collected first, OnWidgetCreate turns them into
 * controls and a layout once the window exists, and DoModal then blocks until the window closes.
 * OnOk and OnCancel leave their outcome in okFlag_ and resultIndex_, which DoModal hands to the
 * caller. Enter takes the same path as a mouse click, through the default button.
 */
#include <Omber/GUI/Native/DropDownDialog.h>
#include <Omber/GUI/Native/WidgetUtils.h>
#include <Omber/GUI/WidgetLayoutCell.h>
#include <Omber/Layout/GroupLayoutCell.h>
#include <Omber/Layout/LayoutOptions.h>

#include <cstring>

namespace Omber::GUI::Dialogs {

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

}  // namespace

CDropDownDialog::CDropDownDialog()
    : CWidgetEventsTarget(CWindow::GetWindowEventsHandler()),
      keyboard_(*this, CWindow::GetKeyboardEventsHandler()),
      welcomeText_(true, true),
      welcomeAdapter_(welcomeText_, Core::kNotOwned) {
  welcomeText_.text.SetValue("");
  GetDefaultButtonManager().Add(ok_);
  GetDefaultButtonManager().Add(cancel_);
  SetCloseOnEsc(true);
}

CDropDownDialog::~CDropDownDialog() {
  // The manager holds pointers to the button members, so it is emptied before they are destroyed.
  GetDefaultButtonManager().RemoveAll();
  if (okCommand_) ok_.GetClickEvent().RemoveListener(okCommand_, true);
  if (cancelCommand_) cancel_.GetClickEvent().RemoveListener(cancelCommand_, true);
  // The layout refers to the widgets, which go after it.
  layout_.reset();
}

bool CDropDownDialog::CDialogKeyboardTarget::IsHandledKey(IKeyEvent const& event) const {
  // Enter is claimed here so that it reaches OnKeyDown below instead of being passed on as
  // unhandled.
  return event.GetVirtualKey() == Keys::kEnter || CKeyboardTarget::IsHandledKey(event);
}

void CDropDownDialog::CDialogKeyboardTarget::OnKeyDown(IKeyEvent const& event) {
  if (event.GetVirtualKey() != Keys::kEnter) {
    CKeyboardTarget::OnKeyDown(event);
    return;
  }
  if (IButton* button = dialog_.GetDefaultButtonManager().GetDefault()) {
    // The default button is known only as an IButton, so it is matched by address to the member
    // whose Click can be called.
    if (button == &dialog_.ok_) dialog_.ok_.Click();
    if (button == &dialog_.cancel_) dialog_.cancel_.Click();
  }
}

void CDropDownDialog::SetWelcomeText(const char* text) {
  welcomeText_.text.SetValue(text ? text : "");
}

void CDropDownDialog::AddItem(const char* text) {
  // Items wait here until OnWidgetCreate copies them into the list, so they must be added before
  // the window is created.
  items_.emplace_back(text ? text : "");
  ++itemCount_;
  // Tracks the longest text in bytes, without the terminator, for the list's preallocation: "Gain"
  // and "Delay" lead to PreAllocate(2, 5).
  if (text) longestItem_ = std::max(longestItem_, static_cast<int>(std::strlen(text)));
}

bool CDropDownDialog::CreateWithOSRef(objc_object* parentWindow) {
  return CreateDialogWindow(parentWindow, 0);
}

IWidget* CDropDownDialog::ContentWidget() {
  if (IWidget* content = GetContentWidget()) return content;
  id view = objc::Send<id>(GetOSRef(), Sel("contentView"));
  if (!view) return nullptr;
  const NSRect frame = objc::Send<NSRect>(view, Sel("frame"));
  // The substitute content widget takes the size of the existing content view before it is created
  // inside it.
  content_.SetSize(Core::C2DSize(static_cast<int>(frame.size.width), static_cast<int>(frame.size.height)));
  if (!content_.CreateOSWidgetWithOSParent(view)) return nullptr;
  // Not owned, because content_ is a member of the dialog.
  SetContentWidget(content_, Core::kNotOwned);
  return GetContentWidget();
}

bool CDropDownDialog::OnWidgetCreate(IWindowCreateEvent const& event) {
  // The base target has the first say; if it refuses, no control is created.
  if (!CWidgetEventsTarget::OnWidgetCreate(event)) return false;
  IWidget* content = ContentWidget();
  if (!content) return false;

  list_.Create(*content);
  list_.PreAllocate(itemCount_, longestItem_);
  for (const Core::CCharString& item : items_) list_.AddString(item.GetChar());
  list_.SetSelectedItem(0);

  ok_.Create(*content);
  cancel_.Create(*content);
  welcomeAdapter_.Create(*content);
  GetDefaultButtonManager().SetDefault(&ok_);
  ok_.SetTitle("Ok");
  cancel_.SetTitle("Cancel");

  // A column over the content: the text, the list across the whole width, a
  // gap, and the buttons in a row on the right.
  layout_ = std::make_unique<CWidgetLayoutCell>(*content, 20, 10, 5, Layout::kVertical);
  Layout::CLayoutOptions plain;
  layout_->AddCell(new CWidgetLayoutCell(welcomeAdapter_, 0, 0, 0, Layout::kHorizontal), plain, Core::kOwned);
  Layout::CLayoutOptions fullWidth;
  fullWidth.SetRelSizeX(1.0f);
  layout_->AddCell(new CWidgetLayoutCell(list_, 0, 0, 0, Layout::kHorizontal), fullWidth, Core::kOwned);
  // An empty cell that serves as the gap: the column's spacing of 5 applies on both sides of it.
  layout_->AddCell(new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kVertical), plain, Core::kOwned);
  auto* buttons = new Layout::CGroupLayoutCell(0, 0, 0, 0, 10, Layout::kHorizontal);
  buttons->AddCell(new CWidgetLayoutCell(ok_, 0, 0, 0, Layout::kHorizontal), plain, Core::kOwned);
  buttons->AddCell(new CWidgetLayoutCell(cancel_, 0, 0, 0, Layout::kHorizontal), plain, Core::kOwned);
  Layout::CLayoutOptions right;
  right.SetHAlign(Core::Align::kRight);
  layout_->AddCell(buttons, right, Core::kOwned);
  layout_->SetAutoSize(true);
  // Runs once all cells are in place, and before centring, which needs the window's final size.
  layout_->AutoLayout();
  WidgetUtils::CenterWindow(*this);

  // The two commands are made together, so testing one is enough. If the window is created again,
  // the listeners are not added twice and a click still runs its command once.
  if (!okCommand_) {
    okCommand_ = new Core::TCommand<CDropDownDialog>(this, &CDropDownDialog::OnOk);
    ok_.GetClickEvent().AddListener(okCommand_);
    cancelCommand_ = new Core::TCommand<CDropDownDialog>(this, &CDropDownDialog::OnCancel);
    cancel_.GetClickEvent().AddListener(cancelCommand_);
  }
  list_.SetFocus(true);
  return true;
}

bool CDropDownDialog::DoModal(int& index) {
  // Both results are reset before the loop, so a close that runs neither OnOk nor OnCancel, as
  // with Escape, yields false and -1, even after an earlier run.
  resultIndex_ = -1;
  okFlag_ = false;
  CWindowBase::DoModal(true);
  index = resultIndex_;
  return okFlag_;
}

void CDropDownDialog::OnOk() {
  okFlag_ = true;
  // The selection is read before Destroy, while the list still exists.
  resultIndex_ = list_.GetSelectedItem();
  Destroy();
}

void CDropDownDialog::OnCancel() {
  okFlag_ = false;
  // Cancel reports the selected index as well; callers must go by DoModal's return value, not by
  // the index, to know whether Ok was pressed.
  resultIndex_ = list_.GetSelectedItem();
  Destroy();
}

}  // namespace Omber::GUI::Dialogs
