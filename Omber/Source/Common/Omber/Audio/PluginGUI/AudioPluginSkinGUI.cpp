/*
 * Hosts a plug-in's editor, a skin loaded from an XML file, inside a window the host supplies.
 * Connect copies what the plug-in instance offers, Open loads the skin and creates its view, and
 * both zoom changes and state restores lead back to the same load path. That path chooses a skin
 * file, publishes variables and objects to the skin's model, then loads. Loads that fail go
 * through a recovery which asks the user and falls back to other skins. Work for later goes
 * through Post to the editor's thread, and lock_ guards the connections and the skin across
 * threads.
 */
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinModelFactory/SkinLanguageHelper.h>
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/Audio/Plugin/AudioPluginDefaultSettings.h>
#include <Omber/Audio/Plugin/AudioPluginFilePaths.h>
#include <Omber/Audio/Plugin/AudioPluginModel.h>
#include <Omber/Audio/PluginGUI/AudioPluginSkinGUI.h>
#include <Omber/Audio/PluginGUI/AudioPluginSkinGUICommands.h>
#include <Omber/Audio/PluginGUI/PluginHostActionsRegistration.h>
#include <Omber/Audio/PluginGUI/SkinDSPProxyFactory.h>
#include <Omber/Core/Lock.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/ParamValueToText.h>
#include <Omber/GUI/Native/FileDialog.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/Serialization/HistoryManager.h>
#include <Omber/System/ApplicationUtils.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>

#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

namespace Omber::Audio::Plugin {
namespace {

// The zoom limits are factors, while SetZoom and the "gui.zoom" parameter speak in percent, so
// these stand for 70 % and 200 %. The state stores the factor.
constexpr double kMinZoom = 0.7;
constexpr double kMaxZoom = 2.0;
// Saved states hold these markers in place of the real folders, so a state still finds its skin
// where the folders lie elsewhere. DoSerializeTo writes them and DoDeSerializeSelfFrom expands
// them; changing the text would orphan the skin paths of states already saved.
constexpr char const* kFactorySkinsPlaceholder = "%FACTORY_SKINS_PATH%/";
constexpr char const* kUserSkinsPlaceholder = "%USER_SKINS_PATH%/";

// A command that runs a function once the main loop gets to it, unless its
// owner is gone by then.
class CPostedCommand : public virtual Core::ICommand {
 public:
  // The command holds its own share of the flag, so the flag can still be read after the editor
  // that posted the work is destroyed.
  CPostedCommand(std::shared_ptr<std::atomic<bool>> alive, std::function<void()> work)
      : alive_(std::move(alive)), work_(std::move(work)) {}
  void Execute() override {
    // The work usually captures the editor as a bare pointer, so the flag must be read before
    // anything of the work runs.
    if (alive_->load()) work_();
  }

 private:
  std::shared_ptr<std::atomic<bool>> alive_;
  std::function<void()> work_;
};

// Keeps the reports of a skin load (the parser's and the builders' messages, and those of the
// sub-skins it loads) while installed around the editor's own loads and the creation of its view:
// the editor shows them later from the main loop, so that nothing modal runs inside a host's call
// (the recovery from a failed skin its error report, a load that succeeds every report it gave).
class CKeptReportPresenter : public virtual AppEngine::SkinUtils::IMessageBoxPresenter {
 public:
  using CReport = CAudioPluginSkinGUI::CKeptReport;
  // The vector is held by reference and must outlive the presenter; DoCreateSkinWindow declares it
  // outside the scope for that reason.
  explicit CKeptReportPresenter(std::vector<CReport>& kept) : kept_(kept) {
    AppEngine::SkinUtils::SetMessageBoxPresenter(this);
  }
  // The destructor installs no presenter at all rather than the one before it, so two of these
  // must not be nested: the end of the inner one would also end the outer one's collecting.
  ~CKeptReportPresenter() override { AppEngine::SkinUtils::SetMessageBoxPresenter(nullptr); }
  CKeptReportPresenter(CKeptReportPresenter const&) = delete;
  CKeptReportPresenter& operator=(CKeptReportPresenter const&) = delete;

  void Show(AppEngine::SkinUtils::EReportKind kind, char const* title, char const* text,
            objc_object*) override {
    // The texts are copied into strings because the reports are read after the load has returned,
    // when the caller's buffers may be gone. A null title or text becomes an empty string.
    kept_.push_back({kind, title != nullptr ? title : "", text != nullptr ? text : ""});
  }

 private:
  std::vector<CReport>& kept_;
};

// Takes over an array made with new[], as the path getters and the file dialog hand them out, and
// frees it. Null gives an empty string, so a getter that sets nothing needs no check of its own.
std::string TakeNewArray(char* text) {
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// The path made absolute and normal, symbolic links resolved where they exist.
std::string RealPath(std::string const& path) {
  std::error_code error;
  // A weakly canonical path may end in parts that do not exist yet, so a missing skin file still
  // gets a path that can be compared with the folders.
  std::filesystem::path real =
      std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  // A failure gives an empty string, which IsBelow and IsSkinPathAllowed answer with false.
  return error ? std::string() : real.string();
}

// Only the folder is resolved here; the path must already have come through RealPath, or a link or
// ".." in it would be compared as plain text.
bool IsBelow(std::string const& path, std::string const& folder) {
  if (path.empty() || folder.empty()) return false;
  std::string base = RealPath(folder);
  if (base.empty()) return false;
  // The closing slash makes the match end at a folder boundary: with "/a/skins" as the folder,
  // "/a/skins/x.xml" is below it, while "/a/skins-old/x.xml" and the folder itself are not.
  if (base.back() != '/') base += '/';
  return path.compare(0, base.size(), base) == 0;
}

// Forward slashes, no repeated or trailing separators.
std::string CleanSeparators(std::string path) {
  // Backslashes are turned first so that mixed runs collapse too: "a\\/b//c/" becomes "a/b/c". A
  // lone "/" survives, because the last separator is dropped only from longer results.
  for (char& c : path)
    if (c == '\\') c = '/';
  std::string result;
  for (char c : path)
    if (c != '/' || result.empty() || result.back() != '/') result += c;
  if (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

// A stream without metadata counts as no preset, so its zoom is read. WritesPreset must test the
// same attribute, since the two together keep the zoom out of presets.
bool ReadsPreset(Serialization::IReadDataStream const& stream) {
  Containers::IConstNamedAttributes const* metadata = stream.GetReadMetadata();
  return metadata != nullptr &&
         AppEngine::NamedAttributesUtils::GetAttributeEquals(*metadata, "ApplicativeContext", "Preset");
}

bool WritesPreset(Serialization::IWriteDataStream const& stream) {
  Containers::IConstNamedAttributes const* metadata = stream.GetWriteMetadata();
  return metadata != nullptr &&
         AppEngine::NamedAttributesUtils::GetAttributeEquals(*metadata, "ApplicativeContext", "Preset");
}

using CZoomView = DataModel::TCaptureValueWrapper<CAudioPluginSkinGUI, DataModel::Objects::IConstParamInfo,
                                                  DataModel::Objects::CParamInfo, double, double>;

}  // namespace

// Presents one direction of the history manager as an action, either undo or redo. It refers to
// the history manager of the present connections, so Connect discards both objects and builds new
// ones whenever the connections change.
class CAudioPluginSkinGUI::CHistoryAction : public virtual DataModel::Objects::IConstAction {
 public:
  CHistoryAction(CAudioPluginSkinGUI& editor, Serialization::IHistoryManager& history, bool redo)
      : editor_(editor), history_(history), redo_(redo), info_(redo ? "Redo" : "Undo") {}
  bool IsEnabled() const override { return redo_ ? history_.HasNext() : history_.HasPrevious(); }
  Core::IEventProvider& GetEnableChangedEvent() override {
    return redo_ ? history_.GetHasNextChangedEvent() : history_.GetHasPreviousChangedEvent();
  }
  bool IsRunning() const override { return false; }
  Core::IEventProvider& GetRunningChangedEvent() override { return runningChanged_; }
  DataModel::Objects::IActionInfo& GetInfo() override { return info_; }
  void Execute() override {
    // The step is posted rather than run inside the caller. The captured action must still exist
    // by then, which is why Connect empties the queue before it resets undo_ and redo_.
    editor_.Post([this] {
      // The history is asked again because it may have moved since the post: with one earlier item
      // and two quick undos, the second finds nothing left and does nothing.
      if (redo_ ? !history_.HasNext() : !history_.HasPrevious()) return;
      // Listeners hear of the step before the history moves, while the state before the step is
      // still in place.
      editor_.historyStepEvent_.Notify();
      if (redo_) {
        history_.Next();
        return;
      }
      // With no redo branch to keep, the step left takes the present state.
      if (!history_.HasNext()) history_.UpdateCurrentItem();
      history_.Previous();
    });
  }

 private:
  CAudioPluginSkinGUI& editor_;
  Serialization::IHistoryManager& history_;
  bool redo_;
  DataModel::Objects::CActionInfo info_;
  Core::CEventProvider runningChanged_;
};

CAudioPluginSkinGUI::CAudioPluginSkinGUI() {
  char* dataFolder = nullptr;
  System::ApplicationUtils::GetDllApplicationDataPath(dataFolder);
  dataFolder_ = TakeNewArray(dataFolder);
  // The editor is built on the host's main thread: its posted work runs there.
  editorThread_.SetThread(
      objc::Send<objc_object*>(objc_getClass("NSThread"), sel_registerName("currentThread")));
  skin_.GetFactory().GetHandler().GetModelFactory().SetScriptEngineFactory(&scriptEngines_);
  skin_.GetUserChangesEvent().AddListener(userChangesCommand_);
  skin_.GetCreateEvent().AddListener(createCommand_);
  skin_.GetDestroyEvent().AddListener(destroyCommand_);
  // The commands are built last, from an editor whose other parts are set up. Connect and the
  // forwarding methods use commands_ without a null check, so it has to exist from here on.
  commands_ = std::make_unique<CSkinGUICommands>(*this);
}

CAudioPluginSkinGUI::~CAudioPluginSkinGUI() {
  // The flag falls before anything is taken down, so a posted command that still gets its turn
  // skips its work.
  alive_->store(false);
  editorThread_.Empty();
  skin_.GetUserChangesEvent().RemoveListener(userChangesCommand_);
  skin_.GetCreateEvent().RemoveListener(createCommand_);
  // With the create and destroy listeners removed first, the teardown in Connect(nullptr) no
  // longer calls back into an editor that is going away.
  skin_.GetDestroyEvent().RemoveListener(destroyCommand_);
  skin_.GetSizeChangedEvent().RemoveListener(sizeCommand_);
  Connect(nullptr);
}

// Replaces the whole set of connections; null leaves the editor unconnected, with default values
// in connections_. The loaded skin is dropped in either case, since its model was built from
// objects of the old connections, and Open must be called again to show a view.
void CAudioPluginSkinGUI::Connect(const IPluginGUIConnections* connections) {
  // Work posted for the old instance (history steps, reloads) is dropped. The
  // main thread runs posted work under the invoker's lock and that work takes
  // the editor lock: the invoker is emptied before the editor lock is taken,
  // never inside it.
  editorThread_.Empty();
  Core::CLockGuard guard(lock_);
  skin_.GetSizeChangedEvent().RemoveListener(sizeCommand_);
  skin_.Destroy();
  // Unloading comes before connections_ is overwritten: the model's proxies were built on the old
  // connections and must be gone before these are forgotten.
  skin_.UnLoadSkin();
  commands_->Detach();
  UnRegisterPluginHostActions(*this);
  parentView_ = nullptr;
  connections_ = CGUIConnections();
  if (connections != nullptr) {
    CGUIConnections& c = connections_;
    c.fxInfo = connections->GetFXInfo();
    c.packageInfo = connections->GetPackageInfo();
    c.processInfo = connections->GetProcessInfo();
    c.SetPluginFormat(connections->GetPluginFormat());
    c.connectedInputs = connections->GetConnectedAudioInputsCount();
    c.connectedOutputs = connections->GetConnectedAudioOutputsCount();
    c.inputBusses = connections->GetAudioInputBussesCount();
    c.outputBusses = connections->GetAudioOutputBussesCount();
    c.inputParams = connections->GetInputParams();
    c.inputStrings = connections->GetInputStrings();
    c.inputCurves = connections->GetInputCurves();
    c.inputSurfaces = connections->GetInputSurfaces();
    c.inputCustomProperties = connections->GetInputCustomProperties();
    c.outputParams = connections->GetOutputParams();
    c.privateOutputParams = connections->GetPrivateOutputParams();
    c.outputStrings = connections->GetOutputStrings();
    c.outputCurves = connections->GetOutputCurves();
    c.outputSurfaces = connections->GetOutputSurfaces();
    c.outputCustomProperties = connections->GetOutputCustomProperties();
    c.model = connections->GetModel();
    c.serializer = connections->GetSerializer();
    c.history = connections->GetHistory();
    c.midiController = connections->GetMIDIController();
    c.defaultSettings = connections->GetDefaultSettings();
    c.useDefaultMIDIInput = connections->GetUseDefaultMIDIInput();
    c.useDefaultMIDIOutput = connections->GetUseDefaultMIDIOutput();
    c.midiProgramChangeChannel = connections->GetMIDIProgramChangeChannel();
    c.presets = connections->GetPresets();
    c.dataPath = connections->GetDataPath();
    c.sampleRate = connections->GetSampleRate();
    c.maxBlockSize = connections->GetMaxBlockSize();
    c.features = connections->GetFeatures();
    c.guiIdleCommand = connections->GetGUIIdleCommand();
    c.customPropertiesInitFactory = connections->GetCustomPropertiesInitFactory();
    c.dspStatePropertyFactory = connections->GetDSPStatePropertyFactory();
    c.audioEngineControl = connections->GetAudioEngineControl();
    c.connectionNotifier = connections->GetConnectionNotifier();
    c.cpuMeter = connections->GetCpuLoad();
    c.scriptStatus = connections->GetScriptStatus();
  }
  // Emptying the queue may have dropped a posted recovery or reload whose flag is still set. Left
  // set, the flag would make each later request believe one is under way, and none would run
  // again.
  recoveryPosted_ = false;
  skinReloadRequested_ = false;
  shownScriptFailure_.clear();
  undo_.reset();
  redo_.reset();
  if (connections_.history != nullptr) {
    undo_ = std::make_unique<CHistoryAction>(*this, *connections_.history, false);
    redo_ = std::make_unique<CHistoryAction>(*this, *connections_.history, true);
  }
  connected_ = connections != nullptr;
  if (connected_) RegisterPluginHostActions(*this);
  skin_.historyManager = connections_.history;
  skin_.SetCustomPropertiesInitFactory(connections_.customPropertiesInitFactory);
  // The path is set to the global skin at once, so getters and a state saved before the first
  // opening already have it.
  if (connections_.defaultSettings != nullptr) skinPath_ = DefaultSkinPath();
  // The commands are attached last because they need the finished connections and the new history
  // actions.
  commands_->Attach();
}

// Shows the editor in the host's view. The result is true even if the skin fails to load, because
// the recovery is then posted and fills the view later; a null parent is the one case that gives
// false.
bool CAudioPluginSkinGUI::Open(const void* parent) {
  Core::CLockGuard guard(lock_);
  parentView_ = parent;
  if (parent == nullptr) return false;
  // A view that exists already is moved to the new parent, with no load and no new history state.
  if (skin_.GetOSRef() != nullptr) {
    GUI::OSUtils::SetWidgetParent(skin_.GetOSRef(), static_cast<objc_object*>(const_cast<void*>(parent)));
    return true;
  }
  skin_.MoveTo(Core::C2DPoint{0, 0});
  // Removing the listener first keeps it registered once, however often Open runs after a load
  // that created no view.
  skin_.GetSizeChangedEvent().RemoveListener(sizeCommand_);
  skin_.GetSizeChangedEvent().AddListener(sizeCommand_);
  skin_.Show(true);
  LoadSkinOrPostRecovery();
  skin_.BringToTop();
  commands_->GetPresets().OnPresetRefresh();
  // The present history item is updated with the state as it is after opening, in place of adding
  // a step.
  if (connections_.history != nullptr) connections_.history->UpdateCurrentItem();
  return true;
}

// Destroys the view but does not unload the skin, so that the next Open with the same path and
// zoom can skip the load and create just the view.
void CAudioPluginSkinGUI::Close() {
  Core::CLockGuard guard(lock_);
  skin_.GetSizeChangedEvent().RemoveListener(sizeCommand_);
  skin_.Destroy();
  parentView_ = nullptr;
  sizeChangePending_ = false;
  // A reload already posted finds this flag cleared in RunSkinReload and returns without doing
  // anything.
  skinReloadRequested_ = false;
}

void CAudioPluginSkinGUI::Show(bool show) {
  if (skin_.GetShow() != show) skin_.Show(show);
}

void CAudioPluginSkinGUI::Move(const CRect& rectangle) {
  skin_.MoveTo(Core::C2DPoint{rectangle.left, rectangle.top});
  // The host gives edges, the skin wants a size: left 10, top 20, right 810, bottom 620 becomes
  // 800 by 600 at (10, 20).
  skin_.SetSize(Core::C2DSize{rectangle.right - rectangle.left, rectangle.bottom - rectangle.top});
}

void CAudioPluginSkinGUI::SetContentScaleFactor(double factor) {
  // Infinite, NaN, zero and negative factors are ignored, since the factor multiplies the load
  // zoom. An unchanged factor is ignored as well, which spares a costly reload.
  if (!std::isfinite(factor) || factor <= 0.0 || factor == contentScale_) return;
  contentScale_ = factor;
  PostSkinReload();
}

void CAudioPluginSkinGUI::SetZoom(double percent) {
  if (!std::isfinite(percent)) return;
  // Percent becomes a factor and is then limited: 150 gives 1.5, 250 gives 2.0 and 50 gives 0.7.
  // The comparison below uses the limited value, so going from 250 to 300 changes nothing and adds
  // no history item.
  const double zoom = std::clamp(percent * 0.01, kMinZoom, kMaxZoom);
  if (zoom == zoom_) return;
  zoom_ = zoom;
  // The reload is posted because this setter can be called by the "gui.zoom" parameter of the very
  // skin that the reload unloads.
  PostSkinReload();
  AsyncAddHistoryItem();
}

void CAudioPluginSkinGUI::RequestAsyncSkinLoad() {
  PostSkinReload();
}

void CAudioPluginSkinGUI::PostSkinReload() {
  // Requests made before the posted reload runs are merged into it: a scale change followed by a
  // zoom change loads the skin once, with both values.
  if (skinReloadRequested_.exchange(true)) return;
  // If nothing could be posted the flag is taken back, or no later request would get through.
  if (!Post([this] { RunSkinReload(); })) skinReloadRequested_ = false;
}

void CAudioPluginSkinGUI::RunSkinReload() {
  // The flag is cleared before the load starts, so a request that arrives during the load posts a
  // reload of its own.
  if (!skinReloadRequested_.exchange(false)) return;
  Core::CLockGuard guard(lock_);
  // Without a parent the editor is closed; the new zoom or path is picked up by the next Open.
  if (parentView_ != nullptr) LoadSkinOrPostRecovery();
}

void CAudioPluginSkinGUI::AsyncAddHistoryItem() {
  Core::CLockGuard guard(lock_);
  Serialization::IHistoryManager* history = connections_.history;
  // Nothing is recorded while the editor is closed or while the history itself is loading, since
  // that change comes from the history and must not become a new step.
  if (history == nullptr || !skin_.IsOpened() || history->IsLoading()) return;
  Post([this] {
    Serialization::IHistoryManager* current = connections_.history;
    // Asked again because a history load may have begun between the post and this moment.
    if (current != nullptr && !current->IsLoading()) current->AddItem();
  });
}

// Queues work for the editor's thread and tells whether it was accepted. Callers that keep a
// "posted" flag depend on the result to reset it. The invoker owns the command; the work itself
// may capture the editor, as Execute checks the flag first.
bool CAudioPluginSkinGUI::Post(std::function<void()> work) {
  return editorThread_.InvokeLater(*new CPostedCommand(alive_, std::move(work)), Core::kOwned);
}

bool CAudioPluginSkinGUI::IsOnEditorThread() {
  return editorThread_.IsCurrentThread();
}

void CAudioPluginSkinGUI::OnSizeChanged() {
  sizeChangePending_ = true;
  RequestSizeRefreshIfDirty();
}

void CAudioPluginSkinGUI::RequestSizeRefreshIfDirty() {
  // While the editor is closed or a load is under way the change stays pending, and
  // DoLoadSkinAndView asks again at its end, so the host gets one resize for the load and none for
  // its intermediate sizes.
  if (!sizeChangePending_ || !skin_.IsOpened() || !sizeNotificationsEnabled_) return;
  // Cleared before the notification, so that a size change caused by a listener is marked as a new
  // one.
  sizeChangePending_ = false;
  resizeEvent_.Notify();
}

void CAudioPluginSkinGUI::OnRootCreated() {
  if (connections_.connectionNotifier != nullptr) connections_.connectionNotifier->NotifyConnected(true);
}

void CAudioPluginSkinGUI::OnRootDestroyed() {
  if (connections_.connectionNotifier != nullptr) connections_.connectionNotifier->NotifyConnected(false);
}

bool CAudioPluginSkinGUI::RegisterCustomActionFactory(char const* typeName,
                                                      AppEngine::ICustomActionFactory& factory,
                                                      Core::EOwnership ownership) {
  return skin_.GetFactory().GetHandler().GetModelFactory().RegisterCustomActionFactory(typeName, factory,
                                                                                       ownership);
}

bool CAudioPluginSkinGUI::RegisterCustomWidgetFactory(char const* tag,
                                                      AppEngine::ICustomWidgetFactory& factory,
                                                      Core::EOwnership ownership) {
  // The list keeps the bare address of the factory; ownership is passed on to the skin's factory
  // as the caller states it.
  customWidgets_.emplace_back(tag != nullptr ? tag : "", &factory);
  return skin_.GetFactory().RegisterCustomWidgetFactory(tag, factory, ownership);
}

bool CAudioPluginSkinGUI::UnRegisterCustomActionFactory(char const* typeName) {
  return skin_.GetFactory().GetHandler().GetModelFactory().UnRegisterCustomActionFactory(typeName);
}

void CAudioPluginSkinGUI::DefineBuildTimeVariable(char const* name, char const* value) {
  // The value reaches the skin at its next real load, when PublishBuildTimeVariables runs; a skin
  // already loaded is not touched.
  buildTimeVariables_.SetAttribute(name, value);
}

// Skins.

std::string CAudioPluginSkinGUI::DefaultSkinPath() const {
  // Without default settings there is no global choice to ask for, so the path in use is returned
  // unchanged.
  if (connections_.defaultSettings == nullptr) return skinPath_;
  char* global = nullptr;
  connections_.defaultSettings->GetSkinPath(global);
  std::string path = TakeNewArray(global);
  if (!path.empty() && System::FileUtils::FileExists(path.c_str())) return path;
  // A global skin that is gone (removed, a folder not mounted) is kept as the choice and said.
  std::lock_guard<std::mutex> said(missingGlobalLock_);
  if (!path.empty() && path != missingGlobalSaid_) {
    missingGlobalSaid_ = path;
    CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning,
                                 "The global skin file %s does not exist; the editor shows the factory skin",
                                 path.c_str());
  }
  return FactorySkinPath();
}

std::string CAudioPluginSkinGUI::FactorySkinPath() const {
  if (connections_.defaultSettings == nullptr) return skinPath_;
  char* factory = nullptr;
  connections_.defaultSettings->GetFactorySkinPath(factory);
  return TakeNewArray(factory);
}

void CAudioPluginSkinGUI::GetDefaultSkinFilePath(Core::CCharString& path) const {
  // Without default settings the caller's string is left as it was.
  if (connections_.defaultSettings != nullptr) path = DefaultSkinPath().c_str();
}

void CAudioPluginSkinGUI::GetFactorySkinFilePath(Core::CCharString& path) const {
  if (connections_.defaultSettings != nullptr) path = FactorySkinPath().c_str();
}

// Tells whether a path named by a state may be used. Both sides are resolved before the
// comparison, so a link or a ".." that leads out of the skins folders is judged by where it ends.
// Without data paths the plug-in's data folder takes the place of both skins folders.
bool CAudioPluginSkinGUI::IsSkinPathAllowed(std::string const& path) const {
  const std::string real = RealPath(path);
  if (real.empty()) return false;
  if (IAudioPluginDataPath const* paths = connections_.dataPath)
    return IsBelow(real, paths->GetFactorySkinsPath()) || IsBelow(real, paths->GetUserSkinsPath());
  return IsBelow(real, dataFolder_);
}

// Run before each load that does not come from the recovery. The preset's own skin stays if it is
// named and its file exists; in the other cases the editor switches to the global skin, which also
// covers an empty path given to OpenSkin.
void CAudioPluginSkinGUI::ChooseSkinInForce() {
  const bool presetSkin =
      !skinPath_.empty() && !useGlobalSkin_ && System::FileUtils::FileExists(skinPath_.c_str());
  if (presetSkin) return;
  if (connections_.defaultSettings != nullptr) skinPath_ = DefaultSkinPath();
  useGlobalSkin_ = true;
}

void CAudioPluginSkinGUI::PublishBuildTimeVariables() {
  AppEngine::CSkinModelFactory& factory = skin_.GetFactory().GetHandler().GetModelFactory();
  ForEachBuildTimeVariable(
      [&](char const* name, char const* value) { factory.DefineBuildTimeVariable(name, value); });
}

// Hands out the variables derived from the connections first and the editor's own second, so that
// for a name in both sets the editor's own value is the last one defined.
void CAudioPluginSkinGUI::ForEachBuildTimeVariable(
    std::function<void(char const*, char const*)> const& define) const {
  Containers::CNamedAttributes variables;
  CSkinDSPProxyFactory::CreatePluginBuildTimeVariables(connections_, variables);
  AppEngine::NamedAttributesUtils::ForEachAttribute(variables, define);
  AppEngine::NamedAttributesUtils::ForEachAttribute(buildTimeVariables_, define);
}

// Adds the editor's actions and its zoom to the skin's model. It has to run between
// PreProcessSkin, which yields the exposure telling what the skin expects, and LoadSkin, which
// binds the skin to the model.
void CAudioPluginSkinGUI::PublishEditorObjects(AppEngine::ISkinModel& model,
                                               AppEngine::ISkinModelExposure const& exposure) {
  using CEnabledView =
      DataModel::TConstCaptureValueWrapper<Core::IConstEnable, DataModel::Objects::IConstParamInfo,
                                           DataModel::Objects::CParamInfo, bool>;
  std::vector<std::pair<std::string, DataModel::Objects::IConstAction*>> actions;
  commands_->CollectSkinObjects(model, exposure, actions);
  for (auto const& [id, action] : actions) {
    // The model does not own the actions, so their owner must keep them alive as long as the model
    // holds them. An action the model does not take gets no ".enabled" companion either.
    if (!model.AddConstAction(id.c_str(), *action, &exposure, Core::kNotOwned)) continue;
    const std::string enabledId = id + ".enabled";
    // Asked before anything is allocated, so a skin that does not use the companion costs nothing.
    if (!exposure.IsObjectExpected(enabledId.c_str())) continue;
    // Each companion is a boolean that follows the action's enabled state through its change
    // event: for an action "x" the skin reads "x.enabled", with 0 shown as "disabled" and 1 as
    // "enabled".
    auto* enabled =
        new CEnabledView(static_cast<Core::IConstEnable&>(*action), &Core::IConstEnable::IsEnabled,
                         &action->GetEnableChangedEvent(), nullptr);
    enabled->GetWritableInfo() = DataModel::Objects::CParamInfo(
        DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, action->IsEnabled() ? 1.0 : 0.0, enabledId.c_str(),
        nullptr, nullptr, new DataModel::Objects::CEnumToText("disabled;enabled"));
    model.AddConstParam(enabledId.c_str(), *enabled, &exposure, Core::kOwned);
  }
  if (!exposure.IsObjectExpected("gui.zoom")) return;
  auto* zoom =
      new CZoomView(*this, &CAudioPluginSkinGUI::GetZoom, &CAudioPluginSkinGUI::SetZoom, nullptr, nullptr);
  // The info adopts the text builder.
  zoom->GetWritableInfo() = DataModel::Objects::CParamInfo(
      DataModel::Objects::kParamTypeReal, kMinZoom * 100.0, kMaxZoom * 100.0, 100.0, "Zoom", "%", nullptr,
      new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"));
  model.AddWrappedParam("gui.zoom", *zoom, &exposure, Core::kOwned);
}

// Tells whether the DSP script fails, and posts a message the first time a given failure is seen.
// The text is the key: reloading the skin with the same errors shows nothing new, while changed
// errors show another box.
bool CAudioPluginSkinGUI::CheckScriptFailure() {
  std::string script;
  std::vector<std::string> errors;
  if (connections_.scriptStatus == nullptr || !connections_.scriptStatus->GetScriptFailure(script, errors)) {
    // Forgetting the text once the script runs lets the same failure be shown again if it comes
    // back.
    shownScriptFailure_.clear();
    return false;
  }
  // The script's own errors first, with their file, line and column; then what became of the editor.
  std::string text;
  for (std::string const& error : errors) text += error + "\n";
  text += "The DSP script " + (script.empty() ? std::string("(none)") : script) +
          " does not run: the controls of what it publishes are inactive until it loads.";
  if (text == shownScriptFailure_) return true;
  shownScriptFailure_ = text;
  // The text is captured by value because shownScriptFailure_ may have changed or been cleared by
  // the time the box opens.
  Post([this, text] {
    GUI::OSUtils::DisplayErrorMessageBox(skin_.GetOSRef(), text.c_str(), "DSP Script Error");
  });
  return true;
}

// Loads the skin and creates the view while collecting the reports, then sorts out what to do with
// them. On success each report becomes a posted box; on failure one error is kept in
// skinLoadReport_ for RecoverFromFailedSkin.
bool CAudioPluginSkinGUI::DoCreateSkinWindow() {
  std::vector<CKeptReport> reports;
  bool result = true;
  {
    // The inner scope removes the presenter as soon as the load is over, before the reports are
    // gone through.
    CKeptReportPresenter kept(reports);
    result = DoLoadSkinAndView();
  }
  if (!result) {
    // The recovery shows the error report of the skin that failed.
    skinLoadReport_ = {};
    // Later errors overwrite earlier ones: from a warning, error A and error B, just B is kept.
    for (CKeptReport const& report : reports)
      if (report.kind == AppEngine::SkinUtils::EReportKind::kError)
        skinLoadReport_ = {report.title, report.text};
    return false;
  }
  for (CKeptReport& report : reports)
    Post([this, report = std::move(report)] {
      objc_object* owner = skin_.GetOSRef();
      switch (report.kind) {
        case AppEngine::SkinUtils::EReportKind::kError:
          GUI::OSUtils::DisplayErrorMessageBox(owner, report.text.c_str(), report.title.c_str());
          break;
        case AppEngine::SkinUtils::EReportKind::kWarning:
          GUI::OSUtils::DisplayWarningMessageBox(owner, report.text.c_str(), report.title.c_str());
          break;
        case AppEngine::SkinUtils::EReportKind::kInformation:
          GUI::OSUtils::DisplayInfoMessageBox(owner, report.text.c_str(), report.title.c_str());
          break;
      }
    });
  return true;
}

// Brings skin_ to the path and zoom in force and gives it a view if there is a parent. The order
// is fixed: unload, publish variables and parser settings, preprocess, fill the model, load.
// Objects added after LoadSkin would come too late for the skin to bind to them.
bool CAudioPluginSkinGUI::DoLoadSkinAndView() {
  // Resize notifications are held back during the load; each way out must enable them again and
  // ask for the pending one, as the early return below does.
  sizeNotificationsEnabled_ = false;
  // The user's zoom and the display scale multiply: a zoom of 1.5 on a display with scale 2 loads
  // at 3.0. The limits apply to the user's part alone.
  const double loadZoom = zoom_ * contentScale_;
  bool result = true;
  // A skin already loaded from this path at this zoom is kept, which makes reopening after Close
  // quick.
  if (!skin_.IsSkinLoaded(skinPath_.c_str(), loadZoom)) {
    const bool scriptFails = CheckScriptFailure();
    skin_.UnLoadSkin();
    // The variables have to be defined before PreProcessSkin reads the skin file.
    PublishBuildTimeVariables();
    // Skins of the plug-in's own data folder may use the system; others not.
    skin_.GetParser().SetTrustedSkin(IsBelow(RealPath(skinPath_), dataFolder_));
    // Untrusted skin scripts save image files only below the user's documents folder of the plug-in.
    skin_.GetParser().SetUserDataFolder(
        connections_.dataPath != nullptr ? connections_.dataPath->GetUserDocumentsPath() : nullptr);
    AppEngine::ISkinModelExposure* exposure = skin_.PreProcessSkin(skinPath_.c_str());
    if (exposure == nullptr) {
      sizeNotificationsEnabled_ = true;
      RequestSizeRefreshIfDirty();
      return false;
    }
    AppEngine::ISkinModel& model = skin_.GetSkinData().GetModel();
    // What the script would have published is missing: no fault of the skin's (its box says why).
    model.GetObjects().SetWithheldPrefixes(scriptFails ? std::vector<std::string>{"dsp.", "midi."}
                                                       : std::vector<std::string>{});
    PublishEditorObjects(model, *exposure);
    CSkinDSPProxyFactory::BuildProxies(connections_, model, exposure, &skin_.GetDirtyCommand(),
                                       &skin_.GetUndoDirtyCommand(), &midiInputDirtyCommand_,
                                       &midiOutputDirtyCommand_, pollingMode_);
    // The plug-in model's objects live on the model thread: thread proxies.
    if (IAudioPluginModel* plugin = connections_.model) {
      for (AppEngine::ISkinModel* source :
           {plugin->GetModel(), plugin->GetSharedModel(), plugin->GetGlobalModel()})
        if (source != nullptr)
          AppEngine::SkinLanguageHelper::AddExposedObjectsToModelUsingMTProxies(model, *source, exposure);
    }
    result = skin_.LoadSkin(skinPath_.c_str(), loadZoom);
  }
  // An existing view is kept. Without a parent the skin is loaded with no view, and that still
  // counts as success.
  if (result && skin_.GetOSRef() == nullptr && parentView_ != nullptr)
    result = skin_.CreateWithOSRef(static_cast<objc_object*>(const_cast<void*>(parentView_)));
  sizeNotificationsEnabled_ = true;
  RequestSizeRefreshIfDirty();
  return result;
}

// The load used inside calls from the host: a failure returns false at once and leaves the
// recovery, with its modal boxes, to the main loop.
bool CAudioPluginSkinGUI::LoadSkinOrPostRecovery() {
  ChooseSkinInForce();
  if (DoCreateSkinWindow()) return true;
  if (!recoveryPosted_) {
    // One recovery is queued at a time, however many loads fail before it runs. The flag takes the
    // result of Post, so a refused post leaves the way open for the next failure.
    recoveryPosted_ = Post([this] {
      recoveryPosted_ = false;
      Core::CLockGuard guard(lock_);
      RecoverFromFailedSkin();
    });
  }
  return false;
}

// The load for callers that can wait for modal boxes: the recovery runs right here. The result
// then tells whether the skin the recovery ended on is really loaded.
bool CAudioPluginSkinGUI::OpenSkinWindow() {
  ChooseSkinInForce();
  if (DoCreateSkinWindow()) return true;
  RecoverFromFailedSkin();
  return skin_.IsSkinLoaded(skinPath_.c_str(), zoom_ * contentScale_);
}

// Tries in turn the user's pick, the global skin if the failed one belonged to a preset, and the
// factory skin. Boxes are opened directly, so this must not be called from inside a host's call.
void CAudioPluginSkinGUI::RecoverFromFailedSkin() {
  objc_object* owner = skin_.GetOSRef();
  // The path whose load just failed: the fall-backs below do not load it
  // again (the global or the factory skin may be that very path), since it
  // would fail the same way and spend its load's time once more. The same
  // file under another path is loaded: a user skin reached through a link
  // into the bundle is the factory skin's file, but not in the factory
  // skin's place, so the factory skin is still tried.
  const auto cleaned = [](const std::string& path) {
    System::CFilePath clean(path.c_str());
    clean.CleanSeparators();
    return std::string(clean.GetChar());
  };
  // A posted recovery can run after another load has succeeded; then no path counts as failed and
  // none is left out below.
  const std::string failed =
      skin_.IsSkinLoaded(skinPath_.c_str(), zoom_ * contentScale_) ? std::string() : cleaned(skinPath_);
  auto load = [this, &failed, &cleaned](std::string path) {
    skinPath_ = std::move(path);
    // The path is set even if its load is skipped, so after the last attempt skinPath_ names the
    // factory skin whether or not it could be loaded.
    return (failed.empty() || cleaned(skinPath_) != failed) && DoCreateSkinWindow();
  };
  if (!skinLoadReport_.second.empty()) {
    // The report is taken out before the box opens, so it is shown once and a failure during the
    // recovery can store its own.
    const std::pair<std::string, std::string> report = std::exchange(skinLoadReport_, {});
    GUI::OSUtils::DisplayErrorMessageBox(owner, report.second.c_str(), report.first.c_str());
  }
  GUI::OSUtils::DisplayErrorMessageBox(
      owner, "Could not load skin. Please choose a valid skin file or cancel to load default.", "Error");
  const bool picked = OpenUserSkin();
  bool loaded = picked;
  // For a failed global skin this step is left out, as it would name the same choice again.
  if (!loaded && !useGlobalSkin_) {
    useGlobalSkin_ = true;
    loaded = load(DefaultSkinPath());
  }
  if (!loaded) {
    loaded = load(FactorySkinPath());
    if (!loaded) {
      GUI::OSUtils::DisplayErrorMessageBox(
          skin_.GetOSRef(), "Could not load factory default skin. Please reinstall the software.", "Error");
      return;
    }
  }
  // Only a skin the user picked becomes the global skin: a fall-back shown
  // after a cancel leaves the stored choice, so that a load that failed once
  // (a busy machine past the load's budget, a folder not mounted yet) is
  // tried again at the next opening.
  if (!picked || !useGlobalSkin_ || connections_.defaultSettings == nullptr) return;
  // Compared first so that picking the skin which is already the global one does not write the
  // settings.
  if (skinPath_ != DefaultSkinPath()) SaveDefaultSkinFilePath(skinPath_.c_str());
}

// Asks for a skin file until one loads or the user cancels. After a cancel, skinPath_ may still
// name the last file that failed, so a caller that gets false has to set the path again, as the
// recovery does.
bool CAudioPluginSkinGUI::OpenUserSkin() {
  // Kept apart from skinPath_, which each pick overwrites, so that the dialog starts from the skin
  // in use before the first pick.
  const std::string start = skinPath_;
  for (;;) {
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle(useGlobalSkin_ ? "Choose global skin" : "Choose skin for current preset");
    dialog.AddFilter("Skin Files (*.xml)", "*.xml");
    if (!start.empty() && System::FileUtils::FileExists(start.c_str())) dialog.SetInitialFile(start.c_str());
    char* chosen = nullptr;
    if (!dialog.OpenModal(&skin_, chosen)) {
      delete[] chosen;
      return false;
    }
    skinPath_ = TakeNewArray(chosen);
    if (DoCreateSkinWindow()) return true;
    GUI::OSUtils::DisplayErrorMessageBox(
        skin_.GetOSRef(), "Could not load skin. Please choose a valid skin file or cancel.", "Error");
  }
}

bool CAudioPluginSkinGUI::OpenSkin(char const* path) {
  // The path becomes the preset's own choice. Null turns into an empty path, for which
  // ChooseSkinInForce takes the global skin.
  useGlobalSkin_ = false;
  skinPath_ = path != nullptr ? path : "";
  return OpenSkinWindow();
}

// State.

bool CAudioPluginSkinGUI::SerializeTo(Serialization::IWriteDataStream& stream) const {
  Core::CLockGuard guard(lock_);
  DoSerializeTo(stream);
  return true;
}

bool CAudioPluginSkinGUI::DoSerializeTo(Serialization::IWriteDataStream& stream) const {
  bool ok = stream.WriteAttribute("version", 1);
  // The write stands before "&& ok" here and below, so each attribute is still written after an
  // earlier one has failed, and the failure is remembered.
  ok = stream.WriteAttribute("useDefault", useGlobalSkin_) && ok;
  if (!useGlobalSkin_) {
    std::string path = CleanSeparators(skinPath_);
    std::string written;
    if (IAudioPluginDataPath const* paths = connections_.dataPath) {
      const std::string factory = CleanSeparators(paths->GetFactorySkinsPath()) + "/";
      const std::string user = CleanSeparators(paths->GetUserSkinsPath()) + "/";
      // An empty folder would give just "/", which begins any absolute path; the size test keeps
      // it from matching. With the factory folder "/lib/skins", "/lib/skins/a/b.xml" is stored as
      // "%FACTORY_SKINS_PATH%/a/b.xml".
      if (factory.size() > 1 && path.compare(0, factory.size(), factory) == 0)
        written = kFactorySkinsPlaceholder + path.substr(factory.size());
      else if (user.size() > 1 && path.compare(0, user.size(), user) == 0)
        written = kUserSkinsPlaceholder + path.substr(user.size());
    }
    if (written.empty()) {
      std::error_code error;
      // A skin in neither folder is stored relative to the data folder, the same base from which
      // reading resolves relative paths. If no relative form exists, the full path is stored.
      std::filesystem::path relative = std::filesystem::path(path).lexically_relative(dataFolder_);
      written = relative.empty() || error ? path : relative.generic_string();
    }
    ok = stream.WriteAttribute("skinFile", written.c_str()) && ok;
  }
  // Presets carry no zoom, so loading one does not resize the editor.
  if (!WritesPreset(stream)) ok = stream.WriteAttribute("skinZoom", zoom_) && ok;
  ok = stream.WriteAttribute("changedSincePresetLoaded",
                             commands_->GetPresets().HasChangedSinceLastPreset()) &&
       ok;
  ok = stream.WriteAttribute("skin", static_cast<Serialization::ISerialize const&>(skin_)) && ok;
  return ok;
}

// Reads the editor's own attributes, all but the skin's state, and returns whether an open view
// needs a reload. Nothing is loaded here, so it can run on the thread that restores the state; the
// caller acts on the result.
bool CAudioPluginSkinGUI::DoDeSerializeSelfFrom(Serialization::IReadDataStream const& stream) {
  const std::string oldPath = skinPath_;
  const double oldZoom = zoom_;
  const bool oldGlobal = useGlobalSkin_;
  int version = 0;
  if (!stream.ReadAttribute("version", version)) version = 0;
  bool useDefault = useGlobalSkin_;
  const bool hasUseDefault = stream.ReadAttribute("useDefault", useDefault);
  if (hasUseDefault) useGlobalSkin_ = useDefault;
  char* file = nullptr;
  // A full state has to say "useDefault" before its skin file is considered; an incremental one
  // may name just the file and keeps the flag as it is.
  if ((hasUseDefault || stream.IsIncremental()) && !useGlobalSkin_ &&
      stream.ReadAttribute("skinFile", file)) {
    std::string path = TakeNewArray(file);
    // TakeNewArray has freed the array, so the pointer is cleared for the delete[] further down,
    // which handles an array left by a read that failed.
    file = nullptr;
    bool placed = false;
    if (IAudioPluginDataPath const* paths = connections_.dataPath) {
      const std::string factory = kFactorySkinsPlaceholder;
      const std::string user = kUserSkinsPlaceholder;
      if (path.compare(0, factory.size(), factory) == 0) {
        path = std::string(paths->GetFactorySkinsPath()) + "/" + path.substr(factory.size());
        placed = true;
      } else if (path.compare(0, user.size(), user) == 0) {
        path = std::string(paths->GetUserSkinsPath()) + "/" + path.substr(user.size());
        placed = true;
      }
    }
    path = CleanSeparators(path);
    // A path with no marker and no leading slash is taken from the data folder: "Skins/a.xml"
    // becomes that folder followed by "/Skins/a.xml".
    if (!placed && !path.empty() && path.front() != '/') path = CleanSeparators(dataFolder_ + "/" + path);
    // A state is outside input: only skins of the skins folders are taken.
    // Another is said, with the reason, and the editor keeps the skin it had.
    if (IsSkinPathAllowed(path)) {
      skinPath_ = path;
      // Kept (the state names it still when saved again, and it is used once it is there), and
      // said: the editor shows the global skin meanwhile.
      if (!System::FileUtils::FileExists(path.c_str()))
        CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning,
                                     "The skin file %s named by the state does not exist; the editor shows "
                                     "the global skin",
                                     path.c_str());
    } else {
      // The flag was already changed above, so it goes back together with the path, which was
      // never touched.
      useGlobalSkin_ = oldGlobal;
      if (!path.empty())
        CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning,
                                     "The skin file %s named by the state is refused: %s", path.c_str(),
                                     !System::FileUtils::FileExists(path.c_str())
                                         ? "it does not exist"
                                         : "it lies outside the factory and user skins folders");
    }
  }
  delete[] file;
  double zoom = zoom_;
  if (!ReadsPreset(stream) && stream.ReadAttribute("skinZoom", zoom)) {
    // A stored zoom the editor cannot take is said, as a stored parameter value is.
    if (!std::isfinite(zoom)) {
      CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning,
                                   "The state's zoom is not a finite number; the editor keeps %g %%",
                                   zoom_ * 100.0);
    } else {
      // The state holds a factor: 2.5 becomes 2.0 and is logged as 250 % limited to 200 %.
      zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
      if (zoom_ != zoom)
        CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning,
                                     "The state's zoom %g %% is outside %g to %g %%; it is clamped to %g %%",
                                     zoom * 100.0, kMinZoom * 100.0, kMaxZoom * 100.0, zoom_ * 100.0);
    }
  }
  // For the global skin the path follows the settings of this machine, since the state does not
  // store one.
  if (useGlobalSkin_ && connections_.defaultSettings != nullptr) skinPath_ = DefaultSkinPath();
  bool changed = commands_->GetPresets().HasChangedSinceLastPreset();
  if ((version >= 1 || stream.IsIncremental()) && stream.ReadAttribute("changedSincePresetLoaded", changed))
    commands_->RestoreChangedFlag(changed);
  // Without a view there is nothing to reload; the next Open loads with the new path and zoom.
  if (skin_.GetOSRef() == nullptr) return false;
  if (useGlobalSkin_ != oldGlobal || skinPath_ != oldPath) return true;
  return zoom_ != oldZoom;
}

// Restores on the calling thread if the editor is closed or this is its own thread. Otherwise the
// stream is read here, since it cannot be counted on after the call, and what touches the view is
// posted with the data in a CPendingState.
bool CAudioPluginSkinGUI::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  Core::CLockGuard guard(lock_);
  if (skin_.IsOpened() && !IsOnEditorThread()) {
    auto* pending = new CPendingState(connections_.customPropertiesInitFactory);
    pending->needsReload = DoDeSerializeSelfFrom(stream);
    skin_.ReadStateAttributeFrom(stream, pending->state);
    // The slots restored on the editor's thread belong to this restore.
    pending->restore = System::Module::CRestoreScope::GetCurrent();
    // PostDeSerialize takes ownership of the pending state when it runs; if the post is refused,
    // it is deleted here.
    if (!Post([this, pending] { PostDeSerialize(pending); })) delete pending;
    return true;
  }
  DoDeSerializeFrom(stream);
  return true;
}

bool CAudioPluginSkinGUI::DoDeSerializeFrom(Serialization::IReadDataStream const& stream) {
  // The reload comes before the "skin" attribute is read, so that the stored state is applied to
  // the new skin and not to the one being replaced.
  if (DoDeSerializeSelfFrom(stream)) LoadSkinOrPostRecovery();
  stream.ReadAttribute("skin", static_cast<Serialization::IDeSerialize&>(skin_));
  return true;
}

void CAudioPluginSkinGUI::PostDeSerialize(CPendingState* pending) {
  std::unique_ptr<CPendingState> owned(pending);
  // Reinstates the restore this work belongs to for the rest of the function, so both the reload
  // and the state below count as part of it.
  const System::Module::CRestoreScope restore(owned->restore);
  Core::CLockGuard guard(lock_);
  // The editor may have been closed since the state was read; it then loads the right skin when it
  // is opened again.
  if (skin_.IsOpened() && owned->needsReload) LoadSkinOrPostRecovery();
  skin_.RestoreUIState(owned->state);
}

// Opens the bracket that EndDeSerialization closes around a restore. From another thread the
// proxies are stopped at once, and the model is disabled later on the editor's own thread.
void CAudioPluginSkinGUI::BeginDeSerialization() {
  Core::CLockGuard guard(lock_);
  if (skin_.IsOpened() && !IsOnEditorThread()) {
    skin_.GetSkinData().GetModel().EnableProxiesUpdate(false);
    Post([this] { DoBeginDeSerialization(); });
    return;
  }
  DoBeginDeSerialization();
}

void CAudioPluginSkinGUI::DoBeginDeSerialization() {
  // BeginDeSerialization calls this with lock_ already held, so lock_ has to allow a second entry
  // by the same thread. The same holds for DoEndDeSerialization.
  Core::CLockGuard guard(lock_);
  AppEngine::ISkinModel& model = skin_.GetSkinData().GetModel();
  // The model is disabled before the proxies are let go again, so their updates do not reach an
  // enabled model in between.
  model.Enable(false);
  model.EnableProxiesUpdate(true);
}

void CAudioPluginSkinGUI::EndDeSerialization() {
  Core::CLockGuard guard(lock_);
  if (skin_.IsOpened() && !IsOnEditorThread()) {
    Post([this] { DoEndDeSerialization(); });
    return;
  }
  DoEndDeSerialization();
}

void CAudioPluginSkinGUI::DoEndDeSerialization() {
  Core::CLockGuard guard(lock_);
  // The model comes back to life only for an open editor; a closed one leaves it disabled.
  skin_.GetSkinData().GetModel().Enable(skin_.IsOpened());
}

// Commands.

void CAudioPluginSkinGUI::OnUserChanges() {
  // The commands take note of the change before modifiedEvent_ goes out, so listeners that ask
  // about the preset find it up to date.
  commands_->OnSkinUserChange();
  modifiedEvent_.Notify();
}

DataModel::Objects::IConstAction* CAudioPluginSkinGUI::GetHistoryAction(bool redo) const {
  // The result is null while there are no connections or they bring no history.
  return redo ? redo_.get() : undo_.get();
}

void CAudioPluginSkinGUI::DisplayAbout() {
  commands_->GetAbout().DisplayAbout();
}
void CAudioPluginSkinGUI::GotoSkinsPage() {
  commands_->GetAbout().GotoSkinsPage();
}
void CAudioPluginSkinGUI::GotoPluginPage() {
  commands_->GetAbout().GotoPluginPage();
}
void CAudioPluginSkinGUI::OpenUserManual() {
  commands_->GetAbout().OpenUserManual();
}
void CAudioPluginSkinGUI::OpenLegalInfo() {
  commands_->GetAbout().OpenLegalInfo();
}
void CAudioPluginSkinGUI::OpenMenu() {
  commands_->OpenMenu();
}
void CAudioPluginSkinGUI::OpenPresetsMenu() {
  commands_->OpenPresetsMenu();
}
void CAudioPluginSkinGUI::SetMaker(char const* name, char const* siteAddress) {
  commands_->SetMaker(name, siteAddress);
}
DataModel::Objects::IConstAction* CAudioPluginSkinGUI::GetAction(char const* label) {
  return commands_->FindAction(label);
}
CEditorPresets& CAudioPluginSkinGUI::GetPresets() {
  return commands_->GetPresets();
}
CEditorSettingsCommands& CAudioPluginSkinGUI::GetSettingsCommands() {
  return commands_->GetSettingsCommands();
}

ICustomPluginGUI* BuildCustomAudioPluginSkinGUI() {
  // The caller receives the new editor and must delete it. It has to be created on the host's main
  // thread, because the constructor takes the current thread as the one for posted work.
  return new CAudioPluginSkinGUI;
}
IPluginGUI* BuildAudioPluginSkinGUI() {
  return new CAudioPluginSkinGUI;
}

}  // namespace Omber::Audio::Plugin
