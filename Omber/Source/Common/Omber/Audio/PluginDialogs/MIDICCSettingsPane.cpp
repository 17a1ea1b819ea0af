/*
 * Builds a table of controls over the caller's settings and wires them with links. Wrapper
 * parameters read and write the settings through getters and setters; single links carry the last
 * message into a learning row, and multi links spread one value to many rows or to enable states.
 * OnWidgetCreate makes the shared links first, since BuildRow attaches each row to them. Widgets,
 * links and parameters refer to each other by raw pointer, so CleanUp empties their owning
 * containers in a fixed order, before each build and at the end.
 */
#include <Omber/Audio/PluginDialogs/MIDICCSettingsPane.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/Graphics/SimpleDrawers.h>
#include <Omber/Layout/LayoutOptions.h>
#include <Omber/Layout/TableLayoutCell.h>

#include <string>

namespace Omber::Audio::Plugin {

using DataModel::Objects::CCaptureParam;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeInteger;
using SetupControls::CPageBuilder;

namespace {

using CMessageParam =
    DataModel::TConstCaptureValueWrapper<IConstMIDICCMessage, DataModel::Objects::IConstParamInfo,
                                         DataModel::Objects::CParamInfo, int>;
using CFlagParam = SetupControls::TWrapper<Core::TValue<bool>, bool, bool>;

GUI::ILightWidget& NewEmptyBackground() {
  return *new GUI::LightWidgets::CGraphicsLightWidget(*new Graphics::C2DEmptyGraphics(true, false),
                                                      Core::kOwned);
}

Layout::CLayoutOptions Aligned(Core::Align::EHAlign h, Core::Align::EVAlign v) {
  Layout::CLayoutOptions options;
  options.SetHAlign(h);
  options.SetVAlign(v);
  return options;
}

void AddCentred(Layout::IGroupLayoutCell& group, Layout::ILayoutCell* cell) {
  group.AddCell(cell, Aligned(Core::Align::kHCenter, Core::Align::kVCenter), Core::kOwned);
}

// Top alignment keeps the first lines level between the one-part "Parameter Name" heading and the
// two-part ones.
void AddHeader(Layout::IGroupLayoutCell& group, Layout::ILayoutCell* cell) {
  group.AddCell(cell, Aligned(Core::Align::kHCenter, Core::Align::kTop), Core::kOwned);
}

// Wraps one field of a setting as a parameter with its own range. No change event is passed, so
// the wrapper is not told when the field is changed behind its back; edits made while the page is
// open should go through the wrapper. The caller owns the result and hands it to Keep.
template <class TWrapper>
TWrapper* NewFieldParam(IMIDICCSetting& setting, typename TWrapper::Base::Getter getter,
                        typename TWrapper::Setter setter, DataModel::Objects::EParamType type, double minimum,
                        double maximum, double defaultValue) {
  auto* wrapper = new TWrapper(setting, getter, setter, nullptr, nullptr);
  SetupControls::SetRange(wrapper->GetWritableInfo(), type, minimum, maximum, defaultValue);
  return wrapper;
}

}  // namespace

// Stores references only, so the lists, the message and the flag must outlive the page. Nothing is
// built until the widget is created, which leaves time to call SetOutput.
CMIDICCSettingsPane::CMIDICCSettingsPane(IConstMIDICCMessage& lastMessage,
                                         Containers::IVector<TParam>& parameters,
                                         Containers::IVector<IMIDICCSetting>& settings,
                                         Core::TValue<bool>* useDefault)
    : CWidgetEventsTarget(CScrollablePane::GetWidgetEventsHandler()),
      lastMessage_(lastMessage),
      parameters_(parameters),
      settings_(settings),
      useDefault_(useDefault),
      root_(NewEmptyBackground(), Core::kOwned) {
  SetHScrollStep(5);
  SetVScrollStep(20);
}

// root_ is destroyed before the scrollable base, so the base must drop it first. CleanUp is needed
// here as well because widgets_ holds plain pointers that the vector would not delete.
CMIDICCSettingsPane::~CMIDICCSettingsPane() {
  SetDocumentWidget(nullptr, Core::kNotOwned);
  CleanUp();
}

// Goes from the users to the used: links, cells, widgets, then the parameters that links and
// widgets are bound to. Can be called on an empty page and repeatedly.
void CMIDICCSettingsPane::CleanUp() {
  for (auto& link : singleLinks_) {
    link->SetFrom(nullptr);
    link->SetTo(nullptr);
  }
  // Every link is disconnected before the first is destroyed, because they share parameters: a
  // row's learn flag belongs to both the exclusive link and the row's own link.
  for (auto& link : multiLinks_) link->Disconnect();
  singleLinks_.clear();
  multiLinks_.clear();
  // These point into multiLinks_, just emptied, and would dangle.
  useDefaultLink_ = exclusiveLearn_ = allAutomation_ = allMIDI_ = allChannels_ = allCurves_ = nullptr;
  // The cells still reach their widgets: they go first.
  column_.reset();
  for (GUI::CWidget* widget : widgets_) delete widget;
  widgets_.clear();
  root_.DetachChildren();
  // Last of the owners, since the deleted controls were bound to these parameters. The two message
  // pointers refer into the same list and are reset with it.
  values_.clear();
  messageChannel_ = messageNumber_ = nullptr;
}

// With no flag, as for the global settings, the control gets no enable parameter and stays
// enabled.
void CMIDICCSettingsPane::LinkToUseDefault(Core::IEnable& control, CMultiLink& link) {
  if (useDefault_ == nullptr) return;
  link.AddTo(Keep(new SetupControls::CEnableParam(control)));
}

// Modify-only links serve the "All Parameters " row and the exclusive learning, where joining a
// row must not overwrite its stored value with the control's default. The returned reference stays
// valid as the vector grows, because each link has its own allocation.
CMIDICCSettingsPane::CMultiLink& CMIDICCSettingsPane::NewMultiLink(bool modifyOnly) {
  auto* link = new CMultiLink;
  link->SetModifyOnly(modifyOnly);
  link->Enable(true);
  multiLinks_.emplace_back(link);
  return *link;
}

// Makes a parameter backed by no setting, for controls whose value only drives links. The range is
// set before the value, so the default is stored against its final limits.
CCaptureParam& CMIDICCSettingsPane::NewInternalParam(DataModel::Objects::EParamType type, double minimum,
                                                     double maximum, double defaultValue) {
  auto* param = Keep(new CCaptureParam);
  SetupControls::SetRange(param->GetWritableInfo(), type, minimum, maximum, defaultValue);
  param->SetValue(defaultValue);
  return *param;
}

bool CMIDICCSettingsPane::OnWidgetCreate(GUI::IWindowCreateEvent const& event) {
  CWidgetEventsTarget::OnWidgetCreate(event);
  CleanUp();
  // An output page takes channels 1 to 16, an input page 0 to 16. BuildRow computes the same limit
  // and must agree with it.
  const double minChannel = output_ ? 1 : 0;

  // 1. The last message and the exclusive learning.
  auto* channel = Keep(new CMessageParam(lastMessage_, &IConstMIDICCMessage::GetChannel,
                                         &lastMessage_.GetModifyEvent(), nullptr));
  SetupControls::SetRange(channel->GetWritableInfo(), kParamTypeInteger, minChannel, 16, minChannel);
  messageChannel_ = channel;
  auto* number = Keep(new CMessageParam(lastMessage_, &IConstMIDICCMessage::GetControlNumber,
                                        &lastMessage_.GetModifyEvent(), nullptr));
  SetupControls::SetRange(number->GetWritableInfo(), kParamTypeInteger, 0, 127, 0);
  messageNumber_ = number;
  exclusiveLearn_ = &NewMultiLink(true);
  // Computes 0 whatever the source, so a change in one row's learn flag clears the others:
  // pressing "Learn" in row 2 while row 0 is learning releases row 0.
  exclusiveLearn_->SetComputeFunction(&DataModel::Objects::MultiLinkFunctions::TConstant<0>);

  // 2. Built hidden, shown whole at the end.
  root_.Show(false);
  // The builder below creates its native controls inside root_, so root_ must exist first.
  root_.Create(static_cast<GUI::IWidget&>(*this));
  CPageBuilder builder(root_, widgets_);

  // 3. The use-default link greys out every control while the flag is set.
  useDefaultLink_ = &NewMultiLink(false);
  // Reversed, so a flag of 1 arrives as enable state 0. Targets are added as the controls are
  // built; without a flag the link has neither source nor targets.
  useDefaultLink_->SetReverse(true);
  column_ = std::make_unique<Layout::CGroupLayoutCell>(0, 0, 15, 5, 15, Layout::kVertical);

  // 4. "Use global setting".
  if (useDefault_ != nullptr) {
    auto* flag =
        Keep(new CFlagParam(*useDefault_, &Core::TValue<bool>::GetValue, &Core::TValue<bool>::SetValue,
                            &useDefault_->GetValueChangedEvent(), nullptr));
    SetupControls::SetRange(flag->GetWritableInfo(), kParamTypeBoolean, 0, 1, 0);
    useDefaultLink_->AddFrom(flag);
    auto* row = new Layout::CGroupLayoutCell(0, 0, 0, 0, 5, Layout::kHorizontal);
    Layout::ILayoutCell* boxCell = nullptr;
    // This box is not linked to the use-default link, otherwise setting the flag would grey out
    // the only control that can clear it.
    builder.CheckBox(*flag, nullptr, boxCell);
    AddCentred(*row, boxCell);
    AddCentred(*row, builder.Label("Use global setting", nullptr));
    column_->AddCell(row, Aligned(Core::Align::kLeft, Core::Align::kVCenter), Core::kOwned);
  }

  // 5. The table.
  auto* table = new Layout::CTableLayoutCell(0, 0, 0, 0, 10, 5);
  // The column owns the table from here on; the plain pointer stays good while column_ exists.
  AddCentred(*column_, table);
  Graphics::IFont& bold = builder.Bold();
  Graphics::IFont& regular = builder.Regular();

  // 6. Header row.
  table->AddRow(Layout::CTableRowOptions());
  // The cells of all rows must follow the same column order. An input page has 11 columns: name,
  // gap, MIDI, channel, CC, learn, two gaps, response, minimum, maximum. An output page has 12,
  // with automation after the first gap.
  AddHeader(*table, builder.Label("Parameter Name", &bold));
  AddHeader(*table, CPageBuilder::Empty());
  if (output_) AddHeader(*table, builder.Header("Enable", bold, "Autom.", bold));
  AddHeader(*table, builder.Header("Enable", bold, "MIDI", bold));
  AddHeader(*table, builder.Header("Channel", bold, output_ ? "(1-16)" : "(0-16)", regular));
  AddHeader(*table, builder.Header("CC", bold, "(0-127)", regular));
  // These stand above the "Learn" column and the two gaps.
  for (int i = 0; i < 3; ++i) AddHeader(*table, CPageBuilder::Empty());
  AddHeader(*table, builder.Header("Control", bold, "Response", bold));
  AddHeader(*table, builder.Header("Control", bold, "Min", bold));
  AddHeader(*table, builder.Header("Control", bold, "Max", bold));

  // 7. An empty row.
  table->AddRow(Layout::CTableRowOptions());

  // 8. "All Parameters ": each control drives one field of every row.
  table->AddRow(Layout::CTableRowOptions());
  table->AddCell(builder.Label("All Parameters ", &builder.BoldItalic()),
                 Aligned(Core::Align::kLeft, Core::Align::kVCenter), Core::kOwned);
  AddCentred(*table, CPageBuilder::Empty());
  auto addAll = [&](CMultiLink*& link, DataModel::Objects::EParamType type, double minimum, double maximum,
                    double defaultValue, bool list) {
    // The link is stored through a reference to the member, so that BuildRow can later add each
    // row's field as a target. Choosing curve 3 here then sets the curve of every row to 3, while
    // the rows can still be edited singly.
    CCaptureParam& param = NewInternalParam(type, minimum, maximum, defaultValue);
    link = &NewMultiLink(true);
    link->AddFrom(&param);
    Layout::ILayoutCell* cell = nullptr;
    GUI::CWidget* control = nullptr;
    // The list is tested first because a curve is an integer parameter too and would otherwise get
    // an edit box.
    if (list)
      control = &builder.CurveList(param, output_, cell);
    else if (type == kParamTypeBoolean)
      control = &builder.CheckBox(param, nullptr, cell);
    else
      control = &builder.EditBox(param, cell);
    AddCentred(*table, cell);
    LinkToUseDefault(*control, *useDefaultLink_);
  };
  if (output_) addAll(allAutomation_, kParamTypeBoolean, 0, 1, 0, false);
  addAll(allMIDI_, kParamTypeBoolean, 0, 1, 0, false);
  addAll(allChannels_, kParamTypeInteger, minChannel, 16, minChannel, false);
  // Skips CC, learn and the two gaps, so that the curve list lands in the response column.
  // Controller number, minimum and maximum have no common control.
  for (int i = 0; i < 4; ++i) AddCentred(*table, CPageBuilder::Empty());
  // Range and default must match those of the rows' curve parameter in BuildRow.
  addAll(allCurves_, kParamTypeInteger, 0, 12, 6, true);

  // 9. A spacer, then 10. one row per parameter.
  Layout::CTableRowOptions spacer;
  spacer.height = 5;
  table->AddRow(spacer);
  // The lists are paired by index, and the shorter one sets the number of rows: 5 parameters with
  // 4 settings give 4. An empty list leaves just the headings and the "All Parameters " row.
  const int rows = std::min(parameters_.GetCount(), settings_.GetCount());
  for (int i = 0; i < rows; ++i) BuildRow(*table, builder, i);

  // 11. Laid out, scrolled, shown.
  column_->AutoLayout();
  root_.SetSize(column_->GetSize());
  SetDocumentWidget(&root_, Core::kNotOwned);
  EnableVScroll(true);
  EnableHScroll(true);
  for (GUI::CWidget* widget : widgets_) widget->Show(true);
  root_.Show(true);
  return true;
}

// Needs the message parameters and shared links that OnWidgetCreate has just made, and an index
// below the count of both lists. Cells are added strictly in heading order.
void CMIDICCSettingsPane::BuildRow(Layout::CTableLayoutCell& table, CPageBuilder& builder, int index) {
  using namespace SetupControls;
  IMIDICCSetting& setting = settings_.Item(index);
  const DataModel::Objects::IConstParamInfo& info = parameters_.Item(index).GetInfo();
  const double minChannel = output_ ? 1 : 0;
  table.AddRow(Layout::CTableRowOptions());

  // 1. The learn links, disabled until "Learn" is pressed.
  auto* learnChannel = new CSingleLink(messageChannel_, nullptr);
  auto* learnNumber = new CSingleLink(messageNumber_, nullptr);
  singleLinks_.emplace_back(learnChannel);
  singleLinks_.emplace_back(learnNumber);
  auto* learnChannelEnable = Keep(new CEnableParam(*learnChannel));
  auto* learnNumberEnable = Keep(new CEnableParam(*learnNumber));

  // 2. Name.
  const char* name = info.GetName();
  table.AddCell(builder.Label(name != nullptr ? name : "", &builder.Regular()),
                Aligned(Core::Align::kLeft, Core::Align::kVCenter), Core::kOwned);
  AddCentred(table, CPageBuilder::Empty());

  Layout::ILayoutCell* cell = nullptr;
  // The builder call in the argument runs before this body and sets `cell`, captured by reference,
  // so the cell added is the one of the control passed in.
  auto addControl = [&](GUI::CWidget& control) {
    AddCentred(table, cell);
    LinkToUseDefault(control, *useDefaultLink_);
  };
  // 3. Automation, 4. MIDI.
  if (output_) {
    auto* automation =
        Keep(NewFieldParam<CBoolWrapper>(setting, &IMIDICCSetting::IsAutomationEnabled,
                                         &IMIDICCSetting::EnableAutomation, kParamTypeBoolean, 0, 1, 0));
    // Only within this branch, since allAutomation_ stays null on an input page.
    allAutomation_->AddTo(automation);
    addControl(builder.CheckBox(*automation, nullptr, cell));
  }
  auto* midi = Keep(NewFieldParam<CBoolWrapper>(setting, &IMIDICCSetting::IsMIDIEnabled,
                                                &IMIDICCSetting::EnableMIDI, kParamTypeBoolean, 0, 1, 0));
  allMIDI_->AddTo(midi);
  addControl(builder.CheckBox(*midi, nullptr, cell));
  // 5. Channel, 6. controller number.
  auto* channel =
      Keep(NewFieldParam<CIntWrapper>(setting, &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel,
                                      kParamTypeInteger, minChannel, 16, minChannel));
  learnChannel->SetTo(channel);
  allChannels_->AddTo(channel);
  addControl(builder.EditBox(*channel, cell));
  auto* number =
      Keep(NewFieldParam<CIntWrapper>(setting, &IMIDICCSetting::GetControlNumber,
                                      &IMIDICCSetting::SetControlNumber, kParamTypeInteger, 0, 127, 65));
  // With both targets set, a message on channel 3 with controller 74 puts 3 and 74 into this row's
  // setting while the row is learning.
  learnNumber->SetTo(number);
  addControl(builder.EditBox(*number, cell));
  // 7. Learn: exclusive among the rows, enabling the row's learn links.
  CCaptureParam& learn = NewInternalParam(kParamTypeBoolean, 0, 1, 0);
  // Both source and target: the row can release the others and be released by them.
  exclusiveLearn_->AddFrom(&learn);
  exclusiveLearn_->AddTo(&learn);
  // Not reversed, unlike the use-default link: a learn flag of 1 enables both learn links and 0
  // disables them. It is not modify-only, so the flag's initial 0 also counts.
  CMultiLink& rowLink = NewMultiLink(false);
  rowLink.AddFrom(&learn);
  rowLink.AddTo(learnChannelEnable);
  rowLink.AddTo(learnNumberEnable);
  addControl(builder.CheckBox(learn, "Learn", cell));
  // 8. Two gaps.
  AddCentred(table, CPageBuilder::Empty());
  AddCentred(table, CPageBuilder::Empty());
  // 9. Response curve.
  auto* curve = Keep(NewFieldParam<CCurveWrapper>(
      setting, &IMIDICCSetting::GetValueCurve, &IMIDICCSetting::SetValueCurve, kParamTypeInteger, 0, 12, 6));
  allCurves_->AddTo(curve);
  addControl(builder.CurveList(*curve, output_, cell));
  // 10. Range.
  const std::string paramName = name != nullptr ? name : "";
  auto* minimum =
      Keep(new CRealWrapper(setting, &IMIDICCSetting::GetMin, &IMIDICCSetting::SetMin, nullptr, nullptr));
  // Each bound takes over the parameter's own info, with a prefixed name: "Gain" gives "Min Gain"
  // and "Max Gain".
  CopyParamInfo(minimum->GetWritableInfo(), info, ("Min " + paramName).c_str(), info.GetMin());
  auto* maximum =
      Keep(new CRealWrapper(setting, &IMIDICCSetting::GetMax, &IMIDICCSetting::SetMax, nullptr, nullptr));
  CopyParamInfo(maximum->GetWritableInfo(), info, ("Max " + paramName).c_str(), info.GetMax());
  // Minimum before maximum, as in the last two headings.
  for (CRealWrapper* bound : {minimum, maximum}) {
    auto& text = builder.ValueText(*bound, info, true, cell);
    AddCentred(table, cell);
    LinkToUseDefault(text, *useDefaultLink_);
  }
}

void CMIDICCSettingsPane::OnWidgetDestroy(GUI::IEvent const& event) {
  // The links and controls go before the base handles the event.
  CleanUp();
  CWidgetEventsTarget::OnWidgetDestroy(event);
}

}  // namespace Omber::Audio::Plugin
