/*
 * Carries the commands of the plug-in's editor and links them, the connected instance and the
 * loaded skin. A table of labelled actions, built once at construction, serves the menus, the
 * skin's right click and the skin's own controls; an action either runs inside the caller's event
 * or is posted to the main loop. Attach hooks the skin, the presets and the timers up to the
 * instance, and Detach undoes exactly what Attach recorded, so Attach can be repeated for each new
 * connection. When a skin loads, CollectSkinObjects hands over only the objects that the skin
 * expects, and needs an Attach before it for the MIDI setup actions. The rest answers the menus
 * and the preset, settings and about helpers from the editor's state, or changes the skin in
 * force.
 */
#include <Omber/AppEngine/SkinUI/GUISkinAboutDialog.h>
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/Plugin/AudioPluginDefaultSettings.h>
#include <Omber/Audio/Plugin/AudioPluginFilePaths.h>
#include <Omber/Audio/Plugin/AudioPluginModel.h>
#include <Omber/Audio/Plugin/MIDIController.h>
#include <Omber/Audio/PluginDialogs/MIDILearnCommands.h>
#include <Omber/Audio/PluginEditorCommands/LoadPresetAction.h>
#include <Omber/Audio/PluginGUI/AudioPluginSkinGUI.h>
#include <Omber/Audio/PluginGUI/AudioPluginSkinGUICommands.h>
#include <Omber/CoreUtilities/StdCharStringUtils.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/GUI/Native/Menu.h>
#include <Omber/GUI/Native/WidgetUtils.h>
#include <Omber/Serialization/HistoryManager.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>

#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>

#include <algorithm>
#include <cstring>

namespace Omber::Audio::Plugin {

namespace {

// Registering and unregistering the factory must use the same type name, hence one constant.
constexpr const char* kLoadPresetFile = "LoadPresetFile";

// Ends a gesture of the skin once the posted command that holds it is gone,
// whether it ran or was dropped, unless the editor is gone by then.
class CNestedCapture {
 public:
  // Begins a capture inside the one already in progress, so that the outer gesture can end on its
  // own while this one still holds the skin's capture.
  CNestedCapture(Core::ICapture& capture, std::shared_ptr<std::atomic<bool>> alive)
      : capture_(capture), alive_(std::move(alive)) {
    capture_.BeginCapture();
  }
  // The flag is tested first because capture_ belongs to the editor's skin: a posted command can
  // be destroyed after the editor, and the reference would dangle then.
  ~CNestedCapture() {
    if (alive_->load()) capture_.EndCapture();
  }
  // A copy would end the capture twice for a single begin, so holders share one object through a
  // shared_ptr.
  CNestedCapture(const CNestedCapture&) = delete;
  CNestedCapture& operator=(const CNestedCapture&) = delete;

 private:
  Core::ICapture& capture_;
  std::shared_ptr<std::atomic<bool>> alive_;
};

using CPresetNameView =
    DataModel::TConstCaptureValueWrapper<CEditorPresets, DataModel::Objects::IConstStringInfo,
                                         DataModel::Objects::CStringInfo, const char*>;
using CPresetPathView =
    DataModel::TCaptureValueWrapper<CEditorPresets, DataModel::Objects::IConstStringInfo,
                                    DataModel::Objects::CStringInfo, const char*, const char*>;
using CPresetModifiedView =
    DataModel::TConstCaptureValueWrapper<CEditorPresets, DataModel::Objects::IConstParamInfo,
                                         DataModel::Objects::CParamInfo, bool>;

// Null counts as empty, so that the result of a path getter can be passed in without a test of its
// own.
bool IsEmpty(const char* text) {
  return text == nullptr || *text == 0;
}

// Gives the decimal text of an index for use inside an object id, such as the 3 of
// "Show_dsp.input3_ControlSetup".
std::string Index(int index) {
  Core::CCharString text;
  CoreUtilities::StdCharStringUtils::ConvertToString(index, text, false, 0);
  return text.GetChar();
}

}  // namespace

// CEditorAction -----------------------------------------------------------------

CEditorAction::CEditorAction(CAudioPluginSkinGUI& editor, const char* label, std::function<void()> run,
                             bool async)
    : editor_(editor), info_(label), run_(std::move(run)), async_(async) {}

// Listeners hear only real changes: enabling an action that is already enabled returns before the
// notification.
void CEditorAction::Enable(bool enable) {
  if (enable == enabled_) return;
  enabled_ = enable;
  enableChanged_.Notify();
}

// A synchronous action has finished when this returns; an asynchronous one has only been posted,
// so the caller can't count on its effect yet.
void CEditorAction::Execute() {
  if (!async_) {
    run_();
    return;
  }
  // Run later, from the main loop: a gesture of the skin in progress stays
  // open until then, so that what the command changes joins it.
  std::shared_ptr<CNestedCapture> nested;
  AppEngine::CGUISkinData& skin = editor_.skin_.GetSkinData();
  // The shared_ptr is needed because a std::function must be copyable and CNestedCapture is not.
  // It stays null when no gesture is in progress.
  if (skin.IsCapturing()) nested = std::make_shared<CNestedCapture>(skin, editor_.alive_);
  // The command is copied into the closure. The body never uses nested: capturing it ties the end
  // of the gesture to the destruction of the last copy of the closure, after the command has run.
  editor_.Post([run = run_, nested] { run(); });
}

// CPostedPresetLoader --------------------------------------------------------------

bool CPostedPresetLoader::LoadPresetFile(const char* path, const char* context) {
  // The null descriptor makes the posted load open the file by its path.
  return LoadOpenPresetFile(path, nullptr, context);
}

// Path and context are copied into strings, null becoming "", because the caller's pointers need
// not live until the main loop runs the load.
bool CPostedPresetLoader::LoadOpenPresetFile(const char* path,
                                             std::shared_ptr<System::CFileDescriptor const> open,
                                             const char* context) {
  // The open file goes with the load, so that the load reads it.
  editor_.Post([this, file = std::string(path != nullptr ? path : ""), open = std::move(open),
                load = std::string(context != nullptr ? context : "")] {
    if (open)
      presets_.LoadOpenPresetFile(file.c_str(), open, load.c_str());
    else
      presets_.LoadPresetFile(file.c_str(), load.c_str());
  });
  // Returned before the load has run, so it tells nothing about whether the preset loads.
  return true;
}

// Construction ------------------------------------------------------------------

CSkinGUICommands::CSkinGUICommands(CAudioPluginSkinGUI& editor) : editor_(editor) {
  // This has to stay the first action added: the right click, FindAction("") and the fall-back of
  // Action all take the front of the table. The last argument of AddAction is true for commands
  // posted to the main loop and false for those run in the caller's event.
  AddAction(
      "", [this] { OpenMenu(); }, true);
  AddAction(
      "Presets", [this] { OpenPresetsMenu(); }, true);
  AddAction(
      "Load...", [this] { presets_.LoadPreset(); }, true);
  AddAction(
      "Next Preset", [this] { presets_.NextPreset(); }, true);
  AddAction(
      "Previous Preset", [this] { presets_.PreviousPreset(); }, true);
  AddAction(
      "About", [this] { about_.DisplayAbout(); }, true);
  AddAction(
      "Revert", [this] { presets_.ReloadCurrentPreset(); }, true);
  AddAction(
      "Save", [this] { presets_.SaveCurrentPreset(); }, false);
  AddAction(
      "Save As...", [this] { presets_.SavePreset(); }, false);
  AddAction(
      "Save As User Default", [this] { presets_.SavePresetAsDefault(); }, false);
  AddAction(
      "Clear User Default", [this] { presets_.ResetDefaultPreset(); }, false);
  AddAction(
      "User Manual", [this] { about_.OpenUserManual(); }, false);
  AddAction(
      "Check for Updates", [this] { about_.GotoPluginPage(); }, false);
  // Unlabelled: reached only from skins.
  resetMIDISettings_ = &AddAction(
      "", [this] { settings_.ResetPresetMIDISettings(); }, false);
  AddAction(
      "Legal Information", [this] { about_.OpenLegalInfo(); }, false);
  AddAction(
      "Copy", [this] { presets_.CopyPreset(); }, false);
  AddAction(
      "Paste", [this] { presets_.PastePreset(); }, false);
  // Paste asks the presets for its state through a query, while Save and Revert are switched by
  // Enable calls as the preset changes.
  Action("Paste").SetEnableQuery([this] { return presets_.CanPastePreset(); });
  AddAction(
      "Preset Settings...", [this] { settings_.EditPresetSettings(); }, false);
  AddAction(
      "Global Settings...", [this] { settings_.EditGlobalSettings(); }, false);

  // The skin only borrows the action, so the destructor has to take it back before the table goes.
  editor_.skin_.SetRightClickAction(actions_.front().get(), Core::kNotOwned);
  editor_.skin_.GetHistoryWillChangeEvent().AddListener(historyWillChange_);
  // One adapter on the skin's timer serves as the listener for preset changes. It owns the wrapped
  // command and is kept as a member because Attach and Detach must add and remove the same object.
  presetRefresh_ = std::make_unique<System::CTimerCommandAdapter>(
      editor_.skin_.GetTimer(), *new CCallCommand([this] { presets_.OnPresetRefresh(); }), Core::kOwned);
}

// Detach comes first, then the registrations made by the constructor. All of it happens in the
// body, while presetRefresh_, postedLoader_ and the actions that others refer to still exist.
CSkinGUICommands::~CSkinGUICommands() {
  Detach();
  editor_.skin_.GetHistoryWillChangeEvent().RemoveListener(historyWillChange_);
  editor_.skin_.SetRightClickAction(nullptr, Core::kNotOwned);
}

// The table holds pointers, so the returned reference stays valid when the vector grows;
// resetMIDISettings_ and the skin's right-click action rely on that.
CEditorAction& CSkinGUICommands::AddAction(const char* label, std::function<void()> run, bool async) {
  actions_.push_back(std::make_unique<CEditorAction>(editor_, label, std::move(run), async));
  return *actions_.back();
}

// For labels known to be in the table. An unknown one yields the first action, the main menu,
// where FindAction would give null, so a label changed in the constructor must be changed in the
// callers too.
CEditorAction& CSkinGUICommands::Action(const char* label) {
  for (auto& action : actions_)
    if (std::strcmp(action->GetInfo().GetName(), label) == 0) return *action;
  return *actions_.front();
}

// Undo and Redo are not in the table, since the editor itself owns them, so they are answered
// before the search.
DataModel::Objects::IConstAction* CSkinGUICommands::FindAction(const char* label) {
  if (label == nullptr) return nullptr;
  if (std::strcmp(label, "Undo") == 0) return editor_.GetHistoryAction(false);
  if (std::strcmp(label, "Redo") == 0) return editor_.GetHistoryAction(true);
  // Two actions have an empty label; this one is the main menu. The MIDI reset can't be found by
  // label and is reached through resetMIDISettings_.
  if (*label == 0) return actions_.front().get();
  for (auto& action : actions_)
    if (std::strcmp(action->GetInfo().GetName(), label) == 0) return action.get();
  return nullptr;
}

// Connecting --------------------------------------------------------------------

void CSkinGUICommands::Attach() {
  // Clears the previous connection first; otherwise a second Attach would add each listener twice.
  // When nothing is connected, this is all that happens.
  Detach();
  const CGUIConnections& c = editor_.connections_;
  if (!editor_.connected_) return;
  AppEngine::CGUISkinWidget& skin = editor_.skin_;
  // Changes of the model now run the skin's dirty and undo-dirty commands. The attached pointers
  // remember the objects listened to, so that Detach reaches the same ones even if connections_
  // holds others by then.
  if (c.model != nullptr) {
    c.model->GetDirtyEvent().AddListener(skin.GetDirtyCommand());
    c.model->GetUndoDirtyEvent().AddListener(skin.GetUndoDirtyCommand());
    attachedModel_ = c.model;
  }
  // AddSetupActions needs this proxy and adds nothing without it, so Attach has to run before a
  // skin collects its objects.
  if (c.midiController != nullptr)
    lastMessage_ = std::make_unique<CConstMIDICCMessageTimerProxy>(c.midiController->GetLastCCMessage(),
                                                                   skin.GetTimer());
  if (c.presets != nullptr) {
    c.presets->GetPresetChangedEvent().AddListener(*presetRefresh_);
    attachedPresets_ = c.presets;
    // Called once by hand to take up the preset already loaded, as no event announces it. It comes
    // before the Enable calls below, which ask presets_ for the file names.
    presets_.OnPresetRefresh();
  }
  Action("Save As...").Enable(c.features.savingEnabled);
  Action("Save As User Default").Enable(c.features.savingEnabled);
  // Save needs a file to write to as well as the saving feature: with saving on and no current
  // file, "Save As..." is enabled and "Save" is not.
  Action("Save").Enable(c.features.savingEnabled && !IsEmpty(presets_.GetCurrentPresetFile()));
  // Reverting only reads, so it depends on a loaded preset and not on the saving feature.
  Action("Revert").Enable(!IsEmpty(presets_.GetLastLoadedPresetAbsolutePath()));
  // The factory works through postedLoader_, so a preset chosen in the skin loads from the main
  // loop and not inside the skin's own event. The result is kept so that Detach unregisters only
  // what was registered.
  if (c.presets != nullptr)
    factoryRegistered_ = editor_.RegisterCustomActionFactory(
        kLoadPresetFile,
        *new CLoadPresetActionFactory(postedLoader_,
                                      c.dataPath != nullptr ? c.dataPath->GetFactoryPresetsPath() : nullptr),
        Core::kOwned);
  // The instance's idle work runs on the skin's timer; the command is remembered because KillTimer
  // identifies the timer by it.
  if (c.guiIdleCommand != nullptr) {
    skin.GetTimer().SetTimer(100, c.guiIdleCommand);
    attachedIdle_ = c.guiIdleCommand;
  }
  // The entry stays disabled when there is no data path, when the path is empty and when the file
  // does not exist.
  const char* manual = GetManualFilePath();
  Action("User Manual").Enable(!IsEmpty(manual) && System::FileUtils::FileExists(manual));
}

// May be called with nothing attached, or twice in a row: each pointer or flag is tested and then
// reset. The destructor and Attach both rely on this.
void CSkinGUICommands::Detach() {
  AppEngine::CGUISkinWidget& skin = editor_.skin_;
  if (attachedPresets_ != nullptr) attachedPresets_->GetPresetChangedEvent().RemoveListener(*presetRefresh_);
  attachedPresets_ = nullptr;
  if (attachedModel_ != nullptr) {
    attachedModel_->GetDirtyEvent().RemoveListener(skin.GetDirtyCommand());
    attachedModel_->GetUndoDirtyEvent().RemoveListener(skin.GetUndoDirtyCommand());
  }
  attachedModel_ = nullptr;
  if (factoryRegistered_) editor_.UnRegisterCustomActionFactory(kLoadPresetFile);
  factoryRegistered_ = false;
  // The setup actions hold a reference to *lastMessage_, so they must go before it is reset.
  DeleteSetupActions();
  lastMessage_.reset();
  if (attachedIdle_ != nullptr) skin.GetTimer().KillTimer(attachedIdle_, false);
  attachedIdle_ = nullptr;
}

// Skin objects ------------------------------------------------------------------

void CSkinGUICommands::DeleteSetupActions() {
  // Destroys the actions whose bare pointers AddSetupActions handed out; a list collected earlier
  // must not be used after this.
  setupActions_.clear();
}

// Objects leave by two routes. Actions are appended to the list as bare pointers that stay owned
// here or by the editor, while the preset's strings and parameter are added to the model, which
// takes ownership.
void CSkinGUICommands::CollectSkinObjects(
    AppEngine::ISkinModel& model, const AppEngine::ISkinModelExposure& exposure,
    std::vector<std::pair<std::string, DataModel::Objects::IConstAction*>>& actions) {
  // Drops the setup actions made for the previous skin, which would otherwise pile up with every
  // load.
  DeleteSetupActions();
  const bool presets = editor_.connections_.presets != nullptr;
  // Pairs the id that a skin uses with the label that FindAction knows: a skin's "OpenManual" is
  // the "User Manual" action.
  struct SEntry {
    const char* id;
    const char* label;
    bool needsPresets;
  };
  static constexpr SEntry kEntries[] = {
      {"OpenMenu", "", false},
      {"OpenPresetsMenu", "Presets", false},
      {"DisplayAbout", "About", false},
      {"OpenManual", "User Manual", false},
      {"OpenWebsite", "Check for Updates", false},
      {"OpenPresetSettings", "Preset Settings...", false},
      {"OpenGlobalSettings", "Global Settings...", false},
      {"Undo", "Undo", false},
      {"Redo", "Redo", false},
      {"LoadPreset", "Load...", true},
      {"SavePreset", "Save As...", true},
      {"SaveCurrentPreset", "Save", true},
      {"RevertCurrentPreset", "Revert", true},
      {"SaveAsDefaultPreset", "Save As User Default", true},
      {"NextPreset", "Next Preset", true},
      {"PreviousPreset", "Previous Preset", true},
  };
  for (const SEntry& entry : kEntries) {
    // Without a presets manager the entries marked true are left out, while the menus, the
    // settings, Undo and Redo are still offered.
    if (entry.needsPresets && !presets) continue;
    DataModel::Objects::IConstAction* action = FindAction(entry.label);
    if (action != nullptr && exposure.IsObjectExpected(entry.id)) actions.emplace_back(entry.id, action);
  }
  if (presets) AddPresetObjects(model, exposure);
  // Added through its pointer: a table entry with its empty label would find the main menu.
  if (exposure.IsObjectExpected("ResetPresetMIDISettings"))
    actions.emplace_back("ResetPresetMIDISettings", resetMIDISettings_);
  AddSetupActions(exposure, actions);
}

// Each view reads its value from presets_ through the getter given, and follows the event given to
// know when to refresh. A view is created only if the skin expects it, and the model then owns it.
void CSkinGUICommands::AddPresetObjects(AppEngine::ISkinModel& model,
                                        const AppEngine::ISkinModelExposure& exposure) {
  using DataModel::Objects::CParamInfo;
  using DataModel::Objects::CStringInfo;
  // The name is added as a constant, so the skin can show it but not write it.
  if (exposure.IsObjectExpected("current_preset.name")) {
    auto* name = new CPresetNameView(presets_, &CEditorPresets::GetLastLoadedPresetName,
                                     &presets_.GetPresetChangedEvent(), nullptr);
    name->GetWritableInfo() = CStringInfo("Preset Name", nullptr, "No Name");
    model.AddConstString("current_preset.name", *name, &exposure, Core::kOwned);
  }
  // The two path strings are writable: what the skin writes goes to the setter paired with the
  // getter. They differ only in that pair, and both follow the refreshed event where the name
  // follows the changed event.
  if (exposure.IsObjectExpected("current_preset.absolute_path")) {
    auto* path = new CPresetPathView(presets_, &CEditorPresets::GetLastLoadedPresetAbsolutePath,
                                     &CEditorPresets::SetPresetAbsolutePath,
                                     &presets_.GetPresetRefreshedEvent(), nullptr);
    path->GetWritableInfo() = CStringInfo("Preset Path", nullptr, "");
    model.AddString("current_preset.absolute_path", *path, &exposure, Core::kOwned);
  }
  if (exposure.IsObjectExpected("current_preset.path")) {
    auto* path =
        new CPresetPathView(presets_, &CEditorPresets::GetLastLoadedPresetPath,
                            &CEditorPresets::SetPresetPath, &presets_.GetPresetRefreshedEvent(), nullptr);
    path->GetWritableInfo() = CStringInfo("Preset Path", nullptr, "");
    model.AddString("current_preset.path", *path, &exposure, Core::kOwned);
  }
  if (exposure.IsObjectExpected("current_preset.modified")) {
    auto* modified = new CPresetModifiedView(presets_, &CEditorPresets::HasChangedSinceLastPreset,
                                             &presets_.GetHasChangedSinceLastPresetEvent(), nullptr);
    modified->GetWritableInfo() = CParamInfo(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0,
                                             "Preset Modified", nullptr, nullptr, nullptr);
    model.AddConstParam("current_preset.modified", *modified, &exposure, Core::kOwned);
  }
}

// Offers an action that opens the MIDI setup of each input and output control the skin names, then
// those of the two preset triggers.
void CSkinGUICommands::AddSetupActions(
    const AppEngine::ISkinModelExposure& exposure,
    std::vector<std::pair<std::string, DataModel::Objects::IConstAction*>>& actions) {
  const CGUIConnections& c = editor_.connections_;
  IMIDIController* controller = c.midiController;
  if (controller == nullptr || lastMessage_ == nullptr) return;
  AppEngine::CGUISkinWidget& skin = editor_.skin_;
  Core::ICapture& capture = skin.GetSkinData();
  // The action owns its command and setupActions_ owns the action. The pointer put in the list
  // stays good after the move, since moving a unique_ptr does not move the object.
  auto add = [&](const std::string& id, Core::ICommand* command) {
    auto action = std::make_unique<DataModel::Objects::CAction>(command, Core::kOwned);
    action->GetActionInfo().SetName(id.c_str());
    actions.emplace_back(id, action.get());
    setupActions_.push_back(std::move(action));
  };
  // The first pass is for the inputs and the second for the outputs; the choices below all follow
  // from that one value.
  for (int output = 0; output < 2; ++output) {
    Containers::IVector<IMIDICCSetting>& settings =
        output != 0 ? controller->GetOutputCCSettings() : controller->GetInputCCSettings();
    Connections::Params* params = output != 0 ? c.outputParams : c.inputParams;
    // Setting i and parameter i are used as a pair, so the shorter collection sets the limit: 128
    // settings with 5 parameters give 5 actions, and a null parameter list gives none.
    const int count = params != nullptr ? std::min(settings.GetCount(), params->GetCount()) : 0;
    Core::ICommand& allControls = output != 0 ? editOutputs_.AsCommand() : editInputs_.AsCommand();
    for (int i = 0; i < count; ++i) {
      // For i = 3 the second pass makes "Show_dsp.output3_ControlSetup". The index starts at 0.
      const std::string id =
          std::string("Show_dsp.") + (output != 0 ? "output" : "input") + Index(i) + "_ControlSetup";
      if (!exposure.IsObjectExpected(id.c_str())) continue;
      add(id,
          new CMIDIAutomSetupCommand(skin, settings.Item(i), *lastMessage_, params->Item(i).GetInfo(),
                                     capture, output != 0 ? c.useDefaultMIDIOutput : c.useDefaultMIDIInput,
                                     output != 0, dirtyCommand_, allControls));
    }
  }
  if (exposure.IsObjectExpected("Show_NextPreset_ControlSetup"))
    add("Show_NextPreset_ControlSetup",
        new CMIDITriggerSetupCommand(skin, controller->GetNextPresetCCSetting(), *lastMessage_, "Next Preset",
                                     capture, dirtyCommand_));
  if (exposure.IsObjectExpected("Show_PreviousPreset_ControlSetup"))
    add("Show_PreviousPreset_ControlSetup",
        new CMIDITriggerSetupCommand(skin, controller->GetPrevPresetCCSetting(), *lastMessage_,
                                     "Previous Preset", capture, dirtyCommand_));
}

// Changes -----------------------------------------------------------------------

void CSkinGUICommands::OnEditorDirty() {
  // Runs the same two commands of the skin that the model's events run, so a change made by the
  // editor is treated like one made by the model.
  RunSkinDirty();
  RunSkinUndoDirty();
}

// Passes on whether a gesture is in progress and whether the history is restoring a step, as the
// change alone shows neither. Without a history, nothing counts as loading.
void CSkinGUICommands::OnSkinUserChange() {
  Serialization::IHistoryManager* history = editor_.connections_.history;
  presets_.OnSkinUserChange(editor_.skin_.GetSkinData().IsCapturing(),
                            history != nullptr && history->IsLoading());
}

// An open skin has views that follow this flag, so a state restored on another thread posts the
// change. With the skin closed, or on the editor's thread, it is set at once and can be read back
// on return.
void CSkinGUICommands::RestoreChangedFlag(bool changed) {
  if (editor_.skin_.IsOpened() && !editor_.IsOnEditorThread()) {
    editor_.Post([this, changed] { presets_.SetHasChangedSinceLastPreset(changed); });
    return;
  }
  presets_.SetHasChangedSinceLastPreset(changed);
}

// Menus -------------------------------------------------------------------------

void CSkinGUICommands::OpenMenu() {
  ::Omber::Audio::Plugin::OpenMainMenu(*this, editor_.skin_);
}

// The call is qualified because a plain OpenPresetsMenu would find this member and hide the
// namespace's function.
void CSkinGUICommands::OpenPresetsMenu() {
  ::Omber::Audio::Plugin::OpenPresetsMenu(*this, editor_.skin_);
}

void CSkinGUICommands::SetMaker(const char* name, const char* siteAddress) {
  makerName_ = name != nullptr ? name : "";
  makerSite_ = siteAddress != nullptr ? siteAddress : "";
}

IPresetsManager* CSkinGUICommands::GetPresetsManager() {
  return editor_.connections_.presets;
}

Core::TIValue<int>* CSkinGUICommands::GetProgramChangeChannel() {
  return editor_.connections_.midiProgramChangeChannel;
}

bool CSkinGUICommands::HasSerializer() {
  return editor_.connections_.serializer != nullptr;
}

int CSkinGUICommands::GetFactoryPresetsField() {
  return editor_.connections_.features.factoryPresetsSubfolderMode;
}

void CSkinGUICommands::SetMIDIProgramChangeChannelAndSave(int channel) {
  settings_.SetMIDIProgramChangeChannelAndSave(channel);
}

bool CSkinGUICommands::UsesGlobalSkin() {
  return editor_.useGlobalSkin_;
}

// Null when the connections hold no data path; the path getters below then return null too, which
// their callers must expect.
const IAudioPluginDataPath* CSkinGUICommands::DataPath() const {
  return editor_.connections_.dataPath;
}

const char* CSkinGUICommands::GetFactorySkinsPath() {
  return DataPath() != nullptr ? DataPath()->GetFactorySkinsPath() : nullptr;
}

const char* CSkinGUICommands::GetUserSkinsPath() {
  return DataPath() != nullptr ? DataPath()->GetUserSkinsPath() : nullptr;
}

const char* CSkinGUICommands::GetManualFilePath() {
  return DataPath() != nullptr ? DataPath()->GetManualFilePath() : nullptr;
}

const char* CSkinGUICommands::GetLegalInfoPath() {
  return DataPath() != nullptr ? DataPath()->GetLegalInfoPath() : nullptr;
}

const char* CSkinGUICommands::GetManufacturerName() {
  const DSP::IConstFilterProductInfo* info = editor_.connections_.fxInfo;
  return info != nullptr ? info->GetManufacturerName() : nullptr;
}

// Fills the menu depth first, subfolders above files, and returns the number of skins at all
// levels without counting the submenus: two files beside a subfolder of three give 5.
int CSkinGUICommands::AppendSkinItemsToMenu(GUI::IMenu& menu, SkinFolder& folder) {
  int count = 0;
  auto& subFolders = folder.GetSubFoldersCollection();
  for (int i = 0; i < subFolders.GetCount(); ++i) {
    auto* sub = new GUI::CMenu(subFolders[i].GetName());
    // The menu owns the submenu from here on; the raw pointer is still used to fill it.
    menu.AddSubMenuItem(*sub, Core::kOwned);
    count += AppendSkinItemsToMenu(*sub, subFolders[i]);
  }
  auto& items = folder.GetItemsCollection();
  for (int i = 0; i < items.GetCount(); ++i) {
    // The path is copied into the command, which runs when the item is chosen and so can't depend
    // on the folder's entries.
    const std::string path = items[i].path.GetChar();
    auto* action = new DataModel::Objects::CAction(
        new CCallCommand([this, path] { LoadPresetSkin(path.c_str()); }), Core::kOwned);
    action->GetActionInfo().SetName(items[i].name.GetChar());
    menu.AddItem(*action, Core::kOwned, nullptr);
    ++count;
  }
  return count;
}

// Skins of the preset -----------------------------------------------------------

bool CSkinGUICommands::LoadPresetSkin(const char* path) {
  // The path and the flag are set before the call, because OpenSkinWindow takes no argument and
  // loads whatever skin is in force.
  editor_.skinPath_ = path != nullptr ? path : "";
  editor_.useGlobalSkin_ = false;
  if (!editor_.OpenSkinWindow()) return false;
  presets_.SetHasChangedSinceLastPreset(true);
  if (Serialization::IHistoryManager* history = editor_.connections_.history) history->AddItem();
  return true;
}

void CSkinGUICommands::LoadPresetSkin() {
  // Kept so that a cancelled choice can be told from a failed one and the earlier skin put back.
  const std::string kept = editor_.skinPath_;
  const bool keptGlobal = editor_.useGlobalSkin_;
  editor_.useGlobalSkin_ = false;
  if (!editor_.OpenUserSkin()) {
    // The path is untouched, so no other file was taken up: the earlier skin is still the one in
    // force and only the flag needs restoring.
    if (editor_.skinPath_ == kept) {
      editor_.useGlobalSkin_ = keptGlobal;
      return;
    }
    // A file was tried and did not load before the user gave up, so the earlier path is put back
    // and that skin is loaded again.
    editor_.skinPath_ = kept;
    if (!editor_.DoCreateSkinWindow()) {
      editor_.useGlobalSkin_ = keptGlobal;
      return;
    }
  }
  presets_.SetHasChangedSinceLastPreset(true);
  AddUndoItem();
}

void CSkinGUICommands::UnloadPresetSkin() {
  if (editor_.useGlobalSkin_) return;
  editor_.useGlobalSkin_ = true;
  const std::string kept = editor_.skinPath_;
  // DefaultSkinPath gives the global skin, or the factory one when the global file is missing.
  editor_.skinPath_ = editor_.DefaultSkinPath();
  // When the preset's own skin was that same file, nothing needs loading; only the flag has moved,
  // and the editor follows the global skin from here on.
  if (editor_.skinPath_ == kept) return;
  editor_.OpenSkinWindow();
  presets_.SetHasChangedSinceLastPreset(true);
  AddUndoItem();
}

void CSkinGUICommands::SetCurrentSkinAsGlobal() {
  IAudioPluginDefaultSettings* defaults = editor_.connections_.defaultSettings;
  if (defaults == nullptr) return;
  // Reads the flag before the next line overwrites it, so the order of the two matters.
  presets_.SetHasChangedSinceLastPreset(!editor_.useGlobalSkin_);
  editor_.useGlobalSkin_ = true;
  // GetSkinPath hands back an array that the caller must delete. It is copied into a string first,
  // and may be null when no path is stored.
  char* stored = nullptr;
  defaults->GetSkinPath(stored);
  const std::string global = stored != nullptr ? stored : "";
  delete[] stored;
  // The settings are written only if the path differs from the stored one.
  if (editor_.skinPath_ != global) editor_.SaveDefaultSkinFilePath(editor_.skinPath_.c_str());
}

// IEditorPresetsHost and IEditorAboutHost -------------------------------------------

const IPluginGUIConnections* CSkinGUICommands::GetConnections() const {
  // This const overload gives null while nothing is connected; the non-const one further down
  // returns the editor's copy in any case, so the constness of the object decides which a caller
  // gets.
  return editor_.connected_ ? &editor_.connections_ : nullptr;
}

GUI::IWidget* CSkinGUICommands::GetDialogParent() {
  return &editor_.skin_;
}

objc_object* CSkinGUICommands::GetMessageBoxOwner() {
  return editor_.skin_.GetOSRef();
}

Core::ICapture* CSkinGUICommands::GetSkinCapture() {
  return &editor_.skin_.GetSkinData();
}

void CSkinGUICommands::RunSkinDirty() {
  editor_.skin_.GetDirtyCommand().Execute();
}

void CSkinGUICommands::RunSkinUndoDirty() {
  editor_.skin_.GetUndoDirtyCommand().Execute();
}

int CSkinGUICommands::GetSkinChangesCount() const {
  return editor_.skin_.GetChangesCount();
}

// Leaves the undo item to be added later, whereas AddUndoItem adds it at once.
void CSkinGUICommands::PostUndoItem() {
  editor_.AsyncAddHistoryItem();
}

bool CSkinGUICommands::IsPresetsFeatureOn() const {
  return editor_.connections_.features.savingEnabled;
}

// Attach sets the first state of Save and Revert; later changes come in through these two calls.
void CSkinGUICommands::EnableSaveCommand(bool enable) {
  Action("Save").Enable(enable);
}

void CSkinGUICommands::EnableRevertCommand(bool enable) {
  Action("Revert").Enable(enable);
}

bool CSkinGUICommands::IsSkinsFeatureOn() const {
  return editor_.connections_.features.hostDescriptionFlag1;
}

const char* CSkinGUICommands::GetSkinName() const {
  return editor_.skin_.GetName();
}

const char* CSkinGUICommands::GetSkinAuthor() const {
  return editor_.skin_.GetAuthor();
}

const char* CSkinGUICommands::GetSkinComment() const {
  return editor_.skin_.GetComment();
}

const char* CSkinGUICommands::GetSkinEngineVersion() const {
  return editor_.skin_.GetEngineVersion();
}

// Shows the about skin in a modal window and returns true once the user has closed it, or false if
// the window could not be created.
bool CSkinGUICommands::ShowAboutSkin(const char* path, const DataModel::Objects::IConstProductInfo* product,
                                     const Containers::IConstNamedAttributes& variables) {
  // Both values are factors, not percent: a zoom of 1.5 on a display scale of 2 opens the dialog
  // at 3.
  AppEngine::CGUISkinAboutDialog about(path, editor_.zoom_ * editor_.contentScale_);
  // The script engines and custom widgets are lent to the dialog before its window is created, so
  // that its skin can use what the editor's skins use.
  about.GetSkinWidget().GetFactory().GetHandler().GetModelFactory().SetScriptEngineFactory(
      &editor_.scriptEngines_);
  for (auto const& [tag, factory] : editor_.customWidgets_)
    about.GetSkinWidget().GetFactory().RegisterCustomWidgetFactory(tag.c_str(), *factory, Core::kNotOwned);
  // Kept hidden until it has been created and centred, so that it doesn't appear in one place and
  // then jump.
  about.Show(false);
  // The editor's variables first: the about skin's own below win.
  editor_.ForEachBuildTimeVariable(
      [&](char const* name, char const* value) { about.SetSkinVariable(name, value); });
  if (product != nullptr) about.SetProductInfo(*product);
  // A name without a value is skipped, which leaves a value set earlier under that name in place.
  for (const char* name : {"SKIN_NAME", "SKIN_AUTHOR", "SKIN_ENGINE_VERSION"})
    if (const char* value = variables.GetAttribute(name)) about.SetSkinVariable(name, value);
  if (!about.Create(static_cast<GUI::IWidget&>(editor_.skin_))) return false;
  GUI::WidgetUtils::CenterWindow(about);
  about.Show(true);
  // Blocks until the dialog closes; about is a local object, so it must not be left before that.
  about.DoModal();
  return true;
}

// IEditorSettingsHost -------------------------------------------------------------

const IPluginGUIConnections& CSkinGUICommands::GetConnections() {
  return editor_.connections_;
}

System::ITimerProvider& CSkinGUICommands::GetTimer() {
  return editor_.skin_.GetTimer();
}

objc_object* CSkinGUICommands::GetOwnerWindow() {
  // The host's window holds the editor's view: it is no window of ours.
  objc_object* view = editor_.skin_.GetOSRef();
  // The result is also null while the view is not in a window.
  return view != nullptr ? objc::Send<objc_object*>(view, sel_registerName("window")) : nullptr;
}

GUI::IWidget* CSkinGUICommands::GetSkinWidget() {
  return &editor_.skin_;
}

void CSkinGUICommands::SetUseGlobalSkin(bool use) {
  editor_.useGlobalSkin_ = use;
}

const char* CSkinGUICommands::GetCurrentSkinPath() {
  return editor_.skinPath_.c_str();
}

bool CSkinGUICommands::HasNativeView() {
  return editor_.skin_.GetOSRef() != nullptr;
}

// Changes only the path and loads it. The useGlobalSkin_ flag stays as it is, so a caller that
// switches between global and own skin sets it through SetUseGlobalSkin as well.
void CSkinGUICommands::ReloadSkin(const char* path) {
  editor_.skinPath_ = path != nullptr ? path : "";
  editor_.OpenSkinWindow();
}

// Nothing is added while the history is loading: restoring a step would otherwise record itself as
// a new one.
void CSkinGUICommands::AddUndoItem() {
  Serialization::IHistoryManager* history = editor_.connections_.history;
  if (history != nullptr && !history->IsLoading()) history->AddItem();
}

void CSkinGUICommands::NotifyModified() {
  editor_.modifiedEvent_.Notify();
}

}  // namespace Omber::Audio::Plugin
