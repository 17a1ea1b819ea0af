/*
 * Builds a window with up to three settings tabs above a row with Ok and Cancel, and reports which
 * way the user left it. The constructor only binds the panes to the caller's objects;
 * OnWidgetCreate makes the native controls and the layout once the window exists. Tabs with
 * nothing to show are left out, so tabLabels_ records those present and bounds the tab indices.
 * When the window goes, the layout is dropped and the tab widget emptied, while the panes and
 * buttons live on as members.
 */
#include <Omber/Audio/PluginDialogs/PluginSettingsDialog.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/ResourcesManager.h>
#include <Omber/GUI/WidgetLayoutCell.h>
#include <Omber/Layout/GroupLayoutCell.h>
#include <Omber/Layout/LayoutOptions.h>

namespace Omber::Audio::Plugin {

// The page is 15 narrower and 30 lower than the tab widget, which leaves room around it for the
// tabs and border.
const Core::C2DSize CPluginSettingsDialog::kPanelSize(710, 540);
const Core::C2DSize CPluginSettingsDialog::kInsidePanelSize(695, 510);

namespace {

Layout::CLayoutOptions Aligned(Core::Align::EHAlign h, Core::Align::EVAlign v) {
  Layout::CLayoutOptions options;
  options.SetHAlign(h);
  options.SetVAlign(v);
  return options;
}

}  // namespace

// The handler is asked for with CWindow:: because this class's override returns the dialog itself,
// and the event target would then forward to itself. The two settings lists are kept as references
// so that OnWidgetCreate can tell which tabs have content.
CPluginSettingsDialog::CPluginSettingsDialog(
    IConstMIDICCMessage& lastMessage, DataModel::TICaptureValue<const char*>& skinFile,
    Containers::IVector<TParam>& inputParameters, Containers::IVector<IMIDICCSetting>& inputSettings,
    Containers::IVector<TParam>& outputParameters, Containers::IVector<IMIDICCSetting>& outputSettings,
    Core::TValue<double>* refreshRate, Core::TValue<bool>* useGlobalSkin, Core::TValue<bool>* useDefaultInput,
    Core::TValue<bool>* useDefaultOutput)
    : CWidgetEventsTarget(CWindow::GetWindowEventsHandler()),
      generalPane_(skinFile, useGlobalSkin, refreshRate),
      inputPane_(lastMessage, inputParameters, inputSettings, useDefaultInput),
      outputPane_(lastMessage, outputParameters, outputSettings, useDefaultOutput),
      inputSettings_(inputSettings),
      outputSettings_(outputSettings) {
  okButton_.SetTitle("Ok");
  cancelButton_.SetTitle("Cancel");
  outputPane_.SetOutput(true);
  SetCloseOnEsc(true);
}

CPluginSettingsDialog::~CPluginSettingsDialog() {
  // The window is destroyed while this class's OnWidgetDestroy and its members still exist; left
  // to a base destructor, the call would no longer reach them.
  if (GetOSRef() != nullptr) Destroy();
  if (okCommand_ != nullptr) okButton_.GetClickEvent().RemoveListener(*okCommand_);
  if (cancelCommand_ != nullptr) cancelButton_.GetClickEvent().RemoveListener(*cancelCommand_);
  rootCell_.reset();
}

bool CPluginSettingsDialog::CreateWithOSRef(objc_object* owner) {
  return CreateDialogWindow(owner, 0);
}

bool CPluginSettingsDialog::DoModal() {
  CWindowBase::DoModal(true);
  return result_;
}

bool CPluginSettingsDialog::SerializeTo(Serialization::IWriteDataStream& stream) const {
  const int version = 0;
  // The stored number counts only the tabs present, unlike the argument of SetTabIndex. The cast
  // is there because this method is const and the index is read through a non-const widget.
  const int tab = const_cast<GUI::Widgets::CTabWidget&>(tabWidget_).GetCurrentIndex();
  // Both writes are made before the results are combined, so a failed first write does not skip
  // the second.
  const bool wroteVersion = stream.WriteAttribute("v", version);
  const bool wroteTab = stream.WriteAttribute("tab", tab);
  return wroteVersion && wroteTab;
}

bool CPluginSettingsDialog::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  int version = 0;
  int tab = 0;
  if (!stream.ReadAttribute("v", version) || !stream.ReadAttribute("tab", tab)) return false;
  // A stored tab that does not exist now is ignored and still counts as success: with two tabs
  // present, a stored 2 leaves the selection alone. Before creation tabLabels_ is empty, so no
  // index passes.
  if (tab >= 0 && tab < static_cast<int>(tabLabels_.size())) tabWidget_.SetCurrentIndex(tab);
  return true;
}

void CPluginSettingsDialog::SetTabIndex(int index) {
  if (index < 0) return;
  // With "General" absent and both control tabs present, 2 becomes 1 and selects "Control Output".
  // Index 0 is not shifted and selects the first tab present.
  if (index != 0 && !generalPane_.ShouldDisplay()) --index;
  if (index < static_cast<int>(tabLabels_.size())) tabWidget_.SetCurrentIndex(index);
}

bool CPluginSettingsDialog::OnWidgetCreate(GUI::IWindowCreateEvent const& event) {
  objc_object* kept = GUI::OSUtils::GetMouseCursor();
  std::unique_ptr<GUI::ICursor> busy(GUI::CResourcesManager::LoadSystemGUICursor(GUI::Cursors::kWorking));
  if (busy != nullptr) GUI::OSUtils::SetMouseCursor(busy->GetOSRef());
  // The destructor puts the old cursor back on every return, including the early one. It is
  // declared after busy and so runs first, before the busy cursor is freed.
  struct SRestore {
    objc_object* cursor;
    ~SRestore() { GUI::OSUtils::SetMouseCursor(cursor); }
  } restore{kept};

  CWidgetEventsTarget::OnWidgetCreate(event);
  GUI::IWidget* content = GetContentWidget();
  if (content == nullptr) return false;

  rootCell_ = std::make_unique<GUI::CWidgetLayoutCell>(*content, 4, 4, 4, Layout::kVertical);
  rootCell_->SetAutoSize(true);
  tabWidget_.Create(*content);
  rootCell_->AddCell(new GUI::CWidgetLayoutCell(tabWidget_, 0, 0, 0, Layout::kVertical),
                     Aligned(Core::Align::kHCenter, Core::Align::kVCenter), Core::kOwned);

  // Cleared so that creating the window again does not append the labels to the old ones.
  tabLabels_.clear();
  auto addTab = [&](GUI::Widgets::CScrollablePane& pane, const char* label) {
    pane.SetSize(kInsidePanelSize);
    // The panes are members of the dialog, so the tab widget must not own them.
    tabWidget_.AddItem(pane, label, Core::kNotOwned, nullptr);
    tabLabels_.push_back(label);
  };
  if (generalPane_.ShouldDisplay()) addTab(generalPane_, "General");
  if (inputSettings_.GetCount() > 0) addTab(inputPane_, "Control Input");
  if (outputSettings_.GetCount() > 0) addTab(outputPane_, "Control Output");
  if (!tabLabels_.empty()) tabWidget_.SetCurrentIndex(0);
  tabWidget_.SetSize(kPanelSize);

  okButton_.Create(*content);
  cancelButton_.Create(*content);
  auto* buttons = new Layout::CGroupLayoutCell(0, 0, 2, 2, 5, Layout::kHorizontal);
  for (GUI::Widgets::CButton* button : {&okButton_, &cancelButton_})
    buttons->AddCell(new GUI::CWidgetLayoutCell(*button, 0, 0, 0, Layout::kVertical),
                     Aligned(Core::Align::kHCenter, Core::Align::kVCenter), Core::kOwned);
  rootCell_->AddCell(buttons, Aligned(Core::Align::kRight, Core::Align::kVCenter), Core::kOwned);
  rootCell_->AutoLayout();

  // The commands outlive the window, so a second creation finds them and does not register the
  // click listeners again.
  if (okCommand_ == nullptr) {
    okCommand_ = std::make_unique<Core::TCommand<CPluginSettingsDialog>>(this, &CPluginSettingsDialog::OnOk);
    cancelCommand_ =
        std::make_unique<Core::TCommand<CPluginSettingsDialog>>(this, &CPluginSettingsDialog::OnCancel);
    okButton_.GetClickEvent().AddListener(*okCommand_);
    cancelButton_.GetClickEvent().AddListener(*cancelCommand_);
  }
  return true;
}

void CPluginSettingsDialog::OnWidgetDestroy(GUI::IEvent const& event) {
  // The layout cells refer to the content widget and its children, so they are released before the
  // base class handles the destruction.
  rootCell_.reset();
  tabWidget_.Empty();
  CWidgetEventsTarget::OnWidgetDestroy(event);
}

void CPluginSettingsDialog::OnOk() {
  // Set before Destroy, because DoModal reads it once the modal loop has ended.
  result_ = true;
  Destroy();
}

void CPluginSettingsDialog::OnCancel() {
  result_ = false;
  Destroy();
}

}  // namespace Omber::Audio::Plugin
