// Presets of one instance: the factory and user preset lists and trees, the
// current preset (name, path, index, MIDI bank), loading and saving ".preset"
// files, the default preset, stepping and MIDI program changes.
//
// Locks: the preset lock guards the lists, the trees and the current preset;
// it is never held while a preset's state is read into the instance (which
// takes the input and filter-state locks) nor while the preset-changed event
// notifies, so that listeners may call back into the instance from any
// thread.
#include <Omber/Audio/Plugin/AudioPluginInternals.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/Serialization/XmlDataObject.h>
#include <Omber/System/DirectoryWalker.h>
#include <Omber/System/FileUtils.h>

#include <cstring>
#include <memory>
#include <string>

namespace Omber::Audio::Plugin {

namespace {

using PresetList = CoreUtilities::TCollection<CXMLPresetFile, IPreset>;

// These two entries stand for the folder itself and its parent; following them would keep the
// recursion from ending.
bool IsDots(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Adds the presets of `path` to `list` and `folder`, depth first with each
// folder's sub-folders before its own files, names compared without their
// extension. With `bankStarts`, appends the first global index of each
// sub-folder and of the folder's own files. Returns the number added.
int RecursiveFillPresets(const char* path, Containers::Folder<int>& folder, PresetList& list,
                         CAudioPluginInternalsBase* internals, int offset, std::vector<int>* bankStarts) {
  int count = 0;
  System::CSortedDirectoryWalker walker(path, System::kSortByNameNoExtension);
  for (walker.First(); !walker.IsNull(); walker.Next()) {
    if (!walker.IsDirectoryItem() || IsDots(walker.Item())) continue;
    const std::string name = walker.Item();
    auto& subFolders = folder.GetSubFoldersCollection();
    const int n = subFolders.GetCount();
    subFolders.SetCount(n + 1);
    subFolders[n] = Containers::Folder<int>(name.c_str());
    System::CFilePath subPath(path);
    subPath.Down(name.c_str());
    // Null for the bank starts means that only the sub-folders directly under the scanned root
    // open a bank; presets nested deeper belong to the bank of the sub-folder above them. The
    // reference to subFolders[n] stays valid, because the recursion grows that folder's own
    // collections and not this one.
    const int added =
        RecursiveFillPresets(subPath.GetChar(), subFolders[n], list, internals, offset, nullptr);
    // count does not include this sub-folder yet, so the entry is the index of its first preset.
    // With offset 10, sub-folders of 3 and 2 presets and one file in the root, the starts are 10,
    // 13 and 15. An empty sub-folder still gets an entry, equal to the next start if one follows.
    if (bankStarts != nullptr) bankStarts->push_back(offset + count);
    count += added;
  }
  bool first = true;
  for (walker.First(); !walker.IsNull(); walker.Next()) {
    if (walker.IsDirectoryItem()) continue;
    System::CFilePath file(path);
    file.Down(walker.Item());
    std::unique_ptr<char[]> extension(file.BuildExtension());
    if (std::strcmp(extension.get(), ".preset") != 0) continue;
    // The folder's own files open a bank when the first preset among them is found, so a root
    // without presets of its own adds no entry.
    if (first && bankStarts != nullptr) bankStarts->push_back(offset + count);
    first = false;
    auto* preset = new CXMLPresetFile();
    preset->Connect(internals);
    // The index is global and has to be set before Add, while the list's count is still this
    // preset's place: with 10 factory presets, the first user preset gets 10.
    preset->SetFile(offset + list.GetCount(), file.GetChar());
    list.Add(preset);
    auto& items = folder.GetItemsCollection();
    const int n = items.GetCount();
    items.SetCount(n + 1);
    // The tree holds places in this list, without the offset. Code that goes from tree to preset
    // must use the matching list, as ChooseDefaultPreset does.
    items[n] = list.GetCount() - 1;
    ++count;
  }
  return count;
}

// Writes a data object to the temporary file that ReplaceFileAtomically names.
class CSaveDataObject : public virtual Core::TIArgReturnCommand<bool, const char*> {
 public:
  // Holds a reference, so the data object must outlive the command.
  explicit CSaveDataObject(const Serialization::CXmlDataObject& data) : data_(data) {}
  bool Execute(const char* path) override { return data_.SaveFile(path); }

 private:
  const Serialization::CXmlDataObject& data_;
};

// A preset refused whole is said on the diagnostic log, so that whoever asked for it (a host, the
// user default at the start) learns why the settings stayed as they were.
void SayPresetNotLoaded(const char* reason) {
  CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning, "Preset not loaded: %s", reason);
}

}  // namespace

// The display name comes from the file name: "Lead.preset" is shown as "Lead". The name stored
// inside the file is not consulted.
void CXMLPresetFile::SetFile(int index, const char* path) {
  index_ = index;
  path_ = path;
  std::unique_ptr<char[]> name(path_.BuildFileNoExtension());
  name_ = name.get();
}

// Handing on the stored index spares the search by path. A preset connected to null internals, as
// in the scan of LoadMIDIProgram, does nothing here.
void CXMLPresetFile::UsePreset(const char* context) {
  if (internals_ != nullptr) internals_->DoLoadPreset(path_.GetChar(), context, index_);
}

// Lists -------------------------------------------------------------------------

void CAudioPluginInternalsBase::InitPresetLists() {
  const char* factoryPath = settings_.GetPaths().GetFactoryPresetsPath();
  // Factory presets come first, because the global indices of the user presets start at the
  // factory count.
  RecursiveFillPresets(factoryPath, factoryPresetsTree_, factoryPresets_, this, 0, nullptr);
  // Mode 2 asks for detection and is settled here as 0 or 1. The last factory preset named
  // "Default" decides: "Factory/Default.preset" below the factory path gives 1, "Default.preset"
  // directly in it gives 0, and so does having none.
  if (features_.factoryPresetsSubfolderMode == 2) {
    features_.factoryPresetsSubfolderMode = 0;
    for (int i = factoryPresets_.GetCount() - 1; i >= 0; --i) {
      CXMLPresetFile* preset = factoryPresets_.GetItem(i);
      if (std::strcmp(preset->GetPresetName(), "Default") != 0) continue;
      System::CFilePath relative(preset->GetFilePath());
      if (relative.Relativize(factoryPath) && std::strncmp(relative.GetChar(), "Factory", 7) == 0)
        features_.factoryPresetsSubfolderMode = 1;
      break;
    }
  }
  RefreshUserPresets();
}

// Runs with the preset lock held. A "Default" directly in the user folder wins, one in a user
// sub-folder is not considered, and after that the factory list is searched from its end. The
// result points into one of the lists, so it must be chosen again whenever they are rebuilt.
void CAudioPluginInternalsBase::ChooseDefaultPreset() {
  defaultPreset_ = nullptr;
  const auto& items = userPresetsTree_.GetItemsCollection();
  for (int i = 0; i < items.GetCount() && defaultPreset_ == nullptr; ++i) {
    CXMLPresetFile* preset = userPresets_.GetItem(items[i]);
    if (std::strcmp(preset->GetPresetName(), "Default") == 0) defaultPreset_ = preset;
  }
  for (int i = factoryPresets_.GetCount() - 1; i >= 0 && defaultPreset_ == nullptr; --i) {
    CXMLPresetFile* preset = factoryPresets_.GetItem(i);
    if (std::strcmp(preset->GetPresetName(), "Default") == 0) defaultPreset_ = preset;
  }
}

void CAudioPluginInternalsBase::RefreshUserPresets() {
  {
    Core::CLockGuard guard(presetLock_);
    // Cleared before the list, since it may point at one of the presets about to go.
    defaultPreset_ = nullptr;
    userPresets_.Clear();
    userPresetsTree_ = Containers::Folder<int>("User Presets");
    bankStarts_.clear();
    RecursiveFillPresets(settings_.GetPaths().GetUserPresetsPath(), userPresetsTree_, userPresets_, this,
                         factoryPresets_.GetCount(), &bankStarts_);
    ChooseDefaultPreset();
  }
  // Called after the lock is released, because it ends by notifying listeners. The rescan may have
  // shifted places, so the current index is found again from the path.
  RefreshCurrentPresetIndexFromPath();
}

// Current preset ----------------------------------------------------------------

char* CAudioPluginInternalsBase::BuildLastLoadedPresetName() const {
  // The caller gets a copy taken under the lock, so a later preset change does not alter the text
  // it holds. The cast is needed because locking modifies the lock in a const method.
  Core::CLockGuard guard(const_cast<CRankedLock&>(presetLock_));
  return currentProgramName_.Copy();
}

char* CAudioPluginInternalsBase::BuildLastLoadedPresetFilePath() const {
  Core::CLockGuard guard(const_cast<CRankedLock&>(presetLock_));
  return currentPresetPath_.Copy();
}

void CAudioPluginInternalsBase::SetLastLoadedPresetFilePath(const char* path) {
  {
    Core::CLockGuard guard(presetLock_);
    currentPresetPath_ = path != nullptr ? path : "";
  }
  RefreshCurrentPresetIndexFromPath();
}

// Finds the root the path lies under, 0 for factory and 1 for user, then compares full paths
// exactly in that list. With 10 factory presets, the third user preset gives 2 + 10 = 12. An empty
// path, another root or an unlisted file gives -1.
void CAudioPluginInternalsBase::RefreshCurrentPresetIndexFromPath() {
  int index = -1;
  {
    Core::CLockGuard guard(presetLock_);
    if (!currentPresetPath_.IsEmpty()) {
      System::CRootFilePathList roots;
      BuildPresetRoots(roots);
      System::CFilePath relative(currentPresetPath_);
      const int root = roots.Relativize(relative);
      const PresetList* list = root == 0 ? &factoryPresets_ : root == 1 ? &userPresets_ : nullptr;
      for (int i = 0; list != nullptr && i < list->GetCount(); ++i) {
        if (std::strcmp(list->GetItem(i)->GetFilePath(), currentPresetPath_.GetChar()) == 0) {
          index = i + (root == 1 ? factoryPresets_.GetCount() : 0);
          break;
        }
      }
    }
  }
  StoreCurrentPresetIndex(index);
}

// Sets index, name and MIDI bank together under the lock, then notifies without it. A negative
// index takes the name from the path, or keeps the old name when the path is empty; an index past
// both lists keeps the name too.
void CAudioPluginInternalsBase::StoreCurrentPresetIndex(int index) {
  {
    Core::CLockGuard guard(presetLock_);
    lastLoadedPresetIndex_.store(index);
    const int factoryCount = factoryPresets_.GetCount();
    if (index < 0) {
      currentMIDIBank_.store(0);
      if (!currentPresetPath_.IsEmpty()) {
        std::unique_ptr<char[]> name(System::CFilePath(currentPresetPath_).BuildFileNoExtension());
        currentProgramName_ = name.get();
      }
    } else if (index < factoryCount) {
      currentMIDIBank_.store(0);
      currentProgramName_ = factoryPresets_.GetItem(index)->GetPresetName();
    } else if (index - factoryCount < userPresets_.GetCount()) {
      currentProgramName_ = userPresets_.GetItem(index - factoryCount)->GetPresetName();
      int bank = 0;
      // Counts the starts at or below the index, giving a bank numbered from 1. With starts 10, 13
      // and 15, index 13 is in bank 2 and index 15 in bank 3; bank 0 is left for factory presets.
      while (bank < static_cast<int>(bankStarts_.size()) && bankStarts_[static_cast<size_t>(bank)] <= index)
        ++bank;
      currentMIDIBank_.store(bank);
    } else {
      currentMIDIBank_.store(0);
    }
  }
  presetChangedEvent_.Notify();
}

// Loading and saving ---------------------------------------------------------------

bool CAudioPluginInternalsBase::DoLoadPreset(const char* path, const char* context, int index) {
  if (path == nullptr) path = "";
  Containers::CNamedAttributes metadata;
  metadata.SetAttribute("ApplicativeContext", context != nullptr ? context : "Preset");
  Serialization::CXmlDataObject data("Preset", Serialization::CXmlBaseDataObject::kXmlAttributes);
  if (!data.LoadFile(path)) {
    SetLastError("the preset \"", path, (std::string("\" cannot be read: ") + data.GetLoadError()).c_str());
    SayPresetNotLoaded(GetLastError());
    return false;
  }
  data.SetMetadata(&metadata);
  if (!CheckStateStream(data)) {
    // Copied first, because the next SetLastError replaces the text it would otherwise be quoting.
    const std::string reason = GetLastError();
    SetLastError("the preset \"", path, ("\" is refused: " + reason).c_str());
    SayPresetNotLoaded(GetLastError());
    return false;
  }
  SetLastError("");
  {
    Core::CLockGuard guard(presetLock_);
    currentPresetPath_ = path;
  }
  if (index < 0)
    RefreshCurrentPresetIndexFromPath();
  else
    StoreCurrentPresetIndex(index);
  // Listeners have already been told of the new name and index at this point, before the values
  // are read; the notification after this line tells them that reading has ended.
  const bool result = DeSerializeFrom(data);
  presetChangedEvent_.Notify();
  return result;
}

bool CAudioPluginInternalsBase::LoadPreset(const char* path, const char* context) {
  return DoLoadPreset(path, context, -1);
}

bool CAudioPluginInternalsBase::SavePreset(const char* path, const char* context) {
  if (path == nullptr || *path == 0) {
    SetLastError("no preset file was given");
    return false;
  }
  Core::CCharString oldName;
  Core::CCharString oldPath;
  {
    Core::CLockGuard guard(presetLock_);
    // The new name and path become current before SerializeTo runs, so anything that asks for the
    // current preset meanwhile gets the new one. The old pair is kept to be put back if writing
    // fails.
    oldName = currentProgramName_;
    oldPath = currentPresetPath_;
    std::unique_ptr<char[]> name(System::CFilePath(path).BuildFileNoExtension());
    currentProgramName_ = name.get();
    currentPresetPath_ = path;
  }
  Containers::CNamedAttributes metadata;
  metadata.SetAttribute("ApplicativeContext", context != nullptr ? context : "Preset");
  Serialization::CXmlDataObject data("Preset", Serialization::CXmlBaseDataObject::kXmlAttributes);
  data.SetMetadata(&metadata);
  bool result = SerializeTo(data);
  if (!result) {
    SetLastError("the state could not be written for the preset \"", path, "\"");
  } else {
    CSaveDataObject save(data);
    result = System::FileUtils::ReplaceFileAtomically(path, save, true);
    if (!result) SetLastError("the preset \"", path, "\" could not be written");
  }
  if (!result) {
    // The file was not written: the current preset stays what it was.
    Core::CLockGuard guard(presetLock_);
    currentProgramName_ = oldName;
    currentPresetPath_ = oldPath;
    return false;
  }
  SetLastError("");
  // The rescan gives a newly created file its place in the lists, and through the path it becomes
  // the current index. It takes the preset lock itself.
  RefreshUserPresets();
  presetChangedEvent_.Notify();
  return true;
}

bool CAudioPluginInternalsBase::SaveAsDefaultPreset() {
  System::CFilePath path(settings_.GetPaths().GetUserPresetsPath());
  path.Down("Default.preset");
  // Saving goes the normal way, so the default file also becomes the current preset. "Init" is the
  // same context that LoadDefaultPreset passes when loading it.
  return SavePreset(path.GetChar(), "Init");
}

bool CAudioPluginInternalsBase::LoadDefaultPreset() {
  std::string path;
  int index = -1;
  {
    // Path and index are copied under the lock because a refresh can remove the preset that the
    // pointer refers to before loading starts.
    Core::CLockGuard guard(presetLock_);
    if (defaultPreset_ != nullptr) {
      path = defaultPreset_->GetFilePath();
      index = defaultPreset_->GetIndex();
    }
  }
  if (path.empty())
    ResetAllInputDataToDefault();
  else
    DoLoadPreset(path.c_str(), "Init", index);
  return true;
}

void CAudioPluginInternalsBase::ResetDefaultPreset() {
  System::CFilePath path(settings_.GetPaths().GetUserPresetsPath());
  path.Down("Default.preset");
  System::FileUtils::RemoveFile(path.GetChar());
  // Rebuilding the lists also chooses the default again, which can now fall to a factory preset;
  // without one, LoadDefaultPreset resets the input data.
  RefreshUserPresets();
}

// Stepping and program changes -------------------------------------------------------

bool CAudioPluginInternalsBase::_LoadPresetNumber(int index) {
  std::string path;
  {
    Core::CLockGuard guard(presetLock_);
    const int factoryCount = factoryPresets_.GetCount();
    const int total = factoryCount + userPresets_.GetCount();
    // Stepping wraps around: with 12 presets, index 12 becomes 0 and -1 becomes 11. When no listed
    // preset is current, the stored index is -1, so next asks for 0 and loads the first, while
    // previous asks for -2 and loads the last.
    if (index >= total) index = 0;
    if (index < 0) index = total > 0 ? total - 1 : 0;
    if (total > 0)
      path =
          (index < factoryCount ? factoryPresets_.GetItem(index) : userPresets_.GetItem(index - factoryCount))
              ->GetFilePath();
  }
  if (path.empty()) {
    StoreCurrentPresetIndex(0);
    return false;
  }
  return DoLoadPreset(path.c_str(), nullptr, index);
}

bool CAudioPluginInternalsBase::NextPreset() {
  return _LoadPresetNumber(lastLoadedPresetIndex_.load() + 1);
}

bool CAudioPluginInternalsBase::PreviousPreset() {
  return _LoadPresetNumber(lastLoadedPresetIndex_.load() - 1);
}

// Bank 0 counts through the factory list, and bank n from 1 up is the nth start in the user
// folder. A negative number or a program beyond its bank changes nothing.
void CAudioPluginInternalsBase::LoadMIDIProgram(int bank, int program) {
  if (bank < 0 || program < 0) return;
  std::string path;
  if (bank == 0) {
    Core::CLockGuard guard(presetLock_);
    if (program < factoryPresets_.GetCount()) path = factoryPresets_.GetItem(program)->GetFilePath();
  } else {
    // The user folder as it is now, in a list of its own: the published
    // lists, which the editor may be showing, are left alone.
    PresetList list;
    Containers::Folder<int> tree;
    std::vector<int> starts;
    // Offset 0 makes the starts direct places in this list. With starts 0, 3 and 5, bank 2 covers
    // places 3 and 4: program 1 picks place 4, program 2 is past the end.
    RecursiveFillPresets(settings_.GetPaths().GetUserPresetsPath(), tree, list, nullptr, 0, &starts);
    if (bank <= static_cast<int>(starts.size())) {
      const int begin = starts[static_cast<size_t>(bank - 1)];
      const int end =
          bank < static_cast<int>(starts.size()) ? starts[static_cast<size_t>(bank)] : list.GetCount();
      if (begin + program < end) path = list.GetItem(begin + program)->GetFilePath();
    }
  }
  if (path.empty()) return;
  // Loading looks the index up in the published lists, which may not know a file found just now
  // and would then set bank 0. The requested bank is therefore stored again afterwards.
  if (DoLoadPreset(path.c_str(), nullptr, -1) && bank > 0) currentMIDIBank_.store(bank);
}

}  // namespace Omber::Audio::Plugin
