#pragma once
// Object files: the value of one model object (parameter, string, curve, surface, custom property
// or object group) kept in a file of its own, and the stock actions that read and write them.
//
// The file is XML with the root "Export" (any root is accepted on reading) holding
// "applicative_type", "data_type" (the type id of the object's main read-only interface) and the
// object's value under "content"; an object that reads or writes files itself (IFileLoader,
// IFileSaver) does so instead.
//
//   "LoadObject"  CLoadObjectAction   loads the file named by "file_path" (or by the string
//                                     "file_path_string_id"), relative paths looked up under
//                                     "root_path"; "Load File Error" / "Could not load data from
//                                     file." when it fails.
//   "SaveObject"  CSaveObjectAction   writes it, replacing an existing file atomically (a reader
//                                     sees the old file or the new one whole); "Save File Error" /
//                                     "Could not save data to file." when it fails, a relative
//                                     path that no root makes absolute included.
//
// Given a skin's file access (SetFileAccess: every action the skin declares), the file must resolve
// inside the skin's folders or the plug-in's user documents folder; a refused path is said once and
// fails as any other. Owners that run an action on a path the user chose give it none.
//
// The loader reads regular files only, object files of at most 64 MiB. A file of another applicative type
// loads when its data type is the target's.
//
// Thread safety: the thread that runs the skin's actions (the GUI thread); loading and saving do
// file I/O and show modal boxes.

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/AppEngine/SkinModel/SkinFileAccess.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/System/RootFilePathList.h>

#include <cstddef>
#include <string>

namespace Omber::AppEngine::GUIActions {

class CObjectFileLoader : public virtual Core::IDisconnect {
 public:
  CObjectFileLoader() = default;
  CObjectFileLoader(CObjectFileLoader const&) = delete;
  CObjectFileLoader& operator=(CObjectFileLoader const&) = delete;

  void Connect(Runtime::IDynamicObject& target) { target_ = &target; }
  void SetAliveParam(DataModel::ICaptureParam& alive) { alive_ = &alive; }
  // Forgets the target and the alive parameter.
  void Disconnect() override;
  // Loads the target's value from the file; false without a target, for a file that cannot be
  // read, one of another data type (or, without data types to compare, of another applicative
  // type), or a value the target refuses. The target keeps its value when it fails. The load is
  // one capture gesture of the target, and the "alive" parameter is held at 0 meanwhile.
  bool LoadFromFile(char const* path);
  // The same from `file`, the regular file open at `path` (the object's own loader is given the
  // path, the object file is read from the descriptor).
  bool LoadFromOpenFile(char const* path, int file);
  // The same from the text of an object file (the XML form only), with the same checks.
  bool LoadFromXmlText(char const* text, std::size_t size);

  // Set by owners: when not empty, a file of another "applicative_type" is refused (see above);
  // the load context is the reading's "ApplicativeContext".
  Core::CCharString applicativeType;
  Core::CCharString loadContext;

 private:
  bool ReadXml(char const* text, std::size_t size);

  Runtime::IDynamicObject* target_ = nullptr;
  DataModel::ICaptureParam* alive_ = nullptr;
};

class CLoadObjectAction : public CBaseCustomAction, public virtual IFileAccessAction {
 public:
  // Either id may be null.
  CLoadObjectAction(char const* objectId, char const* filePathStringId);
  void Execute() override;
  // Finds the target (any object), the path string, the root index parameter and "alive"; false
  // when one that is named is missing ("alive" is only logged).
  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override;
  // Loads from the path (the string's value when one is connected), looked up under the roots;
  // false, after the error box, when nothing was loaded.
  bool Load();
  void SetFileAccess(CSharedSkinFileAccess access, char const* element) override {
    files_ = std::move(access);
    element_ = element != nullptr ? element : "";
  }

  CObjectFileLoader& GetLoader() { return loader_; }

  // Set from the element, or by an owner before Execute (the load dialog action).
  Core::CCharString filePath;
  Core::CCharString rootPathIndexParamId;
  System::CRootFilePathList rootPaths;

 private:
  CObjectFileLoader loader_;
  DataModel::IConstCaptureString const* filePathString_ = nullptr;
  DataModel::IConstCaptureParam const* rootPathIndexParam_ = nullptr;
  Core::CCharString objectId_;
  Core::CCharString filePathStringId_;
  CSharedSkinFileAccess files_;
  std::string element_;
};

class CLoadObjectActionFactory : public CBaseCustomActionFactory {
 public:
  // Never null: "object_id", "file_path", "file_path_string_id", "root_path",
  // "root_path_index_param_id", "applicative_type", "load_context".
  ICustomAction* BuildCustomAction(Containers::IConstNamedAttributes const& attributes) const override;
};

// Writes the object's file at `path` (absolute): its own saver's file when it has one that
// succeeds, else the "Export" document. The file is replaced atomically; false when nothing was
// written (the old file is then untouched).
bool SaveObjectToFile(Runtime::IDynamicObject& object, char const* path, char const* applicativeType,
                      char const* saveContext);
// The same through a confinement: false, with `why`, when the path is refused; `note` says a hard
// link split by the save (empty when none was).
bool SaveObjectToConfinedFile(Runtime::IDynamicObject& object, char const* path, char const* applicativeType,
                              char const* saveContext, System::CFileConfinement const& confinement,
                              std::string& why, std::string& note);

class CSaveObjectAction : public CBaseCustomAction, public virtual IFileAccessAction {
 public:
  CSaveObjectAction(char const* objectId, char const* filePathStringId);
  void Execute() override;
  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override;
  // Saves to the path (the string's value when one is connected), made absolute against the
  // roots; false, after the error box, when nothing was written.
  bool Save();
  void SetFileAccess(CSharedSkinFileAccess access, char const* element) override {
    files_ = std::move(access);
    element_ = element != nullptr ? element : "";
  }

  Core::CCharString applicativeType;
  Core::CCharString saveContext;
  Core::CCharString filePath;
  System::CRootFilePathList rootPaths;
  Core::CCharString rootPathIndexParamId;

 private:
  Runtime::IDynamicObject* object_ = nullptr;
  DataModel::IConstCaptureString const* filePathString_ = nullptr;
  DataModel::IConstCaptureParam const* rootPathIndexParam_ = nullptr;
  Core::CCharString objectId_;
  Core::CCharString filePathStringId_;
  CSharedSkinFileAccess files_;
  std::string element_;
};

class CSaveObjectActionFactory : public CBaseCustomActionFactory {
 public:
  // Never null: "object_id", "file_path_string_id", "applicative_type", "save_context",
  // "root_path_index_param_id", "root_path", "file_path".
  ICustomAction* BuildCustomAction(Containers::IConstNamedAttributes const& attributes) const override;
};

}  // namespace Omber::AppEngine::GUIActions
