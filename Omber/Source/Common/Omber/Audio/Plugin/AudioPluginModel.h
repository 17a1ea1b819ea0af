#pragma once
// The plug-in model of one instance: the skin models that the editor and the
// instance share (the global model among them), connected to the instance
// through its connections record. Until a skin engine is linked in, the
// model holds no skin model: GetGlobalModel answers null and custom property
// values are initialised without global preferences.
//
// Threads: Connect and the dirty event on the host's main thread.

#include <Omber/Audio/Plugin/AudioPluginData.h>
#include <Omber/Core/EventProvider.h>

namespace Omber::Audio::Plugin {

class IGlobalModel;
class IPluginGUIConnections;

class CAudioPluginModel {
 public:
  explicit CAudioPluginModel(ModelFactoryCallback callback = nullptr) : callback_(callback) {}
  CAudioPluginModel(const CAudioPluginModel&) = delete;
  CAudioPluginModel& operator=(const CAudioPluginModel&) = delete;

  // Null disconnects.
  void Connect(const IPluginGUIConnections* connections) { connections_ = connections; }
  const IPluginGUIConnections* GetConnections() const { return connections_; }
  // The global skin model, or null.
  IGlobalModel* GetGlobalModel() const { return globalModel_; }
  // Notified when a model's content changed (OnDirty).
  Core::IEventProvider& GetDirtyEvent() { return dirtyEvent_; }
  void OnDirty() { dirtyEvent_.Notify(); }
  ModelFactoryCallback GetModelFactoryCallback() const { return callback_; }

 private:
  ModelFactoryCallback callback_;
  const IPluginGUIConnections* connections_ = nullptr;
  IGlobalModel* globalModel_ = nullptr;
  Core::CEventProvider dirtyEvent_;
};

}  // namespace Omber::Audio::Plugin
