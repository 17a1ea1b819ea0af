/*
 * Builds two setup windows for MIDI control, one for a parameter and one for an action trigger, on
 * a shared base. The derived constructors wrap the fields of a setting as parameters filed under
 * text ids. When the window is created, the base sets up the layout cells and calls the derived
 * BuildTitle and BuildTable, which look the parameters up by id and put a control for each into a
 * table. Each control's capture events are listened to until CleanUp, which runs when the window
 * is destroyed and again from the derived destructors.
 */
#include <Omber/Audio/PluginDialogs/ControlSetupDialog.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/GUI/SystemColors.h>
#include <Omber/GUI/WidgetLayoutCell.h>
#include <Omber/Graphics/SimpleDrawers.h>
#include <Omber/Layout/LayoutOptions.h>
#include <Omber/Layout/TableLayoutCell.h>

namespace Omber::Audio::Plugin {

using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeInteger;
using SetupControls::CPageBuilder;

namespace {

// Returns a new widget by reference; root_ takes it over as kOwned, and the widget in turn owns
// the drawer.
GUI::ILightWidget& NewBackground() {
  auto* drawer =
      new Graphics::CColorDrawer(GUI::OSUtils::GetSystemColor(GUI::OSUtils::kControlBackgroundColor), false);
  return *new GUI::LightWidgets::CGraphicsLightWidget(*drawer, Core::kOwned);
}

// A wrapper over one field of a setting, reporting its changes on `event`.
template <class TWrapper, class TOwner>
TWrapper* MakeWrapper(TOwner& owner, typename TWrapper::Base::Getter getter, typename TWrapper::Setter setter,
                      Core::IEventProvider& event, DataModel::Objects::EParamType type, double minimum,
                      double maximum, double defaultValue) {
  // The caller gets a raw pointer it must hand on; here AddParam takes it into ownership straight
  // away.
  auto* wrapper = new TWrapper(owner, getter, setter, &event, nullptr);
  SetupControls::SetRange(wrapper->GetWritableInfo(), type, minimum, maximum, defaultValue);
  return wrapper;
}

}  // namespace

// Only binds the learner reference. The derived classes pass their own learner_ member, which is
// constructed after this base, so nothing in this constructor may call it.
CSetupDialogBase::CSetupDialogBase(IConstMIDICCMessage& message, Core::ICapture& capture,
                                   Core::IEnable& learner)
    : CWidgetEventsTarget(CWindow::GetWindowEventsHandler()),
      message_(message),
      learner_(learner),
      capture_(capture),
      root_(NewBackground(), Core::kOwned),
      beginCommand_(this, &CSetupDialogBase::OnBegin),
      endCommand_(this, &CSetupDialogBase::OnEnd),
      notifyCommand_(this, &CSetupDialogBase::OnNotify) {}

// The derived learner_ is already gone here, so this cannot call CleanUp, which uses it. After a
// derived destructor has run CleanUp the list is empty and this call does nothing.
CSetupDialogBase::~CSetupDialogBase() {
  UnRegisterAllUserCaptures();
}

bool CSetupDialogBase::CreateWithOSRef(objc_object* owner) {
  return CreateMiniFrameWindow(owner);
}

// Takes ownership of the parameter. Ids should be unique: FindParam returns the first match, so a
// second parameter with the same id would never be found.
void CSetupDialogBase::AddParam(const char* id, DataModel::Controls::ICaptureParam* param) {
  params_.emplace_back(id, std::unique_ptr<DataModel::Controls::ICaptureParam>(param));
}

// The relay is built with this window's thread invoker, and the wrappers listen to it instead of
// to the setting. Each relay is held by pointer, so the returned reference stays valid when
// relays_ grows.
Core::IEventProvider& CSetupDialogBase::RelayOf(Core::IEventProvider& settingEvent) {
  relays_.push_back(std::make_unique<SetupControls::CThreadRelayEvent>(settingEvent, GetThreadInvoker()));
  return *relays_.back();
}

// Null for an unknown id is a normal result: "automationEnabled", for example, exists only in the
// output variant of the panel. The callers then leave the control out.
DataModel::Controls::ICaptureParam* CSetupDialogBase::FindParam(const char* id) const {
  for (const auto& [name, param] : params_)
    if (name == id) return param.get();
  return nullptr;
}

// Keeps a plain pointer, so the control must stay alive until UnRegisterAllUserCaptures has run.
// The begin event gets two listeners, beginCommand_ and then notifyCommand_; a listener added here
// must also be removed there.
void CSetupDialogBase::RegisterUserCaptureControl(Core::IConstCapture& control) {
  userCaptureControls_.push_back(&control);
  control.GetBeginCaptureEvent().AddListener(beginCommand_);
  control.GetEndCaptureEvent().AddListener(endCommand_);
  control.GetBeginCaptureEvent().AddListener(notifyCommand_);
}

void CSetupDialogBase::UnRegisterAllUserCaptures() {
  for (Core::IConstCapture* control : userCaptureControls_) {
    control->GetBeginCaptureEvent().RemoveListener(beginCommand_);
    control->GetEndCaptureEvent().RemoveListener(endCommand_);
    control->GetBeginCaptureEvent().RemoveListener(notifyCommand_);
  }
  // Emptying the list makes a repeated call harmless, which matters because both CleanUp and the
  // base destructor come through here.
  userCaptureControls_.clear();
}

// May run more than once, first from OnWidgetDestroy and then from a derived destructor: the
// second time the cells are null and both lists are empty. Learning is switched off first, so that
// it does not go on after the panel has closed.
void CSetupDialogBase::CleanUp() {
  learner_.Enable(false);
  UnRegisterAllUserCaptures();
  // The cells first: they still reach their widgets.
  rootCell_.reset();
  // rootCell_ refers to this cell without owning it, so it has to go first or it would be left
  // with a dangling pointer.
  adapterCell_.reset();
  // The children are detached before they are deleted, so that root_ keeps no pointers to dead
  // widgets.
  root_.DetachChildren();
  for (GUI::CWidget* widget : widgets_) delete widget;
  widgets_.clear();
}

// The table owns the cell from here on, and the cell lands in the row most recently added. The
// order of calls in BuildTable therefore decides the columns.
void CSetupDialogBase::AddCentred(Layout::IGroupLayoutCell& table, Layout::ILayoutCell* cell) {
  Layout::CLayoutOptions options;
  options.SetHAlign(Core::Align::kHCenter);
  options.SetVAlign(Core::Align::kVCenter);
  table.AddCell(cell, options, Core::kOwned);
}

void CSetupDialogBase::AddHeader(Layout::IGroupLayoutCell& table, Layout::ILayoutCell* cell) {
  Layout::CLayoutOptions options;
  options.SetHAlign(Core::Align::kHCenter);
  options.SetVAlign(Core::Align::kTop);
  table.AddCell(cell, options, Core::kOwned);
}

void CSetupDialogBase::AddCheckBox(Layout::IGroupLayoutCell& table, CPageBuilder& builder, const char* id,
                                   const char* buttonTitle) {
  DataModel::Controls::ICaptureParam* param = FindParam(id);
  // Nothing is added for a missing parameter, not even an empty cell, so later cells of the row
  // would move one column to the left.
  if (param == nullptr) return;
  Layout::ILayoutCell* cell = nullptr;
  builder.CheckBox(*param, buttonTitle, cell);
  AddCentred(table, cell);
  RegisterUserCaptureControl(*param);
}

void CSetupDialogBase::AddEditBox(Layout::IGroupLayoutCell& table, CPageBuilder& builder, const char* id) {
  DataModel::Controls::ICaptureParam* param = FindParam(id);
  if (param == nullptr) return;
  // The builder fills this in with the cell that holds the new edit box; the table then takes it
  // over.
  Layout::ILayoutCell* cell = nullptr;
  builder.EditBox(*param, cell);
  AddCentred(table, cell);
  RegisterUserCaptureControl(*param);
}

bool CSetupDialogBase::OnWidgetCreate(GUI::IWindowCreateEvent const& event) {
  SetCloseOnEsc(true);
  CWidgetEventsTarget::OnWidgetCreate(event);
  const std::string title = BuildTitle();
  SetTitle(title.c_str());
  GUI::IWidget* content = GetContentWidget();
  // Without a content widget there is nothing to build on. No cells exist at this point, and
  // CleanUp copes with that.
  if (content == nullptr) return false;

  rootCell_ = std::make_unique<GUI::CWidgetLayoutCell>(*content, 0, 0, 0, Layout::kVertical);
  rootCell_->SetAutoSize(true);
  root_.Create(*content);
  adapterCell_ = std::make_unique<GUI::CWidgetLayoutCell>(root_, 10, 10, 0, Layout::kVertical);
  adapterCell_->SetAutoSize(true);
  // kNotOwned because adapterCell_ is held by its own unique_ptr; if the root cell owned it too,
  // it would be deleted twice. The table below is the opposite case: it has no other owner, so the
  // adapter takes it.
  rootCell_->AddCell(adapterCell_.get(), Layout::CLayoutOptions(), Core::kNotOwned);
  auto* table = new Layout::CTableLayoutCell(0, 0, 0, 0, 10, 5);
  adapterCell_->AddCell(table, Layout::CLayoutOptions(), Core::kOwned);

  // The builder is local, but the widgets it makes are recorded in widgets_, outlive it and are
  // deleted by CleanUp.
  CPageBuilder builder(root_, widgets_);
  BuildTable(*table, builder);
  // Runs last, since the cells size themselves to content that BuildTable has only just added.
  rootCell_->AutoLayout();
  return true;
}

void CSetupDialogBase::OnWidgetDestroy(GUI::IEvent const& event) {
  CWidgetEventsTarget::OnWidgetDestroy(event);
  CleanUp();
}

// The control setup panel.

CGUIControlSetupDialog::CGUIControlSetupDialog(IMIDICCSetting& setting, IConstMIDICCMessage& message,
                                               const DataModel::Objects::IConstParamInfo& paramInfo,
                                               Core::ICapture& capture, bool output)
    : CSetupDialogBase(message, capture, learner_),
      setting_(setting),
      paramInfo_(paramInfo),
      output_(output),
      learner_(message, setting, false) {
  using namespace SetupControls;
  // One relay serves all wrappers of this panel, so a change to any field of the setting is
  // announced through the same event.
  Core::IEventProvider& changed = RelayOf(setting.GetSettingChangedEvent());
  if (output)
    AddParam("automationEnabled", MakeWrapper<CBoolWrapper>(setting, &IMIDICCSetting::IsAutomationEnabled,
                                                            &IMIDICCSetting::EnableAutomation, changed,
                                                            kParamTypeBoolean, 0, 1, 0));
  AddParam("midiEnabled",
           MakeWrapper<CBoolWrapper>(setting, &IMIDICCSetting::IsMIDIEnabled, &IMIDICCSetting::EnableMIDI,
                                     changed, kParamTypeBoolean, 0, 1, 0));
  // The default follows the minimum: an output channel runs from 1 to 16 and defaults to 1, an
  // input channel from 0 to 16 and defaults to 0. The header text in BuildTable shows the same
  // ranges and must change with them.
  const double minChannel = output ? 1 : 0;
  AddParam("channel",
           MakeWrapper<CIntWrapper>(setting, &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel,
                                    changed, kParamTypeInteger, minChannel, 16, minChannel));
  AddParam("number", MakeWrapper<CIntWrapper>(setting, &IMIDICCSetting::GetControlNumber,
                                              &IMIDICCSetting::SetControlNumber, changed, kParamTypeInteger,
                                              0, 127, 65));
  AddParam("curve",
           MakeWrapper<CCurveWrapper>(setting, &IMIDICCSetting::GetValueCurve, &IMIDICCSetting::SetValueCurve,
                                      changed, kParamTypeInteger, 0, 12, 6));
  // The two limits are not built by MakeWrapper, because their description comes from the
  // controlled parameter instead of fixed numbers. For a parameter from 0 to 2, CopyParamInfo is
  // given 0 for this one and 2 for the maximum below.
  auto* minimum =
      new CRealWrapper(setting, &IMIDICCSetting::GetMin, &IMIDICCSetting::SetMin, &changed, nullptr);
  CopyParamInfo(minimum->GetWritableInfo(), paramInfo, paramInfo.GetName(), paramInfo.GetMin());
  AddParam("min", minimum);
  auto* maximum =
      new CRealWrapper(setting, &IMIDICCSetting::GetMax, &IMIDICCSetting::SetMax, &changed, nullptr);
  CopyParamInfo(maximum->GetWritableInfo(), paramInfo, paramInfo.GetName(), paramInfo.GetMax());
  AddParam("max", maximum);
  // Not a field of the setting: it presents the learner's own enabled state as a parameter, so
  // that a check box can switch learning on and off.
  AddParam("learn", new CEnableParam(learner_));
}

// The window is destroyed while this object is still whole, since its handlers reach members of
// this class. CleanUp follows for the case where no window was open, and must run here while
// learner_ still exists.
CGUIControlSetupDialog::~CGUIControlSetupDialog() {
  if (GetOSRef() != nullptr) Destroy();
  CleanUp();
}

std::string CGUIControlSetupDialog::BuildTitle() const {
  const char* name = paramInfo_.GetName();
  // A null name becomes an empty one, as appending a null pointer to a string is undefined. A
  // parameter "Gain" gives "Gain" in quotes, followed by the input or output text.
  return std::string("\"") + (name != nullptr ? name : "") + "\"" +
         (output_ ? " - MIDI & Automation Output Settings" : " - MIDI & Automation Input Settings");
}

// The header row and the control row must have the same number of cells, or titles stand over the
// wrong controls: ten each for output, nine for input, which lacks the automation column.
void CGUIControlSetupDialog::BuildTable(Layout::CTableLayoutCell& table, CPageBuilder& builder) {
  Graphics::IFont& bold = builder.Bold();
  Graphics::IFont& regular = builder.Regular();
  table.AddRow(Layout::CTableRowOptions());
  if (output_) AddHeader(table, builder.Header("Enable", bold, "Autom.", bold));
  AddHeader(table, builder.Header("Enable", bold, "MIDI", bold));
  AddHeader(table, builder.Header("Channel", bold, output_ ? "(1-16)" : "(0-16)", regular));
  AddHeader(table, builder.Header("CC", bold, "(0-127)", regular));
  // The first empty header stands over the "Learn" box, which carries its own caption; the other
  // two match the empty cells in the row below.
  AddHeader(table, CPageBuilder::Empty());
  AddHeader(table, CPageBuilder::Empty());
  AddHeader(table, CPageBuilder::Empty());
  AddHeader(table, builder.Header("Control", bold, "Response", bold));
  AddHeader(table, builder.Header("Control", bold, "Min", bold));
  AddHeader(table, builder.Header("Control", bold, "Max", bold));

  table.AddRow(Layout::CTableRowOptions());
  if (output_) AddCheckBox(table, builder, "automationEnabled", nullptr);
  AddCheckBox(table, builder, "midiEnabled", nullptr);
  AddEditBox(table, builder, "channel");
  AddEditBox(table, builder, "number");
  AddCheckBox(table, builder, "learn", "Learn");
  AddCentred(table, CPageBuilder::Empty());
  AddCentred(table, CPageBuilder::Empty());
  // Written out instead of using a helper because the list also depends on output_. Like the
  // helpers, it must register the parameter's capture itself.
  if (DataModel::Controls::ICaptureParam* curve = FindParam("curve")) {
    Layout::ILayoutCell* listCell = nullptr;
    builder.CurveList(*curve, output_, listCell);
    AddCentred(table, listCell);
    RegisterUserCaptureControl(*curve);
  }
  for (const char* id : {"min", "max"}) {
    DataModel::Controls::ICaptureParam* param = FindParam(id);
    if (param == nullptr) continue;
    Layout::ILayoutCell* textCell = nullptr;
    // Also gets paramInfo_, because these are values of the controlled parameter and not MIDI
    // numbers.
    builder.ValueText(*param, paramInfo_, false, textCell);
    AddCentred(table, textCell);
    RegisterUserCaptureControl(*param);
  }
}

// The action trigger setup panel.

CGUIActionTriggerSetupDialog::CGUIActionTriggerSetupDialog(IMIDIActionTriggerSetting& setting,
                                                           IConstMIDICCMessage& message, const char* name,
                                                           Core::ICapture& capture)
    : CSetupDialogBase(message, capture, learner_),
      setting_(setting),
      name_(name),
      learner_(message, setting, false) {
  using namespace SetupControls;
  // Follows the same pattern as the control panel with fewer fields: a trigger has no automation
  // switch, curve or limits, and its channel range is fixed at 0 to 16.
  Core::IEventProvider& changed = RelayOf(setting.GetSettingChangedEvent());
  AddParam("midiEnabled", MakeWrapper<CTriggerBoolWrapper>(setting, &IMIDIActionTriggerSetting::IsMIDIEnabled,
                                                           &IMIDIActionTriggerSetting::EnableMIDI, changed,
                                                           kParamTypeBoolean, 0, 1, 0));
  AddParam("channel", MakeWrapper<CTriggerIntWrapper>(setting, &IMIDIActionTriggerSetting::GetChannel,
                                                      &IMIDIActionTriggerSetting::SetChannel, changed,
                                                      kParamTypeInteger, 0, 16, 0));
  AddParam("number", MakeWrapper<CTriggerIntWrapper>(setting, &IMIDIActionTriggerSetting::GetControlNumber,
                                                     &IMIDIActionTriggerSetting::SetControlNumber, changed,
                                                     kParamTypeInteger, 0, 127, 65));
  AddParam("learn", new CEnableParam(learner_));
}

// The order matters as in the control panel: window first, then CleanUp, both before learner_ is
// destroyed.
CGUIActionTriggerSetupDialog::~CGUIActionTriggerSetupDialog() {
  if (GetOSRef() != nullptr) Destroy();
  CleanUp();
}

std::string CGUIActionTriggerSetupDialog::BuildTitle() const {
  return std::string("\"") + name_.GetChar() + "\" - MIDI Control Settings";
}

// The order of the calls again sets the columns: enable, channel, controller number and the
// "Learn" box, which has an empty header above it.
void CGUIActionTriggerSetupDialog::BuildTable(Layout::CTableLayoutCell& table, CPageBuilder& builder) {
  Graphics::IFont& bold = builder.Bold();
  Graphics::IFont& regular = builder.Regular();
  table.AddRow(Layout::CTableRowOptions());
  AddHeader(table, builder.Header("Enable", bold, "MIDI", bold));
  AddHeader(table, builder.Header("Channel", bold, "(0-16)", regular));
  AddHeader(table, builder.Header("CC", bold, "(0-127)", regular));
  AddHeader(table, CPageBuilder::Empty());

  table.AddRow(Layout::CTableRowOptions());
  AddCheckBox(table, builder, "midiEnabled", nullptr);
  AddEditBox(table, builder, "channel");
  AddEditBox(table, builder, "number");
  AddCheckBox(table, builder, "learn", "Learn");
  AddCentred(table, CPageBuilder::Empty());
  AddCentred(table, CPageBuilder::Empty());
}

}  // namespace Omber::Audio::Plugin
