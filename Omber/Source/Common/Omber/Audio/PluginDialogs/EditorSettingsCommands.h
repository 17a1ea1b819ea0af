#pragma once
// The editor's commands that edit settings through the settings dialog: the
// global default settings ("Global Settings..."), the current preset's
// settings ("Preset Settings...", optionally on the input or output controls
// tab), the reset of the preset's MIDI settings and the MIDI program change
// channel.
//
// Both dialogs work on copies: the global dialog on lists filled from the
// default settings, the preset dialog on copies of the MIDI controller's
// lists. Only "Ok" commits them (the global settings are then saved to their
// file); whatever the result, the dialog's layout (its tab) is remembered,
// separately for the two dialogs, for the editor's lifetime.
//
// The editor supplies its own parts through IEditorSettingsHost.
//
// Thread safety: editor (GUI) thread only; the dialogs run modally.

#include <Omber/Audio/Plugin/PluginGUIConnections.h>
#include <Omber/Audio/PluginDialogs/PluginSettingsDialog.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/System/TimerProvider.h>

#include <functional>
#include <string>

namespace Omber::Audio::Plugin {

class IAudioPluginDefaultSettings;

// What the settings commands need of the editor.
class IEditorSettingsHost {
 public:
  // The editor's copy of the instance's connections.
  virtual const IPluginGUIConnections& GetConnections() = 0;
  // The skins feature: the dialogs show their skin options.
  virtual bool AreSkinsEnabled() = 0;
  // The editor's timer, which refreshes the last MIDI message.
  virtual System::ITimerProvider& GetTimer() = 0;
  // The native window that holds the editor (the global dialog's owner).
  virtual objc_object* GetOwnerWindow() = 0;
  // The skin widget (the preset dialog's owner), or null.
  virtual GUI::IWidget* GetSkinWidget() = 0;
  virtual bool UsesGlobalSkin() = 0;
  virtual void SetUseGlobalSkin(bool use) = 0;
  virtual const char* GetCurrentSkinPath() = 0;
  // Whether the skin is open in a native view, so that it can be reloaded.
  virtual bool HasNativeView() = 0;
  // Makes `path` the current skin path and opens the skin window again.
  virtual void ReloadSkin(const char* path) = 0;
  // Sets the changed-since-last-preset flag and raises its event.
  virtual void MarkChangedSinceLastPreset() = 0;
  // Adds an undo item when there is a history that is not restoring.
  virtual void AddUndoItem() = 0;
  virtual void NotifyModified() = 0;
  virtual ~IEditorSettingsHost() = default;
};

class CEditorSettingsCommands {
 public:
  explicit CEditorSettingsCommands(IEditorSettingsHost& host) : host_(host) {}

  // Answer whether the dialog was accepted; false also when it could not
  // open (no default settings, no MIDI controller).
  bool EditGlobalSettings();
  bool EditPresetSettings() { return DoEditPresetSettings(-1); }
  bool EditPresetSettingsForInputControls() { return DoEditPresetSettings(1); }
  bool EditPresetSettingsForOutputControls() { return DoEditPresetSettings(2); }
  bool DoEditPresetSettings(int tab);
  void ResetPresetMIDISettings();
  void SetMIDIProgramChangeChannelAndSave(int channel);

  // The global skin path, or the factory skin path when that file is gone.
  static std::string GlobalSkinPath(const IAudioPluginDefaultSettings& defaults);

  // Called with the dialog once it is created and shown, before its modal
  // run: tests and the editor's own scripting use it.
  void SetDialogHook(std::function<void(CPluginSettingsDialog&)> hook) { hook_ = std::move(hook); }

 private:
  std::string Title(const char* what) const;

  IEditorSettingsHost& host_;
  Serialization::CMemDataObject globalState_;
  Serialization::CMemDataObject presetState_;
  std::function<void(CPluginSettingsDialog&)> hook_;
};

}  // namespace Omber::Audio::Plugin
