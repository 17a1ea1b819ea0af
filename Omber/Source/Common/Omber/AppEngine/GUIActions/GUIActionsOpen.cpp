/*
 * Turns a skin's url attribute, or the current value of a model string, into one target and hands
 * it to OpenForSkin. The factories copy attributes into a new action, Connect resolves the stored
 * ids to model objects, Execute reads those objects at the moment of the call, and Disconnect
 * drops the pointers. SetFileAccess works on the application name, so it must run after the
 * factory has filled the fields, and before Connect, which logs the refusal it recorded.
 */
#include <Omber/AppEngine/GUIActions/GUIActionsOpen.h>
#include <Omber/AppEngine/GUIActions/GUIActionsUtils.h>
#include <Omber/AppEngine/SkinModelFactory/ModelCommands.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>

namespace Omber::AppEngine::GUIActions {

namespace {

// Whether the text is a web or mail address rather than a path.
bool IsAddress(char const* text) {
  Core::CCharString const value(text);
  int const colon = value.Find(':');
  // The first colon must come before the first slash. An https address has them at 5 and 6 and
  // passes; "dir/a:b" has the slash at 3 and the colon at 5, so it is a path.
  return colon > 0 && value.Find('/') != 0 && (value.Find('/') < 0 || value.Find('/') > colon);
}

}  // namespace

void COpenURLAction::SetFileAccess(CSharedSkinFileAccess access, char const* element) {
  files_ = std::move(access);
  element_ = element != nullptr ? element : "";
  // With no access object the application is kept as it is. A refused name moves to
  // refusedApplication_ for Connect to report, and the emptied field makes Execute pass null.
  if (files_ != nullptr && !files_->IsTrusted() && !application.IsEmpty() && application != "Finder") {
    refusedApplication_ = application.GetChar();
    application = "";
  }
}

bool COpenURLAction::Connect(IAppModelConnect const& model) {
  Core::IMessageLog* const log = _GetMessageLog();
  if (!refusedApplication_.empty() && log != nullptr) {
    log->LogMessage(
        Core::IMessageLog::kWarning,
        (element_ + ": the application \"" + refusedApplication_ +
         "\" is refused: a skin the user installed cannot choose a program; its targets open with "
         "their default application")
            .c_str(),
        0);
    // Cleared only after logging, so a Connect without a log keeps the message for a later one,
    // and a reconnect does not repeat it.
    refusedApplication_.clear();
  }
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
  // A connected string replaces url even when it is empty: an empty model string opens nothing
  // instead of falling back to url.
  if (urlString_ != nullptr) target = urlString_->GetValue();
  // Nothing to open starts nothing, whatever the application.
  if (target.IsEmpty()) return;
  // An address skips the separator cleaning and the root lookup, which are meant for file paths.
  if (!IsAddress(target)) {
    System::CFilePath path(target);
    path.CleanSeparators();
    if (!rootPaths.IsEmpty())
      rootPaths.Absolutize(path, true, Utils::PreferredRootIndex(rootPathIndexParam_));
    target = path;
  }
  OpenForSkin(target, application.IsEmpty() ? nullptr : application.GetChar(), files_.get(),
              element_.c_str());
}

void COpenDirectoryAction::SetFileAccess(CSharedSkinFileAccess access, char const* element) {
  files_ = std::move(access);
  element_ = element != nullptr ? element : "";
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
  // A relative path that no root could complete stops here, before the folder checks could resolve
  // it against the process's current folder.
  if (path.IsEmpty() || !path.IsAbsolute()) return;
  // Goes up one level only: "/a/b.txt" gives "/a", but "/a/x/b.txt" with "x" missing opens
  // nothing.
  if (!System::FileUtils::IsDirectory(path)) path.Up();
  if (!System::FileUtils::IsDirectory(path)) return;
  OpenForSkin(path, nullptr, files_.get(), element_.c_str());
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
  // This action has no application and no root index parameter, hence the null and the -1 in its
  // Execute.
  auto* action = new COpenDirectoryAction;
  action->url = Utils::GetAttributeOr(attributes, "url");
  action->urlStringId = Utils::GetAttributeOr(attributes, "url_string_id");
  action->rootPaths.InitWithString(Utils::GetAttributeOr(attributes, "root_path"), ';');
  return action;
}

}  // namespace Omber::AppEngine::GUIActions
