#include <Omber/DataModel/GUIWidgets/SysFineEditDialog.h>
#include <Omber/GUI/WidgetLayoutCell.h>
#include <Omber/Layout/LayoutOptions.h>

namespace Omber::DataModel::GUIWidgets {

CGUISysFineEditDialogBase::CGUISysFineEditDialogBase(GUI::Widgets::CTextEditBoxBase& textBox)
    : CWidgetEventsTarget(CWindow::GetWindowEventsHandler()),
      textBox_(textBox),
      focusChanged_(this, &CGUISysFineEditDialogBase::OnFocusChanged),
      edit_(this, &CGUISysFineEditDialogBase::OnEdit),
      textFocus_(this, &CGUISysFineEditDialogBase::OnTextFocus),
      self_(std::make_shared<CGUISysFineEditDialogBase*>(this)) {}

CGUISysFineEditDialogBase::~CGUISysFineEditDialogBase() = default;

void CGUISysFineEditDialogBase::Close() {
  *self_ = nullptr;
  // Closed while the derived dialog is whole, so that the edit ends here.
  if (GetOSRef() != nullptr) Destroy();
  RemoveListeners();
  layout_.reset();
}

void CGUISysFineEditDialogBase::RemoveListeners() {
  textBox_.GetFocusEvent().RemoveListener(textFocus_);
  textBox_.m_EnterKeyEvent.RemoveListener(edit_);
  GetFocusEvent().RemoveListener(focusChanged_);
}

void CGUISysFineEditDialogBase::SetTextWidth(int width) {
  textBox_.SetSize(Core::C2DSize(width, textBox_.GetSize().height));
}

bool CGUISysFineEditDialogBase::CreateWithOSRef(objc_object* owner) {
  return CreateMicroFrameWindow(owner);
}

bool CGUISysFineEditDialogBase::OnWidgetCreate(GUI::IWindowCreateEvent const& event) {
  BeginEdit();
  SetCloseOnEsc(true);
  GUI::IWidget* content = nullptr;
  if (CWidgetEventsTarget::OnWidgetCreate(event)) content = GetContentWidget();
  RemoveListeners();
  if (content == nullptr) {
    // Refused: the window is destroyed without a destroy handling of ours.
    EndEdit();
    return false;
  }
  if (const char* title = GetEditTitle()) SetTitle(title);

  layout_ = std::make_unique<GUI::CWidgetLayoutCell>(*content, 0, 0, 2, Layout::kHorizontal);
  layout_->SetAutoSize(true);
  textBox_.Create(*content);
  textBox_.SelectAll();
  layout_->AddCell(new GUI::CWidgetLayoutCell(textBox_, 0, 0, 0, Layout::kVertical), Layout::CLayoutOptions(),
                   Core::kOwned);
  layout_->AutoLayout();
  textBox_.SetFocus(true);

  textBox_.GetFocusEvent().AddListener(textFocus_);
  textBox_.m_EnterKeyEvent.AddListener(edit_);
  GetFocusEvent().AddListener(focusChanged_);
  return true;
}

void CGUISysFineEditDialogBase::OnWidgetDestroy(GUI::IEvent const& event) {
  EndEdit();
  CWidgetEventsTarget::OnWidgetDestroy(event);
}

void CGUISysFineEditDialogBase::OnEdit() {
  Destroy();
}

void CGUISysFineEditDialogBase::OnTextFocus() {
  // The field ended its editing (and committed its text) as it lost the focus.
  if (!textBox_.HasFocus()) Destroy();
}

void CGUISysFineEditDialogBase::OnFocusChanged() {
  if (HasFocus()) return;
  // Later, once the event that took the focus away has been handled; a
  // dialog deleted meanwhile is not touched. A window that has the focus
  // again by then stays: showing it orders it out and in again (it is
  // created hidden), which takes the focus away for a moment.
  class CLaterDestroy : public Core::ICommand {
   public:
    explicit CLaterDestroy(std::shared_ptr<CGUISysFineEditDialogBase*> dialog) : dialog_(std::move(dialog)) {}
    void Execute() override {
      CGUISysFineEditDialogBase* dialog = *dialog_;
      if (dialog != nullptr && dialog->GetOSRef() != nullptr && !dialog->HasFocus()) dialog->Destroy();
    }

   private:
    std::shared_ptr<CGUISysFineEditDialogBase*> dialog_;
  };
  auto* command = new CLaterDestroy(self_);
  GetThreadInvoker().InvokeLater(*command, Core::kOwned);
}

}  // namespace Omber::DataModel::GUIWidgets
