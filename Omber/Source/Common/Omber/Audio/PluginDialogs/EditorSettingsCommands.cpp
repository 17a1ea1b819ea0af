/*
 * Runs the modal dialogs for the global settings and the current preset's settings and applies
 * their result, and also resets the preset's MIDI settings and sets the program change channel.
 * Both dialogs edit local collections and values; only acceptance writes them back, to the stored
 * defaults in one case and to the instance in the other. Each dialog is created hidden, given its
 * remembered state, shown and run. Its state is then kept for the next opening, even after a
 * cancel.
 */
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/Plugin/AudioPluginDefaultSettings.h>
#include <Omber/Audio/Plugin/MIDIController.h>
#include <Omber/Audio/PluginDialogs/EditorSettingsCommands.h>
#include <Omber/Containers/Collection.h>
#include <Omber/DataModel/CaptureText.h>
#include <Omber/GUI/Native/WidgetUtils.h>
#include <Omber/System/FileUtils.h>

#include <cstring>

namespace Omber::Audio::Plugin {

namespace {

using Settings = CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting>;
using TParam = CPluginSettingsDialog::TParam;

// The connections' parameters seen read-only.
class CConstParams : public Containers::IVector<TParam> {
 public:
  explicit CConstParams(Connections::Params* params) : params_(params) {}
  // Without a parameter list the view counts as empty. Item makes no check of its own, so it must
  // be called only with an index below this count.
  int GetCount() const override { return params_ != nullptr ? params_->GetCount() : 0; }
  const TParam& Item(int index) const override { return params_->Item(index); }
  TParam& Item(int index) override { return params_->Item(index); }

 private:
  Connections::Params* params_;
};

std::string Owned(char* text) {
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

}  // namespace

// The chosen skin wins while its file is still on disk; an empty or vanished path falls back to
// the factory skin.
std::string CEditorSettingsCommands::GlobalSkinPath(const IAudioPluginDefaultSettings& defaults) {
  char* path = nullptr;
  defaults.GetSkinPath(path);
  std::string skin = Owned(path);
  if (!skin.empty() && System::FileUtils::FileExists(skin.c_str())) return skin;
  defaults.GetFactorySkinPath(path);
  return Owned(path);
}

std::string CEditorSettingsCommands::Title(const char* what) const {
  std::string title;
  const DSP::IConstFilterProductInfo* info = host_.GetConnections().GetFXInfo();
  // A product named "Echo" gives "Echo Global Settings"; without product info or a name the title
  // is just the given text.
  if (info != nullptr && info->GetName() != nullptr) title = std::string(info->GetName()) + " ";
  return title + what;
}

bool CEditorSettingsCommands::EditGlobalSettings() {
  const IPluginGUIConnections& connections = host_.GetConnections();
  IAudioPluginDefaultSettings* defaults = connections.GetDefaultSettings();
  // False stands for a dialog that could not be opened as well as for one that was cancelled.
  if (defaults == nullptr) return false;
  CConstParams inputParams(connections.GetInputParams());
  CConstParams outputParams(connections.GetOutputParams());
  // The collections get one setting for each parameter before the defaults fill them.
  Settings inputs(inputParams.GetCount());
  Settings outputs(outputParams.GetCount());
  defaults->GetInputCCSettings(inputs);
  defaults->GetOutputCCSettings(outputs);
  Core::TValue<double> rate(defaults->GetOutputRefreshRate());
  DataModel::CCaptureText skin(GlobalSkinPath(*defaults).c_str());
  // Used as the message source when there is no MIDI controller. It is declared before the proxy,
  // so it outlives it.
  CMIDICCMessage noMessage;
  IMIDIController* controller = connections.GetMIDIController();
  CConstMIDICCMessageTimerProxy message(controller != nullptr ? controller->GetLastCCMessage() : noMessage,
                                        host_.GetTimer());

  // The global dialog gets the refresh rate and none of the three preset switches; the preset
  // dialog passes the reverse.
  CPluginSettingsDialog dialog(message, skin, inputParams, inputs, outputParams, outputs, &rate, nullptr,
                               nullptr, nullptr);
  dialog.EnableSkinOptions(host_.AreSkinsEnabled());
  // The window stays hidden until its title, position and remembered state are set, so the user
  // does not see it change.
  dialog.Show(false);
  if (!dialog.Create(host_.GetOwnerWindow())) return false;
  dialog.SetTitle(Title("Global Settings").c_str());
  GUI::WidgetUtils::CenterWindow(dialog);
  dialog.DeSerializeFrom(globalState_);
  dialog.Show(true);
  // The hook, when set, gets the dialog after it is shown and before DoModal blocks.
  if (hook_) hook_(dialog);
  const bool accepted = dialog.DoModal();
  if (accepted) {
    defaults->SetInputCCSettings(inputs);
    defaults->SetOutputCCSettings(outputs);
    defaults->SetSkinPath(skin.GetValue());
    defaults->SetOutputRefreshRate(rate.GetValue());
    // Saving comes after all four setters, so one save covers the whole dialog.
    defaults->Save();
    const char* current = host_.GetCurrentSkinPath();
    // The open editor reloads only if it follows the global skin, the path really differs and a
    // native view exists. A preset with a skin of its own keeps it.
    if (host_.UsesGlobalSkin() && std::strcmp(skin.GetValue(), current != nullptr ? current : "") != 0 &&
        host_.HasNativeView()) {
      host_.ReloadSkin(skin.GetValue());
      host_.MarkChangedSinceLastPreset();
      host_.AddUndoItem();
    }
  }
  // The old state is emptied first, so the new one replaces it.
  globalState_.Empty();
  dialog.SerializeTo(globalState_);
  return accepted;
}

bool CEditorSettingsCommands::DoEditPresetSettings(int tab) {
  const IPluginGUIConnections& connections = host_.GetConnections();
  IMIDIController* controller = connections.GetMIDIController();
  // The preset's control settings live in the controller, so without one there is nothing to edit.
  if (controller == nullptr) return false;
  IAudioPluginDefaultSettings* defaults = connections.GetDefaultSettings();
  Settings inputs(controller->GetInputCCSettings());
  Settings outputs(controller->GetOutputCCSettings());
  Core::TIValue<bool>* instanceInput = connections.GetUseDefaultMIDIInput();
  Core::TIValue<bool>* instanceOutput = connections.GetUseDefaultMIDIOutput();
  // A switch the instance does not have reads as false, and it is not written back later.
  Core::TValue<bool> useDefaultInput(instanceInput != nullptr && instanceInput->GetValue());
  Core::TValue<bool> useDefaultOutput(instanceOutput != nullptr && instanceOutput->GetValue());
  Core::TValue<bool> useGlobalSkin(host_.UsesGlobalSkin());
  const char* current = host_.GetCurrentSkinPath();
  DataModel::CCaptureText skin(current);
  CConstMIDICCMessageTimerProxy message(controller->GetLastCCMessage(), host_.GetTimer());
  CConstParams inputParams(connections.GetInputParams());
  CConstParams outputParams(connections.GetOutputParams());

  CPluginSettingsDialog dialog(message, skin, inputParams, inputs, outputParams, outputs, nullptr,
                               &useGlobalSkin, &useDefaultInput, &useDefaultOutput);
  dialog.EnableSkinOptions(host_.AreSkinsEnabled());
  dialog.Show(false);
  GUI::IWidget* owner = host_.GetSkinWidget();
  if (owner == nullptr || !dialog.Create(*owner)) return false;
  dialog.SetTitle(Title("Current Preset Settings").c_str());
  GUI::WidgetUtils::CenterWindow(dialog);
  dialog.DeSerializeFrom(presetState_);
  // This follows the restore, so a requested tab wins over the remembered one; a negative tab
  // keeps the remembered one.
  if (tab >= 0) dialog.SetTabIndex(tab);
  dialog.Show(true);
  if (hook_) hook_(dialog);
  const bool accepted = dialog.DoModal();
  if (accepted) {
    // With the defaults chosen, edits made in the input list are dropped and the controller is
    // filled from the stored defaults instead. The output list is treated the same way.
    if (useDefaultInput.GetValue()) {
      if (defaults != nullptr) defaults->GetInputCCSettings(controller->GetInputCCSettings());
    } else {
      CopySettings(inputs, controller->GetInputCCSettings());
    }
    if (useDefaultOutput.GetValue()) {
      if (defaults != nullptr) defaults->GetOutputCCSettings(controller->GetOutputCCSettings());
    } else {
      CopySettings(outputs, controller->GetOutputCCSettings());
    }
    if (instanceInput != nullptr) instanceInput->SetValue(useDefaultInput.GetValue());
    if (instanceOutput != nullptr) instanceOutput->SetValue(useDefaultOutput.GetValue());
    host_.SetUseGlobalSkin(useGlobalSkin.GetValue());
    // The path the editor is to show: the global skin when that switch is on and defaults exist,
    // otherwise the path edited in the dialog.
    const std::string shown = useGlobalSkin.GetValue() && defaults != nullptr ? GlobalSkinPath(*defaults)
                                                                              : std::string(skin.GetValue());
    // The current path is asked for again after the switch is set, rather than reusing the pointer
    // read before the dialog ran.
    current = host_.GetCurrentSkinPath();
    if (shown != (current != nullptr ? current : "") && host_.HasNativeView())
      host_.ReloadSkin(shown.c_str());
    // These run on every acceptance, even if nothing was edited, and add one undo item for the
    // dialog as a whole.
    host_.MarkChangedSinceLastPreset();
    host_.AddUndoItem();
    host_.NotifyModified();
  }
  presetState_.Empty();
  dialog.SerializeTo(presetState_);
  return accepted;
}

void CEditorSettingsCommands::ResetPresetMIDISettings() {
  const IPluginGUIConnections& connections = host_.GetConnections();
  IMIDIController* controller = connections.GetMIDIController();
  IAudioPluginDefaultSettings* defaults = connections.GetDefaultSettings();
  if (controller != nullptr && defaults != nullptr) {
    // The stored defaults are written straight into the controller's own collections, with no
    // dialog or copy in between.
    defaults->GetInputCCSettings(controller->GetInputCCSettings());
    defaults->GetOutputCCSettings(controller->GetOutputCCSettings());
  }
  if (Core::TIValue<bool>* input = connections.GetUseDefaultMIDIInput()) input->SetValue(true);
  if (Core::TIValue<bool>* output = connections.GetUseDefaultMIDIOutput()) output->SetValue(true);
  host_.AddUndoItem();
}

// The presets menu passes -1 for disabled, 0 for all channels or 1 to 16. The instance's value
// changes in every format, but the stored default changes only when the format is "App".
void CEditorSettingsCommands::SetMIDIProgramChangeChannelAndSave(int channel) {
  const IPluginGUIConnections& connections = host_.GetConnections();
  if (Core::TIValue<int>* value = connections.GetMIDIProgramChangeChannel()) value->SetValue(channel);
  IAudioPluginDefaultSettings* defaults = connections.GetDefaultSettings();
  const char* format = connections.GetPluginFormat();
  if (defaults != nullptr && format != nullptr && std::strcmp(format, "App") == 0) {
    defaults->SetDefaultMIDIProgramChangeChannel(channel);
    defaults->Save();
  }
}

}  // namespace Omber::Audio::Plugin
