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
                                     const Containers::IConstNamedAttributes& attributes)
    : loader_(loader),
      filePath_(Cleaned(AttributeOr(attributes, "file_path", ""))),
      loadContext_(AttributeOr(attributes, "load_context", "Preset")),
      filePathStringId_(AttributeOr(attributes, "file_path_string_id", "")) {
  roots_.InitWithString(AttributeOr(attributes, "root_path", ""), ';');
}

bool CLoadPresetAction::Connect(const AppEngine::IAppModelConnect& model) {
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
  if (invoker_ != nullptr) invoker_->InvokeLater(loadCommand_, Core::kNotOwned);
}

void CLoadPresetAction::OnLoad() {
  const char* value = string_ != nullptr ? string_->GetValue() : filePath_.GetChar();
  Core::CCharString path = Cleaned(value);
  if (!roots_.IsEmpty()) roots_.Absolutize(path, true, -1);
  loader_.LoadPresetFile(path, loadContext_);
}

AppEngine::ICustomAction* CLoadPresetActionFactory::BuildCustomAction(
    const Containers::IConstNamedAttributes& attributes) const {
  return new CLoadPresetAction(loader_, attributes);
}

}  // namespace Omber::Audio::Plugin
