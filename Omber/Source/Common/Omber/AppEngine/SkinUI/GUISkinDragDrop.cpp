/*
 * Connects skin widgets to drag and drop by way of semicolon-separated attribute lists. At link
 * time the two connect classes look up each listed model object, check that it can be serialized
 * or deserialized, and register providers or receivers for it with the widget's drag source or
 * drop target. The entries of parallel lists belong together by index. During a drag, the capture
 * classes bracket the toolkit's handling with begin and end, and the file receiver filters a
 * dropped file by extension, loads it into the object and then publishes its name and path.
 */
#include <Omber/AppEngine/GUIActions/GUIActionsUtils.h>
#include <Omber/AppEngine/SkinUI/GUISkinDragDrop.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/CoreUtilities/DestroyAdapter.h>
#include <Omber/DataModel/DataModelUtils.h>
#include <Omber/Serialization/SerializationTypeInfo.h>
#include <Omber/System/ClipboardSystemTypes.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {

namespace {

namespace SystemTypes = System::ClipboardSystemTypes;
namespace Utils = GUIActions::Utils;

// The entries of a ";" list: a list with no text has none; "a;;b" has three.
std::vector<std::string> Split(Core::CCharString const& text, char separator) {
  // Empty entries are kept because callers pair several lists by index; dropping one would shift
  // all later entries onto the wrong object.
  std::vector<std::string> items;
  std::string const whole = text.GetChar() != nullptr ? text.GetChar() : "";
  if (whole.empty()) return items;
  std::size_t start = 0;
  for (;;) {
    std::size_t const end = whole.find(separator, start);
    items.push_back(whole.substr(start, end == std::string::npos ? std::string::npos : end - start));
    // A trailing separator gives a last empty entry: for "a;" the second round starts at 2, the
    // end of the text, where substr is still valid and returns "".
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return items;
}

// The n-th entry, or null when the list is shorter.
std::string const* Entry(std::vector<std::string> const& items, std::size_t index) {
  return index < items.size() ? &items[index] : nullptr;
}

// Hands the object to the model inside a destroy adapter and returns a reference, so the caller
// can go on configuring it but must not delete it.
template <class T>
T& Attach(ISkinModel& model, T* object) {
  model.AttachObject(*new CoreUtilities::TDestroyAdapter<T>(object));
  return *object;
}

// After a move, empties the dragged object with the model disabled, so that
// no link carries the emptied value on as a change of the user's.
class CCleanupCb : public virtual Core::ICommand {
 public:
  // Keeps references only, so the object and the model must both outlive this command.
  CCleanupCb(Runtime::IDynamicObject& object, ISkinModel& model) : object_(object), model_(model) {}
  void Execute() override {
    bool const enabled = model_.IsEnabled();
    model_.Enable(false);
    DataModel::DataModelUtils::EmptyObjectValue(object_);
    // Enabled again only if it was enabled on entry, so a model that someone else had disabled
    // stays that way.
    if (enabled) model_.Enable(true);
  }

 private:
  Runtime::IDynamicObject& object_;
  ISkinModel& model_;
};

void Log(CSkinUIElementsHandler& handler, std::string const& text) {
  handler.GetModelFactory().GetMessageLog().LogMessage(Core::IMessageLog::kError, text.c_str(), 0);
}

// The file name of a path, and its extension from the name's last dot.
std::string FileName(std::string const& path) {
  std::size_t const slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Accepts regular files up to and including the size limit. The null test comes first because stat
// needs a path; a directory or a missing file is refused before the loader sees it.
bool IsLoadableFile(char const* path) {
  struct stat info {};
  return path != nullptr && stat(path, &info) == 0 && S_ISREG(info.st_mode) &&
         static_cast<std::size_t>(info.st_size) <= Utils::kMaxObjectFileSize;
}

}  // namespace

// ---------------------------------------------------------------- captures

int CModelDragSourceCapture::DragStarted(GUI::IMouseEvent const& event) {
  // The capture opens before the base class starts the drag. If no operation is allowed, it is
  // closed here at once; otherwise DragEnded closes it.
  BeginCapture();
  int const allowed = GUI::CDragDropSourceBase::DragStarted(event);
  if (allowed == 0) EndCapture();
  return allowed;
}

void CModelDragSourceCapture::DragEnded(GUI::DragDropOperation operation) {
  GUI::CDragDropSourceBase::DragEnded(operation);
  EndCapture();
}

GUI::DragDropOperation CModelDropTargetCapture::DragEnter(System::IClipboard& clipboard,
                                                          GUI::IMouseEvent const& event, int allowed) {
  BeginCapture();
  return GUI::CDragDropTargetBase::DragEnter(clipboard, event, allowed);
}

void CModelDropTargetCapture::DragLeave() {
  GUI::CDragDropTargetBase::DragLeave();
  EndCapture();
}

GUI::DragDropOperation CModelDropTargetCapture::DropStarted(System::IClipboard& clipboard,
                                                            GUI::IMouseEvent const& event, int allowed) {
  BeginCapture();
  GUI::DragDropOperation const operation = GUI::CDragDropTargetBase::DropStarted(clipboard, event, allowed);
  // A refused drop closes the capture it has just opened, while an accepted one leaves it open on
  // return.
  if (operation == GUI::kDragDropNone) EndCapture();
  return operation;
}

GUI::DragDropOperation CModelDropTargetCapture::Drop(System::IClipboard& clipboard,
                                                     GUI::IMouseEvent const& event, int allowed) {
  // This pair brackets the whole transfer, so whatever the receivers change during the drop lies
  // between a begin and an end, whether or not the drop succeeds.
  BeginCapture();
  GUI::DragDropOperation const operation = GUI::CDragDropTargetBase::Drop(clipboard, event, allowed);
  EndCapture();
  return operation;
}

// ---------------------------------------------------------------- dropped files

CObjectFileDataReceiver::CObjectFileDataReceiver() : typeName_(SystemTypes::GetFilePathClipboardFormat()) {}

GUI::TypesIterator* CObjectFileDataReceiver::BuildTypesIterator() const {
  return GUI::BuildNamesIterator({std::string(typeName_.GetChar())});
}

bool CObjectFileDataReceiver::IsCompatible(System::IClipboard& clipboard) const {
  if (!SystemTypes::IsFilePathTypeAvailable(clipboard)) return false;
  // With no filter, or with "*.*", the presence of a file path is enough and the path itself is
  // not read.
  if (fileTypes.IsEmpty() || fileTypes == "*.*") return true;
  char* read = nullptr;
  bool const found = SystemTypes::ReadFilePath(clipboard, read);
  // The reader hands back an array that the caller must free; taking it over right away covers
  // each return below, including the one for a failed read.
  std::unique_ptr<char[]> const owned(read);
  if (!found || read == nullptr) return false;
  std::string const name = FileName(read);
  std::size_t const dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  // Only the last extension counts: "/a/kit.v2.wav" gives the name "kit.v2.wav" and the pattern
  // "*.wav", which must appear in the comma-separated list. A name without a dot has already been
  // refused.
  std::string const pattern = "*" + name.substr(dot);
  return CoreUtilities::CharUtils::IsItemInList(pattern.c_str(), fileTypes.GetChar(), ',');
}

bool CObjectFileDataReceiver::LoadData(System::IClipboard& clipboard) {
  char* read = nullptr;
  bool const found = SystemTypes::ReadFilePath(clipboard, read);
  std::unique_ptr<char[]> const owned(read);
  if (!found || read == nullptr || *read == '\0') return false;
  // The load comes before the strings are set, so a file that is refused or fails to load leaves
  // the shown path and name as they were.
  if (!IsLoadableFile(read) || !loader.LoadFromFile(read)) return false;
  std::string const path = read;
  if (filePath_ != nullptr) {
    // Works on a copy, which is made relative to the root paths for display; the file itself was
    // loaded by its full path.
    Core::CCharString shown(read);
    rootPaths.Relativize(shown);
    filePath_->SetValue(shown.GetChar());
  }
  if (fileName_ != nullptr) {
    std::string name = FileName(path);
    // Cuts at the last dot only, so "kit.v2.wav" is shown as "kit.v2", and a name without a dot is
    // shown whole.
    if (std::size_t const dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
    fileName_->SetValue(name.c_str());
  }
  return true;
}

// ---------------------------------------------------------------- connections

CDragSourcesConnect::CDragSourcesConnect(GUI::CDragDropSourceBase& source, CSkinUIElementsHandler& handler,
                                         GUI::IWidgetBase& widget)
    : source_(source), handler_(handler), widget_(widget) {}

// A bad id does not stop the loop: it makes the result false, and the remaining objects are still
// connected.
bool CDragSourcesConnect::Execute() {
  std::vector<std::string> const idList = Split(ids, ';');
  std::vector<std::string> const types = Split(applicativeTypes, ';');
  bool result = true;
  if (idList.empty()) {
    Log(handler_, "drag_source_ids string is empty");
    result = false;
  }
  ISkinModel& model = handler_.GetModelFactory().GetModel();
  for (std::size_t i = 0; i < idList.size(); ++i) {
    std::string const& id = idList[i];
    // An empty id is skipped without an error, yet still uses up its index: with ids "a;;b" and
    // types "x;y;z", object b gets type z.
    if (id.empty()) continue;
    auto* object = handler_.GetObjectsDictionary().FindTObject<Runtime::IDynamicObject>(id.c_str(), true);
    if (object == nullptr) {
      result = false;
      continue;
    }
    // Checked at link time, so an object that cannot be written to the clipboard is reported here
    // and never offered.
    if (Utils::Facet<Serialization::IValueSerialize>(*object) == nullptr) {
      Log(handler_, id + ": cannot use as drag source, object is not serializable.");
      result = false;
      continue;
    }
    CObjectDataProvider& provider = Attach(model, new CObjectDataProvider);
    provider.copyContext = context;
    // A types list shorter than the id list is allowed; the provider then keeps its default type.
    if (std::string const* type = Entry(types, i)) provider.applicativeType = type->c_str();
    provider.Connect(*object);
    // The first object of a clipboard type is the one dragged under it: a
    // later object of the same type is not offered, which is no error.
    source_.RegisterDataProvider(provider);
    source_.RegisterCleanupCallback(Attach(model, new CCleanupCb(*object, model)));
  }
  // The registration stands on the left of the && so that it runs even after an earlier failure;
  // the other way round, one bad id would disable dragging for the whole widget.
  return widget_.RegisterDragSource(source_) && result;
}

CDropTargetsConnect::CDropTargetsConnect(GUI::CDragDropTargetBase& target, CSkinUIElementsHandler& handler,
                                         GUI::IWidgetBase& widget)
    : target_(target), handler_(handler), widget_(widget) {}

// Unlike for a drag source, an empty id list is no error here: the loop does nothing and the
// target is still registered.
bool CDropTargetsConnect::Execute() {
  std::vector<std::string> const idList = Split(ids, ';');
  std::vector<std::string> const types = Split(applicativeTypes, ';');
  std::vector<std::string> const files = Split(fileTypes, ';');
  std::vector<std::string> const names = Split(fileNameStringIds, ';');
  std::vector<std::string> const paths = Split(filePathStringIds, ';');
  std::vector<std::string> const roots = Split(rootPaths, ';');
  IConstAppObjectsDictionary const& objects = handler_.GetObjectsDictionary();
  ISkinModel& model = handler_.GetModelFactory().GetModel();
  // Looked up without a message: a nested skin has no "alive" of its own,
  // and its absence changes nothing.
  auto* alive = objects.FindTObject<DataModel::ICaptureParam>("alive", false);
  bool result = true;
  for (std::size_t i = 0; i < idList.size(); ++i) {
    std::string const& id = idList[i];
    if (id.empty()) continue;
    auto* object = objects.FindTObject<Runtime::IDynamicObject>(id.c_str(), true);
    if (object == nullptr) {
      result = false;
      continue;
    }
    if (Utils::Facet<Serialization::IValueDeSerialize>(*object) == nullptr) {
      Log(handler_, id + ": cannot use as drop target, object is not deserializable.");
      result = false;
      continue;
    }
    std::string const* type = Entry(types, i);
    auto& receiver = Attach(model, new GUIActions::CObjectDataReceiver);
    receiver.pasteContext = context;
    if (type != nullptr) receiver.applicativeType = type->c_str();
    receiver.Connect(*object);
    if (alive != nullptr) receiver.SetAliveParam(*alive);
    // Registration comes first in the expression, so an earlier failure does not keep this
    // receiver from being registered.
    result = target_.RegisterDataReceiver(receiver, GUI::kDragDropCopy | GUI::kDragDropMove) && result;

    std::string const* fileEntry = Entry(files, i);
    // Files are opt-in per object: without a non-empty file type entry at the same index, the
    // object takes only dragged objects. Accepting any file therefore needs an explicit "*.*",
    // although the receiver itself would read an empty filter the same way.
    if (fileEntry == nullptr || fileEntry->empty()) continue;
    auto& file = Attach(model, new CObjectFileDataReceiver);
    // The file loader gets the same type and "alive" parameter as the object receiver above, so
    // both ways into the object are set up alike.
    if (type != nullptr) file.loader.applicativeType = type->c_str();
    if (alive != nullptr) file.loader.SetAliveParam(*alive);
    file.loader.Connect(*object);
    file.fileTypes = fileEntry->c_str();
    if (std::string const* name = Entry(names, i); name != nullptr && !name->empty()) {
      auto* string = objects.FindTObject<DataModel::ICaptureString>(name->c_str(), true);
      // An id that is given but not found makes the result false, but the file receiver is still
      // registered; LoadData skips a string that is null.
      result = string != nullptr && result;
      file.ConnectFileNameString(string);
    }
    if (std::string const* path = Entry(paths, i); path != nullptr && !path->empty()) {
      auto* string = objects.FindTObject<DataModel::ICaptureString>(path->c_str(), true);
      result = string != nullptr && result;
      file.ConnectFilePathString(string);
    }
    if (std::string const* root = Entry(roots, i); root != nullptr && !root->empty())
      file.rootPaths.InitWithString(root->c_str(), ',');
    // Files are registered for copy only, whereas dragged objects may also be moved.
    result = target_.RegisterDataReceiver(file, GUI::kDragDropCopy) && result;
  }
  return widget_.RegisterDropTarget(target_) && result;
}

}  // namespace Omber::AppEngine
