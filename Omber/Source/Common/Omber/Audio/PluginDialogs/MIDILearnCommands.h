#pragma once
// The commands behind a control's MIDI learn pop-up menu. The editor makes
// one per skin id "Show_dsp.input<N>_ControlSetup" and
// "Show_dsp.output<N>_ControlSetup" (a parameter: CMIDIAutomSetupCommand) and
// "Show_NextPreset_ControlSetup" / "Show_PreviousPreset_ControlSetup" (a
// preset trigger: CMIDITriggerSetupCommand), wraps it in an action that owns
// it, and keeps the action until the skin is rebuilt or the editor
// disconnects.
//
// Execute pops the menu up over the skin widget at the mouse position and
// performs the chosen item, the whole use bracketed as one gesture of the
// skin's capture: "MIDI Learn" (toggles learning from the last controller
// message; starting it enables MIDI), "MIDI Unlearn" (stops learning,
// disables MIDI), for a parameter the automation switch (enabled for an
// output only), the setup panel ("Control Settings..." / "Control Output
// Settings..."), and the preset settings on the controls tab ("All Controls
// ..."). Learning, the automation switch and any gesture in the setup panel
// make the preset stop following the default MIDI settings.
//
// Every change of the setting, from any source, runs the editor's dirty
// command.
//
// Thread safety: editor (GUI) thread only; the last message must be the
// editor's timer-refreshed proxy, so that learning writes on that thread.

#include <Omber/Audio/Plugin/MIDICCMessage.h>
#include <Omber/Audio/Plugin/MIDICCSetting.h>
#include <Omber/Audio/Plugin/MIDILearner.h>
#include <Omber/Audio/PluginDialogs/ControlSetupDialog.h>
#include <Omber/Core/Capture.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Value.h>
#include <Omber/GUI/WidgetBase.h>

#include <memory>

namespace Omber::Audio::Plugin {

class CMIDIAutomSetupCommand : public virtual Core::ICommand {
 public:
  // Nothing is owned; `useDefault` may be null.
  CMIDIAutomSetupCommand(GUI::IWidget& widget, IMIDICCSetting& setting, IConstMIDICCMessage& lastMessage,
                         const DataModel::Objects::IConstParamInfo& paramInfo, Core::ICapture& capture,
                         Core::TIValue<bool>* useDefault, bool output, Core::ICommand& dirty,
                         Core::ICommand& allControls);
  ~CMIDIAutomSetupCommand() override;
  CMIDIAutomSetupCommand(const CMIDIAutomSetupCommand&) = delete;
  CMIDIAutomSetupCommand& operator=(const CMIDIAutomSetupCommand&) = delete;

  void Execute() override;
  // The user began a gesture in the setup panel.
  void OnDialogCapture();

  bool IsLearning() const { return learner_ != nullptr; }
  CGUIControlSetupDialog* GetDialog() const { return dialog_.get(); }

 private:
  void OpenDialog();

  GUI::IWidget& widget_;
  IMIDICCSetting& setting_;
  IConstMIDICCMessage& lastMessage_;
  const DataModel::Objects::IConstParamInfo& paramInfo_;
  Core::ICapture& capture_;
  Core::TIValue<bool>* useDefault_;
  bool output_;
  std::unique_ptr<CMIDILearner> learner_;
  std::unique_ptr<CGUIControlSetupDialog> dialog_;
  Core::ICommand& dirty_;
  Core::ICommand& allControls_;
  Core::TCommand<CMIDIAutomSetupCommand> dialogCapture_;
};

class CMIDITriggerSetupCommand : public virtual Core::ICommand {
 public:
  // `name` ("Next Preset", "Previous Preset") titles the setup panel.
  CMIDITriggerSetupCommand(GUI::IWidget& widget, IMIDIActionTriggerSetting& setting,
                           IConstMIDICCMessage& lastMessage, const char* name, Core::ICapture& capture,
                           Core::ICommand& dirty);
  ~CMIDITriggerSetupCommand() override;
  CMIDITriggerSetupCommand(const CMIDITriggerSetupCommand&) = delete;
  CMIDITriggerSetupCommand& operator=(const CMIDITriggerSetupCommand&) = delete;

  void Execute() override;

  bool IsLearning() const { return learner_ != nullptr; }
  CGUIActionTriggerSetupDialog* GetDialog() const { return dialog_.get(); }

 private:
  GUI::IWidget& widget_;
  IMIDIActionTriggerSetting& setting_;
  IConstMIDICCMessage& lastMessage_;
  Core::CCharString name_;
  Core::ICapture& capture_;
  std::unique_ptr<CMIDITriggerLearner> learner_;
  std::unique_ptr<CGUIActionTriggerSetupDialog> dialog_;
  Core::ICommand& dirty_;
};

// Shows a setup panel: created over `owner` when not open, then brought to
// the top-most level at the mouse position and shown.
void ShowSetupDialog(CSetupDialogBase& dialog, GUI::IWidget& owner);

}  // namespace Omber::Audio::Plugin
