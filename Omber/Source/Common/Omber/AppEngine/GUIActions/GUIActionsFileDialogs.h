#pragma once
// The stock actions that ask the user for a file or a folder with the system's panels and write
// the answer into model objects:
//
//   "DisplayFileOpenDialog"      CLaunchFileOpenDialogAction      open panel (the file must exist)
//   "DisplayFileSaveDialog"      CLaunchFileSaveDialogAction      save panel
//   "DisplayFolderSelectDialog"  CLaunchFolderSelectDialogAction  folder panel
//
// File actions' attributes: "file_path_string_id" (a writable string: its value is where the
// panel starts, and it receives the chosen path, made relative to the first root folder holding
// it), "file_types" ("*" by default; "*.ext" patterns separated by ';'), "open_bundles",
// "file_name_string_id" (a writable string: the name offered first, and it receives the chosen
// file's name without folder and extension), "title", "result_param_id" (a writable parameter:
// 1 when a file was chosen, 0 on cancel), "root_path_index_param_id" (a writable parameter: the
// preferred root, and it receives the index of the root the path was made relative to, -1 for
// none), "default_path", "root_path" (';'-separated folders). The folder action reads
// "file_path_string_id" and "root_path" only.
//
// The start folder, when the path string gives no usable place, is the default path or the
// preferred root; a missing start folder is created only inside the root folders or the user's
// documents folder, else the panel starts in its nearest existing parent. The save panel appends
// the extension of a first "*.ext" pattern to a name typed without one. Every parameter written
// is written as one capture gesture.
//
// Thread safety: the thread that runs the skin's actions (the GUI thread); Execute blocks in the
// modal panel.

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/Core/CharString.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/System/RootFilePathList.h>

namespace Omber::GUI::Dialogs {
class CFileDialog;
}

namespace Omber::AppEngine::GUIActions {

class CLaunchFileDialogAction : public CBaseCustomAction {
 public:
  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override;

  bool openBundles = true;
  Core::CCharString title;
  System::CRootFilePathList rootPaths;
  Core::CCharString defaultPath;
  Core::CCharString fileNameStringId;
  Core::CCharString resultParamId;
  Core::CCharString rootPathIndexParamId;

 protected:
  CLaunchFileDialogAction(char const* filePathStringId, char const* fileTypes);
  // Sets the panel up, runs it and writes the answer.
  void Run(GUI::Dialogs::CFileDialog& dialog);
  Core::CCharString const& GetFileTypes() const { return fileTypes_; }

  bool fileMustExist_ = false;

 private:
  // Where the panel starts (see the header's comment).
  void SetupStart(GUI::Dialogs::CFileDialog& dialog, int preferredRoot, char const* initialName) const;

  DataModel::ICaptureString* filePathString_ = nullptr;
  DataModel::ICaptureString* fileNameString_ = nullptr;
  DataModel::ICaptureParam* resultParam_ = nullptr;
  DataModel::ICaptureParam* rootPathIndexParam_ = nullptr;
  Core::CCharString filePathStringId_;
  Core::CCharString fileTypes_;
};

class CLaunchFileOpenDialogAction : public CLaunchFileDialogAction {
 public:
  CLaunchFileOpenDialogAction(char const* filePathStringId, char const* fileTypes)
      : CLaunchFileDialogAction(filePathStringId, fileTypes) {}
  void Execute() override;
};

class CLaunchFileSaveDialogAction : public CLaunchFileDialogAction {
 public:
  CLaunchFileSaveDialogAction(char const* filePathStringId, char const* fileTypes)
      : CLaunchFileDialogAction(filePathStringId, fileTypes) {}
  void Execute() override;
  // Derives the default extension, then connects as every file action does.
  bool Connect(IAppModelConnect const& model) override;

 private:
  Core::CCharString defaultExtension_;
};

class CLaunchFolderSelectDialogAction : public CBaseCustomAction {
 public:
  explicit CLaunchFolderSelectDialogAction(char const* filePathStringId)
      : filePathStringId_(filePathStringId != nullptr ? filePathStringId : "") {}
  void Execute() override;
  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override { folderString_ = nullptr; }

  System::CRootFilePathList rootPaths;

 private:
  DataModel::ICaptureString* folderString_ = nullptr;
  Core::CCharString filePathStringId_;
};

class CLaunchFileDialogActionFactory : public CBaseCustomActionFactory {
 public:
  ICustomAction* BuildCustomAction(Containers::IConstNamedAttributes const& attributes) const override;

 protected:
  virtual CLaunchFileDialogAction* DoBuildFileAction(Containers::IConstNamedAttributes const& attributes,
                                                     char const* filePathStringId,
                                                     char const* fileTypes) const = 0;
};

class CLaunchFileOpenDialogActionFactory : public CLaunchFileDialogActionFactory {
 protected:
  CLaunchFileDialogAction* DoBuildFileAction(Containers::IConstNamedAttributes const& attributes,
                                             char const* filePathStringId,
                                             char const* fileTypes) const override;
};

class CLaunchFileSaveDialogActionFactory : public CLaunchFileDialogActionFactory {
 protected:
  CLaunchFileDialogAction* DoBuildFileAction(Containers::IConstNamedAttributes const& attributes,
                                             char const* filePathStringId,
                                             char const* fileTypes) const override;
};

class CLaunchFolderSelectDialogActionFactory : public CBaseCustomActionFactory {
 public:
  ICustomAction* BuildCustomAction(Containers::IConstNamedAttributes const& attributes) const override;
};

}  // namespace Omber::AppEngine::GUIActions
