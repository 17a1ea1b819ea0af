#pragma once
// The plug-in model of one instance: up to three skin models built from the
// model files of the plug-in's "Model" data folder, living with the
// processing side whether or not an editor is open.
//   "model.model"   the instance model, one per instance; its persistent
//                   values travel with the plug-in state (under the model's
//                   identifier, "model" when it has none);
//   "shared.model"  one per process and file, shared by every instance that
//                   loads it, counted; its values are stored nowhere;
//   "global.model"  shared the same way; its values are kept in a data file
//                   of the settings folder (CGlobalModelAutoLoadSaveUtility).
// The exposed objects of the shared and global models are published in the
// instance model (under their models' identifiers) before its file is built.
// A model file whose build logs an Error is discarded; its messages go to
// the plug-in's log.
//
// Threads: every model lives on the model thread, one message-loop thread
// per process shared by the plug-in models of all instances, built by the
// first plug-in model that needs it and joined when the last one is
// destroyed. Each public operation that touches a model runs there and waits
// (at once when called on that thread). The model getters are plain reads
// for use between two Connect calls. The dirty and undo-dirty events are
// raised on the model thread; other threads reach the models' objects only
// through thread proxies.

#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/Audio/Plugin/AudioPluginModel.h>
#include <Omber/Audio/Plugin/PluginGUIConnections.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/Core/SingletonInstance.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/MTEventProvider.h>
#include <Omber/System/MessageLoop.h>

#include <functional>
#include <memory>

namespace Omber::Audio::Plugin {

class CAudioPluginModel : public virtual IAudioPluginInstanceModel {
 public:
  // The callback (may be null) is handed every model file before it is
  // built. The log (may be null: the process's diagnostic log) receives the
  // Errors of the model files and of the global data file; it outlives the
  // model. Loads nothing and starts no thread.
  explicit CAudioPluginModel(ModelFactoryCallback callback = nullptr, Core::IMessageLog* log = nullptr);
  CAudioPluginModel(const CAudioPluginModel&) = delete;
  CAudioPluginModel& operator=(const CAudioPluginModel&) = delete;
  // Releases the models, then its hold on the model thread.
  ~CAudioPluginModel() override;

  // On the model thread: the instance model's state; true without one.
  bool IsEnabled() const override;
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }
  // On the model thread: enables or disables the instance model (nothing
  // without one).
  void Enable(bool enable) override;

  AppEngine::ISkinModel* GetModel() override { return model_; }
  const AppEngine::ISkinModel* GetModel() const override { return model_; }
  AppEngine::ISkinModel* GetSharedModel() override { return sharedModel_; }
  const AppEngine::ISkinModel* GetSharedModel() const override { return sharedModel_; }
  AppEngine::ISkinModel* GetGlobalModel() override { return globalModel_; }
  const AppEngine::ISkinModel* GetGlobalModel() const override { return globalModel_; }
  Core::IEventProvider& GetDirtyEvent() override { return dirtyEvent_; }
  Core::IEventProvider& GetUndoDirtyEvent() override { return undoDirtyEvent_; }

  // The instance model's values as one nested object under its identifier
  // ("model" when empty); nothing without an instance model. False when the
  // model could not write them.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Reads them back. A stream without the entry sets every value to its
  // default, unless it is incremental (an undo step), which changes nothing.
  // False when the entry is there but cannot be read (the model is then
  // left as it was).
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // With connections: loads the global, then the shared, then (afresh) the
  // instance model, each when its file exists. With null: unloads the
  // instance model, then releases the shared and the global model.
  void Connect(const IPluginGUIConnections* connections) override;
  // The thread-safe view of the global model's objects that custom property
  // values are initialised with; null while no global model is held. Made
  // when the global model is taken and kept until it is released.
  IGlobalModel* GetGlobalPreferences() const override;

  // The model files: "" without a data path.
  virtual void GetModelFilePath(Core::CCharString& path) const;
  virtual void GetSharedModelFilePath(Core::CCharString& path) const;
  virtual void GetGlobalModelFilePath(Core::CCharString& path) const;

  // One step of a disconnection each, when that model is held.
  void UnloadModel();
  void UnloadSharedModel();
  void UnloadGlobalModel();

  // The model thread's timers (starts the thread).
  System::ITimerProvider& GetTimer();
  // The folder of the global data files ("" without a data path), created
  // when missing.
  void GetModelDataSavePath(Core::CCharString& path) const;

 protected:
  // Builds the instance model file at `path` into `model` (new, disabled)
  // on the model thread; failures go to `log` as Errors. By default the
  // exposed objects of the shared and global models (each may be null) are
  // published in it under their identifiers and the file is built with the
  // model-factory callback. A derived model that also publishes the
  // processing side's objects overrides it.
  virtual void BuildInstanceModel(const char* path, AppEngine::ISkinModel& model, Core::IMessageLog& log,
                                  AppEngine::ISkinModel* shared, AppEngine::ISkinModel* global);

  // For BuildInstanceModel: the connections (null while disconnected), the
  // commands that mark the instance dirty and undo-dirty, and the callback
  // as the model loader's preparation.
  const IPluginGUIConnections* GetConnections() const { return connections_; }
  Core::ICommand& GetDirtyCommand() { return dirtyCommand_; }
  Core::ICommand& GetUndoDirtyCommand() { return undoDirtyCommand_; }
  std::function<void(AppEngine::ICustomAppModel&, const char*)> GetPrepareFunction() const;

 private:
  class CGlobalPreferences;

  class CThreadHolder : public Core::TSingletonInstance<System::CMessageLoopThread, CAudioPluginModel,
                                                        System::CCriticalSection> {
   protected:
    System::CMessageLoopThread* BuildObject() override;
  };

  // Runs `work` on the model thread and waits for it.
  void RunOnModelThread(const std::function<void()>& work) const;
  System::CMessageLoopThread& GetThread() const;
  // Builds a model file into a new model on the model thread: null when the
  // build logged an Error (reported).
  AppEngine::CSkinModel* BuildModel(const char* path, AppEngine::ISkinModel* shared,
                                    AppEngine::ISkinModel* global, bool instance);

  void DoLoadModel();
  void DoUnloadModel();
  void DoAddRefSharedModel();
  void DoReleaseSharedModel();
  void DoAddRefGlobalModel();
  void DoReleaseGlobalModel();
  bool DoSerializeTo(Serialization::IWriteDataStream& stream) const;
  bool DoDeSerializeFrom(const Serialization::IReadDataStream& stream);

  void OnDirty() { dirtyEvent_.Notify(); }
  void OnUndoDirty() { undoDirtyEvent_.Notify(); }
  void OnEnableChanged() { enableChangedEvent_.Notify(); }

  ModelFactoryCallback callback_;
  Core::IMessageLog* log_;
  const IPluginGUIConnections* connections_ = nullptr;
  AppEngine::CSkinModel* model_ = nullptr;
  AppEngine::CSkinModel* sharedModel_ = nullptr;
  AppEngine::CSkinModel* globalModel_ = nullptr;
  Core::CCharString modelPath_;
  Core::CCharString sharedModelPath_;
  Core::CCharString globalModelPath_;
  std::unique_ptr<CGlobalPreferences> preferences_;
  mutable CThreadHolder thread_;
  System::CMTEventProvider dirtyEvent_;
  System::CMTEventProvider undoDirtyEvent_;
  System::CMTEventProvider enableChangedEvent_;
  Core::TCommand<CAudioPluginModel> dirtyCommand_{this, &CAudioPluginModel::OnDirty};
  Core::TCommand<CAudioPluginModel> undoDirtyCommand_{this, &CAudioPluginModel::OnUndoDirty};
  Core::TCommand<CAudioPluginModel> enableChangedCommand_{this, &CAudioPluginModel::OnEnableChanged};
};

}  // namespace Omber::Audio::Plugin
