/*
 * Shows a file or folder panel and writes the user's answer into model objects. A factory fills an
 * action from attributes, Connect turns the object ids into pointers, and Execute builds the panel
 * of its kind. The open and save actions share one Run, which chooses the starting place, waits
 * for the answer and writes it back; they differ in the panel class, the must-exist flag and the
 * default extension. The folder action follows the same path in a shorter form. Root folders work
 * in both directions: a stored relative path is resolved against them, and a chosen path is made
 * relative to them.
 */
#include <Omber/AppEngine/GUIActions/GUIActionsFileDialogs.h>
#include <Omber/AppEngine/GUIActions/GUIActionsUtils.h>
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/GUI/Native/FileDialog.h>
#include <Omber/GUI/Native/FolderSelectDialog.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>

#include <memory>

namespace Omber::AppEngine::GUIActions {

namespace {

// An empty id means "not wanted" and gives null without an error, while an id that is not found
// also clears result. The flag is never set to true here, so the caller starts it as true and one
// flag collects several lookups.
template <class T>
T* FindWritable(IAppModelConnect const& model, Core::CCharString const& id, Core::IMessageLog* log,
                char const* typeWord, bool& result) {
  if (id.IsEmpty()) return nullptr;
  T* found = AppEngineUtils::FindObject<T>(model, id, log, typeWord);
  if (found == nullptr) result = false;
  return found;
}

// The folder that holds the path (the path itself for "/").
System::CFilePath FolderOf(System::CFilePath const& path) {
  std::unique_ptr<char[]> const folder(path.BuildPath());
  System::CFilePath result(folder.get());
  result.CleanSeparators();
  return result;
}

// Takes over an array allocated by a Build function or a panel and frees it after copying; null
// becomes the empty string.
Core::CCharString Take(char* text) {
  std::unique_ptr<char[]> owned(text);
  return Core::CCharString(text != nullptr ? text : "");
}

}  // namespace

CLaunchFileDialogAction::CLaunchFileDialogAction(char const* filePathStringId, char const* fileTypes)
    : filePathStringId_(filePathStringId != nullptr ? filePathStringId : ""),
      fileTypes_(fileTypes != nullptr ? fileTypes : "*") {}

bool CLaunchFileDialogAction::Connect(IAppModelConnect const& model) {
  Core::IMessageLog* const log = _GetMessageLog();
  // All four lookups run even after one has failed, so each missing object gets its own log entry,
  // and those found are stored although the result is false.
  bool result = true;
  filePathString_ =
      FindWritable<DataModel::ICaptureString>(model, filePathStringId_, log, "writable string", result);
  fileNameString_ =
      FindWritable<DataModel::ICaptureString>(model, fileNameStringId, log, "writable string", result);
  resultParam_ =
      FindWritable<DataModel::ICaptureParam>(model, resultParamId, log, "writable parameter", result);
  rootPathIndexParam_ =
      FindWritable<DataModel::ICaptureParam>(model, rootPathIndexParamId, log, "writable parameter", result);
  return result;
}

void CLaunchFileDialogAction::Disconnect() {
  filePathString_ = nullptr;
  fileNameString_ = nullptr;
  resultParam_ = nullptr;
  rootPathIndexParam_ = nullptr;
}

// Needs filePathString_ to be set. Tries the stored path first and returns as soon as it is
// usable; otherwise it falls back to a start folder, and for a save panel also to a file name
// inside it.
void CLaunchFileDialogAction::SetupStart(GUI::Dialogs::CFileDialog& dialog, int preferredRoot,
                                         char const* initialName) const {
  System::CFilePath path(filePathString_->GetValue());
  path.CleanSeparators();
  // A usable file: one whose folder exists (and, for an open panel, which exists itself).
  auto usable = [this](System::CFilePath const& candidate) {
    if (!System::FileUtils::IsDirectory(FolderOf(candidate))) return false;
    return !fileMustExist_ || System::FileUtils::FileExists(candidate);
  };
  if (!path.IsEmpty()) {
    if (path.IsAbsolute()) {
      if (usable(path)) return dialog.SetInitialFile(path);
    } else {
      // The preferred root goes first, then all roots in order. With three roots and preferredRoot
      // 1 the order is 1, 0, 1, 2; the repeat only tests the same candidate again. With -1 it is
      // 0, 1, 2.
      std::vector<int> order;
      if (preferredRoot >= 0) order.push_back(preferredRoot);
      for (int i = 0; i < rootPaths.GetCount(); ++i) order.push_back(i);
      for (int index : order) {
        // A fresh copy for each root, because Absolutize changes the path in place.
        System::CFilePath candidate(path);
        candidate.Absolutize(rootPaths.GetDefault(index));
        candidate.CleanSeparators();
        if (usable(candidate)) return dialog.SetInitialFile(candidate);
      }
    }
  }
  Core::CCharString folder(defaultPath);
  if (folder.IsEmpty() && !rootPaths.IsEmpty()) folder = rootPaths.GetDefault(preferredRoot);
  folder = Utils::PrepareStartFolder(folder, &rootPaths);
  if (!folder.IsEmpty()) dialog.SetInitialDir(folder);
  // An open panel stops at the folder, since a name that was not found must not be offered there.
  // For a save panel the stored path's own file name wins over initialName: "Takes/solo.wav" with
  // a missing "Takes" still offers "solo.wav" in the start folder.
  if (!fileMustExist_ && (!path.IsEmpty() || (initialName != nullptr && *initialName != '\0'))) {
    Core::CCharString name = Take(path.BuildFileName());
    if (name.IsEmpty()) name = initialName;
    System::CFilePath file(folder);
    file.Down(name);
    dialog.SetInitialFile(file);
  }
}

void CLaunchFileDialogAction::Run(GUI::Dialogs::CFileDialog& dialog) {
  dialog.SetFileMustExist(fileMustExist_);
  dialog.SetOpenBundles(openBundles);
  int preferredRoot = Utils::PreferredRootIndex(rootPathIndexParam_);
  // An index beyond the list counts as no preference: with three roots, 0 to 2 are kept and 3
  // becomes -1.
  if (preferredRoot >= rootPaths.GetCount()) preferredRoot = -1;
  Core::CCharString const initialName(fileNameString_ != nullptr ? fileNameString_->GetValue() : "");
  // SetupStart reads the path string without a test, so it is called only when there is one.
  if (filePathString_ != nullptr) SetupStart(dialog, preferredRoot, initialName);
  dialog.AddFilter(fileTypes_, fileTypes_);
  dialog.SetTitle(title);

  char* answer = nullptr;
  bool const confirmed = dialog.OpenModal(nullptr, answer);
  System::CFilePath chosen(Take(answer));
  // A confirmed panel with an empty answer is treated like a cancel: the strings and the root
  // index keep their values and the result is 0.
  bool const chose = confirmed && !chosen.IsEmpty();
  if (chose) {
    if (filePathString_ != nullptr || rootPathIndexParam_ != nullptr) {
      // Works on a copy, because Relativize rewrites its argument and the file name below is taken
      // from the full path.
      System::CFilePath relative(chosen);
      int const root = rootPaths.Relativize(relative);
      // Either target may be null here, as one of them is enough to enter the block. The index is
      // written before the path, so whatever reacts to the new path already finds the matching
      // root.
      Utils::SetParamAsGesture(rootPathIndexParam_, root);
      Utils::SetStringAsGesture(filePathString_, relative);
    }
    if (fileNameString_ != nullptr) {
      // Strips in two steps, first the folder and then the extension: "Takes/solo.wav" becomes
      // "solo.wav" and then "solo".
      System::CFilePath const name(Take(chosen.BuildFileName()));
      Utils::SetStringAsGesture(fileNameString_, Take(name.BuildFileNoExtension()));
    }
  }
  // Written last and also on cancel, so a reaction to a result of 1 finds the path, index and name
  // already in place.
  Utils::SetParamAsGesture(resultParam_, chose ? 1.0 : 0.0);
}

void CLaunchFileOpenDialogAction::Execute() {
  // Has to be set before Run, which passes it to the panel and whose SetupStart uses it to test
  // the stored file. The save action leaves it false.
  fileMustExist_ = true;
  GUI::Dialogs::CFileOpenDialog dialog;
  Run(dialog);
}

bool CLaunchFileSaveDialogAction::Connect(IAppModelConnect const& model) {
  // Depends only on the file types given at construction, so it is set even when the connection
  // then fails.
  defaultExtension_ = Utils::DefaultExtensionOfFileTypes(GetFileTypes());
  return CLaunchFileDialogAction::Connect(model);
}

void CLaunchFileSaveDialogAction::Execute() {
  GUI::Dialogs::CFileSaveDialog dialog;
  if (!defaultExtension_.IsEmpty()) dialog.SetDefaultExtension(defaultExtension_);
  Run(dialog);
}

bool CLaunchFolderSelectDialogAction::Connect(IAppModelConnect const& model) {
  // Without an id the action still connects; Execute then shows the panel and drops the answer.
  if (filePathStringId_.IsEmpty()) return true;
  folderString_ = AppEngineUtils::FindObject<DataModel::ICaptureString>(model, filePathStringId_,
                                                                        _GetMessageLog(), "writable string");
  return folderString_ != nullptr;
}

void CLaunchFolderSelectDialogAction::Execute() {
  GUI::Dialogs::CFolderSelectDialog dialog;
  if (folderString_ != nullptr) {
    System::CFilePath start(folderString_->GetValue());
    start.CleanSeparators();
    // The stored folder may be relative, since Execute itself writes it back that way, and the
    // panel needs a full path to start from.
    rootPaths.Absolutize(start, true, -1);
    dialog.SetInitialDir(start);
  }
  char* answer = nullptr;
  bool const confirmed = dialog.OpenModal(nullptr, answer);
  System::CFilePath chosen(Take(answer));
  if (!confirmed || chosen.IsEmpty() || folderString_ == nullptr) return;
  // Shortens the path in place; the returned root index is not used, as this action has no
  // parameter for it.
  rootPaths.Relativize(chosen);
  Utils::SetStringAsGesture(folderString_, chosen);
}

// Reads the attributes common to both file actions, while DoBuildFileAction decides which class is
// made. The ids are set before the action is returned because Connect looks them up.
ICustomAction* CLaunchFileDialogActionFactory::BuildCustomAction(
    Containers::IConstNamedAttributes const& attributes) const {
  CLaunchFileDialogAction* action =
      DoBuildFileAction(attributes, attributes.GetAttribute("file_path_string_id"),
                        Utils::GetAttributeOr(attributes, "file_types", "*"));
  action->openBundles = !NamedAttributesUtils::IsAttributeFalse(attributes, "open_bundles");
  action->fileNameStringId = Utils::GetAttributeOr(attributes, "file_name_string_id");
  action->title = Utils::GetAttributeOr(attributes, "title");
  action->resultParamId = Utils::GetAttributeOr(attributes, "result_param_id");
  action->rootPathIndexParamId = Utils::GetAttributeOr(attributes, "root_path_index_param_id");
  action->defaultPath = Utils::GetPathAttribute(attributes, "default_path");
  // The position in this list is the root index used by the action: "A;B" makes A root 0 and B
  // root 1.
  action->rootPaths.InitWithString(Utils::GetAttributeOr(attributes, "root_path"), ';');
  return action;
}

CLaunchFileDialogAction* CLaunchFileOpenDialogActionFactory::DoBuildFileAction(
    Containers::IConstNamedAttributes const&, char const* filePathStringId, char const* fileTypes) const {
  return new CLaunchFileOpenDialogAction(filePathStringId, fileTypes);
}

CLaunchFileDialogAction* CLaunchFileSaveDialogActionFactory::DoBuildFileAction(
    Containers::IConstNamedAttributes const&, char const* filePathStringId, char const* fileTypes) const {
  return new CLaunchFileSaveDialogAction(filePathStringId, fileTypes);
}

ICustomAction* CLaunchFolderSelectDialogActionFactory::BuildCustomAction(
    Containers::IConstNamedAttributes const& attributes) const {
  auto* action = new CLaunchFolderSelectDialogAction(attributes.GetAttribute("file_path_string_id"));
  action->rootPaths.InitWithString(Utils::GetAttributeOr(attributes, "root_path"), ';');
  return action;
}

}  // namespace Omber::AppEngine::GUIActions
