#pragma once
// The stock actions that ask the user for an object file with the system's panels:
//
//   "DisplayObjectLoadDialog"  CLaunchObjectLoadDialogAction  open panel, then the load action
//   "DisplayObjectSaveDialog"  CLaunchObjectSaveDialogAction  save panel, then the save action
//
// Attributes: "object_id", "file_types" ("*" by default; "*.ext" patterns separated by ';'),
// "open_bundles", "title", "default_path" (the folder the panel starts in; a missing one is
// created only inside the user's documents folder, else the panel starts in its nearest existing
// parent), "result_param_id" (a writable parameter set to 1 when the chosen file was loaded or
// saved, 0 otherwise, cancel included), "applicative_type", and "load_context" or "save_context".
// The save panel appends the extension of a first "*.ext" pattern to a name typed without one;
// it asks before replacing a file, and only a confirmed choice is written.
//
// Thread safety: the thread that runs the skin's actions (the GUI thread); Execute blocks in the
// modal panel.

#include <Omber/AppEngine/GUIActions/GUIActionsObjectFile.h>
#include <Omber/AppEngine/SkinModel/CustomAction.h>

namespace Omber::AppEngine::GUIActions {

class CLaunchObjectLoadDialogAction : public CBaseCustomAction {
 public:
  CLaunchObjectLoadDialogAction(char const* objectId, char const* fileTypes);
  void Execute() override;
  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override;
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;

  CLoadObjectAction& GetLoadAction() { return loadAction_; }

  bool openBundles = true;
  Core::CCharString title;
  Core::CCharString defaultPath;
  Core::CCharString resultParamId;

 private:
  CLoadObjectAction loadAction_;
  Core::CCharString fileTypes_;
  DataModel::ICaptureParam* resultParam_ = nullptr;
};

class CLaunchObjectLoadDialogActionFactory : public CBaseCustomActionFactory {
 public:
  ICustomAction* BuildCustomAction(Containers::IConstNamedAttributes const& attributes) const override;
};

class CLaunchObjectSaveDialogAction : public CBaseCustomAction {
 public:
  CLaunchObjectSaveDialogAction(char const* objectId, char const* fileTypes);
  void Execute() override;
  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override;
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;

  CSaveObjectAction& GetSaveAction() { return saveAction_; }

  bool openBundles = true;
  Core::CCharString title;
  Core::CCharString defaultPath;
  Core::CCharString resultParamId;

 private:
  CSaveObjectAction saveAction_;
  Core::CCharString defaultExtension_;
  Core::CCharString fileTypes_;
  DataModel::ICaptureParam* resultParam_ = nullptr;
};

class CLaunchObjectSaveDialogActionFactory : public CBaseCustomActionFactory {
 public:
  ICustomAction* BuildCustomAction(Containers::IConstNamedAttributes const& attributes) const override;
};

}  // namespace Omber::AppEngine::GUIActions
