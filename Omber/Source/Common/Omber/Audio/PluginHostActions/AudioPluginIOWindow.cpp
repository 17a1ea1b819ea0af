/*
 * Builds and runs a modal dialog that edits a processor's pin map in place. The two count lists
 * and the mute box write to the map through value wrappers, while each pin list writes through a
 * command that carries its pin number. A changed count comes back as an event that shows or hides
 * pin rows and refills the pin lists from the map. The pin lists and buttons live as long as the
 * window object, but the layout cells and other widgets exist only between OnWidgetCreate and
 * CleanUp. Closing is posted to the window's thread and leaves its outcome in result_.
 */
#include <Omber/Audio/PluginHostActions/AudioPluginIOWindow.h>
#include <Omber/Core/CharString.h>
#include <Omber/DataModel/GUIWidgets/SysParamControls.h>
#include <Omber/GUI/DefaultButtonManager.h>
#include <Omber/GUI/LightWidgetLayoutCell.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/WidgetUtils.h>
#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/GUI/SystemColors.h>
#include <Omber/GUI/WidgetLayoutCell.h>
#include <Omber/Graphics/SimpleDrawers.h>
#include <Omber/Layout/GroupLayoutCell.h>
#include <Omber/Layout/LayoutOptions.h>

#include <string>

namespace Omber::Audio::PluginHost {

using DataModel::GUIWidgets::CGUISysParamDropDownList;
using DataModel::Objects::CParamInfo;

namespace {

// Pin rows of one column flow into further columns beyond this height.
constexpr int kPinListMaxHeight = 420;
constexpr int kListWidth = 140;

// A flex of 0 is not passed on, so the option keeps its own default.
Layout::CLayoutOptions Aligned(Core::Align::EHAlign h, Core::Align::EVAlign v, float flex = 0.0f) {
  Layout::CLayoutOptions options;
  options.SetHAlign(h);
  options.SetVAlign(v);
  if (flex != 0.0f) options.SetFlexValue(flex);
  return options;
}

Layout::CLayoutOptions Centred() {
  return Aligned(Core::Align::kHCenter, Core::Align::kVCenter);
}

// The reference is to a new heap object: the receiver has to take ownership, as the root adapter
// does with kOwned. The widget in turn owns the drawer.
GUI::ILightWidget& NewBackground() {
  auto* drawer =
      new Graphics::CColorDrawer(GUI::OSUtils::GetSystemColor(GUI::OSUtils::kControlBackgroundColor), false);
  return *new GUI::LightWidgets::CGraphicsLightWidget(*drawer, Core::kOwned);
}

std::string Format(const char* format, int value) {
  Core::CCharString text;
  text.PrintF(format, value);
  return text.GetChar();
}

}  // namespace

// Runs the pin's handler with its index.
class CAudioPluginIOWindow::CPinCommand : public virtual Core::ICommand {
 public:
  CPinCommand(CAudioPluginIOWindow& window, bool input, int pin)
      : window_(window), input_(input), pin_(pin) {}
  void Execute() override {
    if (input_)
      window_.OnInputMappingChanged(pin_);
    else
      window_.OnOutputMappingChanged(pin_);
  }

 private:
  // A plain reference is enough here: the window owns its pin commands and removes them from the
  // lists in its destructor.
  CAudioPluginIOWindow& window_;
  bool input_;
  int pin_;
};

// "Ok" or "Cancel" from the window's thread, after the click's notification;
// nothing once the window object is gone.
class CAudioPluginIOWindow::CDeferred : public virtual Core::ICommand {
 public:
  CDeferred(std::weak_ptr<CAudioPluginIOWindow*> window, bool ok) : window_(std::move(window)), ok_(ok) {}
  void Execute() override {
    // The shared pointer owns only a cell holding the window's address, not the window. Locking it
    // therefore tests whether the destructor has begun and does not prolong the window's life.
    const std::shared_ptr<CAudioPluginIOWindow*> window = window_.lock();
    if (window == nullptr) return;
    if (ok_)
      (*window)->OnOkButton();
    else
      (*window)->OnCancelButton();
  }

 private:
  std::weak_ptr<CAudioPluginIOWindow*> window_;
  bool ok_;
};

// Pin lists are created here, one for each pin the processor's process info reports, and filled
// only once the native window exists. The map and the processor are kept by reference.
CAudioPluginIOWindow::CAudioPluginIOWindow(DSP::CProcessorIOMap& map,
                                           const Plugin::IAudioProcessor& processor, int inputChannels,
                                           int outputChannels)
    : CWidgetEventsTarget(CWindow::GetWindowEventsHandler()),
      map_(map),
      processor_(processor),
      inputChannels_(inputChannels),
      outputChannels_(outputChannels),
      inputsCount_(map, &DSP::CProcessorIOMap::GetInputsCount, &DSP::CProcessorIOMap::SetInputsCount, nullptr,
                   nullptr),
      outputsCount_(map, &DSP::CProcessorIOMap::GetOutputsCount, &DSP::CProcessorIOMap::SetOutputsCount,
                    nullptr, nullptr),
      mute_(map, &DSP::CProcessorIOMap::GetMuteUnusedChannels, &DSP::CProcessorIOMap::SetMuteUnusedChannels,
            nullptr, nullptr),
      self_(std::make_shared<CAudioPluginIOWindow*>(this)) {
  const int inputPins = processor.GetProcessInfo().GetInputsInfo().GetCount();
  const int outputPins = processor.GetProcessInfo().GetOutputsInfo().GetCount();
  using DataModel::Objects::kParamTypeBoolean;
  using DataModel::Objects::kParamTypeInteger;
  // The count ranges from -1 to the number of pins, where -1 stands for "Automatic" and is also
  // the default. The count lists rely on this range for the order of their items.
  inputsCount_.GetWritableInfo().SetInfo(CParamInfo(kParamTypeInteger, -1, inputPins, -1, "Audio Inputs"));
  outputsCount_.GetWritableInfo().SetInfo(CParamInfo(kParamTypeInteger, -1, outputPins, -1, "Audio Outputs"));
  mute_.GetWritableInfo().SetInfo(CParamInfo(kParamTypeBoolean, 0, 1, 0, "Mute unused channels"));
  inputsCount_.GetValueChangedEvent().AddListener(inputsCountChanged_);
  outputsCount_.GetValueChangedEvent().AddListener(outputsCountChanged_);
  // List and command of a pin share the same index in their vectors; the destructor pairs them by
  // it when it removes the listeners.
  for (int pin = 0; pin < inputPins; ++pin) {
    inputLists_.push_back(std::make_unique<GUI::Widgets::CDropDownList>());
    inputPinCommands_.push_back(std::make_unique<CPinCommand>(*this, true, pin));
    inputLists_.back()->GetSelectionChangedEvent().AddListener(*inputPinCommands_.back());
  }
  for (int pin = 0; pin < outputPins; ++pin) {
    outputLists_.push_back(std::make_unique<GUI::Widgets::CDropDownList>());
    outputPinCommands_.push_back(std::make_unique<CPinCommand>(*this, false, pin));
    outputLists_.back()->GetSelectionChangedEvent().AddListener(*outputPinCommands_.back());
  }
  okButton_.SetTitle("Ok");
  cancelButton_.SetTitle("Cancel");
  GetDefaultButtonManager().Add(okButton_);
  okButton_.GetClickEvent().AddListener(okClicked_);
  cancelButton_.GetClickEvent().AddListener(cancelClicked_);
  SetCloseOnEsc(true);
}

CAudioPluginIOWindow::~CAudioPluginIOWindow() {
  // This comes first so that an "Ok" or "Cancel" still waiting in the thread's queue finds no
  // window and does nothing.
  self_.reset();
  // The native window has to go while the members its destroy handler uses are still alive.
  if (GetOSRef() != nullptr) Destroy();
  GetDefaultButtonManager().RemoveAll();
  okButton_.GetClickEvent().RemoveListener(okClicked_);
  cancelButton_.GetClickEvent().RemoveListener(cancelClicked_);
  // The listener commands are declared after the count wrappers and so are destroyed before them;
  // without the removal the wrappers would briefly hold dead listeners.
  inputsCount_.GetValueChangedEvent().RemoveListener(inputsCountChanged_);
  outputsCount_.GetValueChangedEvent().RemoveListener(outputsCountChanged_);
  for (size_t pin = 0; pin < inputLists_.size(); ++pin)
    inputLists_[pin]->GetSelectionChangedEvent().RemoveListener(*inputPinCommands_[pin]);
  for (size_t pin = 0; pin < outputLists_.size(); ++pin)
    outputLists_[pin]->GetSelectionChangedEvent().RemoveListener(*outputPinCommands_[pin]);
  // Covers a window that was never created or is already destroyed. A second run does no harm,
  // because the first leaves null pointers and empty vectors.
  CleanUp();
}

bool CAudioPluginIOWindow::OpenModal(GUI::IWidget* parent) {
  // Reset for each opening, and set to true only by OnOkButton. Esc and the close box therefore
  // read as "Cancel" without any code of their own.
  result_ = false;
  const bool created = parent != nullptr ? Create(*parent) : Create(static_cast<objc_object*>(nullptr));
  if (!created) return false;
  GUI::WidgetUtils::CenterWindow(*this);
  Show(true);
  BringToTop();
  // Blocks until the window closes, so result_ is final on the next line.
  DoModal(true);
  return result_;
}

bool CAudioPluginIOWindow::CreateWithOSRef(objc_object* owner) {
  return CreateDialogWindow(owner, 0);
}

// The text widget belongs to the root adapter, the returned cell to the caller, who passes it on
// to a group with kOwned. root_ must exist already.
Layout::ILayoutCell* CAudioPluginIOWindow::Label(const char* text) {
  auto* label = new GUI::LightWidgets::CTextLightWidget(true, true);
  label->text.SetValue(text);
  root_->GetLightWidget().AddWidget(*label, Core::kOwned, nullptr);
  return new GUI::CLightWidgetLayoutCell(*label, 0, 0, 0, Layout::kVertical);
}

Layout::ILayoutCell* CAudioPluginIOWindow::Native(GUI::CWidget& widget, bool owned) {
  // Pass owned as true for widgets made just for this opening: CleanUp deletes them. The pin lists
  // and buttons are members and pass false, or they would be deleted twice.
  if (owned) widgets_.push_back(&widget);
  widget.Create(static_cast<GUI::IWidget&>(*root_));
  return new GUI::CWidgetLayoutCell(widget, 0, 0, 0, Layout::kVertical);
}

// Only the width is fixed; the height stays what the control chose for itself.
CGUISysParamDropDownList* CAudioPluginIOWindow::CountList(CIntWrapper& wrapper) {
  auto* list = new CGUISysParamDropDownList(&wrapper, false);
  list->SetSize(Core::C2DSize(kListWidth, list->GetSize().height));
  return list;
}

// Builds a row for every pin, including those not in use, so that a later change of the count only
// has to switch rows on and off. The title cell and the rows are remembered for that purpose; the
// cell tree owns them.
Layout::ILayoutCell* CAudioPluginIOWindow::PinColumn(const char* title, bool inputs) {
  auto* column = new Layout::CGroupLayoutCell(0, 0, 0, 0, 4, Layout::kVertical);
  Layout::ILayoutCell* titleCell = Label(title);
  column->AddCell(titleCell, Centred(), Core::kOwned);
  (inputs ? inputTitle_ : outputTitle_) = titleCell;
  auto* pins = new Layout::CGroupLayoutCell(0, 0, 4, 4, 0, Layout::kVertical);
  pins->SetReflowable(true);
  pins->SetMaxSize(Core::C2DSize(-1, kPinListMaxHeight));
  auto& lists = inputs ? inputLists_ : outputLists_;
  auto& rows = inputs ? inputRows_ : outputRows_;
  rows.clear();
  for (size_t pin = 0; pin < lists.size(); ++pin) {
    auto* row = new Layout::CGroupLayoutCell(kListWidth, 0, 0, 0, 1, Layout::kHorizontal);
    // Keeps the row at kListWidth, so that the list with flex 1 takes whatever the number label
    // leaves free.
    row->SetAutoSizeX(false);
    // Pins count from 0 in the map but from 1 on screen: pin 0 reads "01.".
    row->AddCell(Label(Format("%02d.", static_cast<int>(pin) + 1).c_str()), Centred(), Core::kOwned);
    lists[pin]->Show(true);
    row->AddCell(Native(*lists[pin], false), Aligned(Core::Align::kHCenter, Core::Align::kVCenter, 1.0f),
                 Core::kOwned);
    pins->AddCell(row, Centred(), Core::kOwned);
    rows.push_back(row);
  }
  column->AddCell(pins, Centred(), Core::kOwned);
  return column;
}

bool CAudioPluginIOWindow::OnWidgetCreate(const GUI::IWindowCreateEvent& event) {
  CWidgetEventsTarget::OnWidgetCreate(event);
  GUI::IWidget* content = GetContentWidget();
  // Without a content widget there is nothing to build on; creation still counts as successful and
  // the window stays empty.
  if (content == nullptr) return true;
  rootCell_ = std::make_unique<GUI::CWidgetLayoutCell>(*content, 0, 0, 0, Layout::kVertical);
  rootCell_->SetAutoSize(true);
  root_ = std::make_unique<GUI::CLightWidgetAdapter>(NewBackground(), Core::kOwned);
  root_->Create(*content);
  auto* main = new GUI::CWidgetLayoutCell(*root_, 15, 10, 4, Layout::kVertical);
  main->SetAutoSize(true);
  rootCell_->AddCell(main, Layout::CLayoutOptions(), Core::kOwned);
  // Layout events stay off while the tree is built, and one AutoLayout at the end arranges
  // everything.
  rootCell_->EnableEvents(false);

  // The two count lists: "Automatic", then 0 to N pins.
  const Plugin::IAudioProcessor& processor = processor_;
  // Builds one labelled count row and stores its list in the matching member. It runs only after
  // root_ exists, since both the label and the list are created inside it.
  auto countRow = [&](const char* title, CIntWrapper& wrapper, bool inputs) {
    auto* row = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kHorizontal);
    Layout::ILayoutCell* label = Label(title);
    label->ForceWidth(Core::C2DSize(120, 0));
    row->AddCell(label, Centred(), Core::kOwned);
    CGUISysParamDropDownList* list = CountList(wrapper);
    row->AddCell(Native(*list, true), Centred(), Core::kOwned);
    const int pins = inputs ? static_cast<int>(inputLists_.size()) : static_cast<int>(outputLists_.size());
    const int count = inputs ? map_.GetInputsCount() : map_.GetOutputsCount();
    const DSP::IIOConfiguration& current = processor.GetCurrentIOConfiguration();
    const int automatic = inputs ? current.GetInputsInfo().GetCount() : current.GetOutputsInfo().GetCount();
    // The number in brackets is the count in the processor's current configuration. It is added
    // only when the map is on automatic: with -1 and two current inputs the item reads "Automatic
    // (2)", with a fixed count just "Automatic".
    list->AddString(count < 0 ? Format("Automatic (%d)", automatic).c_str() : "Automatic");
    // The items follow the wrapper's range from -1 upwards, so item k + 1 means k pins. Two input
    // pins give "Automatic", "0 Inputs", "1 Input" and "2 Inputs".
    for (int k = 0; k <= pins; ++k) {
      std::string text = Format(inputs ? "%d Inputs" : "%d Outputs", k);
      // One pin reads in the singular.
      if (k == 1) text.pop_back();
      list->AddString(text.c_str());
    }
    list->Invalidate();
    (inputs ? inputsCountList_ : outputsCountList_) = list;
    main->AddCell(row, Centred(), Core::kOwned);
  };
  countRow("Audio Inputs:", inputsCount_, true);
  countRow("Audio Outputs:", outputsCount_, false);
  // An empty group of height 8 serves as a gap.
  main->AddCell(new Layout::CGroupLayoutCell(0, 8, 0, 0, 0, Layout::kVertical), Centred(), Core::kOwned);

  auto* channels = new Layout::CGroupLayoutCell(0, 0, 0, 0, 4, Layout::kHorizontal);
  channels->AddCell(PinColumn("Input Channels", true), Aligned(Core::Align::kHCenter, Core::Align::kTop),
                    Core::kOwned);
  channels->AddCell(PinColumn("Output Channels", false), Aligned(Core::Align::kHCenter, Core::Align::kTop),
                    Core::kOwned);
  main->AddCell(channels, Centred(), Core::kOwned);
  // Needs the rows and titles that PinColumn has just stored. Hiding unused rows before the layout
  // lets the window open at its proper size.
  SetupAudioIOVisibility();
  SetupAudioIOLists();

  auto* muteRow = new Layout::CGroupLayoutCell(0, 0, 0, 0, 5, Layout::kHorizontal);
  muteRow->AddCell(Native(*new DataModel::GUIWidgets::CGUISysParamCheckBox(&mute_), true), Centred(),
                   Core::kOwned);
  muteRow->AddCell(Label("Mute unused channels"), Centred(), Core::kOwned);
  main->AddCell(muteRow, Centred(), Core::kOwned);
  main->AddCell(new Layout::CGroupLayoutCell(0, 4, 0, 0, 0, Layout::kVertical), Centred(), Core::kOwned);

  auto* buttons = new Layout::CGroupLayoutCell(0, 0, 0, 0, 5, Layout::kHorizontal);
  buttons->AddCell(Native(okButton_, false), Centred(), Core::kOwned);
  buttons->AddCell(Native(cancelButton_, false), Centred(), Core::kOwned);
  main->AddCell(buttons, Aligned(Core::Align::kRight, Core::Align::kVCenter), Core::kOwned);
  GetDefaultButtonManager().SetDefault(&okButton_);

  rootCell_->EnableEvents(true);
  rootCell_->AutoLayout();
  // From here on the layout follows later changes, such as rows shown or hidden by a new count.
  rootCell_->SetAutoRecompute(true, false);
  return true;
}

// Drops the content but keeps the pin lists and buttons, which the window object still owns.
void CAudioPluginIOWindow::OnWidgetDestroy(const GUI::IEvent& event) {
  CWidgetEventsTarget::OnWidgetDestroy(event);
  CleanUp();
}

void CAudioPluginIOWindow::CleanUp() {
  // The cells first: they still reach their widgets.
  rootCell_.reset();
  // These pointers led into the cell tree just deleted. As null or empty they make the display
  // queries answer false and the visibility update skip them.
  inputTitle_ = outputTitle_ = nullptr;
  inputRows_.clear();
  outputRows_.clear();
  inputsCountList_ = outputsCountList_ = nullptr;
  // The pin lists and buttons are children of root_ but outlive it, so they are detached before it
  // is destroyed.
  if (root_ != nullptr) root_->DetachChildren();
  for (GUI::CWidget* widget : widgets_) delete widget;
  widgets_.clear();
  root_.reset();
}

void CAudioPluginIOWindow::SetupAudioIOSelectors() {
  SetupAudioIOVisibility();
  SetupAudioIOLists();
}

// Pin p is shown when p is below the count: a count of 2 shows pins 0 and 1. Automatic is -1,
// which hides every row and both titles, just as 0 does.
void CAudioPluginIOWindow::SetupAudioIOVisibility() {
  const int inputs = map_.GetInputsCount();
  const int outputs = map_.GetOutputsCount();
  if (inputTitle_ != nullptr) inputTitle_->Display(inputs >= 1);
  if (outputTitle_ != nullptr) outputTitle_->Display(outputs >= 1);
  for (size_t pin = 0; pin < inputRows_.size(); ++pin)
    inputRows_[pin]->Display(static_cast<int>(pin) < inputs);
  for (size_t pin = 0; pin < outputRows_.size(); ++pin)
    outputRows_[pin]->Display(static_cast<int>(pin) < outputs);
}

void CAudioPluginIOWindow::SetupAudioIOLists() {
  // Refilling a list can raise its selection event. The flag makes the mapping handlers ignore it,
  // or rebuilding a list would overwrite the user's mapping with "None".
  filling_ = true;
  auto fill = [](GUI::Widgets::CDropDownList& list, int channels, int selected) {
    list.RemoveAll();
    list.AddString("None");
    for (int c = 1; c <= channels; ++c) list.AddString(Format("Channel %d", c).c_str());
    // The map counts channels from 0 and uses -1 for none, while item 0 is "None": channel 1
    // selects item 2, "Channel 2". A channel beyond the list shows as "None", for example channel
    // 3 when only two are offered, but the map keeps its value.
    const int item = selected + 1;
    list.SetSelectedItem(item >= 0 && item < list.GetCount() ? item : 0);
  };
  for (size_t pin = 0; pin < inputLists_.size(); ++pin)
    fill(*inputLists_[pin], inputChannels_, map_.GetInputForPin(static_cast<int>(pin)));
  for (size_t pin = 0; pin < outputLists_.size(); ++pin)
    fill(*outputLists_[pin], outputChannels_, map_.GetOutputForPin(static_cast<int>(pin)));
  filling_ = false;
}

void CAudioPluginIOWindow::OnInputMappingChanged(int pin) {
  if (filling_) return;
  // The reverse of the fill step: "None" is item 0 and stores -1, "Channel 2" is item 2 and stores
  // channel 1.
  map_.SetInputForPin(pin, inputLists_[static_cast<size_t>(pin)]->GetSelectedItem() - 1);
}

void CAudioPluginIOWindow::OnOutputMappingChanged(int pin) {
  if (filling_) return;
  map_.SetOutputForPin(pin, outputLists_[static_cast<size_t>(pin)]->GetSelectedItem() - 1);
}

// Destroying the window inside the click would remove the button while it is still notifying its
// listeners, so the work is queued. The invoker owns the command.
void CAudioPluginIOWindow::PostOk() {
  GetThreadInvoker().InvokeLater(*new CDeferred(self_, true), Core::kOwned);
}

void CAudioPluginIOWindow::PostCancel() {
  GetThreadInvoker().InvokeLater(*new CDeferred(self_, false), Core::kOwned);
}

void CAudioPluginIOWindow::OnOkButton() {
  // Set before Destroy, because OpenModal reads it as soon as the modal loop ends.
  result_ = true;
  Destroy();
}

void CAudioPluginIOWindow::OnCancelButton() {
  result_ = false;
  Destroy();
}

// False for a pin out of range, and for every pin while the window is closed, since the row vector
// is then empty.
bool CAudioPluginIOWindow::IsInputRowDisplayed(int pin) const {
  return pin >= 0 && pin < static_cast<int>(inputRows_.size()) &&
         inputRows_[static_cast<size_t>(pin)]->GetDisplay();
}

bool CAudioPluginIOWindow::IsInputTitleDisplayed() const {
  return inputTitle_ != nullptr && inputTitle_->GetDisplay();
}

}  // namespace Omber::Audio::PluginHost
