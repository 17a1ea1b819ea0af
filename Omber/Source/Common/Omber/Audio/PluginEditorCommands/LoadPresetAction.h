#pragma once
// The skin action "LoadPresetFile": loads a preset file through the editor's
// load bracket, on the thread of the model that connected it (posted, so that
// a skin can run it from any handler).
//
//   "file_path"            the preset file                         (empty)
//   "file_path_string_id"  a string of the model whose value, when
//                          connected, replaces the file path
//   "load_context"         the applicative context of the load     ("Preset")
//   "root_path"            ';'-separated folders against which a relative
//                          path is made absolute (the first where it exists)
//
// The file is one the skin names: it is opened through the skin's file access
// (its folders and the user documents folder, read only, and the plug-in's
// factory presets folder), and a refusal is said. The load reads the file so
// opened: a FIFO, a device, a link out or a hard link to a file elsewhere is
// never read.
//
// The editor registers the factory with its skin's model factory when its
// instance has a presets manager.
//
// Threads: the model's thread; the loader outlives the actions.

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/AppEngine/SkinModel/SkinFileAccess.h>
#include <Omber/Audio/PluginEditorCommands/EditorPresets.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/System/RootFilePathList.h>

#include <string>

namespace Omber::Audio::Plugin {

class CLoadPresetAction : public AppEngine::CBaseCustomAction, public virtual AppEngine::IFileAccessAction {
 public:
  CLoadPresetAction(IPresetFileLoader& loader, const Containers::IConstNamedAttributes& attributes,
                    const char* factoryPresetsFolder = nullptr);
  CLoadPresetAction(const CLoadPresetAction&) = delete;
  CLoadPresetAction& operator=(const CLoadPresetAction&) = delete;

  // False when "file_path_string_id" names no string of the model (logged).
  bool Connect(const AppEngine::IAppModelConnect& model) override;
  void Disconnect() override;
  // Posts the load to the connected model's thread; nothing before Connect.
  void Execute() override;
  // The skin's file access, with the factory presets folder readable too.
  void SetFileAccess(AppEngine::CSharedSkinFileAccess access, const char* element) override;

 private:
  void OnLoad();

  IPresetFileLoader& loader_;
  std::string factoryPresetsFolder_;
  AppEngine::CSharedSkinFileAccess files_;
  std::string element_;
  Core::CCharString filePath_;
  Core::CCharString loadContext_;
  Core::CCharString filePathStringId_;
  System::CRootFilePathList roots_;
  const DataModel::IConstCaptureString* string_ = nullptr;
  System::IThreadInvoker* invoker_ = nullptr;
  Core::TCommand<CLoadPresetAction> loadCommand_{this, &CLoadPresetAction::OnLoad};
};

class CLoadPresetActionFactory : public AppEngine::CBaseCustomActionFactory {
 public:
  // The loader (the editor's presets) outlives the factory and its actions.
  // The factory presets folder (may be null) is readable to the actions.
  explicit CLoadPresetActionFactory(IPresetFileLoader& loader, const char* factoryPresetsFolder = nullptr)
      : loader_(loader), factoryPresetsFolder_(factoryPresetsFolder != nullptr ? factoryPresetsFolder : "") {}
  AppEngine::ICustomAction* BuildCustomAction(
      const Containers::IConstNamedAttributes& attributes) const override;

 private:
  IPresetFileLoader& loader_;
  std::string factoryPresetsFolder_;
};

}  // namespace Omber::Audio::Plugin
