#include <Omber/DataModel/GUIWidgets/SysStringControls.h>
#include <Omber/GUI/WidgetLayoutCell.h>
#include <Omber/Layout/LayoutOptions.h>

namespace Omber::DataModel::GUIWidgets {

CGUISysStringEditBox::CGUISysStringEditBox(ICaptureString* string)
    : Core::THolder<Controls::CStringControl>(string), CTextEditBoxBase(GetHeld()) {
  SetChangeOnType(true);
}

CGUISysStringFineEditDialog::CGUISysStringFineEditDialog(ICaptureString& string)
    : CWidgetEventsTarget(CWindow::GetWindowEventsHandler()),
      textBox_(&string),
      focusChanged_(this, &CGUISysStringFineEditDialog::OnFocusChanged),
      edit_(this, &CGUISysStringFineEditDialog::OnEdit),
      textFocus_(this, &CGUISysStringFineEditDialog::OnTextFocus),
      string_(string),
      self_(std::make_shared<CGUISysStringFineEditDialog*>(this)) {
  SetTextWidth(110);
}

CGUISysStringFineEditDialog::~CGUISysStringFineEditDialog() {
  *self_ = nullptr;
  if (GetOSRef() != nullptr) Destroy();
  RemoveListeners();
  layout_.reset();
}

void CGUISysStringFineEditDialog::RemoveListeners() {
  textBox_.GetFocusEvent().RemoveListener(textFocus_);
  textBox_.m_EnterKeyEvent.RemoveListener(edit_);
  GetFocusEvent().RemoveListener(focusChanged_);
}

void CGUISysStringFineEditDialog::SetTextWidth(int width) {
  textBox_.SetSize(Core::C2DSize(width, textBox_.GetSize().height));
}

bool CGUISysStringFineEditDialog::CreateWithOSRef(objc_object* owner) {
  return CreateMicroFrameWindow(owner);
}

bool CGUISysStringFineEditDialog::OnWidgetCreate(GUI::IWindowCreateEvent const& event) {
  string_.BeginCapture();
  SetCloseOnEsc(true);
  GUI::IWidget* content = nullptr;
  if (CWidgetEventsTarget::OnWidgetCreate(event)) content = GetContentWidget();
  RemoveListeners();
  if (content == nullptr) {
    string_.EndCapture();
    return false;
  }
  SetTitle(string_.GetInfo().GetName());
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

void CGUISysStringFineEditDialog::OnWidgetDestroy(GUI::IEvent const& event) {
  string_.EndCapture();
  CWidgetEventsTarget::OnWidgetDestroy(event);
}

void CGUISysStringFineEditDialog::OnEdit() {
  Destroy();
}

void CGUISysStringFineEditDialog::OnTextFocus() {
  if (!textBox_.HasFocus()) Destroy();
}

void CGUISysStringFineEditDialog::OnFocusChanged() {
  if (HasFocus()) return;
  class CLaterDestroy : public Core::ICommand {
   public:
    explicit CLaterDestroy(std::shared_ptr<CGUISysStringFineEditDialog*> dialog)
        : dialog_(std::move(dialog)) {}
    void Execute() override {
      if (*dialog_ != nullptr) (*dialog_)->Destroy();
    }

   private:
    std::shared_ptr<CGUISysStringFineEditDialog*> dialog_;
  };
  auto* command = new CLaterDestroy(self_);
  GetThreadInvoker().InvokeLater(*command, Core::kOwned);
}

CGUISysActionButton::CGUISysActionButton(Objects::IConstAction* action)
    : control_(action),
      enableChange_(this, &CGUISysActionButton::OnEnableChange),
      actionInfoChanged_(this, &CGUISysActionButton::OnActionInfoChanged) {
  control_.GetEnableChangedEvent().AddListener(enableChange_);
  control_.GetActionInfoChangedEvent().AddListener(actionInfoChanged_);
  Enable(control_.IsEnabled());
  OnActionInfoChanged();
}

CGUISysActionButton::~CGUISysActionButton() {
  control_.GetEnableChangedEvent().RemoveListener(enableChange_);
  control_.GetActionInfoChangedEvent().RemoveListener(actionInfoChanged_);
}

void CGUISysActionButton::OnEnableChange() {
  Enable(control_.IsEnabled());
}

void CGUISysActionButton::OnActionInfoChanged() {
  if (Objects::IConstAction* action = control_.GetAction()) SetTitle(action->GetInfo().GetName());
}

void CGUISysActionButton::OnClick() {
  Objects::IConstAction* action = control_.GetAction();
  if (action != nullptr && control_.IsEnabled()) action->Execute();
}

}  // namespace Omber::DataModel::GUIWidgets
