/*
 * Runs the pop-up menus through which a plug-in control learns, drops and edits its MIDI
 * assignment. Execute in either command builds a menu, lets the user pick and switches on the
 * returned index, so the order of the AddItem calls and the case numbers must stay in step. The
 * chosen case changes the borrowed setting, whose change event runs the dirty command registered
 * in the constructor. A non-null learner is the only record that learning is on. The setup dialog
 * is made on first use and kept until the command dies.
 */
#include <Omber/Audio/PluginDialogs/MIDILearnCommands.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/PopupMenu.h>

namespace Omber::Audio::Plugin {

namespace {

// Begins a gesture on construction and ends it on destruction.
class CGesture {
 public:
  explicit CGesture(Core::ICapture& capture) : capture_(capture) { capture_.BeginCapture(); }
  ~CGesture() { capture_.EndCapture(); }
  CGesture(const CGesture&) = delete;
  CGesture& operator=(const CGesture&) = delete;

 private:
  Core::ICapture& capture_;
};

int PopupAtMouse(GUI::CPopupMenu& menu, GUI::IWidget& widget) {
  return menu.Popup(widget, GUI::OSUtils::GetMouseCursorPosition(widget.GetOSRef()));
}

}  // namespace

void ShowSetupDialog(CSetupDialogBase& dialog, GUI::IWidget& owner) {
  // An open panel skips creation but is still raised and moved to the mouse. A new one is created
  // hidden and shown last, so it does not appear before it has been moved.
  if (!dialog.IsOpened()) {
    dialog.Show(false);
    dialog.Create(owner);
  }
  dialog.BringToTopMost();
  dialog.MoveTo(GUI::OSUtils::GetMouseCursorPosition(owner.GetOSRef()));
  dialog.Show(true);
}

CMIDIAutomSetupCommand::CMIDIAutomSetupCommand(GUI::IWidget& widget, IMIDICCSetting& setting,
                                               IConstMIDICCMessage& lastMessage,
                                               const DataModel::Objects::IConstParamInfo& paramInfo,
                                               Core::ICapture& capture, Core::TIValue<bool>* useDefault,
                                               bool output, Core::ICommand& dirty,
                                               Core::ICommand& allControls)
    : widget_(widget),
      setting_(setting),
      lastMessage_(lastMessage),
      paramInfo_(paramInfo),
      capture_(capture),
      useDefault_(useDefault),
      output_(output),
      dirty_(dirty),
      allControls_(allControls),
      dialogCapture_(this, &CMIDIAutomSetupCommand::OnDialogCapture) {
  // The command holds these objects by reference or pointer only, so the destructor has to take
  // back each registration made here.
  setting_.GetSettingChangedEvent().AddListener(dirty_);
  if (useDefault_ != nullptr) useDefault_->GetValueChangedEvent().AddListener(dirty_);
}

CMIDIAutomSetupCommand::~CMIDIAutomSetupCommand() {
  // dialogCapture_ is declared after dialog_ and would be destroyed before it, so the listener is
  // removed by hand while both exist. The learner and dialog, which were given setting_, go next,
  // and the dirty listeners last.
  if (dialog_ != nullptr) dialog_->GetUserCaptureEvent().RemoveListener(dialogCapture_);
  learner_.reset();
  dialog_.reset();
  setting_.GetSettingChangedEvent().RemoveListener(dirty_);
  if (useDefault_ != nullptr) useDefault_->GetValueChangedEvent().RemoveListener(dirty_);
}

void CMIDIAutomSetupCommand::Execute() {
  CGesture gesture(capture_);
  GUI::CPopupMenu menu;
  menu.AddItem("MIDI Learn", nullptr);
  menu.AddItem("MIDI Unlearn", nullptr);
  menu.AddItem(output_ ? "Enable Automation Output" : "Enable Automation", nullptr);
  menu.AddItem(output_ ? "Control Output Settings..." : "Control Settings...", nullptr);
  menu.AddItem(output_ ? "All Controls Output Settings..." : "All Controls Settings...", nullptr);
  menu.CheckItem(0, learner_ != nullptr);
  menu.CheckItem(2, setting_.IsAutomationEnabled());
  // For an input the item is greyed, yet its tick still shows whether automation is enabled.
  menu.EnableItem(2, output_);
  switch (PopupAtMouse(menu, widget_)) {
    case 0:
      if (learner_ != nullptr) {
        // Picking "MIDI Learn" a second time only ends learning; MIDI stays enabled until "MIDI
        // Unlearn" is chosen.
        learner_.reset();
      } else {
        learner_ = std::make_unique<CMIDILearner>(lastMessage_, setting_, false);
        learner_->Enable(true);
        if (useDefault_ != nullptr) useDefault_->SetValue(false);
        setting_.EnableMIDI(true);
      }
      break;
    case 1:
      learner_.reset();
      setting_.EnableMIDI(false);
      break;
    case 2:
      if (useDefault_ != nullptr) useDefault_->SetValue(false);
      setting_.EnableAutomation(!setting_.IsAutomationEnabled());
      break;
    case 3:
      OpenDialog();
      break;
    case 4:
      allControls_.Execute();
      break;
    default:
      break;
  }
}

void CMIDIAutomSetupCommand::OpenDialog() {
  // The listener is added only when the dialog is made, so reopening the panel does not register
  // it twice.
  if (dialog_ == nullptr) {
    dialog_ = std::make_unique<CGUIControlSetupDialog>(setting_, lastMessage_, paramInfo_, capture_, output_);
    dialog_->GetUserCaptureEvent().AddListener(dialogCapture_);
  }
  ShowSetupDialog(*dialog_, widget_);
}

void CMIDIAutomSetupCommand::OnDialogCapture() {
  if (useDefault_ == nullptr) return;
  // Execute's capture ends when Execute returns, so a gesture begun later in the panel needs one
  // of its own around this change.
  CGesture gesture(capture_);
  useDefault_->SetValue(false);
}

CMIDITriggerSetupCommand::CMIDITriggerSetupCommand(GUI::IWidget& widget, IMIDIActionTriggerSetting& setting,
                                                   IConstMIDICCMessage& lastMessage, const char* name,
                                                   Core::ICapture& capture, Core::ICommand& dirty)
    : widget_(widget),
      setting_(setting),
      lastMessage_(lastMessage),
      name_(name),
      capture_(capture),
      dirty_(dirty) {
  setting_.GetSettingChangedEvent().AddListener(dirty_);
}

CMIDITriggerSetupCommand::~CMIDITriggerSetupCommand() {
  learner_.reset();
  dialog_.reset();
  setting_.GetSettingChangedEvent().RemoveListener(dirty_);
}

void CMIDITriggerSetupCommand::Execute() {
  CGesture gesture(capture_);
  GUI::CPopupMenu menu;
  menu.AddItem("MIDI Learn", nullptr);
  menu.AddItem("MIDI Unlearn", nullptr);
  // This menu has no automation item, so the settings entry is index 2 here but 3 in the parameter
  // menu.
  menu.AddItem("Control Settings...", nullptr);
  menu.CheckItem(0, learner_ != nullptr);
  switch (PopupAtMouse(menu, widget_)) {
    case 0:
      if (learner_ != nullptr) {
        learner_.reset();
      } else {
        learner_ = std::make_unique<CMIDITriggerLearner>(lastMessage_, setting_, false);
        learner_->Enable(true);
        setting_.EnableMIDI(true);
      }
      break;
    case 1:
      learner_.reset();
      setting_.EnableMIDI(false);
      break;
    case 2:
      // The title pointer comes from name_, which outlives the dialog because the destructor
      // resets dialog_ first.
      if (dialog_ == nullptr)
        dialog_ =
            std::make_unique<CGUIActionTriggerSetupDialog>(setting_, lastMessage_, name_.GetChar(), capture_);
      ShowSetupDialog(*dialog_, widget_);
      break;
    default:
      break;
  }
}

}  // namespace Omber::Audio::Plugin
