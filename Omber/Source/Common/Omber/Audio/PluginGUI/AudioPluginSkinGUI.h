#pragma once
// CAudioPluginSkinGUI: the plug-in's editor. It owns a skin widget whose root
// native view goes into the view that the host hands over, keeps its own
// copy of the instance's connections, publishes into every skin it loads the
// PLUGIN_* build-time variables, the instance's DSP side (dsp.*, through
// CSkinDSPProxyFactory) and its own "gui.zoom", and carries the editor's part
// of the plug-in state (key "GUI").
//
// Skins. The skin in use is the global skin of the default settings (or the
// factory skin when that file is missing), unless a state or preset chose a
// skin of its own. A skin path read from a state is taken only below the
// factory or user skins folders; skins outside the plug-in's data folder
// load untrusted (no system or file access for their scripts). A skin that
// fails to load is never handled inside a host call: Open (or the state
// call) returns, and the error box, the chooser and the fall-back to the
// global and factory skins run later from the main loop. The reports of a
// skin that loads (its warnings, the reports of the sub-skins it loads) are
// shown from the main loop as well.
//
// A DSP script that does not run (the instance's IScriptStatus says so when
// a skin loads) publishes none of its objects: the skin's references to
// "dsp." and "midi." names that are missing are withheld, not the skin's
// faults, so the skin loads with those controls inactive, and a box ("DSP
// Script Error", from the main loop) gives the script's errors, then names
// the script; the box is shown once for each failure.
//
// Zoom. "gui.zoom" and "skinZoom" are kept within 70 to 200 % (NaN and
// infinities are ignored; a stored zoom clamped or ignored is said on the
// diagnostic log); the skin loads at the zoom times the content scale
// factor; a change reloads the skin from the main loop.
//
// Thread safety: the host's main thread calls every operation; the state
// calls may come from another thread and then post their skin work to the
// main thread. The editor lock (recursive) guards Connect, Open, Close and
// the state calls. Not real-time safe.

#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngineAngelScript/ASAppScriptEngine.h>
#include <Omber/Audio/Plugin/PluginGUIConnections.h>
#include <Omber/Audio/PluginGUI/CustomPluginGUI.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/GUI/Native/OSXThreadInvoker.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/Module.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Omber::Audio::Plugin {

class CEditorPresets;
class CEditorSettingsCommands;
class CSkinGUICommands;

class CAudioPluginSkinGUI : public virtual ICustomPluginGUI {
 public:
  // A loading report kept to be shown from the main loop.
  struct CKeptReport {
    AppEngine::SkinUtils::EReportKind kind;
    std::string title;
    std::string text;
  };

  CAudioPluginSkinGUI();
  CAudioPluginSkinGUI(CAudioPluginSkinGUI const&) = delete;
  CAudioPluginSkinGUI& operator=(CAudioPluginSkinGUI const&) = delete;
  ~CAudioPluginSkinGUI() override;

  // IPluginGUI
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  void Connect(const IPluginGUIConnections* connections) override;
  // Places the editor in the host's view (an NSView); false without one.
  bool Open(const void* parent) override;
  void Close() override;
  void SetContentScaleFactor(double factor) override;
  void Show(bool show) override;
  void Move(const CRect& rectangle) override;
  void Refresh() override {}
  Core::C2DSize GetSize() override { return skin_.GetSize(); }
  const char* GetName() override { return ""; }
  void* GetSystemWidget() override { return skin_.GetOSRef(); }
  Core::IEventProvider& GetResizeEvent() override { return resizeEvent_; }
  Core::IEventProvider& GetModifiedEvent() override { return modifiedEvent_; }
  // The connected instance's undo history (null when none), and the event
  // notified on the editor's thread just before an undo or a redo steps it.
  Serialization::IHistoryManager* GetHistory() const { return connections_.history; }
  Core::IEventProvider& GetHistoryStepEvent() { return historyStepEvent_; }
  double GetParentOpacity() const override { return skin_.GetParentOpacity(); }
  Core::IEventProvider& GetParentOpacityChangedEvent() override {
    return skin_.GetParentOpacityChangedEvent();
  }
  void BeginDeSerialization() override;
  void EndDeSerialization() override;
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

  // Custom widget types go to the skin's UI factory and to the about box's.
  bool RegisterCustomWidgetFactory(char const* tag, AppEngine::ICustomWidgetFactory& factory,
                                   Core::EOwnership ownership) override;
  // ICustomAppModel: custom actions go to the skin's model factory; the
  // variables to every later skin load (after the PLUGIN_* ones).
  bool RegisterCustomActionFactory(char const* typeName, AppEngine::ICustomActionFactory& factory,
                                   Core::EOwnership ownership) override;
  void DefineBuildTimeVariable(char const* name, char const* value) override;
  bool UnRegisterCustomActionFactory(char const* typeName) override;

  // The zoom in percent. SetZoom keeps it within 70 to 200 and ignores NaN
  // and infinities; a change reloads the skin from the main loop.
  double GetZoom() const { return zoom_ * 100.0; }
  void SetZoom(double percent);
  void SetProxyPollingMode(bool polling) { pollingMode_ = polling; }
  // Makes the file the preset's skin without loading it (an open view
  // reloads from the main loop), marks the preset changed and adds an undo
  // item; nothing when that skin is already in force (separators aside).
  void SetPresetSkinPath(char const* path);
  // Stores the global skin path in the default settings and saves them;
  // nothing without default settings.
  void SaveDefaultSkinFilePath(char const* path);
  void RequestAsyncSkinLoad();
  void RequestSizeRefreshIfDirty();

  // Loads the skin in force with its fall-backs; false when none loaded.
  // Shows boxes and the chooser: called only from the main loop.
  bool OpenSkinWindow();
  // Lets the user pick skin files until one loads; false on cancel.
  bool OpenUserSkin();
  // Uses the file as the preset's skin and loads it.
  bool OpenSkin(char const* path);
  // The global skin, or the factory skin when that file is missing; left
  // unchanged without default settings.
  void GetDefaultSkinFilePath(Core::CCharString& path) const;
  void GetFactorySkinFilePath(Core::CCharString& path) const;

  // The about box, the documents and the maker's pages; the main menu and
  // the presets menu (popped up at the mouse, modal).
  virtual void DisplayAbout();
  virtual void GotoSkinsPage();
  virtual void GotoPluginPage();
  virtual void OpenUserManual();
  virtual void OpenMenu();
  virtual void OpenPresetsMenu();
  virtual void OpenLegalInfo();
  // The maker's name ("Check for Updates" shows when it equals the product's
  // manufacturer) and site address ("https://..." without a final "/"):
  // both empty by default.
  void SetMaker(char const* name, char const* siteAddress);
  // The editor's action of that menu label ("Load...", "Undo", "About"...;
  // "" is the main menu), or null.
  DataModel::Objects::IConstAction* GetAction(char const* label);
  CEditorPresets& GetPresets();
  CEditorSettingsCommands& GetSettingsCommands();

  char const* GetCurrentSkinPath() const { return skinPath_.c_str(); }
  bool UsesGlobalSkin() const { return useGlobalSkin_; }
  AppEngine::CGUISkinWidget& GetSkinWidget() { return skin_; }

 protected:
  virtual bool DoSerializeTo(Serialization::IWriteDataStream& stream) const;
  virtual bool DoDeSerializeFrom(Serialization::IReadDataStream const& stream);
  virtual void DoBeginDeSerialization();
  virtual void DoEndDeSerialization();

 private:
  // What a state read on another thread leaves for the main thread.
  struct CPendingState {
    bool needsReload = false;
    AppEngine::CModelState state;
    // The restore whose slots these are (module checks share its allowance).
    System::Module::CRestoreScope::Handle restore;
    explicit CPendingState(DataModel::Objects::ICustomPropertyInitFactory const* factory) : state(factory) {}
  };

  // "Undo" and "Redo": enabled while the history can step; running one steps
  // the history later, from the main loop (never inside the skin's own
  // event, which the restored state may rebuild). Just before the step the
  // history-step event is notified (the slot actions close the hosted
  // plug-ins' open edits); an Undo from the last step first records into it
  // what changed since it was recorded without a step of its own (a hosted
  // plug-in's edits with undo tracking off), so that its Redo brings that
  // back.
  class CHistoryAction;
  friend class CSkinGUICommands;
  friend class CEditorAction;
  friend class CPostedPresetLoader;
  DataModel::Objects::IConstAction* GetHistoryAction(bool redo) const;

  // Loads the skin in force unless it is loaded, and creates its view; the reports the load gives
  // are shown later from the main loop (by the recovery when it fails).
  bool DoCreateSkinWindow();
  bool DoLoadSkinAndView();
  // Whether the instance's script does not run; when so, posts its box unless
  // it was shown for the same errors.
  bool CheckScriptFailure();
  // Loads the skin in force; on failure posts the recovery (boxes, chooser,
  // fall-backs) to the main loop. Never shows anything itself.
  bool LoadSkinOrPostRecovery();
  void RecoverFromFailedSkin();
  bool DoDeSerializeSelfFrom(Serialization::IReadDataStream const& stream);
  void PostDeSerialize(CPendingState* pending);
  void PublishBuildTimeVariables();
  // The variables the editor's skins read: the plug-in's, then those defined
  // on the editor (DefineBuildTimeVariable).
  void ForEachBuildTimeVariable(std::function<void(char const*, char const*)> const& define) const;
  void PublishEditorObjects(AppEngine::ISkinModel& model, AppEngine::ISkinModelExposure const& exposure);
  void ChooseSkinInForce();
  bool IsSkinPathAllowed(std::string const& path) const;
  bool IsOnEditorThread();
  // Runs `work` later on the main thread, unless the editor is gone by then.
  bool Post(std::function<void()> work);
  void PostSkinReload();
  void RunSkinReload();
  void AsyncAddHistoryItem();
  std::string DefaultSkinPath() const;
  std::string FactorySkinPath() const;

  void OnSizeChanged();
  void OnUserChanges();
  // A MIDI setting changed from the skin: the instance no longer follows the
  // default MIDI settings of that side.
  void OnMIDIInputDirty() {
    if (connections_.useDefaultMIDIInput != nullptr) connections_.useDefaultMIDIInput->SetValue(false);
  }
  void OnMIDIOutputDirty() {
    if (connections_.useDefaultMIDIOutput != nullptr) connections_.useDefaultMIDIOutput->SetValue(false);
  }
  void OnRootCreated();
  void OnRootDestroyed();

  bool useGlobalSkin_ = true;
  std::string skinPath_;
  double zoom_ = 1.0;
  double contentScale_ = 1.0;
  std::string dataFolder_;
  Core::TCommand<CAudioPluginSkinGUI> sizeCommand_{this, &CAudioPluginSkinGUI::OnSizeChanged};
  Core::TCommand<CAudioPluginSkinGUI> userChangesCommand_{this, &CAudioPluginSkinGUI::OnUserChanges};
  Core::TCommand<CAudioPluginSkinGUI> createCommand_{this, &CAudioPluginSkinGUI::OnRootCreated};
  Core::TCommand<CAudioPluginSkinGUI> destroyCommand_{this, &CAudioPluginSkinGUI::OnRootDestroyed};
  Core::TCommand<CAudioPluginSkinGUI> midiInputDirtyCommand_{this, &CAudioPluginSkinGUI::OnMIDIInputDirty};
  Core::TCommand<CAudioPluginSkinGUI> midiOutputDirtyCommand_{this, &CAudioPluginSkinGUI::OnMIDIOutputDirty};
  Core::CEventProvider resizeEvent_;
  Core::CEventProvider modifiedEvent_;
  Core::CEventProvider historyStepEvent_;
  bool sizeChangePending_ = false;
  bool sizeNotificationsEnabled_ = true;
  std::atomic<bool> skinReloadRequested_{false};
  bool recoveryPosted_ = false;
  const void* parentView_ = nullptr;
  AppEngineAngelScript::CASAppScriptEngineFactory scriptEngines_;
  AppEngine::CGUISkinWidget skin_{nullptr};
  CGUIConnections connections_;
  bool connected_ = false;
  mutable System::CCriticalSection lock_;
  // The missing global skin file last said (DefaultSkinPath, on any thread, says each once).
  mutable std::mutex missingGlobalLock_;
  mutable std::string missingGlobalSaid_;
  Containers::CNamedAttributes buildTimeVariables_;
  // The custom widget tags registered with the skin's UI factory, which owns
  // the factories it was given; the about box borrows them.
  std::vector<std::pair<std::string, AppEngine::ICustomWidgetFactory const*>> customWidgets_;
  bool pollingMode_ = false;
  std::unique_ptr<CHistoryAction> undo_;
  std::unique_ptr<CHistoryAction> redo_;
  // The menus, preset, settings and about commands (after the skin, which
  // refers to its right-click action, so that it goes first).
  std::unique_ptr<CSkinGUICommands> commands_;
  // The main thread, where the editor posts its deferred work (bound at
  // construction: the skin's own invoker works only while its view exists).
  GUI::COSXThreadInvoker editorThread_;
  // Shared with the commands posted to the main thread: false once the
  // editor is gone.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  // The title and text of the last skin load's error report, shown by the recovery.
  std::pair<std::string, std::string> skinLoadReport_;
  // The text of the script failure box last posted; empty while the script runs.
  std::string shownScriptFailure_;
};

// A new editor, owned by the caller.
ICustomPluginGUI* BuildCustomAudioPluginSkinGUI();
IPluginGUI* BuildAudioPluginSkinGUI();

}  // namespace Omber::Audio::Plugin
