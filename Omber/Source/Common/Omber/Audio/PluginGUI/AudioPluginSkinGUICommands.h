#pragma once
// CSkinGUICommands: the part of the plug-in editor (CAudioPluginSkinGUI)
// that its menus, its skin actions and its dialogs run. It holds the
// editor's action objects (named by their menu labels), the preset commands
// (CEditorPresets), the about box (CEditorAbout), the settings commands
// (CEditorSettingsCommands), the MIDI learn pop-ups of the skin's
// "Show_..._ControlSetup" actions, and answers the host interfaces those
// pieces ask of the editor.
//
// The editor owns one and drives it: Attach after it took an instance's
// connections, Detach before it lets them go, PublishSkinObjects while a
// skin is prepared, and the skin's user changes and coming undo items.
//
// Threads: the editor's (main) thread, like the editor's commands. The
// presets manager's change event may come from any thread; it only marks the
// preset refresh pending for the next 50 ms tick.

#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/Audio/Plugin/MIDICCMessage.h>
#include <Omber/Audio/PluginDialogs/EditorMenus.h>
#include <Omber/Audio/PluginDialogs/EditorSettingsCommands.h>
#include <Omber/Audio/PluginEditorCommands/EditorAbout.h>
#include <Omber/Audio/PluginEditorCommands/EditorPresets.h>
#include <Omber/Core/Command.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/System/TimerCommandAdapter.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Omber::Audio::Plugin {

class CAudioPluginSkinGUI;

// A command that calls a function.
class CCallCommand : public virtual Core::ICommand {
 public:
  explicit CCallCommand(std::function<void()> call) : call_(std::move(call)) {}
  void Execute() override { call_(); }
  Core::ICommand& AsCommand() { return *this; }

 private:
  std::function<void()> call_;
};

// One of the editor's commands as an action: immediate, or posted to the
// editor's thread (asynchronous: a gesture of the skin in progress stays
// open until the command has run). Its name is its menu label.
class CEditorAction : public virtual DataModel::Objects::IConstAction {
 public:
  CEditorAction(CAudioPluginSkinGUI& editor, const char* label, std::function<void()> run, bool async);
  // Enabled by the query in place of the flag.
  void SetEnableQuery(std::function<bool()> query) { enableQuery_ = std::move(query); }
  void Enable(bool enable);

  bool IsEnabled() const override { return enableQuery_ ? enableQuery_() : enabled_; }
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChanged_; }
  bool IsRunning() const override { return false; }
  Core::IEventProvider& GetRunningChangedEvent() override { return runningChanged_; }
  DataModel::Objects::IActionInfo& GetInfo() override { return info_; }
  void Execute() override;

 private:
  CAudioPluginSkinGUI& editor_;
  DataModel::Objects::CActionInfo info_;
  std::function<void()> run_;
  bool async_;
  bool enabled_ = true;
  std::function<bool()> enableQuery_;
  Core::CEventProvider enableChanged_;
  Core::CEventProvider runningChanged_;
};

// Loads the preset files of the skin's "LoadPresetFile" actions from the
// editor's own queue: the skin model runs its posted work under its
// serializer's lock, and a load takes the editor's lock (through the
// instance's state), which the editor holds while it unloads the skin.
class CPostedPresetLoader : public virtual IPresetFileLoader {
 public:
  CPostedPresetLoader(CAudioPluginSkinGUI& editor, CEditorPresets& presets)
      : editor_(editor), presets_(presets) {}
  // Posts the load; true when posted (the load's own result is not reported).
  bool LoadPresetFile(const char* path, const char* context) override;
  bool LoadOpenPresetFile(const char* path, std::shared_ptr<System::CFileDescriptor const> file,
                          const char* context) override;

 private:
  CAudioPluginSkinGUI& editor_;
  CEditorPresets& presets_;
};

class CSkinGUICommands : public virtual IEditorPresetsHost,
                         public virtual IEditorAboutHost,
                         public virtual IEditorMenuHost,
                         public virtual IEditorSettingsHost {
 public:
  explicit CSkinGUICommands(CAudioPluginSkinGUI& editor);
  ~CSkinGUICommands() override;
  CSkinGUICommands(const CSkinGUICommands&) = delete;
  CSkinGUICommands& operator=(const CSkinGUICommands&) = delete;

  // After the editor took new connections: listens to the presets manager
  // and the plug-in model, makes the MIDI message proxy, registers
  // "LoadPresetFile", starts the idle command and sets the enable flags.
  void Attach();
  // Before the editor lets its connections go: the reverse, and the MIDI
  // setup actions of the last skin are deleted.
  void Detach();

  // Enters what the editor offers to a skin into its model: the actions (of
  // the editor and the MIDI setup actions) as (id, action) pairs for the
  // editor to publish, current_preset.* directly. Only what the exposure
  // expects. The MIDI setup actions of the previous skin are deleted first.
  void CollectSkinObjects(AppEngine::ISkinModel& model, const AppEngine::ISkinModelExposure& exposure,
                          std::vector<std::pair<std::string, DataModel::Objects::IConstAction*>>& actions);
  // Deletes the MIDI setup actions (their skin is gone).
  void DeleteSetupActions();

  // The skin's user changes and the undo item it is about to add.
  void OnSkinUserChange();
  void OnSkinAddingUndoItem() { presets_.OnSkinAddingUndoItem(); }
  // The changed-since-last-preset flag read from a state, on the editor's
  // thread (posted there from another).
  void RestoreChangedFlag(bool changed);

  // The editor's action of that label (also "Undo" and "Redo"), or null.
  DataModel::Objects::IConstAction* FindAction(const char* label);
  CEditorPresets& GetPresets() { return presets_; }
  CEditorAbout& GetAbout() { return about_; }
  CEditorSettingsCommands& GetSettingsCommands() { return settings_; }
  Core::ICommand& GetDirtyCommand() { return dirtyCommand_; }

  void OpenMenu();
  void OpenPresetsMenu();
  void SetMaker(const char* name, const char* siteAddress);

  // IEditorPresetsHost and IEditorAboutHost
  const IPluginGUIConnections* GetConnections() const override;
  GUI::IWidget* GetDialogParent() override;
  objc_object* GetMessageBoxOwner() override;
  Core::ICapture* GetSkinCapture() override;
  void RunSkinDirty() override;
  void RunSkinUndoDirty() override;
  int GetSkinChangesCount() const override;
  void PostUndoItem() override;
  bool IsPresetsFeatureOn() const override;
  void EnableSaveCommand(bool enable) override;
  void EnableRevertCommand(bool enable) override;
  bool IsSkinsFeatureOn() const override;
  const char* GetSkinName() const override;
  const char* GetSkinAuthor() const override;
  const char* GetSkinComment() const override;
  const char* GetSkinEngineVersion() const override;
  bool ShowAboutSkin(const char* path, const DataModel::Objects::IConstProductInfo* product,
                     const Containers::IConstNamedAttributes& variables) override;
  const char* GetMakerSiteAddress() const override { return makerSite_.c_str(); }

  // IEditorMenuHost
  IPresetsManager* GetPresetsManager() override;
  Core::TIValue<int>* GetProgramChangeChannel() override;
  bool HasSerializer() override;
  int GetFactoryPresetsField() override;
  DataModel::Objects::IConstAction* GetAction(const char* label) override { return FindAction(label); }
  void UsePreset(IPreset* preset) override { presets_.UsePreset(preset); }
  void SetMIDIProgramChangeChannelAndSave(int channel) override;
  bool AreSkinsEnabled() override { return IsSkinsFeatureOn(); }
  bool UsesGlobalSkin() override;
  const char* GetFactorySkinsPath() override;
  const char* GetUserSkinsPath() override;
  const char* GetManualFilePath() override;
  const char* GetLegalInfoPath() override;
  int AppendSkinItemsToMenu(GUI::IMenu& menu, SkinFolder& folder) override;
  void LoadPresetSkin() override;
  void SetCurrentSkinAsGlobal() override;
  void UnloadPresetSkin() override;
  const char* GetManufacturerName() override;
  const char* GetMakerName() override { return makerName_.c_str(); }

  // IEditorSettingsHost
  const IPluginGUIConnections& GetConnections() override;
  System::ITimerProvider& GetTimer() override;
  objc_object* GetOwnerWindow() override;
  GUI::IWidget* GetSkinWidget() override;
  void SetUseGlobalSkin(bool use) override;
  const char* GetCurrentSkinPath() override;
  bool HasNativeView() override;
  void ReloadSkin(const char* path) override;
  void MarkChangedSinceLastPreset() override { presets_.SetHasChangedSinceLastPreset(true); }
  void AddUndoItem() override;
  void NotifyModified() override;

  // The preset skin chosen from a skins menu item.
  bool LoadPresetSkin(const char* path);

 private:
  CEditorAction& Action(const char* label);
  CEditorAction& AddAction(const char* label, std::function<void()> run, bool async);
  const IAudioPluginDataPath* DataPath() const;
  void OnEditorDirty();
  void AddPresetObjects(AppEngine::ISkinModel& model, const AppEngine::ISkinModelExposure& exposure);
  void AddSetupActions(const AppEngine::ISkinModelExposure& exposure,
                       std::vector<std::pair<std::string, DataModel::Objects::IConstAction*>>& actions);

  CAudioPluginSkinGUI& editor_;
  CEditorPresets presets_{*this};
  CPostedPresetLoader postedLoader_{editor_, presets_};
  CEditorAbout about_{*this};
  CEditorSettingsCommands settings_{*this};
  std::vector<std::unique_ptr<CEditorAction>> actions_;
  CEditorAction* resetMIDISettings_ = nullptr;
  Core::TCommand<CSkinGUICommands> dirtyCommand_{this, &CSkinGUICommands::OnEditorDirty};
  CCallCommand editInputs_{[this] { settings_.EditPresetSettingsForInputControls(); }};
  CCallCommand editOutputs_{[this] { settings_.EditPresetSettingsForOutputControls(); }};
  Core::TCommand<CSkinGUICommands> historyWillChange_{this, &CSkinGUICommands::OnSkinAddingUndoItem};
  // Runs the preset refresh at most once per 50 ms tick of the editor timer.
  std::unique_ptr<System::CTimerCommandAdapter> presetRefresh_;
  std::unique_ptr<CConstMIDICCMessageTimerProxy> lastMessage_;
  std::vector<std::unique_ptr<DataModel::Objects::CAction>> setupActions_;
  // What Attach connected, for Detach.
  IPresetsManager* attachedPresets_ = nullptr;
  IAudioPluginModel* attachedModel_ = nullptr;
  Core::ICommand* attachedIdle_ = nullptr;
  bool factoryRegistered_ = false;
  std::string makerName_;
  std::string makerSite_;
};

}  // namespace Omber::Audio::Plugin
