#pragma once
// The skin action "PluginHost::LoadPluginPreset": loads the preset file whose
// path a skin string holds into the plug-in hosted in a slot, through the
// plug-in's presets manager; with "sync_path" it keeps the string in step
// with the preset the plug-in last loaded. The VST 2 and VST3 adapters offer
// no presets manager, so with them the action does nothing.
//
// Threads: the skin model's thread; the presets manager may report a change
// on any thread, which only posts to the model's invoker. Posted calls are
// owned by the queue and do nothing once the action was disconnected.

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/PluginHost/AudioPluginPropertyValue.h>
#include <Omber/DataModel/DataModelTypeInfo.h>

#include <memory>
#include <string>

namespace Omber::Audio::PluginHost {

class CLoadPluginPresetAction : public AppEngine::CBaseCustomAction {
 public:
  CLoadPluginPresetAction(std::string propertyId, std::string pathStringId, bool syncPath);
  CLoadPluginPresetAction(const CLoadPluginPresetAction&) = delete;
  CLoadPluginPresetAction& operator=(const CLoadPluginPresetAction&) = delete;
  ~CLoadPluginPresetAction() override;

  void Execute() override;
  // True when both the slot property and the path string were found.
  bool Connect(const AppEngine::IAppModelConnect& model) override;
  void Disconnect() override;

  void OnPropertyValueChanged();
  void OnPresetChanged();
  void OnPresetChangedMainThread();

 private:
  struct CLink {
    CLoadPluginPresetAction* action = nullptr;
  };
  Plugin::IPresetsManager* HeldManager() const;
  void ReleaseHandle();

  std::string propertyId_;
  std::string pathStringId_;
  bool syncPath_;
  System::IThreadInvoker* invoker_ = nullptr;
  PluginHandle* handle_ = nullptr;
  DataModel::IConstCaptureCustomProperty* property_ = nullptr;
  DataModel::ICaptureString* path_ = nullptr;
  std::shared_ptr<CLink> link_;
  Core::TCommand<CLoadPluginPresetAction> propertyChanged_;
  Core::TCommand<CLoadPluginPresetAction> presetChanged_;
};

class CLoadPluginPresetActionFactory : public AppEngine::CBaseCustomActionFactory {
 public:
  AppEngine::ICustomAction* BuildCustomAction(
      const Containers::IConstNamedAttributes& attributes) const override;
};

}  // namespace Omber::Audio::PluginHost
