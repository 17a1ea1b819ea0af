#pragma once
// The preset commands of the plug-in editor: load through a file dialog,
// next, previous, revert, save, save as, save and clear the user default,
// copy and paste through the clipboard; the names and paths of the current
// preset that the editor shows; and whether the user changed anything since
// the last preset was loaded. The presets themselves belong to the plug-in's
// presets manager, reached through the editor's connections.
//
// The editor owns one CEditorPresets and answers its IEditorPresetsHost:
// the connections, the skin (its capture, its dirty and undo-dirty
// handlers, its changes count), the parent of dialogs and boxes, the undo
// item, and the enabling of "Save" and "Revert". It forwards to it:
//   the skin's user changes        OnSkinUserChange(capturing, historyRestoring)
//   the skin's undo item coming    OnSkinAddingUndoItem()
//   the presets manager's changes  OnPresetRefresh() (from its refresh timer)
//
// Threads: the editor's thread only.

#include <Omber/Audio/Plugin/PluginGUIConnections.h>
#include <Omber/Core/Capture.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/System/FileConfinement.h>

#include <memory>

struct objc_object;

namespace Omber::GUI {
class IWidget;
}

namespace Omber::Audio::Plugin {

class IPreset;

class IEditorPresetsHost {
 public:
  // The editor's connections, or null while disconnected.
  virtual const IPluginGUIConnections* GetConnections() const = 0;
  // The parent of the file dialogs (may be null) and the owner view of the
  // message boxes (may be null).
  virtual GUI::IWidget* GetDialogParent() = 0;
  virtual objc_object* GetMessageBoxOwner() = 0;
  // The skin as one gesture around a load (may be null).
  virtual Core::ICapture* GetSkinCapture() = 0;
  // The skin widget's dirty and undo-dirty handlers.
  virtual void RunSkinDirty() = 0;
  virtual void RunSkinUndoDirty() = 0;
  // The skin widget's count of changes of the current gesture.
  virtual int GetSkinChangesCount() const = 0;
  // Posts an undo item of the instance's state (asynchronously).
  virtual void PostUndoItem() = 0;
  // Whether the presets feature is on (the "Save" command is offered).
  virtual bool IsPresetsFeatureOn() const = 0;
  virtual void EnableSaveCommand(bool enable) = 0;
  virtual void EnableRevertCommand(bool enable) = 0;
  virtual ~IEditorPresetsHost() = default;
};

// Loads a preset file on behalf of a skin action.
class IPresetFileLoader {
 public:
  // The load bracket around the presets manager's load; false without a
  // presets manager or when the load failed. Shows no message.
  virtual bool LoadPresetFile(const char* path, const char* context) = 0;
  // The same for a file already opened (`file`, open at `path`): what is read
  // is that file, whatever the path comes to name (System::COpenedFileName).
  virtual bool LoadOpenPresetFile(const char* path, std::shared_ptr<System::CFileDescriptor const> file,
                                  const char* context) {
    System::COpenedFileName const opened(path != nullptr ? path : "", file ? file->Get() : -1);
    return LoadPresetFile(path, context);
  }
  virtual ~IPresetFileLoader() = default;
};

class CEditorPresets : public virtual IPresetFileLoader {
 public:
  // The texts of the boxes.
  static constexpr const char* kLoadErrorTitle = "Load Preset Error";
  static constexpr const char* kSaveErrorTitle = "Save Preset Error";

  // The host outlives the presets.
  explicit CEditorPresets(IEditorPresetsHost& host);
  CEditorPresets(const CEditorPresets&) = delete;
  CEditorPresets& operator=(const CEditorPresets&) = delete;

  // Every command does nothing without a presets manager.
  void LoadPreset();
  bool LoadPresetFile(const char* path, const char* context) override;
  void NextPreset();
  void PreviousPreset();
  // Loads a preset of the presets manager's lists (a preset menu item)
  // through the same load bracket; nothing for null.
  void UsePreset(IPreset* preset);
  void ReloadCurrentPreset();
  void SaveCurrentPreset();
  void SavePreset();
  void SavePresetAsDefault();
  void ResetDefaultPreset();
  void CopyPreset();
  void PastePreset();
  bool CanPastePreset() const;

  // "_VelmoraAudio_-[" + the application type + "]-": the application type
  // is "Preset_" and the product data id, or, without data paths,
  // "Preset_<manufacturer>_<short name>_", or "Preset_" alone.
  Core::CCharString GetClipboardApplicationType() const;

  const char* GetLastLoadedPresetName() const { return lastLoadedPresetName_; }
  const char* GetLastLoadedPresetPath() const { return lastLoadedPresetPath_; }
  const char* GetLastLoadedPresetAbsolutePath() const { return presetAbsolutePath_; }
  // The target of "Save": empty for a factory preset.
  const char* GetCurrentPresetFile() const { return currentPresetFile_; }
  // A path relative to the factory, then the user presets folder.
  void SetPresetPath(const char* path);
  void SetPresetAbsolutePath(const char* path);

  bool HasChangedSinceLastPreset() const { return changedSinceLastPreset_; }
  void SetHasChangedSinceLastPreset(bool changed);
  void OnMayHaveChangedSinceLastPresetLoaded();
  bool IsLoadingPreset() const { return loadingPreset_; }

  // From the editor: a user change of the skin; the skin about to add an
  // undo item at the end of a gesture.
  void OnSkinUserChange(bool capturing, bool historyRestoring);
  void OnSkinAddingUndoItem();
  // Refills the names and paths from the presets manager and updates
  // "Save" and "Revert".
  void OnPresetRefresh();

  Core::IEventProvider& GetPresetChangedEvent() { return presetChangedEvent_; }
  Core::IEventProvider& GetPresetRefreshedEvent() { return presetRefreshedEvent_; }
  Core::IEventProvider& GetHasChangedSinceLastPresetEvent() { return changedEvent_; }

 private:
  IPresetsManager* GetPresets() const;
  const IAudioPluginDataPath* GetDataPath() const;
  // The load bracket: `load` runs between the capture's begin and end.
  template <class Load>
  bool Bracket(Load load, bool runHandlers);
  void ClearChanged();
  // Enables "Revert" when a preset file was loaded, exists and something
  // changed since; disables it otherwise.
  void UpdateRevertCommand();
  void ShowError(const char* text, const char* title);

  IEditorPresetsHost& host_;
  Core::CCharString lastLoadedPresetName_;
  Core::CCharString currentPresetFile_;
  Core::CCharString presetAbsolutePath_;
  Core::CCharString lastLoadedPresetPath_;
  bool changedSinceLastPreset_ = false;
  int changesCountAtLastPreset_ = 0;
  bool loadingPreset_ = false;
  Core::CEventProvider presetChangedEvent_;
  Core::CEventProvider presetRefreshedEvent_;
  Core::CEventProvider changedEvent_;
};

}  // namespace Omber::Audio::Plugin
