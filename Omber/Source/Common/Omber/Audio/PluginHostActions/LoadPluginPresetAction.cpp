/*
 * Moves a preset path both ways between a skin string and the plug-in held by a slot property.
 * Connect looks up both objects and then updates from them once, so a plug-in that is already
 * loaded is picked up. Only when syncing does the action retain a plug-in handle and listen to its
 * presets manager; a change there is posted through the invoker and ends in the string. Execute
 * goes the other way and reads the plug-in from the property at that moment, so it needs no held
 * handle.
 */
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/PluginHostActions/LoadPluginPresetAction.h>
#include <Omber/CoreUtilities/CharUtils.h>

namespace Omber::Audio::PluginHost {

namespace {

// A missing attribute becomes an empty string, since a std::string must not be built from null.
std::string Attribute(const Containers::IConstNamedAttributes& attributes, const char* name) {
  const char* value = attributes.GetAttribute(name);
  return value != nullptr ? value : "";
}

// Null when a link of the chain is missing: the handle, its plug-in or the plug-in's manager.
Plugin::IPresetsManager* ManagerOf(PluginHandle* handle) {
  Plugin::IAudioPlugin* plugin = handle != nullptr ? handle->Item() : nullptr;
  return plugin != nullptr ? plugin->GetPresetsManager() : nullptr;
}

}  // namespace

AppEngine::ICustomAction* CLoadPluginPresetActionFactory::BuildCustomAction(
    const Containers::IConstNamedAttributes& attributes) const {
  return new CLoadPluginPresetAction(
      Attribute(attributes, "plugin_property_id"), Attribute(attributes, "preset_path_string_id"),
      AppEngine::NamedAttributesUtils::IsAttributeTrue(attributes, "sync_path"));
}

CLoadPluginPresetAction::CLoadPluginPresetAction(std::string propertyId, std::string pathStringId,
                                                 bool syncPath)
    : propertyId_(std::move(propertyId)),
      pathStringId_(std::move(pathStringId)),
      syncPath_(syncPath),
      link_(std::make_shared<CLink>()),
      propertyChanged_(this, &CLoadPluginPresetAction::OnPropertyValueChanged),
      presetChanged_(this, &CLoadPluginPresetAction::OnPresetChanged) {}

CLoadPluginPresetAction::~CLoadPluginPresetAction() {
  // Calls still queued share the link and find null in it, so they do not touch the destroyed
  // action.
  link_->action = nullptr;
  ReleaseHandle();
}

Plugin::IPresetsManager* CLoadPluginPresetAction::HeldManager() const {
  return ManagerOf(handle_);
}

void CLoadPluginPresetAction::ReleaseHandle() {
  if (handle_ == nullptr) return;
  // The listener comes off before the release, because the manager is reached through the plug-in,
  // which this handle may be the last to keep.
  if (Plugin::IPresetsManager* manager = HeldManager())
    manager->GetPresetChangedEvent().RemoveListener(presetChanged_);
  handle_->Release();
  handle_ = nullptr;
}

bool CLoadPluginPresetAction::Connect(const AppEngine::IAppModelConnect& model) {
  Disconnect();
  link_->action = this;
  invoker_ = &model.GetThreadInvoker();
  property_ = AppEngine::AppEngineUtils::FindObject<DataModel::IConstCaptureCustomProperty>(
      model, propertyId_.c_str(), _GetMessageLog(), "object");
  if (property_ != nullptr) property_->GetValueChangedEvent().AddListener(propertyChanged_);
  path_ = AppEngine::AppEngineUtils::FindObject<DataModel::ICaptureString>(model, pathStringId_.c_str(),
                                                                           _GetMessageLog(), "object");
  OnPropertyValueChanged();
  OnPresetChangedMainThread();
  return property_ != nullptr && path_ != nullptr;
}

void CLoadPluginPresetAction::Disconnect() {
  if (property_ != nullptr) property_->GetValueChangedEvent().RemoveListener(propertyChanged_);
  ReleaseHandle();
  property_ = nullptr;
  path_ = nullptr;
  invoker_ = nullptr;
  link_->action = nullptr;
  // The old link stays null for calls queued earlier; a fresh one keeps a later Connect from
  // reviving them.
  link_ = std::make_shared<CLink>();
}

void CLoadPluginPresetAction::OnPropertyValueChanged() {
  if (property_ == nullptr || !syncPath_) return;
  const auto* value = static_cast<const IAudioPluginPropertyValue*>(
      property_->GetValue().CastTo(Runtime::TTypeInfo<IAudioPluginPropertyValue>::id));
  if (value == nullptr) return;
  PluginHandle* handle = value->GetRefCountPlugin();
  // The same handle again changes nothing, which keeps the listener from being added twice.
  if (handle == handle_) return;
  ReleaseHandle();
  handle_ = handle;
  if (handle_ == nullptr) return;
  handle_->Retain();
  if (Plugin::IPresetsManager* manager = HeldManager())
    manager->GetPresetChangedEvent().AddListener(presetChanged_);
}

void CLoadPluginPresetAction::OnPresetChanged() {
  if (!syncPath_ || invoker_ == nullptr) return;
  struct CPosted : Core::ICommand {
    explicit CPosted(std::shared_ptr<CLink> link) : link(std::move(link)) {}
    void Execute() override {
      if (link->action != nullptr) link->action->OnPresetChangedMainThread();
    }
    std::shared_ptr<CLink> link;
  };
  invoker_->InvokeLater(*new CPosted(link_), Core::kOwned);
}

void CLoadPluginPresetAction::OnPresetChangedMainThread() {
  // The manager is looked up when the posted call runs, so after a swap of plug-ins the path comes
  // from the one held now.
  Plugin::IPresetsManager* manager = HeldManager();
  if (manager == nullptr || path_ == nullptr) return;
  char* path = manager->BuildLastLoadedPresetFilePath();
  path_->SetValue(path);
  // The built path is an array that the caller has to free.
  delete[] path;
}

void CLoadPluginPresetAction::Execute() {
  if (property_ == nullptr || path_ == nullptr || CoreUtilities::CharUtils::IsEmpty(path_->GetValue()))
    return;
  const auto* value = static_cast<const IAudioPluginPropertyValue*>(
      property_->GetValue().CastTo(Runtime::TTypeInfo<IAudioPluginPropertyValue>::id));
  if (value == nullptr) return;
  if (Plugin::IPresetsManager* manager = ManagerOf(value->GetRefCountPlugin()))
    manager->LoadPreset(path_->GetValue(), nullptr);
}

}  // namespace Omber::Audio::PluginHost
