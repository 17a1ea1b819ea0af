#pragma once
// The stock actions that hand a web address, a document or a folder to the system:
//
//   "OpenUrl"        COpenURLAction        opens "url" (or the value of the string
//                                          "url_string_id"), with the program "application" when
//                                          the skin names one;
//   "OpenDirectory"  COpenDirectoryAction  shows the folder "url" (or the string's value), or the
//                                          folder that holds it when it names a file.
//
// A relative path is looked up under "root_path" (';'-separated folders; "OpenUrl" prefers the
// root chosen by the parameter "root_path_index_param_id"); one that no root holds opens nothing.
// Only what Utils::IsOpenableTarget accepts reaches the opener (http, https and mailto addresses,
// existing files and folders that are neither programs nor launchers), through
// System::Shell::OpenUrl, one argument and no shell. Only the skin's own "application" attribute
// names a program: no model string can choose one. Nothing is reported when opening fails.
//
// Thread safety: the thread that runs the skin's actions; opening starts a process.

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/Core/CharString.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/System/RootFilePathList.h>

namespace Omber::AppEngine::GUIActions {

class COpenURLAction : public CBaseCustomAction {
 public:
  COpenURLAction() = default;
  void Execute() override;
  // Always true; missing objects are logged and not used.
  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override;

  Core::CCharString url;
  Core::CCharString application;
  Core::CCharString urlStringId;
  Core::CCharString rootPathIndexParamId;
  System::CRootFilePathList rootPaths;

 private:
  DataModel::IConstCaptureString const* urlString_ = nullptr;
  DataModel::IConstCaptureParam const* rootPathIndexParam_ = nullptr;
};

class COpenDirectoryAction : public CBaseCustomAction {
 public:
  COpenDirectoryAction() = default;
  void Execute() override;
  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override;

  Core::CCharString url;
  Core::CCharString urlStringId;
  System::CRootFilePathList rootPaths;

 private:
  DataModel::IConstCaptureString const* urlString_ = nullptr;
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
