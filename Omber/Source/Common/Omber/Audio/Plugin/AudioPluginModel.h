#pragma once
// The plug-in model as the rest of the plug-in sees it: the instance,
// shared and global skin models that live with the processing side, and the
// events through which their changes reach the internals and the editor.
// The skin models themselves are built above this layer (Audio/PluginModel);
// an instance built without one gets CNullAudioPluginModel, which holds no
// model.
//
// Threads: Connect, the (de)serialisation and Enable on the host's main
// thread (an implementation may run them elsewhere and wait); the model
// getters after Connect has returned; the events are raised on the thread
// on which the models change.

#include <Omber/Audio/Plugin/AudioPluginData.h>
#include <Omber/Core/Enable.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Serialization/DataStream.h>

namespace Omber::AppEngine {
class ISkinModel;
}

namespace Omber::Audio::Plugin {

class IGlobalModel;
class IPluginGUIConnections;

class IAudioPluginModel : public virtual Core::IEnable {
 public:
  // Each model, or null when it is not loaded.
  virtual AppEngine::ISkinModel* GetModel() = 0;
  virtual const AppEngine::ISkinModel* GetModel() const = 0;
  virtual AppEngine::ISkinModel* GetSharedModel() = 0;
  virtual const AppEngine::ISkinModel* GetSharedModel() const = 0;
  virtual AppEngine::ISkinModel* GetGlobalModel() = 0;
  virtual const AppEngine::ISkinModel* GetGlobalModel() const = 0;
  // Raised when the instance or the shared model changes a persistent value
  // (and an undoable one for the undo-dirty event).
  virtual Core::IEventProvider& GetDirtyEvent() = 0;
  virtual Core::IEventProvider& GetUndoDirtyEvent() = 0;
};

// What the internals own and drive: the connection to the instance, the
// instance model's values in the plug-in state (under "model") and the
// global preferences that custom property values are initialised with.
class IAudioPluginInstanceModel : public virtual IAudioPluginModel,
                                  public virtual Serialization::ISerializable {
 public:
  // With connections, loads the models; with null, releases them.
  virtual void Connect(const IPluginGUIConnections* connections) = 0;
  // The global preferences view, or null.
  virtual IGlobalModel* GetGlobalPreferences() const = 0;
};

// No model: every getter answers null, the state entry stays empty, and the
// enable state is always true.
class CNullAudioPluginModel final : public virtual IAudioPluginInstanceModel {
 public:
  CNullAudioPluginModel() = default;
  CNullAudioPluginModel(const CNullAudioPluginModel&) = delete;
  CNullAudioPluginModel& operator=(const CNullAudioPluginModel&) = delete;

  bool IsEnabled() const override { return true; }
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }
  void Enable(bool) override {}
  AppEngine::ISkinModel* GetModel() override { return nullptr; }
  const AppEngine::ISkinModel* GetModel() const override { return nullptr; }
  AppEngine::ISkinModel* GetSharedModel() override { return nullptr; }
  const AppEngine::ISkinModel* GetSharedModel() const override { return nullptr; }
  AppEngine::ISkinModel* GetGlobalModel() override { return nullptr; }
  const AppEngine::ISkinModel* GetGlobalModel() const override { return nullptr; }
  Core::IEventProvider& GetDirtyEvent() override { return dirtyEvent_; }
  Core::IEventProvider& GetUndoDirtyEvent() override { return undoDirtyEvent_; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
  void Connect(const IPluginGUIConnections*) override {}
  IGlobalModel* GetGlobalPreferences() const override { return nullptr; }

 private:
  Core::CEventProvider enableChangedEvent_;
  Core::CEventProvider dirtyEvent_;
  Core::CEventProvider undoDirtyEvent_;
};

}  // namespace Omber::Audio::Plugin
