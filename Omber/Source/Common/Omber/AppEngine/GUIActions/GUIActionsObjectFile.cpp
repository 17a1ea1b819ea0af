/*
 * Moves the value of one model object between memory and a file. Loading and saving both try the
 * object's own file interface first and fall back to the "Export" XML document. The actions work
 * out a path from a fixed value or a model string, make it absolute against the root folders, then
 * take one of two routes: direct, or through the skin's file access when one was set. Connect must
 * have found the object before Load or Save can succeed, and each failure of those two ends in one
 * error box.
 */
#include <Omber/AppEngine/GUIActions/GUIActionsObjectFile.h>
#include <Omber/AppEngine/GUIActions/GUIActionsUtils.h>
#include <Omber/AppEngine/SkinModel/ObjectExport.h>
#include <Omber/DataModel/FileLoader.h>
#include <Omber/Serialization/XmlDataObject.h>
#include <Omber/System/FileConfinement.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>

#include <functional>
#include <memory>
#include <string>

namespace Omber::AppEngine::GUIActions {

namespace {

// Asks the object for its T interface by type id. The cast from the untyped result is valid
// because the id and T always match; callers test for null, as an object need not have the
// interface.
template <class T>
T* Facet(Runtime::IDynamicObject& object) {
  return static_cast<T*>(object.CastTo(Runtime::TTypeInfo<T>::id));
}

// A writer command over a function, for FileUtils::ReplaceFileAtomically.
class CWriteCommand : public virtual Core::TIArgReturnCommand<bool, char const*> {
 public:
  explicit CWriteCommand(std::function<bool(char const*)> write) : write_(std::move(write)) {}
  bool Execute(char const* path) override { return write_(path); }

 private:
  // Held by value, so what the function captured by reference, such as the XML document, must
  // outlive the command. It does here, since commands live on the stack for one replacement.
  std::function<bool(char const*)> write_;
};

bool ReplaceFile(char const* path, std::function<bool(char const*)> write) {
  CWriteCommand command(std::move(write));
  return System::FileUtils::ReplaceFileAtomically(path, command);
}

}  // namespace

// --- CObjectFileLoader ---------------------------------------------------------------------------

void CObjectFileLoader::Disconnect() {
  target_ = nullptr;
  alive_ = nullptr;
}

bool CObjectFileLoader::LoadFromFile(char const* path) {
  if (target_ == nullptr) return false;
  // Both guards are destroyed on each return path, in reverse order: the alive hold ends first,
  // then the capture gesture closes around it. Swapping the two declarations would put the alive
  // change outside the gesture.
  Utils::CCaptureBracket capture(Utils::Facet<Core::ICapture>(*target_));
  Utils::CAliveHold alive(alive_);
  // Only regular files are handed on, also to the object's own loader: a FIFO or a device would
  // block the GUI thread. The object file itself is read only up to its size bound; what an
  // object's own loader reads (a sample, an impulse response) is its own business.
  if (!Utils::IsRegularFile(path)) return false;
  // A refusal by the object's own loader is not final: the same file is then tried as an "Export"
  // document.
  if (auto* loader = Utils::Facet<DataModel::IFileLoader>(*target_);
      loader != nullptr && loader->LoadFile(path))
    return true;
  std::string text;
  return Utils::ReadObjectFile(path, text) && ReadXml(text.data(), text.size());
}

bool CObjectFileLoader::LoadFromOpenFile(char const* path, int file) {
  if (target_ == nullptr) return false;
  Utils::CCaptureBracket capture(Utils::Facet<Core::ICapture>(*target_));
  Utils::CAliveHold alive(alive_);
  // The skin named the file: an object's loader that runs code (a plug-in slot) takes it only from
  // where stored plug-in paths are taken.
  if (auto* loader = Utils::Facet<DataModel::IFileLoader>(*target_); loader != nullptr) {
    // Has to exist while LoadFile runs, and goes out of scope before the XML fallback below.
    DataModel::CNamedByOutsideInput const named;
    if (loader->LoadFile(path)) return true;
  }
  std::string text;
  // Reads through the descriptor instead of opening the path again, so the text comes from the
  // file that was opened even if the path has since been made to point elsewhere.
  return Utils::ReadObjectFile(System::DescriptorPath(file).c_str(), text) &&
         ReadXml(text.data(), text.size());
}

bool CObjectFileLoader::LoadFromXmlText(char const* text, std::size_t size) {
  if (target_ == nullptr || text == nullptr) return false;
  Utils::CCaptureBracket capture(Utils::Facet<Core::ICapture>(*target_));
  Utils::CAliveHold alive(alive_);
  return ReadXml(text, size);
}

// Dereferences the target without a test: the three public load methods return early when it is
// null, and a new caller must do the same.
bool CObjectFileLoader::ReadXml(char const* text, std::size_t size) {
  return ObjectExport::Read(text, size, *target_, applicativeType, loadContext);
}

// --- CLoadObjectAction ---------------------------------------------------------------------------

CLoadObjectAction::CLoadObjectAction(char const* objectId, char const* filePathStringId)
    : objectId_(objectId != nullptr ? objectId : ""),
      filePathStringId_(filePathStringId != nullptr ? filePathStringId : "") {}

bool CLoadObjectAction::Connect(IAppModelConnect const& model) {
  Core::IMessageLog* const log = _GetMessageLog();
  bool result = true;
  if (auto* target = AppEngineUtils::FindObject<Runtime::IDynamicObject>(model, objectId_, log, "object"))
    loader_.Connect(*target);
  else
    result = false;
  // The path string and the root index are optional: an empty id is skipped and leaves the result
  // as it was, while a named but missing one makes Connect false. The lookups go on after a
  // failure, so each missing object is logged in one pass.
  if (!filePathStringId_.IsEmpty()) {
    filePathString_ =
        AppEngineUtils::FindObject<DataModel::IConstCaptureString>(model, filePathStringId_, log, "object");
    result = result && filePathString_ != nullptr;
  }
  if (!rootPathIndexParamId.IsEmpty()) {
    rootPathIndexParam_ = AppEngineUtils::FindObject<DataModel::IConstCaptureParam>(
        model, rootPathIndexParamId, log, "parameter");
    result = result && rootPathIndexParam_ != nullptr;
  }
  // Does not touch the result: a model without this parameter still connects, and loads run with a
  // null alive pointer.
  if (auto* alive = AppEngineUtils::FindObject<DataModel::ICaptureParam>(model, "alive", log, "object"))
    loader_.SetAliveParam(*alive);
  return result;
}

void CLoadObjectAction::Disconnect() {
  loader_.Disconnect();
  filePathString_ = nullptr;
  rootPathIndexParam_ = nullptr;
}

void CLoadObjectAction::Execute() {
  Load();
}

bool CLoadObjectAction::Load() {
  System::CFilePath path(filePath);
  // A connected string wins over filePath, and is read at each load, so a changed value takes
  // effect without reconnecting.
  if (filePathString_ != nullptr) path = filePathString_->GetValue();
  path.CleanSeparators();
  if (!rootPaths.IsEmpty()) rootPaths.Absolutize(path, true, Utils::PreferredRootIndex(rootPathIndexParam_));
  // A path that stays relative is not looked up from the process's current folder.
  bool loaded = false;
  // Without file access the path must be absolute by now. With it, the path goes to OpenToRead,
  // and the descriptor stays open until the whole if statement ends, which covers the load.
  if (!files_) {
    loaded = path.IsAbsolute() && loader_.LoadFromFile(path);
  } else if (System::CFileDescriptor const file =
                 files_->OpenToRead(path, element_.c_str(), _GetMessageLog());
             file.IsOpen()) {
    loaded = loader_.LoadFromOpenFile(path, file.Get());
  }
  // One box serves all causes: no target, a path refused or not opened, or content the target did
  // not take.
  if (!loaded) Utils::ShowErrorBox("Load File Error", "Could not load data from file.");
  return loaded;
}

ICustomAction* CLoadObjectActionFactory::BuildCustomAction(
    Containers::IConstNamedAttributes const& attributes) const {
  auto* action = new CLoadObjectAction(attributes.GetAttribute("object_id"),
                                       attributes.GetAttribute("file_path_string_id"));
  action->filePath = Utils::GetPathAttribute(attributes, "file_path");
  // Several roots can be given, separated by ';'.
  action->rootPaths.InitWithString(Utils::GetAttributeOr(attributes, "root_path"), ';');
  action->rootPathIndexParamId = Utils::GetAttributeOr(attributes, "root_path_index_param_id");
  action->GetLoader().applicativeType = Utils::GetAttributeOr(attributes, "applicative_type");
  action->GetLoader().loadContext = Utils::GetAttributeOr(attributes, "load_context");
  return action;
}

// --- Saving --------------------------------------------------------------------------------------

bool SaveObjectToFile(Runtime::IDynamicObject& object, char const* path, char const* applicativeType,
                      char const* saveContext) {
  // Refuses null, empty and relative paths: "/a/b.xml" passes, "b.xml" does not.
  if (path == nullptr || *path != '/') return false;
  if (auto* saver = Utils::Facet<DataModel::IFileSaver>(object)) {
    // The saver writes to the temporary path it is handed, not to the destination. If it or the
    // replacement fails, the XML document is tried instead.
    if (ReplaceFile(path, [saver](char const* temporary) { return saver->SaveFile(temporary); })) return true;
  }
  Serialization::CXmlDataObject document("Export", Serialization::CXmlBaseDataObject::kXmlAttributes);
  // The document is completed in memory before any replacement starts, so an object that cannot be
  // exported leaves the existing file alone.
  if (!ObjectExport::Write(object, applicativeType, saveContext, document)) return false;
  return ReplaceFile(path, [&document](char const* temporary) { return document.SaveFile(temporary); });
}

bool SaveObjectToConfinedFile(Runtime::IDynamicObject& object, char const* path, char const* applicativeType,
                              char const* saveContext, System::CFileConfinement const& confinement,
                              std::string& why, std::string& note) {
  // Shared by both attempts, which therefore write to the same why and note. A reason left by a
  // failed saver can remain after the XML attempt succeeds, so why has meaning just when the
  // function returns false.
  auto replace = [&](std::function<bool(char const*)> write) {
    CWriteCommand command(std::move(write));
    return confinement.ReplaceFile(path, command, why, &note);
  };
  if (auto* saver = Facet<DataModel::IFileSaver>(object)) {
    if (replace([saver](char const* temporary) { return saver->SaveFile(temporary); })) return true;
  }
  Serialization::CXmlDataObject document("Export", Serialization::CXmlBaseDataObject::kXmlAttributes);
  if (!ObjectExport::Write(object, applicativeType, saveContext, document)) {
    // Set by hand because the confinement was not asked to replace anything for this document and
    // so gave no reason.
    why = "the object could not be written";
    return false;
  }
  return replace([&document](char const* temporary) { return document.SaveFile(temporary); });
}

CSaveObjectAction::CSaveObjectAction(char const* objectId, char const* filePathStringId)
    : objectId_(objectId != nullptr ? objectId : ""),
      filePathStringId_(filePathStringId != nullptr ? filePathStringId : "") {}

bool CSaveObjectAction::Connect(IAppModelConnect const& model) {
  Core::IMessageLog* const log = _GetMessageLog();
  // Stays null when the lookup fails; Save tests it on both routes and then reports an ordinary
  // save failure.
  object_ = AppEngineUtils::FindObject<Runtime::IDynamicObject>(model, objectId_, log, "object");
  bool result = object_ != nullptr;
  if (!filePathStringId_.IsEmpty()) {
    filePathString_ =
        AppEngineUtils::FindObject<DataModel::IConstCaptureString>(model, filePathStringId_, log, "object");
    result = result && filePathString_ != nullptr;
  }
  if (!rootPathIndexParamId.IsEmpty()) {
    rootPathIndexParam_ = AppEngineUtils::FindObject<DataModel::IConstCaptureParam>(
        model, rootPathIndexParamId, log, "parameter");
    result = result && rootPathIndexParam_ != nullptr;
  }
  return result;
}

void CSaveObjectAction::Disconnect() {
  object_ = nullptr;
  filePathString_ = nullptr;
  rootPathIndexParam_ = nullptr;
}

bool CSaveObjectAction::Save() {
  System::CFilePath path(filePath);
  if (filePathString_ != nullptr) path = filePathString_->GetValue();
  path.CleanSeparators();
  // Turns a relative path into one under a root, with the index parameter, when connected,
  // indicating the preferred root.
  rootPaths.Absolutize(path, false, Utils::PreferredRootIndex(rootPathIndexParam_));
  // A relative path that no root made absolute would be written wherever the process happens to
  // be: refused, as an empty path is.
  bool saved = false;
  if (!files_) {
    saved = object_ != nullptr && path.IsAbsolute() &&
            SaveObjectToFile(*object_, path, applicativeType, saveContext);
  } else if (object_ != nullptr) {
    // No test for an absolute path on this route: the confinement receives the path as it stands
    // and decides. The reason is logged on failure and the note on success, never both.
    std::string why, note;
    saved = SaveObjectToConfinedFile(*object_, path, applicativeType, saveContext, files_->GetConfinement(),
                                     why, note);
    if (!saved) files_->SayRefused(element_.c_str(), path, why, _GetMessageLog());
    if (saved && !note.empty()) files_->SayNote(element_.c_str(), path, note, _GetMessageLog());
  }
  if (!saved) Utils::ShowErrorBox("Save File Error", "Could not save data to file.");
  return saved;
}

void CSaveObjectAction::Execute() {
  // The result can be dropped because Save has already shown the error box; the save dialog calls
  // Save directly to learn the outcome.
  Save();
}

ICustomAction* CSaveObjectActionFactory::BuildCustomAction(
    Containers::IConstNamedAttributes const& attributes) const {
  // Either id may be absent: the constructor turns null into an empty string, and an empty path
  // string id makes Save use "file_path".
  auto* action = new CSaveObjectAction(attributes.GetAttribute("object_id"),
                                       attributes.GetAttribute("file_path_string_id"));
  action->applicativeType = Utils::GetAttributeOr(attributes, "applicative_type");
  action->saveContext = Utils::GetAttributeOr(attributes, "save_context");
  action->rootPathIndexParamId = Utils::GetAttributeOr(attributes, "root_path_index_param_id");
  action->rootPaths.InitWithString(Utils::GetAttributeOr(attributes, "root_path"), ';');
  action->filePath = Utils::GetPathAttribute(attributes, "file_path");
  return action;
}

}  // namespace Omber::AppEngine::GUIActions
