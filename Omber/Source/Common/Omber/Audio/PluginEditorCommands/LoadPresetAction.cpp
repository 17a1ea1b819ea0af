/*
 * Loads the preset a skin names in two steps: Execute posts a command to the connected model's
 * thread, and OnLoad then picks the path, makes it absolute against the root folders and hands it
 * to the loader. Connect supplies the invoker and the optional string. SetFileAccess decides
 * whether OnLoad opens the file itself or leaves the opening to the loader.
 */
#include <Omber/Audio/PluginEditorCommands/LoadPresetAction.h>
#include <Omber/System/FilePath.h>

namespace Omber::Audio::Plugin {

namespace {

const char* AttributeOr(const Containers::IConstNamedAttributes& attributes, const char* name,
                        const char* fallback) {
  const char* value = attributes.GetAttribute(name);
  return value != nullptr ? value : fallback;
}

Core::CCharString Cleaned(const char* path) {
  System::CFilePath cleaned(path != nullptr ? path : "");
  cleaned.CleanSeparators();
  return Core::CCharString(cleaned.GetChar());
}

}  // namespace

CLoadPresetAction::CLoadPresetAction(IPresetFileLoader& loader,
                                     const Containers::IConstNamedAttributes& attributes,
                                     const char* factoryPresetsFolder)
    : loader_(loader),
      factoryPresetsFolder_(factoryPresetsFolder != nullptr ? factoryPresetsFolder : ""),
      filePath_(Cleaned(AttributeOr(attributes, "file_path", ""))),
      loadContext_(AttributeOr(attributes, "load_context", "Preset")),
      filePathStringId_(AttributeOr(attributes, "file_path_string_id", "")) {
  roots_.InitWithString(AttributeOr(attributes, "root_path", ""), ';');
}

bool CLoadPresetAction::Connect(const AppEngine::IAppModelConnect& model) {
  // Set before the string is looked up, so that an action whose string is missing can still run
  // with its "file_path".
  invoker_ = &model.GetThreadInvoker();
  if (*filePathStringId_.GetChar() == 0) return true;
  string_ = AppEngine::AppEngineUtils::FindObject<DataModel::IConstCaptureString>(model, filePathStringId_,
                                                                                  _GetMessageLog(), "object");
  return string_ != nullptr;
}

void CLoadPresetAction::Disconnect() {
  string_ = nullptr;
  invoker_ = nullptr;
}

void CLoadPresetAction::Execute() {
  // The command is a member, posted as not owned: the invoker does not delete it, and the action
  // has to live until it has run.
  if (invoker_ != nullptr) invoker_->InvokeLater(loadCommand_, Core::kNotOwned);
}

void CLoadPresetAction::SetFileAccess(AppEngine::CSharedSkinFileAccess access, const char* element) {
  element_ = element != nullptr ? element : "";
  if (!access) {
    files_ = nullptr;
    return;
  }
  // The factory folder goes into a copy, which leaves the skin's shared access as it was.
  System::CFileConfinement confinement = access->GetConfinement();
  // The factory presets are installed files of the product, which may be deployed by hard links.
  confinement.AddFolder(factoryPresetsFolder_, System::CFileConfinement::EAccess::kReadOnly,
                        System::CFileConfinement::ELinks::kAnyLinks);
  files_ = std::make_shared<AppEngine::CSkinFileAccess const>(std::move(confinement));
}

void CLoadPresetAction::OnLoad() {
  // Read when the command runs, not in Execute, so a value set in between is the one loaded.
  const char* value = string_ != nullptr ? string_->GetValue() : filePath_.GetChar();
  Core::CCharString path = Cleaned(value);
  // With the roots "/a;/b", "x.preset" becomes "/b/x.preset" when just /b holds it.
  if (!roots_.IsEmpty()) roots_.Absolutize(path, true, -1);
  if (!files_) {
    loader_.LoadPresetFile(path, loadContext_);
    return;
  }
  // The open descriptor is shared with the loader; a refused file leaves it closed and nothing is
  // loaded.
  auto file = std::make_shared<System::CFileDescriptor const>(
      files_->OpenToRead(path, element_.empty() ? "LoadPresetFile" : element_.c_str(), _GetMessageLog()));
  if (file->IsOpen()) loader_.LoadOpenPresetFile(path, std::move(file), loadContext_);
}

AppEngine::ICustomAction* CLoadPresetActionFactory::BuildCustomAction(
    const Containers::IConstNamedAttributes& attributes) const {
  return new CLoadPresetAction(loader_, attributes, factoryPresetsFolder_.c_str());
}

}  // namespace Omber::Audio::Plugin
