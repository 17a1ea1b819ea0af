#pragma once
// The stock actions that hand a web address, a document or a folder to the system:
//
//   "OpenUrl"        COpenURLAction        opens "url" (or the value of the string
//                                          "url_string_id"), with the installed desktop
//                                          application "application" when a skin that came with
//                                          the plug-in names one;
//   "OpenDirectory"  COpenDirectoryAction  shows the folder "url" (or the string's value), or the
//                                          folder that holds it when it names a file.
//
// A relative path is looked up under "root_path" (';'-separated folders; "OpenUrl" prefers the
// root chosen by the parameter "root_path_index_param_id"); one that no root holds opens nothing.
// What reaches the opener is decided by OpenForSkin (SkinModelFactory/ModelCommands.h), through
// System::Shell::OpenUrl: one argument, no shell, no copy of the host, never a program of the
// skin's choosing ("application" names only an installed desktop application; no model string
// can choose one). For a skin the user installed the actions open only on a person's click or
// key, only web addresses and what lies inside the skin's folders and the documents folder, and
// its "application" is refused at the load (a Warning in the loading report; "Finder", which shows
// the folder in the file browser, names no program and stays). A refused open is said on the
// diagnostic log.
//
// Thread safety: the thread that runs the skin's actions; opening starts a process.

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/AppEngine/SkinModel/SkinFileAccess.h>
#include <Omber/Core/CharString.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/System/RootFilePathList.h>

#include <string>

namespace Omber::AppEngine::GUIActions {

class COpenURLAction : public CBaseCustomAction, public virtual IFileAccessAction {
 public:
  COpenURLAction() = default;
  void Execute() override;
  // Always true; missing objects are logged and not used. A skin the user installed hears here that
  // its "application" is not used.
  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override;
  void SetFileAccess(CSharedSkinFileAccess access, char const* element) override;

  Core::CCharString url;
  Core::CCharString application;
  Core::CCharString urlStringId;
  Core::CCharString rootPathIndexParamId;
  System::CRootFilePathList rootPaths;

 private:
  DataModel::IConstCaptureString const* urlString_ = nullptr;
  DataModel::IConstCaptureParam const* rootPathIndexParam_ = nullptr;
  CSharedSkinFileAccess files_;
  std::string element_;
  // The application a skin the user installed named, to be said at the next Connect.
  std::string refusedApplication_;
};

class COpenDirectoryAction : public CBaseCustomAction, public virtual IFileAccessAction {
 public:
  COpenDirectoryAction() = default;
  void Execute() override;
  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override;
  void SetFileAccess(CSharedSkinFileAccess access, char const* element) override;

  Core::CCharString url;
  Core::CCharString urlStringId;
  System::CRootFilePathList rootPaths;

 private:
  DataModel::IConstCaptureString const* urlString_ = nullptr;
  CSharedSkinFileAccess files_;
  std::string element_;
};

class COpenURLActionFactory : public CBaseCustomActionFactory {
 public:
  // "url", "application", "url_string_id", "root_path", "root_path_index_param_id".
  ICustomAction* BuildCustomAction(Containers::IConstNamedAttributes const& attributes) const override;
};

class COpenDirectoryActionFactory : public CBaseCustomActionFactory {
 public:
  // "url", "url_string_id", "root_path".
  ICustomAction* BuildCustomAction(Containers::IConstNamedAttributes const& attributes) const override;
};

}  // namespace Omber::AppEngine::GUIActions
