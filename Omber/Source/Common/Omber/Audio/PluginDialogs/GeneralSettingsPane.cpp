/*
 * Wraps the caller's values in parameters that the controls edit, so that an edit goes straight
 * through to the caller. The constructor makes whatever depends on the two optional pointers,
 * once; each widget creation then builds the rows, cells and enable links anew. CleanUp takes the
 * page back to its state after construction, which lets creation and destruction of the widget
 * repeat. The null tests on link and boxes therefore decide which rows appear, while the skins
 * flag is read only during creation.
 */
#include <Omber/Audio/PluginDialogs/GeneralSettingsPane.h>
#include <Omber/Audio/PluginDialogs/SetupControls.h>
#include <Omber/GUI/LightWidgetLayoutCell.h>
#include <Omber/GUI/Native/FileDialog.h>
#include <Omber/GUI/WidgetLayoutCell.h>
#include <Omber/Graphics/SimpleDrawers.h>
#include <Omber/Layout/LayoutOptions.h>
#include <Omber/System/FileUtils.h>

namespace Omber::Audio::Plugin {

namespace {

using CFlagParam = SetupControls::TWrapper<Core::TValue<bool>, bool, bool>;
using CRateParam = SetupControls::TWrapper<Core::TValue<double>, double, double>;

Layout::CLayoutOptions Aligned(Core::Align::EHAlign h, Core::Align::EVAlign v) {
  Layout::CLayoutOptions options;
  options.SetHAlign(h);
  options.SetVAlign(v);
  return options;
}

Layout::CLayoutOptions Centred() {
  return Aligned(Core::Align::kHCenter, Core::Align::kVCenter);
}

// The light widget owns its graphics, and the caller must take over the returned widget, as root_
// does with kOwned.
GUI::ILightWidget& NewEmptyBackground() {
  return *new GUI::LightWidgets::CGraphicsLightWidget(*new Graphics::C2DEmptyGraphics(true, false),
                                                      Core::kOwned);
}

}  // namespace

// The qualified call fetches the scrollable pane's own handler; an unqualified one would pick the
// override here, which returns this object itself.
CGeneralSettingsPane::CGeneralSettingsPane(DataModel::TICaptureValue<const char*>& skinFile,
                                           Core::TValue<bool>* useGlobalSkin,
                                           Core::TValue<double>* refreshRate)
    : CWidgetEventsTarget(CScrollablePane::GetWidgetEventsHandler()),
      root_(NewEmptyBackground(), Core::kOwned),
      pathBox_(skinFile),
      browseCommand_(this, &CGeneralSettingsPane::OnButtonClick) {
  pathLabel_.text.SetValue("Skin file path:");
  browse_.SetTitle("Browse...");
  useGlobalLabel_.text.SetValue("Use global skin");
  refreshLabel_.text.SetValue("Output data refresh rate:");
  unitLabel_.text.SetValue("Hz");
  browse_.GetClickEvent().AddListener(browseCommand_);
  if (useGlobalSkin != nullptr) {
    useGlobalLink_ = std::make_unique<DataModel::Objects::CMultipleCaptureParamLink>();
    // Reversed: a flag of 1 reaches the enable parameters as 0 and greys the path controls, and a
    // flag of 0 enables them.
    useGlobalLink_->SetReverse(true);
    useGlobalLink_->Enable(true);
    auto* flag = new CFlagParam(*useGlobalSkin, &Core::TValue<bool>::GetValue, &Core::TValue<bool>::SetValue,
                                &useGlobalSkin->GetValueChangedEvent(), nullptr);
    SetupControls::SetRange(flag->GetWritableInfo(), DataModel::Objects::kParamTypeBoolean, 0, 1, 0);
    // useGlobalParam_ is the owner; the link and the check box only borrow the pointer, so the
    // parameter must outlive both.
    useGlobalParam_.reset(flag);
    useGlobalLink_->AddFrom(flag);
    useGlobalBox_ = std::make_unique<DataModel::GUIWidgets::CGUISysParamCheckBox>(flag);
  }
  if (refreshRate != nullptr) {
    auto* rate =
        new CRateParam(*refreshRate, &Core::TValue<double>::GetValue, &Core::TValue<double>::SetValue,
                       &refreshRate->GetValueChangedEvent(), nullptr);
    SetupControls::SetRange(rate->GetWritableInfo(), DataModel::Objects::kParamTypeReal, 1, 500, 20);
    refreshParam_.reset(rate);
    refreshBox_ = std::make_unique<DataModel::GUIWidgets::CGUISysParamTextEditBox>(rate);
    auto& builder = refreshBox_->GetTextControl().GetTextBuilder();
    // Shows whole numbers only, although the parameter is real: a stored 29.97 appears as 30.
    builder.SetValueFormat("%.0f");
    builder.SetContent("{value}");
  }
}

// The members root_ and browseCommand_ die before the scrollable base and browse_ respectively, so
// the pane must let go of its document and the button of its listener first. The explicit resets
// matter too: by declaration order the link would be destroyed last, after the parameter it points
// to.
CGeneralSettingsPane::~CGeneralSettingsPane() {
  SetDocumentWidget(nullptr, Core::kNotOwned);
  browse_.GetClickEvent().RemoveListener(browseCommand_);
  CleanUp();
  useGlobalLink_.reset();
  useGlobalBox_.reset();
  useGlobalParam_.reset();
  refreshBox_.reset();
  refreshParam_.reset();
}

// The link holds raw pointers to the enable parameters, so it is disconnected before they are
// cleared. The flag is then joined again as its source, so the next creation only has to add
// targets. The native controls are members and survive; just the cells and enable parameters go.
// Harmless on a page that was never built.
void CGeneralSettingsPane::CleanUp() {
  if (useGlobalLink_ != nullptr) useGlobalLink_->Disconnect();
  if (useGlobalLink_ != nullptr && useGlobalParam_ != nullptr) useGlobalLink_->AddFrom(useGlobalParam_.get());
  enableParams_.clear();
  column_.reset();
  root_.DetachChildren();
}

// Without a flag there is nothing to follow and the control stays enabled. The link borrows the
// enable parameter; enableParams_ owns it until CleanUp.
void CGeneralSettingsPane::LinkToUseDefault(GUI::IWidget& widget) {
  if (useGlobalLink_ == nullptr) return;
  auto* enable = new SetupControls::CEnableParam(widget);
  enableParams_.emplace_back(enable);
  useGlobalLink_->AddTo(enable);
}

void CGeneralSettingsPane::AddLabel(Layout::IGroupLayoutCell& group,
                                    GUI::LightWidgets::CTextLightWidget& label) {
  root_.GetLightWidget().AddWidget(label, Core::kNotOwned, nullptr);
  group.AddCell(new GUI::CLightWidgetLayoutCell(label, 0, 0, 0, Layout::kVertical), Centred(), Core::kOwned);
}

// CleanUp comes before building, so a repeated creation does not double the rows or link targets.
// root_ must be created before the controls, since it is their parent widget.
bool CGeneralSettingsPane::OnWidgetCreate(GUI::IWindowCreateEvent const& event) {
  CWidgetEventsTarget::OnWidgetCreate(event);
  CleanUp();
  root_.Create(static_cast<GUI::IWidget&>(*this));
  SetDocumentWidget(&root_, Core::kNotOwned);
  column_ = std::make_unique<Layout::CGroupLayoutCell>(0, 0, 15, 5, 5, Layout::kVertical);
  const Layout::CLayoutOptions rowOptions = Aligned(Core::Align::kLeft, Core::Align::kVCenter);
  auto addNative = [&](Layout::IGroupLayoutCell& group, GUI::CWidget& widget) {
    widget.Create(static_cast<GUI::IWidget&>(root_));
    group.AddCell(new GUI::CWidgetLayoutCell(widget, 0, 0, 0, Layout::kVertical), Centred(), Core::kOwned);
  };
  // Link, flag parameter and check box are made together, so this test also covers the box
  // dereferenced below.
  if (useGlobalLink_ != nullptr) {
    auto* row = new Layout::CGroupLayoutCell(0, 0, 0, 0, 5, Layout::kHorizontal);
    addNative(*row, *useGlobalBox_);
    AddLabel(*row, useGlobalLabel_);
    column_->AddCell(row, rowOptions, Core::kOwned);
  }
  if (skinsEnabled_) {
    column_->AddCell(new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kVertical), rowOptions,
                     Core::kOwned);
    root_.GetLightWidget().AddWidget(pathLabel_, Core::kNotOwned, nullptr);
    column_->AddCell(new GUI::CLightWidgetLayoutCell(pathLabel_, 0, 0, 0, Layout::kVertical), rowOptions,
                     Core::kOwned);
    auto* row = new Layout::CGroupLayoutCell(0, 0, 0, 0, 10, Layout::kHorizontal);
    pathBox_.SetSize(Core::C2DSize(500, 20));
    addNative(*row, pathBox_);
    addNative(*row, browse_);
    column_->AddCell(row, rowOptions, Core::kOwned);
    // Linked at every creation, because CleanUp drops the targets.
    LinkToUseDefault(pathBox_);
    LinkToUseDefault(browse_);
  }
  if (refreshBox_ != nullptr) {
    auto* row = new Layout::CGroupLayoutCell(0, 0, 0, 0, 5, Layout::kHorizontal);
    AddLabel(*row, refreshLabel_);
    refreshBox_->SetSize(Core::C2DSize(35, refreshBox_->GetSize().height));
    addNative(*row, *refreshBox_);
    AddLabel(*row, unitLabel_);
    column_->AddCell(row, rowOptions, Core::kOwned);
  }
  // The column gets its size from the layout, so root_ can only be sized afterwards.
  column_->AutoLayout();
  root_.SetSize(column_->GetSize());
  return true;
}

void CGeneralSettingsPane::OnWidgetDestroy(GUI::IEvent const& event) {
  CleanUp();
  CWidgetEventsTarget::OnWidgetDestroy(event);
}

// A current path that is empty or names no existing file is not offered as the starting point.
// Cancelling leaves the path box untouched. The dialog hands back an array that this method must
// free; deleting the null left by a cancel does nothing.
void CGeneralSettingsPane::OnButtonClick() {
  GUI::Dialogs::CFileOpenDialog dialog;
  dialog.AddFilter("Skin Files (*.xml)", "*.xml");
  const char* current = pathBox_.GetChar();
  if (current != nullptr && System::FileUtils::FileExists(current)) dialog.SetInitialFile(current);
  char* path = nullptr;
  if (dialog.OpenModal(this, path) && path != nullptr) pathBox_.GetText().SetValue(path);
  delete[] path;
}

}  // namespace Omber::Audio::Plugin
