#pragma once
// The floating panels in which the user ties one control to MIDI: the
// control setup panel of a parameter (MIDI switch, channel, controller
// number, "Learn", response curve, value range and, for an output, the
// automation switch) and the action trigger setup panel of a command such as
// "Next Preset" (MIDI switch, channel, controller number, "Learn"). Both are
// built in code when their window is created and edit their setting in
// place: no OK or Cancel, every change reaches the setting at once.
//
// A change of the setting made on another thread (a state restored by the
// host, a learner driven by the MIDI thread) reaches the open panel's
// controls through a post to the panel's thread.
//
// The opener supplies a capture: a user gesture on any control of the panel
// begins it, then notifies the user-capture event; the gesture's end ends it.
//
// Thread safety: GUI thread only, except for the setting's changes above.

#include <Omber/Audio/Plugin/MIDICCMessage.h>
#include <Omber/Audio/Plugin/MIDICCSetting.h>
#include <Omber/Audio/Plugin/MIDILearner.h>
#include <Omber/Audio/PluginDialogs/SetupControls.h>
#include <Omber/Core/CharString.h>
#include <Omber/GUI/Native/NativeWindow.h>
#include <Omber/GUI/WidgetEventsTarget.h>
#include <Omber/Layout/GroupLayoutCell.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Omber::GUI {
class CWidgetLayoutCell;
}
namespace Omber::Layout {
class CTableLayoutCell;
}

namespace Omber::Audio::Plugin {

// What both panels share: the window, the panel's parameter objects by id,
// the root adapter, the created controls and the capture forwarding.
class CSetupDialogBase : public GUI::CWindow, public GUI::CWidgetEventsTarget {
 public:
  ~CSetupDialogBase() override;
  CSetupDialogBase(const CSetupDialogBase&) = delete;
  CSetupDialogBase& operator=(const CSetupDialogBase&) = delete;

  // A titled, closable utility panel without minimise and zoom buttons.
  bool CreateWithOSRef(objc_object* owner) override;
  GUI::IWidgetEventsTarget& GetWindowEventsHandler() override { return *this; }
  bool OnWidgetCreate(GUI::IWindowCreateEvent const& event) override;
  void OnWidgetDestroy(GUI::IEvent const& event) override;

  // Learning off, captures unregistered, controls deleted.
  void CleanUp();
  void RegisterUserCaptureControl(Core::IConstCapture& control);
  void UnRegisterAllUserCaptures();
  // Notified when the user begins a gesture on any control of the panel.
  Core::CEventProvider& GetUserCaptureEvent() { return userCaptureEvent_; }

  // The panel's parameter object of that id, or null.
  DataModel::Controls::ICaptureParam* FindParam(const char* id) const;
  // The native controls of the open panel, in the order they were made.
  const std::vector<GUI::CWidget*>& GetControls() const { return widgets_; }
  // The adapter that hosts the controls and labels.
  GUI::CLightWidgetAdapter& GetRootAdapter() { return root_; }

 protected:
  CSetupDialogBase(IConstMIDICCMessage& message, Core::ICapture& capture, Core::IEnable& learner);

  // Adds a parameter object under an id, owned.
  void AddParam(const char* id, DataModel::Controls::ICaptureParam* param);
  // The event that the wrappers of `setting` report their changes on.
  Core::IEventProvider& RelayOf(Core::IEventProvider& settingEvent);

  virtual std::string BuildTitle() const = 0;
  // Adds the header cells and then the control cells to the table.
  virtual void BuildTable(Layout::CTableLayoutCell& table, SetupControls::CPageBuilder& builder) = 0;

  // The control of that id (a cell centred both ways, its capture
  // registered); nothing when the id is unknown.
  void AddCheckBox(Layout::IGroupLayoutCell& table, SetupControls::CPageBuilder& builder, const char* id,
                   const char* buttonTitle);
  void AddEditBox(Layout::IGroupLayoutCell& table, SetupControls::CPageBuilder& builder, const char* id);
  static void AddCentred(Layout::IGroupLayoutCell& table, Layout::ILayoutCell* cell);
  static void AddHeader(Layout::IGroupLayoutCell& table, Layout::ILayoutCell* cell);

  IConstMIDICCMessage& message_;
  Core::IEnable& learner_;

 private:
  void OnBegin() { capture_.BeginCapture(); }
  void OnEnd() { capture_.EndCapture(); }
  void OnNotify() { userCaptureEvent_.Notify(); }

  Core::ICapture& capture_;
  std::vector<std::unique_ptr<SetupControls::CThreadRelayEvent>> relays_;
  std::vector<std::pair<std::string, std::unique_ptr<DataModel::Controls::ICaptureParam>>> params_;
  GUI::CLightWidgetAdapter root_;
  std::vector<GUI::CWidget*> widgets_;
  std::unique_ptr<GUI::CWidgetLayoutCell> rootCell_;
  std::unique_ptr<GUI::CWidgetLayoutCell> adapterCell_;
  Core::TCommand<CSetupDialogBase> beginCommand_;
  Core::TCommand<CSetupDialogBase> endCommand_;
  std::vector<Core::IConstCapture*> userCaptureControls_;
  Core::CEventProvider userCaptureEvent_;
  Core::TCommand<CSetupDialogBase> notifyCommand_;
};

// The control setup panel of one input or output parameter. Its parameter
// objects: "automationEnabled" (output only), "midiEnabled", "channel",
// "number", "curve", "min", "max" and "learn".
class CGUIControlSetupDialog : public CSetupDialogBase {
 public:
  CGUIControlSetupDialog(IMIDICCSetting& setting, IConstMIDICCMessage& message,
                         const DataModel::Objects::IConstParamInfo& paramInfo, Core::ICapture& capture,
                         bool output);
  ~CGUIControlSetupDialog() override;

  CMIDILearner& GetLearner() { return learner_; }

 protected:
  std::string BuildTitle() const override;
  void BuildTable(Layout::CTableLayoutCell& table, SetupControls::CPageBuilder& builder) override;

 private:
  IMIDICCSetting& setting_;
  const DataModel::Objects::IConstParamInfo& paramInfo_;
  bool output_;
  CMIDILearner learner_;
};

// The setup panel of an action trigger. Its parameter objects:
// "midiEnabled", "channel", "number" and "learn".
class CGUIActionTriggerSetupDialog : public CSetupDialogBase {
 public:
  CGUIActionTriggerSetupDialog(IMIDIActionTriggerSetting& setting, IConstMIDICCMessage& message,
                               const char* name, Core::ICapture& capture);
  ~CGUIActionTriggerSetupDialog() override;

  CMIDITriggerLearner& GetLearner() { return learner_; }

 protected:
  std::string BuildTitle() const override;
  void BuildTable(Layout::CTableLayoutCell& table, SetupControls::CPageBuilder& builder) override;

 private:
  IMIDIActionTriggerSetting& setting_;
  Core::CCharString name_;
  CMIDITriggerLearner learner_;
};

}  // namespace Omber::Audio::Plugin
