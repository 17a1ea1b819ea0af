// The preset folder of a slot: slot files saved through a save panel ("Save
// As...") and listed by a folder menu ("Select") that loads the chosen file
// into the slot. Slot actions whose folder attributes are alike share one
// folder menu through a process-wide cache; the last one to go deletes it.

#include <Omber/AppEngine/GUIActions/DirectoryMenuBuilder.h>
#include <Omber/AppEngine/GUIActions/GUIActionsObjectDialogs.h>
#include <Omber/AppEngine/GUIActions/GUIActionsObjectFile.h>
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/PluginHostActions/PluginEditorWindow.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/GUI/Native/Menu.h>

#include <map>
#include <memory>
#include <string>

namespace Omber::Audio::PluginHost {

namespace {

// One shared folder menu: the menu titled "Select" and the builder filling it.
struct CSharedFolderMenu {
  GUI::CMenu menu{"Select"};
  AppEngine::CDirectoryMenuBuilder builder{menu};
};

// The folder menus in use, by the key of their folder attributes (the GUI
// thread only).
std::map<std::string, std::weak_ptr<CSharedFolderMenu>>& GetMenuBuildersCache() {
  static std::map<std::string, std::weak_ptr<CSharedFolderMenu>> cache;
  return cache;
}

}  // namespace

struct CLoadAudioPluginAction::CPresetFolder {
  std::unique_ptr<AppEngine::ICustomAction> saveAction;
  std::unique_ptr<AppEngine::GUIActions::CLoadObjectAction> loadAction;
  std::shared_ptr<CSharedFolderMenu> shared;
  std::string key;
  // Where the folder menu writes the chosen file while the slot menu shows.
  DataModel::Objects::CCaptureString targetPath;
  Core::TCommand<CLoadAudioPluginAction> selection;
  bool showing = false;

  CPresetFolder(CLoadAudioPluginAction& action)
      : selection(&action, &CLoadAudioPluginAction::OnMenuSelectionChanged) {}
  ~CPresetFolder() {
    saveAction.reset();
    // The cache forgets a menu that nobody shares any longer.
    const bool last = shared.use_count() == 1;
    shared.reset();
    if (last) GetMenuBuildersCache().erase(key);
    loadAction.reset();
  }
};

void CLoadAudioPluginAction::CPresetFolderDeleter::operator()(CPresetFolder* folder) const {
  delete folder;
}

void CLoadAudioPluginAction::ConfigurePresetFolder(const Containers::IConstNamedAttributes& attributes) {
  presetFolder_.reset();
  if (attributes.GetAttribute("load_save_object_id") == nullptr) return;
  Containers::CNamedAttributes folder;
  AppEngine::NamedAttributesUtils::CopyPrefixedAttributes(attributes, folder, "load_save_");
  std::unique_ptr<CPresetFolder, CPresetFolderDeleter> preset(new CPresetFolder(*this));
  preset->saveAction.reset(
      AppEngine::GUIActions::CLaunchObjectSaveDialogActionFactory().BuildCustomAction(folder));
  preset->loadAction.reset(dynamic_cast<AppEngine::GUIActions::CLoadObjectAction*>(
      AppEngine::GUIActions::CLoadObjectActionFactory().BuildCustomAction(folder)));
  preset->key = AppEngine::CreateDirectoryMenuBuilderPathsHash(folder).GetChar();
  std::weak_ptr<CSharedFolderMenu>& cached = GetMenuBuildersCache()[preset->key];
  preset->shared = cached.lock();
  if (preset->shared == nullptr) {
    preset->shared = std::make_shared<CSharedFolderMenu>();
    AppEngine::SetupDirectoryMenuBuilderPaths(preset->shared->builder, folder);
    preset->shared->builder.checkSelected = false;
    cached = preset->shared;
  }
  presetFolder_ = std::move(preset);
}

Core::IMessageLog* CLoadAudioPluginAction::SetMessageLog(Core::IMessageLog* log) {
  if (presetFolder_ != nullptr) {
    presetFolder_->saveAction->SetMessageLog(log);
    presetFolder_->loadAction->SetMessageLog(log);
  }
  return CBaseCustomAction::SetMessageLog(log);
}

bool CLoadAudioPluginAction::ConnectPresetFolder(const AppEngine::IAppModelConnect& model) {
  if (presetFolder_ == nullptr) return true;
  const bool saveConnected = presetFolder_->saveAction->Connect(model);
  const bool loadConnected = presetFolder_->loadAction->Connect(model);
  return saveConnected && loadConnected;
}

void CLoadAudioPluginAction::DisconnectPresetFolder() {
  if (presetFolder_ == nullptr) return;
  EndPresetFolderMenu();
  presetFolder_->saveAction->Disconnect();
  presetFolder_->loadAction->Disconnect();
}

AppEngine::CDirectoryMenuBuilder* CLoadAudioPluginAction::GetPresetFolderBuilder() const {
  return presetFolder_ != nullptr ? &presetFolder_->shared->builder : nullptr;
}

int CLoadAudioPluginAction::GetPresetFolderMenusCount() {
  int count = 0;
  for (const auto& [key, menu] : GetMenuBuildersCache()) count += menu.expired() ? 0 : 1;
  return count;
}

void CLoadAudioPluginAction::SaveSlotAs() {
  if (presetFolder_ != nullptr) presetFolder_->saveAction->Execute();
}

void CLoadAudioPluginAction::AddPresetFolderMenu(GUI::CMenuBase& menu) {
  if (presetFolder_ == nullptr) return;
  CSharedFolderMenu& shared = *presetFolder_->shared;
  shared.builder.Refresh();
  const int index = menu.AddSubMenuItem(shared.menu, Core::kNotOwned);
  menu.EnableItem(index, shared.menu.GetItemsCount() > 0);
  shared.builder.SetTargetPath(&presetFolder_->targetPath);
  shared.menu.GetItemSelectedEvent().AddListener(presetFolder_->selection);
  presetFolder_->showing = true;
}

void CLoadAudioPluginAction::EndPresetFolderMenu() {
  if (presetFolder_ == nullptr || !presetFolder_->showing) return;
  CSharedFolderMenu& shared = *presetFolder_->shared;
  shared.menu.GetItemSelectedEvent().RemoveListener(presetFolder_->selection);
  // Slots that share the menu do not see each other's choices.
  shared.builder.Disconnect();
  presetFolder_->showing = false;
}

void CLoadAudioPluginAction::OnMenuSelectionChanged() {
  if (presetFolder_ == nullptr) return;
  const char* path = presetFolder_->targetPath.GetValue();
  presetFolder_->loadAction->filePath = path != nullptr ? path : "";
  presetFolder_->loadAction->Execute();
  ToggleParamMapping(-1);
  if (editorWindow_ == nullptr || !editorWindow_->IsOpened()) ShowEditorOrErrorMessage(true, true);
}

}  // namespace Omber::Audio::PluginHost
