#include <Omber/AppEngine/GUIActions/GUIActionsOpen.h>
#include <Omber/AppEngine/GUIActions/GUIActionsUtils.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>
#include <Omber/System/Shell.h>

namespace Omber::AppEngine::GUIActions {

namespace {

// Whether the text is a web or mail address rather than a path.
bool IsAddress(char const* text) {
  Core::CCharString const value(text);
  int const colon = value.Find(':');
  return colon > 0 && value.Find('/') != 0 && (value.Find('/') < 0 || value.Find('/') > colon);
}

}  // namespace

bool COpenURLAction::Connect(IAppModelConnect const& model) {
  Core::IMessageLog* const log = _GetMessageLog();
  if (!urlStringId.IsEmpty())
    urlString_ =
        AppEngineUtils::FindObject<DataModel::IConstCaptureString>(model, urlStringId, log, "string");
  if (!rootPathIndexParamId.IsEmpty())
    rootPathIndexParam_ = AppEngineUtils::FindObject<DataModel::IConstCaptureParam>(
        model, rootPathIndexParamId, log, "parameter");
  return true;
}

void COpenURLAction::Disconnect() {
  urlString_ = nullptr;
  rootPathIndexParam_ = nullptr;
}

void COpenURLAction::Execute() {
  Core::CCharString target(url);
  if (urlString_ != nullptr) target = urlString_->GetValue();
  System::CFilePath program(application);
  program.CleanSeparators();
  if (target.IsEmpty()) {
    // A program named by the skin starts with nothing to open.
    if (!program.IsEmpty()) System::Shell::OpenUrl("", program);
    return;
  }
  if (!IsAddress(target)) {
    System::CFilePath path(target);
    path.CleanSeparators();
    if (!rootPaths.IsEmpty())
      rootPaths.Absolutize(path, true, Utils::PreferredRootIndex(rootPathIndexParam_));
    target = path;
  }
  // Relative paths that no root holds, programs, launchers and other schemes stop here.
  if (!Utils::IsOpenableTarget(target)) return;
  System::Shell::OpenUrl(target, program.IsEmpty() ? nullptr : program.GetChar());
}

bool COpenDirectoryAction::Connect(IAppModelConnect const& model) {
  if (!urlStringId.IsEmpty())
    urlString_ = AppEngineUtils::FindObject<DataModel::IConstCaptureString>(model, urlStringId,
                                                                            _GetMessageLog(), "string");
  return true;
}

void COpenDirectoryAction::Disconnect() {
  urlString_ = nullptr;
}

void COpenDirectoryAction::Execute() {
  System::CFilePath path(url);
  if (urlString_ != nullptr) path = urlString_->GetValue();
  path.CleanSeparators();
  if (!rootPaths.IsEmpty()) rootPaths.Absolutize(path, true, -1);
  if (path.IsEmpty() || !path.IsAbsolute()) return;
  if (!System::FileUtils::IsDirectory(path)) path.Up();
  if (!System::FileUtils::IsDirectory(path) || !Utils::IsOpenableTarget(path)) return;
  System::Shell::OpenUrl(path, nullptr);
}

ICustomAction* COpenURLActionFactory::BuildCustomAction(
    Containers::IConstNamedAttributes const& attributes) const {
  auto* action = new COpenURLAction;
  action->url = Utils::GetAttributeOr(attributes, "url");
  action->application = Utils::GetAttributeOr(attributes, "application");
  action->urlStringId = Utils::GetAttributeOr(attributes, "url_string_id");
  action->rootPathIndexParamId = Utils::GetAttributeOr(attributes, "root_path_index_param_id");
  action->rootPaths.InitWithString(Utils::GetAttributeOr(attributes, "root_path"), ';');
  return action;
}

ICustomAction* COpenDirectoryActionFactory::BuildCustomAction(
    Containers::IConstNamedAttributes const& attributes) const {
  auto* action = new COpenDirectoryAction;
  action->url = Utils::GetAttributeOr(attributes, "url");
  action->urlStringId = Utils::GetAttributeOr(attributes, "url_string_id");
  action->rootPaths.InitWithString(Utils::GetAttributeOr(attributes, "root_path"), ';');
  return action;
}

}  // namespace Omber::AppEngine::GUIActions
