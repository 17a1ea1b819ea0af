#pragma once
// The skin action of a hosted plug-in slot ("PluginHost::ShowPluginMenu",
// also "load_plugin_action"): it ties the custom property that holds a slot
// value to the skin objects that show and steer it (the plug-in's name, its
// bypass, its editor window's visibility and position, its error and loaded
// indicators), follows the slot's value (attaching to each new plug-in), and
// pops up the slot menu through which the user loads, unloads, renames and
// relocates plug-ins, picks their presets, bypasses them and shows their
// editors (a skin editor for plug-ins without one of their own), edits
// their audio I/O map, maps their parameters, routes MIDI, moves them
// through the clipboard and saves and picks slot files of a preset folder.
//
// Every change of the slot made by a command is one undoable step: the slot
// value is set between the property's BeginCapture and EndCapture. Edits
// made in the hosted plug-in are undoable steps too: each closed gesture,
// and each run of changes that a plug-in reports without a gesture (as
// automation alone), one per parameter and pause.
//
// Threads: everything runs on the skin model's thread (the main thread for
// the editor's skin), except OnPluginBypassChanged, which a hosted plug-in
// may raise on any thread: it posts the work to the model's invoker. Posted
// work is owned by the invoker's queue and does nothing once the action was
// disconnected or deleted.

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/Audio/DSP/AudioInit.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/PluginHost/AudioPluginPropertyValue.h>
#include <Omber/Audio/PluginHost/ParamsMappingTable.h>
#include <Omber/Audio/PluginHostActions/GenericPluginEditor.h>
#include <Omber/Core/Capture.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/GUI/WidgetBase.h>
#include <Omber/System/CriticalSection.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace Omber::DataModel::GUIWidgets {
class CGUISysStringFineEditDialog;
}
namespace Omber::GUI {
class CMenu;
class CMenuBase;
class IMenu;
}  // namespace Omber::GUI
namespace Omber::DataModel::Objects {
class IConstAction;
}
namespace Omber::AppEngine {
class CDirectoryMenuBuilder;
}
namespace Omber::Serialization {
class IHistoryManager;
}

namespace Omber::Audio::PluginHost {

class CAudioPluginIOWindow;
struct CrashRecord;
class CCapturePluginAsImpulseAction;
class CPluginEditorWindow;

// The value of a position parameter that means "no position recorded".
constexpr double kNoEditorPosition = 9999999.0;

class CLoadAudioPluginAction : public AppEngine::CBaseCustomAction {
 public:
  // The capture brackets the undoable steps the action records; the command
  // runs when edits made in the hosted plug-in change its state. Both are
  // kept by reference and outlive the action.
  CLoadAudioPluginAction(Core::ICapture& capture, Core::ICommand& stateChanged);
  CLoadAudioPluginAction(const CLoadAudioPluginAction&) = delete;
  CLoadAudioPluginAction& operator=(const CLoadAudioPluginAction&) = delete;
  // Does not disconnect: the owner disconnects first.
  ~CLoadAudioPluginAction() override;

  // Reads the element's attributes (once, by the factory).
  void Configure(const Containers::IConstNamedAttributes& attributes);
  // How to build the skin editor of plug-ins without one of their own (when
  // "generic_editor_skin_path" names a skin); without a builder they show
  // no editor.
  void SetGenericEditorBuilder(GenericPluginEditorBuilder builder) { genericBuilder_ = std::move(builder); }
  // The editor's undo history, whose current step a run of the plug-in's
  // edits without a gesture keeps up to date while it lasts, and the event
  // the editor notifies on its thread just before an undo or a redo moves
  // it: the action then takes the changes still queued into the run and
  // ends it, and takes no change that the move makes the plug-in report for
  // an edit. Neither is owned; either may be null (without the history, a
  // run's step holds its first changes only).
  void SetEditorHistory(Serialization::IHistoryManager* history, Core::IEventProvider* stepEvent) {
    history_ = history;
    historyStepEvent_ = stepEvent;
  }
  // The generic editor of the attached plug-in, or null.
  IGenericPluginEditor* GetGenericEditor() const { return genericEditor_.get(); }

  // Pops up the slot menu at the mouse over the root widget and runs the
  // chosen command.
  void Execute() override;
  // True when the slot's read-only view, the sample-rate parameter and
  // "alive" were all found.
  bool Connect(const AppEngine::IAppModelConnect& model) override;
  void Disconnect() override;
  // Passed on to the preset folder's sub-actions.
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;

  // Status.
  bool IsModelAlive() const;
  bool IsPluginLoaded() const;
  bool IsSlotActive() const;
  bool IsSlotWritable() const { return slot_ != nullptr; }
  bool IsEditorOpened() const;
  bool IsPositionInitialized() const;
  DSP::AudioInitData GetAudioInit() const;
  int GetDSPPropertyIndex() const { return dspPropertyIndex_; }
  CPluginEditorWindow* GetEditorWindow() const { return editorWindow_.get(); }
  bool IsUndoTracking() const { return undoTracking_; }
  // The slot's impulse-response capture, configured and connected with the
  // action (no menu row runs it; the owner calls its Execute).
  CCapturePluginAsImpulseAction* GetImpulseCapture() const { return impulseCapture_.get(); }

  // Commands of the menu.
  void ToggleEditor();
  void CenterEditor();
  void ToggleBypass();
  void ToggleTrackUndo();
  void LoadVST();
  void LoadVST3();
  void LoadAU();
  void UnloadPlugin();
  void RenamePlugin();
  void RelocateVST();
  void RelocateVST3();
  void CopyPlugin();
  void CutPlugin();
  void PastePlugin();
  bool CanPastePlugin() const;
  // Clipboard with the slot's parameter assignments, and the hosted
  // plug-in's own preset files (LoadAudioPluginActionClipboard.cpp).
  void PastePluginAndMap();
  bool CanPasteParamsMap() const;
  void LoadPresetFile();
  void SavePresetFile();

  // Loads a file the user picked in a panel of `folder`, `filter` and kind.
  void LoadPlugin(const char* folder, const char* filter, const char* kind);
  // Loads `path` through the slot property's loader for its extension.
  void LoadPluginFile(const char* path);

  // Editor.
  void ShowEditor(bool show, bool writeParameter);
  // Shows the editor, or says why there is none: a slot without a plug-in, or
  // a plug-in without an editor of its own. The latter is said once for each
  // plug-in that a load brings (a preset or a state loaded again does not say
  // it again), and each time the user asks for the editor (`asked`).
  void ShowEditorOrErrorMessage(bool show, bool writeParameter, bool asked = false);

  // Adds one item of a long list, splitting it into sub-menus of `limit`
  // items titled after their first item (" ..."); returns the new item's
  // index in the menu that received it.
  static int AddMenuItemAndSplit(GUI::CMenu& menu, DataModel::Objects::IConstAction& action,
                                 Core::EOwnership ownership, GUI::CMenu*& split, int limit);
  // The text "More Info" shows for a slot that names a plug-in not loaded:
  // for a plug-in held back after it stopped the program, what it was doing
  // and the slot menu's item that loads it again.
  std::string BuildMissingPluginMessage(std::string& title) const;
  // True when the slot names a plug-in held back after it stopped the
  // program; `record` then receives what it was doing.
  bool FindSlotQuarantine(CrashRecord& record) const;
  // Why the slot's plug-in is not loaded (the slot value's load problem) and
  // its file; both empty when the value says nothing or is of another kind.
  void GetSlotLoadProblem(std::string& problem, std::string& path) const;
  // The slot's plug-in was refused (is there but was not loaded): its load
  // problem is another than a missing file.
  bool IsSlotRefused() const;

  // Handlers (model thread, but OnPluginBypassChanged).
  void OnPropertyChanged();
  void UpdatePluginDisplayName();
  void OnUndoTrackingChanged();
  void OnAliveChanged();
  void OnBypassParamChanged();
  void OnPluginBypassChanged();
  void OnPluginBypassChangedUIThread();
  void OnBypassCheckTimer();
  void OnShowEditorParamChanged();
  void OnShowEditorGestureEnd();
  void OnPositionParamChanged();
  void OnEditorMoved();
  void OnEditorUserDestroyed();
  void OnParentWindowChangedEvent();
  void OnParentWidgetCreate();
  void OnParentWidgetDestroy();

  // Parameter mapping and learning (LoadAudioPluginActionMapping.cpp): the
  // skin's mapping controls follow the hosted parameters the slot's mapping
  // table assigns to them.
  void MapParams();
  void UnMapParams();
  void OnParamsMapChanged();
  // Switches the assignment of hosted parameter `paramIndex` (-1: resets
  // every assignment of the slot) as one step on the mapping property; false
  // when no control was free.
  bool ToggleParamMapping(int paramIndex);
  bool DoToggleParamMapping(CParamsMappingTable& table, int paramIndex);
  void UserToggleParamMapping(int paramIndex);
  void MapAllParams();
  void ToggleParamLearn();
  bool IsLearning() const { return learning_; }
  void CreateLearnerObjects();
  void DeleteLearnerObjects();
  // Edit tracking: listeners of every hosted parameter, on the thread that
  // raises its events (OnParamModified with the parameter's index).
  void OnBeginEdit();
  void OnParamModified(int index);
  void OnEndEdit();
  void OnParamModifiedUIThread();
  void OnEndEditUIThread();
  // Changes reported outside any gesture (model thread), with undo tracking
  // on: a run of them on one parameter (or on the same few, changed
  // together) is one undo step, recorded at its first change and kept up to
  // date with the history's current step while it lasts. Another
  // parameter's change, a pause of kUngesturedEditPauseMilliseconds, a
  // gesture of the plug-in or of the skin, the slot menu or a history step
  // ends it.
  void OnUngesturedEditsUIThread();
  void EndUngesturedEdit();
  // Takes the changes still queued into the run, then ends it.
  void FlushUngesturedEdits();
  void OnHistoryStep();
  void OnHistoryStepDone();
  void OnSkinCaptureBegun();
  // The parameters of the open run of changes without a gesture (empty
  // when none is open).
  const std::vector<int>& GetOpenUngesturedEdit() const { return ungesturedParams_; }
  static constexpr int kUngesturedEditPauseMilliseconds = 500;
  // MIDI routing of the slot (LoadAudioPluginActionMIDI.cpp): connections
  // of the skin's named MIDI ports to and from this slot in the routing
  // table, each change one step on the routing property.
  struct MIDIInSpec {
    int port = -1;    // -1: every input port
    int channel = 0;  // 0: all channels, 1 to 16
  };
  void UserAddMIDIIn(MIDIInSpec spec);
  void UserRemoveMIDIIn(MIDIInSpec spec);
  void UserAddMIDIOut(int port);
  void UserRemoveMIDIOut(int port);
  // The "MIDI Input" and "MIDI Output" sub-menus (null when not offered).
  GUI::CMenu* BuildMIDIInputMenu(bool& anyConnected);
  GUI::CMenu* BuildMIDIOutputMenu(bool& anyConnected);
  // Replaces the slot's value by a new value with the same plug-in state and
  // `map` as its audio I/O map, as one step on the slot property; nothing
  // when the map equals the slot's, the slot holds no plug-in slot value, or
  // the value cannot be rebuilt (LoadAudioPluginActionIOMap.cpp).
  void ApplyAudioIOMap(const DSP::CProcessorIOMap& map);
  // "Audio I/O...": edits a copy of the slot's map in a modal window over
  // the root widget and applies it on "Ok" (nothing without a loaded
  // plug-in).
  void EditAudioIOMap();
  // The audio I/O window while EditAudioIOMap runs it, else null.
  CAudioPluginIOWindow* GetAudioIOWindow() const { return ioWindow_; }
  // The slot files of the preset folder, present only when the element
  // gives "load_save_object_id" (LoadAudioPluginActionPresetFolder.cpp):
  // the attributes beginning with "load_save_", without that prefix,
  // configure a save-dialog action ("Save As..."), a load action and the
  // folder menu ("Select"), which every slot action configured alike shares.
  void ConfigurePresetFolder(const Containers::IConstNamedAttributes& attributes);
  // "Save As...": saves the slot to a file chosen in a save panel.
  void SaveSlotAs();
  // A file chosen in "Select": loads it into the slot, resets the slot's
  // parameter assignments and shows the editor.
  void OnMenuSelectionChanged();
  // The shared folder menu, or null.
  AppEngine::CDirectoryMenuBuilder* GetPresetFolderBuilder() const;
  // How many folder menus the slot actions of the process share.
  static int GetPresetFolderMenusCount();
  // The "Params Map" sub-menu of a loaded plug-in (null when not offered).
  GUI::CMenu* BuildParamsMapMenu(Plugin::IAudioPlugin& plugin, bool& anyAssigned);

 private:
  class CParameterListener;
  class CMappedParameter;
  class CParamLearner;
  class CModifiedListener;
  void AttachParamsTracking();
  void DetachParamsTracking();
  void DeleteListener(CParameterListener* listener);
  int GetHostedParamsCount() const;
  DataModel::ICaptureParam* GetHostedParam(int index) const;
  void RunOnModelThread(void (CLoadAudioPluginAction::*method)());
  void SetCapturedString(DataModel::ICaptureString* string, const char* value);

  struct CLink;
  class CPostedCall;
  struct CPresetFolder;
  struct CPresetFolderDeleter {
    void operator()(CPresetFolder* folder) const;
  };
  bool ConnectPresetFolder(const AppEngine::IAppModelConnect& model);
  void DisconnectPresetFolder();
  // Adds "Select" to the menu (and follows its choices until EndPresetFolderMenu).
  void AddPresetFolderMenu(GUI::CMenuBase& menu);
  void EndPresetFolderMenu();

  void BuildMenu(GUI::CMenuBase& menu, std::vector<std::unique_ptr<DataModel::Objects::IConstAction>>& fixed);
  void AddPresetsMenu(GUI::CMenuBase& menu, Plugin::IAudioPlugin& plugin);
  void DisconnectPlugin();
  void OpenEditor();
  Plugin::IPluginEditor* GetPluginEditor(Plugin::IAudioPlugin& plugin);
  void RaiseEditorWindow();
  void DeleteEditorWindow();
  void DeleteGenericEditor();
  const IAudioPluginPropertyValue* GetSlotValue() const;
  Plugin::IAudioPlugin* GetAttachedPlugin() const;
  void SetSlotValue(const DataModel::Objects::IDynamicPropertyValue& value);
  void SetParam(DataModel::ICaptureParam* param, double value);
  void SetCapturedParam(DataModel::ICaptureParam* param, double value);
  void WriteShowEditorParam(double value);
  // Sets the show-editor parameter to 0 (at the end of the gesture on it
  // when one is under way).
  void TurnShowEditorSwitchOff();
  template <class T>
  T* Find(const AppEngine::IAppModelConnect& model, const std::string& id, bool log);
  objc_object* OwnerWindowRef() const;
  std::string FirstVSTFolder() const;

  Core::ICapture& capture_;
  Core::ICommand& stateChanged_;

  // Configuration.
  std::string pluginPropertyId_;
  std::string sampleRateParamId_ = "dsp.sample_rate";
  std::string maxBlockSizeParamId_ = "dsp.max_block_size";
  std::string nameStringId_, customNameStringId_, errorParamId_, bypassParamId_, loadedParamId_;
  std::string showEditorParamId_, hPositionParamId_, vPositionParamId_, trackUndoParamId_;
  std::string alwaysOnTopParamId_, vstPathStringId_, messageStringId_;
  std::string paramMappingPropertyId_, midiRoutingPropertyId_;
  std::string displayPrefix_, genericEditorSkinPath_;
  bool enableCopyPaste_ = true;
  std::string noPluginString_ = "No Plug-in";
  std::vector<std::string> mappingParameterIds_, mappingNameStringIds_, mappingEnabledParamIds_;
  std::vector<std::string> midiInputPorts_, midiOutputPorts_;
  int dspPropertyIndex_ = -1;

  // Objects found by Connect.
  System::IThreadInvoker* invoker_ = nullptr;
  Serialization::IHistoryManager* history_ = nullptr;
  Core::IEventProvider* historyStepEvent_ = nullptr;
  DataModel::ICaptureCustomProperty* slot_ = nullptr;
  DataModel::IConstCaptureCustomProperty* constSlot_ = nullptr;
  DataModel::IConstCaptureParam* sampleRate_ = nullptr;
  DataModel::IConstCaptureParam* maxBlockSize_ = nullptr;
  DataModel::IConstCaptureParam* inputsCount_ = nullptr;
  DataModel::IConstCaptureParam* outputsCount_ = nullptr;
  DataModel::IConstCaptureParam* inputBussesCount_ = nullptr;
  DataModel::IConstCaptureParam* outputBussesCount_ = nullptr;
  DataModel::IConstCaptureParam* alive_ = nullptr;
  GUI::IWidget* rootWidget_ = nullptr;
  Runtime::INamedObjectsFactory* global_ = nullptr;
  DataModel::ICaptureString* nameString_ = nullptr;
  DataModel::ICaptureString* customNameString_ = nullptr;
  DataModel::ICaptureParam* errorParam_ = nullptr;
  DataModel::ICaptureParam* bypassParam_ = nullptr;
  DataModel::ICaptureParam* loadedParam_ = nullptr;
  DataModel::ICaptureParam* showEditorParam_ = nullptr;
  DataModel::ICaptureParam* hPositionParam_ = nullptr;
  DataModel::ICaptureParam* vPositionParam_ = nullptr;
  DataModel::ICaptureParam* trackUndoParam_ = nullptr;
  DataModel::IConstCaptureParam* alwaysOnTop_ = nullptr;
  DataModel::IConstCaptureString* vstPathString_ = nullptr;
  DataModel::ICaptureCustomProperty* mappingProperty_ = nullptr;
  DataModel::ICaptureCustomProperty* routingProperty_ = nullptr;
  DataModel::ICaptureString* messageString_ = nullptr;
  std::vector<DataModel::ICaptureParam*> mappingParams_, mappingEnabledParams_;
  std::vector<DataModel::ICaptureString*> mappingNameStrings_;

  // State.
  PluginHandle* attached_ = nullptr;
  GenericPluginEditorBuilder genericBuilder_;
  std::unique_ptr<IGenericPluginEditor> genericEditor_;
  std::unique_ptr<CPluginEditorWindow> editorWindow_;
  CAudioPluginIOWindow* ioWindow_ = nullptr;
  // False once the action is gone: a modal window that returns after the
  // skin dropped the action touches nothing of it.
  std::shared_ptr<bool> lifetime_ = std::make_shared<bool>(true);
  std::unique_ptr<DataModel::GUIWidgets::CGUISysStringFineEditDialog> renameDialog_;
  Core::ICommand* bypassTimer_ = nullptr;
  bool showEditorParamFlag_ = true;
  bool switchOffAtGestureEnd_ = false;
  bool undoTracking_ = true;
  int editGestures_ = 0;
  bool changedDuringGesture_ = false;
  // Under the lock: the parameters changed outside a gesture since the model
  // thread last looked, and whether a look is posted.
  std::vector<char> ungesturedChanges_;
  bool ungesturedPosted_ = false;
  System::CCriticalSection lock_;
  // Model thread: the open run of changes without a gesture (its parameters
  // and the time of its last change), whether the action records a step
  // itself, and whether a history step is under way.
  std::vector<int> ungesturedParams_;
  std::chrono::steady_clock::time_point ungesturedLast_;
  bool recordingStep_ = false;
  bool historyStepping_ = false;
  std::vector<std::unique_ptr<CModifiedListener>> modifiedListeners_;
  Core::C2DPoint menuPosition_;
  std::string lastPresetPath_;
  std::shared_ptr<CLink> link_;
  std::vector<CParameterListener*> mappedParams_, learners_;
  std::unique_ptr<CCapturePluginAsImpulseAction> impulseCapture_;
  std::unique_ptr<CPresetFolder, CPresetFolderDeleter> presetFolder_;
  // The name of the plug-in last said to have no editor of its own.
  std::string toldNoEditor_;
  bool learning_ = false;
  PluginHandle* tracked_ = nullptr;

  // One listener per handler.
  Core::TCommand<CLoadAudioPluginAction> propertyChanged_, customNameChanged_, undoTrackingChanged_,
      aliveChanged_, bypassParamChanged_, pluginBypassChanged_, showEditorChanged_, positionChanged_,
      editorMoved_, editorUserDestroyed_, parentWindowChanged_, parentCreated_, parentDestroyed_;
  Core::TCommand<CLoadAudioPluginAction> paramsMapChanged_{this, &CLoadAudioPluginAction::OnParamsMapChanged},
      beginEdit_{this, &CLoadAudioPluginAction::OnBeginEdit},
      endEdit_{this, &CLoadAudioPluginAction::OnEndEdit},
      historyStep_{this, &CLoadAudioPluginAction::OnHistoryStep},
      skinCaptureBegun_{this, &CLoadAudioPluginAction::OnSkinCaptureBegun},
      showEditorGestureEnded_{this, &CLoadAudioPluginAction::OnShowEditorGestureEnd};
};

// A path chosen inside a plug-in bundle (X.vst3/Contents/x86_64-linux/X.so,
// X.vst/X.so) stands for the bundle; any other path for itself.
std::string BundleOfChosenPath(const std::string& path);

class CLoadAudioPluginActionFactory : public AppEngine::CBaseCustomActionFactory {
 public:
  // Both are kept by reference and handed to every action built.
  CLoadAudioPluginActionFactory(Core::ICapture& capture, Core::ICommand& stateChanged);
  AppEngine::ICustomAction* BuildCustomAction(
      const Containers::IConstNamedAttributes& attributes) const override;
  // Handed to every action built from then on.
  void SetGenericEditorBuilder(GenericPluginEditorBuilder builder) { genericBuilder_ = std::move(builder); }
  void SetEditorHistory(Serialization::IHistoryManager* history, Core::IEventProvider* stepEvent) {
    history_ = history;
    historyStepEvent_ = stepEvent;
  }

 private:
  Core::ICapture& capture_;
  Core::ICommand& stateChanged_;
  GenericPluginEditorBuilder genericBuilder_;
  Serialization::IHistoryManager* history_ = nullptr;
  Core::IEventProvider* historyStepEvent_ = nullptr;
};

}  // namespace Omber::Audio::PluginHost
