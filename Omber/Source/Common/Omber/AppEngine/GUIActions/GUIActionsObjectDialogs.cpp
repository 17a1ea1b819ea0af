/*
 * Lets the user pick a file in a modal panel and hands the path to an inner load or save action,
 * which does the file work and shows its own error box. Each dialog action owns its inner action
 * and forwards the message log, Connect and Disconnect to it, so both are bound to the same model.
 * The factories put the panel settings on the dialog action and the applicative type and context
 * on the inner one. The outcome is reported as 1 or 0 in an optional result parameter.
 */
#include <Omber/AppEngine/GUIActions/GUIActionsObjectDialogs.h>
#include <Omber/AppEngine/GUIActions/GUIActionsUtils.h>
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/GUI/Native/FileDialog.h>
#include <Omber/System/FilePath.h>

#include <memory>

namespace Omber::AppEngine::GUIActions {

namespace {

// Runs the panel; the confirmed path, or empty.
Core::CCharString RunPanel(GUI::Dialogs::CFileDialog& dialog) {
  char* chosen = nullptr;
  bool const confirmed = dialog.OpenModal(nullptr, chosen);
  // Takes ownership before the outcome is tested, so the array is freed on a cancelled panel too.
  std::unique_ptr<char[]> owned(chosen);
  return confirmed && chosen != nullptr ? Core::CCharString(chosen) : Core::CCharString();
}

void SetupPanel(GUI::Dialogs::CFileDialog& dialog, bool openBundles, char const* defaultPath,
                char const* title, char const* fileTypes) {
  dialog.SetOpenBundles(openBundles);
  // When no start folder comes out of this, the initial folder is not set and the choice is left
  // to the panel.
  Core::CCharString const start = Utils::PrepareStartFolder(defaultPath, nullptr);
  if (!start.IsEmpty()) dialog.SetInitialDir(start);
  dialog.SetTitle(title);
  // The pattern string doubles as the label the user sees for the filter.
  dialog.AddFilter(fileTypes, fileTypes);
}

DataModel::ICaptureParam* FindResultParam(IAppModelConnect const& model, Core::CCharString const& id,
                                          Core::IMessageLog* log) {
  // Null stands both for "none asked for" and "not found"; the Connect methods test the id again
  // to fail just in the second case.
  if (id.IsEmpty()) return nullptr;
  return AppEngineUtils::FindObject<DataModel::ICaptureParam>(model, id, log, "writable parameter");
}

}  // namespace

// --- Load dialog ---------------------------------------------------------------------------------

CLaunchObjectLoadDialogAction::CLaunchObjectLoadDialogAction(char const* objectId, char const* fileTypes)
    : loadAction_(objectId, nullptr), fileTypes_(fileTypes != nullptr ? fileTypes : "*") {}

Core::IMessageLog* CLaunchObjectLoadDialogAction::SetMessageLog(Core::IMessageLog* log) {
  // The inner action looks up its objects with its own log, so this has to reach it before Connect
  // for missing objects to be reported. The value returned is the one from the base class.
  loadAction_.SetMessageLog(log);
  return CBaseCustomAction::SetMessageLog(log);
}

bool CLaunchObjectLoadDialogAction::Connect(IAppModelConnect const& model) {
  bool result = loadAction_.Connect(model);
  // Looked up even when the inner Connect failed, so one pass logs a missing object and a missing
  // parameter alike.
  resultParam_ = FindResultParam(model, resultParamId, _GetMessageLog());
  if (!resultParamId.IsEmpty() && resultParam_ == nullptr) result = false;
  return result;
}

void CLaunchObjectLoadDialogAction::Disconnect() {
  loadAction_.Disconnect();
  resultParam_ = nullptr;
}

void CLaunchObjectLoadDialogAction::Execute() {
  GUI::Dialogs::CFileOpenDialog dialog;
  SetupPanel(dialog, openBundles, defaultPath, title, fileTypes_);
  dialog.SetFileMustExist(true);
  Core::CCharString const chosen = RunPanel(dialog);
  bool loaded = false;
  if (!chosen.IsEmpty()) {
    // The inner action was built with a null path string id, so no model string overrides this
    // path in Load.
    loadAction_.filePath = chosen;
    loaded = loadAction_.Load();
  }
  // A cancelled panel also ends here with 0, but without an error box, because Load was never
  // called. A failed load gives 0 after its box.
  Utils::SetParamAsGesture(resultParam_, loaded ? 1.0 : 0.0);
}

ICustomAction* CLaunchObjectLoadDialogActionFactory::BuildCustomAction(
    Containers::IConstNamedAttributes const& attributes) const {
  auto* action = new CLaunchObjectLoadDialogAction(attributes.GetAttribute("object_id"),
                                                   Utils::GetAttributeOr(attributes, "file_types", "*"));
  action->openBundles = !NamedAttributesUtils::IsAttributeFalse(attributes, "open_bundles");
  action->resultParamId = Utils::GetAttributeOr(attributes, "result_param_id");
  // These two belong to the loader inside the load action, which reads them at each load, so
  // setting them after construction is enough.
  action->GetLoadAction().GetLoader().applicativeType = Utils::GetAttributeOr(attributes, "applicative_type");
  action->GetLoadAction().GetLoader().loadContext = Utils::GetAttributeOr(attributes, "load_context");
  action->title = Utils::GetAttributeOr(attributes, "title");
  action->defaultPath = Utils::GetPathAttribute(attributes, "default_path");
  return action;
}

// --- Save dialog ---------------------------------------------------------------------------------

CLaunchObjectSaveDialogAction::CLaunchObjectSaveDialogAction(char const* objectId, char const* fileTypes)
    : saveAction_(objectId, nullptr), fileTypes_(fileTypes != nullptr ? fileTypes : "*") {}

Core::IMessageLog* CLaunchObjectSaveDialogAction::SetMessageLog(Core::IMessageLog* log) {
  saveAction_.SetMessageLog(log);
  return CBaseCustomAction::SetMessageLog(log);
}

bool CLaunchObjectSaveDialogAction::Connect(IAppModelConnect const& model) {
  // Depends just on the file types fixed at construction, which is why Disconnect leaves it alone.
  defaultExtension_ = Utils::DefaultExtensionOfFileTypes(fileTypes_);
  bool result = saveAction_.Connect(model);
  resultParam_ = FindResultParam(model, resultParamId, _GetMessageLog());
  if (!resultParamId.IsEmpty() && resultParam_ == nullptr) result = false;
  return result;
}

void CLaunchObjectSaveDialogAction::Disconnect() {
  saveAction_.Disconnect();
  resultParam_ = nullptr;
}

void CLaunchObjectSaveDialogAction::Execute() {
  GUI::Dialogs::CFileSaveDialog dialog;
  SetupPanel(dialog, openBundles, defaultPath, title, fileTypes_);
  if (!defaultExtension_.IsEmpty()) dialog.SetDefaultExtension(defaultExtension_);
  // The panel confirms replacing an existing file before it answers: only a confirmed choice is
  // written.
  Core::CCharString const chosen = RunPanel(dialog);
  bool saved = false;
  if (!chosen.IsEmpty()) {
    // As with loading, the inner action has no path string id, so Save takes this path. It stays
    // in filePath until the next confirmed choice replaces it.
    saveAction_.filePath = chosen;
    saved = saveAction_.Save();
  }
  Utils::SetParamAsGesture(resultParam_, saved ? 1.0 : 0.0);
}

ICustomAction* CLaunchObjectSaveDialogActionFactory::BuildCustomAction(
    Containers::IConstNamedAttributes const& attributes) const {
  auto* action = new CLaunchObjectSaveDialogAction(attributes.GetAttribute("object_id"),
                                                   Utils::GetAttributeOr(attributes, "file_types", "*"));
  action->openBundles = !NamedAttributesUtils::IsAttributeFalse(attributes, "open_bundles");
  action->resultParamId = Utils::GetAttributeOr(attributes, "result_param_id");
  // Unlike the load side, the save action holds the type and context itself, with no loader object
  // in between.
  action->GetSaveAction().applicativeType = Utils::GetAttributeOr(attributes, "applicative_type");
  action->GetSaveAction().saveContext = Utils::GetAttributeOr(attributes, "save_context");
  action->title = Utils::GetAttributeOr(attributes, "title");
  action->defaultPath = Utils::GetPathAttribute(attributes, "default_path");
  return action;
}

}  // namespace Omber::AppEngine::GUIActions
