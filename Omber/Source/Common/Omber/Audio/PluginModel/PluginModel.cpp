/*
 * Loads up to three skin models for one plug-in instance and runs the work on them on a message
 * loop thread, with the caller waiting. The instance model belongs to this object alone; the
 * shared and the global model come from a registry keyed by file path and are counted, so that
 * instances naming the same file use one model. Connect drives the whole life cycle: it takes the
 * global and shared models first, then builds the instance model on top of them, and with null it
 * releases them in the reverse order. The plug-in's state holds the instance model's values, while
 * the global model's values go to a data file.
 */
#include <Omber/AppEngine/SkinModelFactory/SkinLanguageHelper.h>
#include <Omber/Audio/Plugin/AudioPluginFilePaths.h>
#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Omber/Audio/PluginModel/GlobalModelData.h>
#include <Omber/Audio/PluginModel/PluginModel.h>
#include <Omber/Core/ReferenceCounter.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/DataModel/Objects/NamedObjectsMTProxyFactory.h>
#include <Omber/Serialization/EmptyDataObject.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace Omber::Audio::Plugin {

namespace {

// A shared or global model held by the plug-in models of the process, with
// the keeper of its data file for a global model. Used on the model thread
// only.
struct CRegistryEntry {
  // Holds the count of plug-in models using this entry. It starts at 1 for the one that built the
  // model, which is why the release functions take a count of 1 to mean the last holder.
  Core::TReferenceCounter<AppEngine::CSkinModel>* counter = nullptr;
  // Stays null for a shared model, and for a global model when there is no folder to save in.
  std::unique_ptr<CGlobalModelAutoLoadSaveUtility> dataKeeper;
};
using Registry = std::unordered_map<std::string, CRegistryEntry>;

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

// Runs a function as a command on the caller's stack.
class CFunctionCommand : public virtual Core::ICommand {
 public:
  // Keeps a reference, not a copy, so the function must outlive the command. RunOnModelThread
  // meets this by waiting for the command to finish.
  explicit CFunctionCommand(const std::function<void()>& work) : work_(work) {}
  void Execute() override { work_(); }

 private:
  const std::function<void()>& work_;
};

// Passes each message to the process's diagnostic log.
class CDiagnosticLog : public Core::IMessageLog {
 public:
  void LogMessage(EMessageType type, const char* text, int) override {
    CoreUtilities::LogDiagnostic(type, "%s", text != nullptr ? text : "");
  }
};

CDiagnosticLog& GetDiagnosticLog() {
  static CDiagnosticLog log;
  return log;
}

// Records whether the stream held the entry it was asked for.
class CReachedDeSerialize : public virtual Serialization::IDeSerialize {
 public:
  explicit CReachedDeSerialize(Serialization::IDeSerialize& object) : object_(object) {}
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    // Set before the object reads anything, so it stays true when the reading fails. That lets
    // DoDeSerializeFrom tell an entry that is absent from one that is present but unreadable, as
    // ReadAttribute returns false for both.
    reached = true;
    return object_.DeSerializeFrom(stream);
  }
  bool reached = false;

 private:
  Serialization::IDeSerialize& object_;
};

const char* StateName(const AppEngine::ISkinModel& model) {
  // Writing and reading the state both take the entry's name from here. If they differed, a saved
  // state would look as if it had no values for the model.
  const char* identifier = model.GetIdentifier();
  return identifier != nullptr && *identifier != 0 ? identifier : "model";
}

}  // namespace

// Proxies of the global model's objects, built on the asking thread and
// reaching the objects on the model thread.
class CAudioPluginModel::CGlobalPreferences : public IGlobalModel {
 public:
  explicit CGlobalPreferences(AppEngine::ISkinModel& model)
      : factory_(model.GetObjects(), model.GetThreadInvoker()) {}
  const Runtime::INamedObjectsFactory& GetPreferences() const override { return factory_; }

 private:
  DataModel::Objects::CNamedObjectsMTProxyFactory factory_;
};

System::CMessageLoopThread* CAudioPluginModel::CThreadHolder::BuildObject() {
  return new System::CMessageLoopThread();
}

CAudioPluginModel::CAudioPluginModel(ModelFactoryCallback callback, Core::IMessageLog* log)
    : callback_(callback), log_(log != nullptr ? log : &GetDiagnosticLog()) {}

CAudioPluginModel::~CAudioPluginModel() {
  // Gives back the counts held in the process-wide registry, which would otherwise keep the shared
  // and global models for good.
  Connect(nullptr);
}

IGlobalModel* CAudioPluginModel::GetGlobalPreferences() const {
  return preferences_.get();
}

System::CMessageLoopThread& CAudioPluginModel::GetThread() const {
  return *thread_.GetObject();
}

void CAudioPluginModel::RunOnModelThread(const std::function<void()>& work) const {
  System::CMessageLoopThread& thread = GetThread();
  // The command lives on this stack frame, hence the waiting call and kNotOwned: the thread must
  // neither delete it nor run it after this function has returned.
  CFunctionCommand command(work);
  thread.InvokeAndWait(command, Core::kNotOwned);
}

// Enabling ------------------------------------------------------------------

bool CAudioPluginModel::IsEnabled() const {
  // Without an instance model the answer is true. The pointer is tested on the model thread, where
  // the model is also set and deleted.
  bool enabled = true;
  RunOnModelThread([&] { enabled = model_ == nullptr || model_->IsEnabled(); });
  return enabled;
}

void CAudioPluginModel::Enable(bool enable) {
  RunOnModelThread([&] {
    if (model_ != nullptr) model_->Enable(enable);
  });
}

// Paths ---------------------------------------------------------------------

void CAudioPluginModel::GetModelFilePath(Core::CCharString& path) const {
  // This and the path getters below give an empty string when there are no connections or they
  // offer no data path. Callers take an empty path to mean that there is no such model or folder.
  path = "";
  const IAudioPluginDataPath* data = connections_ != nullptr ? connections_->GetDataPath() : nullptr;
  if (data != nullptr) path = data->GetModelFilePath();
}

void CAudioPluginModel::GetSharedModelFilePath(Core::CCharString& path) const {
  path = "";
  const IAudioPluginDataPath* data = connections_ != nullptr ? connections_->GetDataPath() : nullptr;
  if (data != nullptr) path = data->GetSharedModelFilePath();
}

void CAudioPluginModel::GetGlobalModelFilePath(Core::CCharString& path) const {
  path = "";
  const IAudioPluginDataPath* data = connections_ != nullptr ? connections_->GetDataPath() : nullptr;
  if (data != nullptr) path = data->GetGlobalModelFilePath();
}

void CAudioPluginModel::GetModelDataSavePath(Core::CCharString& path) const {
  path = "";
  const IAudioPluginDataPath* data = connections_ != nullptr ? connections_->GetDataPath() : nullptr;
  if (data == nullptr) return;
  path = data->GetGlobalDataSavePath();
  // Asking for the path also creates the folder with its parents, so that the data file can be
  // written there later.
  if (*path.GetChar() != 0) System::FileUtils::RecurseCreateFolder(path);
}

System::ITimerProvider& CAudioPluginModel::GetTimer() {
  return GetThread();
}

// Connecting ----------------------------------------------------------------

void CAudioPluginModel::Connect(const IPluginGUIConnections* connections) {
  if (connections == nullptr) {
    // The instance model goes first because it may hold objects exposed by the other two, which
    // have to stand until it is deleted.
    if (model_ != nullptr) UnloadModel();
    if (sharedModel_ != nullptr || *sharedModelPath_.GetChar() != 0) UnloadSharedModel();
    if (globalModel_ != nullptr || *globalModelPath_.GetChar() != 0) UnloadGlobalModel();
    connections_ = nullptr;
    return;
  }
  connections_ = connections;

  Core::CCharString path;
  // A global or shared model that is already held stays across a reconnect, and its path is then
  // not asked for again. The instance model is always unloaded and built anew.
  if (globalModel_ == nullptr) {
    GetGlobalModelFilePath(path);
    if (*path.GetChar() != 0 && System::FileUtils::FileExists(path))
      RunOnModelThread([this] { DoAddRefGlobalModel(); });
  }
  if (sharedModel_ == nullptr) {
    GetSharedModelFilePath(path);
    if (*path.GetChar() != 0 && System::FileUtils::FileExists(path))
      RunOnModelThread([this] { DoAddRefSharedModel(); });
  }
  // Comes after the two blocks above because DoLoadModel passes sharedModel_ and globalModel_ on
  // to the build, and objects missing at that point would not reach the new model.
  if (model_ != nullptr) UnloadModel();
  GetModelFilePath(path);
  if (*path.GetChar() != 0 && System::FileUtils::FileExists(path))
    RunOnModelThread([this] { DoLoadModel(); });
}

void CAudioPluginModel::UnloadModel() {
  if (model_ != nullptr) RunOnModelThread([this] { DoUnloadModel(); });
}

void CAudioPluginModel::UnloadSharedModel() {
  RunOnModelThread([this] { DoReleaseSharedModel(); });
}

void CAudioPluginModel::UnloadGlobalModel() {
  RunOnModelThread([this] { DoReleaseGlobalModel(); });
}

// Building ------------------------------------------------------------------

std::function<void(AppEngine::ICustomAppModel&, const char*)> CAudioPluginModel::GetPrepareFunction() const {
  // The pointer is copied so that the returned function does not depend on this object. With a
  // null callback the function still exists and does nothing.
  const ModelFactoryCallback callback = callback_;
  return [callback](AppEngine::ICustomAppModel& custom, const char* file) {
    if (callback != nullptr) callback(custom, file);
  };
}

void CAudioPluginModel::BuildInstanceModel(const char* path, AppEngine::ISkinModel& model,
                                           Core::IMessageLog& log, AppEngine::ISkinModel* shared,
                                           AppEngine::ISkinModel* global) {
  // The exposed objects go in before the file is loaded, so they already stand in the model while
  // its content is built.
  if (shared != nullptr)
    AppEngine::SkinLanguageHelper::AddExposedObjectsToModelSameThread(model, *shared, nullptr);
  if (global != nullptr)
    AppEngine::SkinLanguageHelper::AddExposedObjectsToModelSameThread(model, *global, nullptr);
  AppEngine::SkinLanguageHelper::LoadModel(path, model, log, GetPrepareFunction());
}

AppEngine::CSkinModel* CAudioPluginModel::BuildModel(const char* path, AppEngine::ISkinModel* shared,
                                                     AppEngine::ISkinModel* global, bool instance) {
  System::CMessageLoopThread& thread = GetThread();
  // A shared or global model can outlive the instance that built it, so it gets no factory from
  // this instance's connections.
  const IPluginGUIConnections* connections = instance ? connections_ : nullptr;
  auto* model = new AppEngine::CSkinModel(
      thread.GetSerializedTimer(), thread,
      connections != nullptr ? connections->GetCustomPropertiesInitFactory() : nullptr, nullptr);
  // Messages are gathered here first because the decision to keep the model depends on the number
  // of errors in the whole load.
  CoreUtilities::CMemMessageLog log;
  if (instance)
    BuildInstanceModel(path, *model, log, shared, global);
  else
    AppEngine::SkinLanguageHelper::LoadModel(path, *model, log, GetPrepareFunction());
  thread.GetSerializedTimer().SynchronizeTimers();

  // Errors and warnings are passed on with the file's path in front, other types are dropped. A
  // load with two warnings and one error sends four messages, the last from the block below, and
  // returns null; with the two warnings alone the model is kept.
  for (const CoreUtilities::CMemMessageLog::CMessage& message : log.GetMessages()) {
    if (message.type != Core::IMessageLog::kError && message.type != Core::IMessageLog::kWarning) continue;
    const std::string text = std::string("Model file \"") + path + "\": " + message.text.GetChar();
    log_->LogMessage(message.type, text.c_str(), message.level);
  }
  if (log.GetMessagesCount(Core::IMessageLog::kError) > 0) {
    const std::string text = std::string("Model file \"") + path + "\" was not loaded: it has errors.";
    log_->LogMessage(Core::IMessageLog::kError, text.c_str(), 0);
    delete model;
    return nullptr;
  }
  model->Enable(true);
  // The caller becomes the owner: DoLoadModel keeps the pointer and deletes it itself, the shared
  // and global paths hand it to a reference counter.
  return model;
}

void CAudioPluginModel::DoLoadModel() {
  GetModelFilePath(modelPath_);
  model_ = BuildModel(modelPath_, sharedModel_, globalModel_, true);
  if (model_ == nullptr) {
    modelPath_ = "";
    return;
  }
  // The listeners are added after the build, so loading the file and enabling the model do not
  // reach this object as changes by the user or the host.
  model_->GetUndoDirtyEvent().AddListener(undoDirtyCommand_);
  model_->GetDirtyEvent().AddListener(dirtyCommand_);
  model_->GetEnableChangedEvent().AddListener(enableChangedCommand_);
}

void CAudioPluginModel::DoUnloadModel() {
  if (model_ == nullptr) return;
  // Each listener added in DoLoadModel is taken off before the delete, so nothing that happens
  // during destruction is passed on.
  model_->GetUndoDirtyEvent().RemoveListener(undoDirtyCommand_);
  model_->GetDirtyEvent().RemoveListener(dirtyCommand_);
  model_->GetEnableChangedEvent().RemoveListener(enableChangedCommand_);
  delete model_;
  model_ = nullptr;
  modelPath_ = "";
}

void CAudioPluginModel::DoAddRefSharedModel() {
  // The path is stored because it is the registry key, and DoReleaseSharedModel needs the same key
  // to find the entry again.
  GetSharedModelFilePath(sharedModelPath_);
  Registry& registry = GetRegistry();
  auto found = registry.find(sharedModelPath_.GetChar());
  if (found != registry.end()) {
    // Example with two instances on one file: the first builds the model with count 1, and the
    // second finds it here and raises the count to 2 without reading the file.
    found->second.counter->AddRef();
    sharedModel_ = found->second.counter->object;
  } else {
    AppEngine::CSkinModel* model = BuildModel(sharedModelPath_, nullptr, nullptr, false);
    if (model == nullptr) {
      // A failed build leaves no registry entry, so a later attempt reads the file again.
      sharedModelPath_ = "";
      return;
    }
    registry[sharedModelPath_.GetChar()].counter = new Core::TReferenceCounter<AppEngine::CSkinModel>(model);
    sharedModel_ = model;
  }
  // Each holder adds its own commands, so one change in the shared model is reported to every
  // plug-in model that uses it.
  sharedModel_->GetDirtyEvent().AddListener(dirtyCommand_);
  sharedModel_->GetUndoDirtyEvent().AddListener(undoDirtyCommand_);
}

void CAudioPluginModel::DoReleaseSharedModel() {
  if (sharedModel_ != nullptr) {
    sharedModel_->GetDirtyEvent().RemoveListener(dirtyCommand_);
    sharedModel_->GetUndoDirtyEvent().RemoveListener(undoDirtyCommand_);
    sharedModel_ = nullptr;
    Registry& registry = GetRegistry();
    auto found = registry.find(sharedModelPath_.GetChar());
    if (found != registry.end()) {
      // The counter is copied out because erasing the entry invalidates the iterator. The entry
      // goes before the last Release, so that the registry never points to a deleted model.
      Core::TReferenceCounter<AppEngine::CSkinModel>* counter = found->second.counter;
      if (counter->GetCount() == 1) registry.erase(found);
      counter->Release();
    }
  }
  // Cleared only now, since the lookup above uses it as the key.
  sharedModelPath_ = "";
}

void CAudioPluginModel::DoAddRefGlobalModel() {
  GetGlobalModelFilePath(globalModelPath_);
  Registry& registry = GetRegistry();
  auto found = registry.find(globalModelPath_.GetChar());
  if (found != registry.end()) {
    found->second.counter->AddRef();
    globalModel_ = found->second.counter->object;
    // Each holder has proxies of its own for the one global model. The data file's keeper is not
    // built again here, as it belongs to the registry entry and one is enough for all holders.
    preferences_ = std::make_unique<CGlobalPreferences>(*globalModel_);
    return;
  }
  AppEngine::CSkinModel* model = BuildModel(globalModelPath_, nullptr, nullptr, false);
  if (model == nullptr) {
    globalModelPath_ = "";
    return;
  }
  CRegistryEntry& entry = registry[globalModelPath_.GetChar()];
  entry.counter = new Core::TReferenceCounter<AppEngine::CSkinModel>(model);
  globalModel_ = model;
  preferences_ = std::make_unique<CGlobalPreferences>(*model);

  Core::CCharString folder;
  GetModelDataSavePath(folder);
  // Without a save folder the model is used as loaded, and its changes last only as long as the
  // model does.
  if (*folder.GetChar() == 0) return;
  std::unique_ptr<char[]> modelFileName(System::CFilePath(globalModelPath_).BuildFileName());
  System::CFilePath file(folder);
  // An identifier "Prefs 1" gives the file "Prefs_1.xml"; with an empty identifier the model
  // file's own name is used, so "main.skin" gives "main.skin.xml".
  file.Down(CGlobalModelAutoLoadSaveUtility::BuildDataFileName(model->GetIdentifier(), modelFileName.get()));
  // Building the keeper reads the saved values over those from the model file. GetThread() serves
  // as the timer provider, so the delayed saves run on the model thread, as the keeper requires.
  entry.dataKeeper =
      std::make_unique<CGlobalModelAutoLoadSaveUtility>(*model, file.GetChar(), GetThread(), log_);
}

void CAudioPluginModel::DoReleaseGlobalModel() {
  // The proxies refer to the model's objects, so they go before the model can.
  preferences_.reset();
  if (globalModel_ != nullptr) {
    globalModel_ = nullptr;
    Registry& registry = GetRegistry();
    auto found = registry.find(globalModelPath_.GetChar());
    if (found != registry.end()) {
      Core::TReferenceCounter<AppEngine::CSkinModel>* counter = found->second.counter;
      if (counter->GetCount() == 1) {
        // The last holder: pending changes are written while the model
        // still stands.
        std::unique_ptr<CGlobalModelAutoLoadSaveUtility> keeper = std::move(found->second.dataKeeper);
        registry.erase(found);
        keeper.reset();
      }
      counter->Release();
    }
  }
  globalModelPath_ = "";
}

// State ---------------------------------------------------------------------

bool CAudioPluginModel::SerializeTo(Serialization::IWriteDataStream& stream) const {
  // No instance model means nothing to write, which counts as success.
  if (model_ == nullptr) return true;
  bool result = true;
  RunOnModelThread([&] { result = DoSerializeTo(stream); });
  return result;
}

bool CAudioPluginModel::DoSerializeTo(Serialization::IWriteDataStream& stream) const {
  return stream.WriteAttribute(StateName(*model_), *model_);
}

bool CAudioPluginModel::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  if (model_ == nullptr) return true;
  bool result = true;
  RunOnModelThread([&] { result = DoDeSerializeFrom(stream); });
  return result;
}

bool CAudioPluginModel::DoDeSerializeFrom(const Serialization::IReadDataStream& stream) {
  CReachedDeSerialize reader(*model_);
  // The wrapper passes the reading on to the model and records whether it was reached. From here
  // there are three ways to go on: unreadable values fail, a missing entry in an incremental
  // stream changes nothing, and a missing entry in a full state resets the model.
  if (stream.ReadAttribute(StateName(*model_), reader)) return true;
  if (reader.reached) {
    const std::string text = std::string("Model \"") + StateName(*model_) +
                             "\": its values in the state cannot be read; the model keeps its values.";
    log_->LogMessage(Core::IMessageLog::kError, text.c_str(), 0);
    return false;
  }
  if (stream.IsIncremental()) return true;
  // A full state without an entry for this model must not leave values from before the load, so
  // the model reads an empty object in its place. The stream's read metadata is handed on to that
  // object.
  Serialization::CEmptyDataObject empty(false, stream.GetReadMetadata());
  model_->DeSerializeFrom(empty);
  return true;
}

}  // namespace Omber::Audio::Plugin
