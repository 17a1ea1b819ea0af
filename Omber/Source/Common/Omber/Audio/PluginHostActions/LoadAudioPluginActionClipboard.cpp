// The slot's clipboard commands and the hosted plug-in's own preset files.
//
// Clipboard entries, on the system clipboard through the object clipboard:
// - the slot value's stored form, under the slot-value interface's type id;
// - the custom display name, raw bytes with their terminating zero, under
//   the object format of "char*" and the name "PluginName";
// - the parameters of the slot's mapping assignments, a list of ints, under
//   the name "PluginParamsMap".
// Pasted bytes are outside input (any program writes the clipboard): the
// slot value reads them with its own path rules, the name is read within
// its size, and parameter indexes that are negative are dropped.

#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/PluginHostActions/PluginEditorWindow.h>
#include <Omber/Audio/PluginHostActions/SlotValueFactories.h>
#include <Omber/Core/ConstBuffer.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/GUI/Native/FileDialog.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/Runtime/NamedObjectsFactory.h>
#include <Omber/Serialization/ObjectClipboard.h>
#include <Omber/Serialization/StdContainerSerializer.h>
#include <Omber/System/Clipboard.h>
#include <Omber/System/FileLoader.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Omber::Audio::PluginHost {

namespace {

const char* const kSlotValueType = Runtime::TTypeInfo<IAudioPluginPropertyValue>::id;
constexpr const char* kNameEntry = "PluginName";
constexpr const char* kParamsMapEntry = "PluginParamsMap";
constexpr const char* kParamsMapItem = "item";

Core::CCharString NameFormat() {
  Core::CCharString format;
  Serialization::CObjectClipboard::CreateClipboardObjectFormat(Runtime::TTypeInfo<char*>::id, kNameEntry,
                                                               format);
  return format;
}

// The parameter indexes of the clipboard's assignments, or false.
bool ReadParamsMap(const Serialization::CObjectClipboard& clipboard, std::vector<int>& params) {
  std::vector<int> read;
  Serialization::TStdContainerDeSerializer<int, std::vector<int>> reader(read, kParamsMapItem);
  if (!clipboard.PasteAs(reader, nullptr, kParamsMapEntry)) return false;
  params.clear();
  for (int p : read)
    if (p >= 0 && static_cast<int>(params.size()) < CParamsMappingTable::kMaxEntries) params.push_back(p);
  return true;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

}  // namespace

void CLoadAudioPluginAction::CopyPlugin() {
  const IAudioPluginPropertyValue* value = GetSlotValue();
  if (value == nullptr) return;
  System::IClipboard& system = System::GetSystemClipboard();
  Serialization::CObjectClipboard clipboard(system);
  clipboard.Empty();
  clipboard.CopyAs(*value, kSlotValueType, nullptr);
  if (customNameString_ != nullptr && customNameString_->GetValue() != nullptr) {
    const char* name = customNameString_->GetValue();
    system.SetDataForType(name, static_cast<int>(std::strlen(name) + 1), NameFormat().GetChar());
  }
  if (mappingProperty_ != nullptr) {
    if (const auto* table = dynamic_cast<const CParamsMappingTable*>(&mappingProperty_->GetValue())) {
      std::vector<int> params;
      for (const auto& entry : table->GetEntries())
        if (entry.pluginPropIndex == dspPropertyIndex_) params.push_back(entry.paramIndex);
      if (!params.empty()) {
        Serialization::TStdContainerSerializer<std::vector<int>> writer(&params, kParamsMapItem);
        clipboard.CopyAs(writer, nullptr, kParamsMapEntry);
      }
    }
  }
}

void CLoadAudioPluginAction::CutPlugin() {
  CopyPlugin();
  UnloadPlugin();
}

bool CLoadAudioPluginAction::CanPastePlugin() const {
  RegisterSlotValueFactories();
  Serialization::CObjectClipboard clipboard(System::GetSystemClipboard());
  return clipboard.CanBuildCompatibleObject(kSlotValueType, nullptr);
}

bool CLoadAudioPluginAction::CanPasteParamsMap() const {
  Serialization::CObjectClipboard clipboard(System::GetSystemClipboard());
  return clipboard.IsTypeAvailable(nullptr, kParamsMapEntry);
}

void CLoadAudioPluginAction::PastePlugin() {
  if (slot_ == nullptr) return;
  RegisterSlotValueFactories();
  System::IClipboard& system = System::GetSystemClipboard();
  Serialization::CObjectClipboard clipboard(system);
  std::unique_ptr<IAudioPluginPropertyValue> value(
      static_cast<IAudioPluginPropertyValue*>(clipboard.BuildCompatibleObject(kSlotValueType, nullptr)));
  if (value == nullptr) return;
  const DSP::AudioInitData init = GetAudioInit();
  Plugin::AudioPluginUtils::InitAudioPropertyValueMinimal(*value, &slot_->GetInfo(), global_, &init);
  if (!clipboard.PasteAs(*value, kSlotValueType, nullptr)) return;
  ToggleParamMapping(-1);
  if (customNameString_ != nullptr) {
    std::string name;
    std::unique_ptr<Core::IConstBuffer> bytes(system.BuildDataAccessForType(NameFormat().GetChar()));
    if (bytes != nullptr && bytes->GetData() != nullptr) {
      const char* data = static_cast<const char*>(bytes->GetData());
      name.assign(data, strnlen(data, bytes->GetSize()));
    }
    customNameString_->SetValue(name.c_str());
  }
  SetSlotValue(*value);
  if (editorWindow_ == nullptr || !editorWindow_->IsOpened()) ShowEditorOrErrorMessage(true, true);
}

void CLoadAudioPluginAction::PastePluginAndMap() {
  PastePlugin();
  if (mappingProperty_ == nullptr) return;
  Serialization::CObjectClipboard clipboard(System::GetSystemClipboard());
  std::vector<int> params;
  if (!ReadParamsMap(clipboard, params)) return;
  CParamsMappingTable copy;
  if (const auto* table = dynamic_cast<const CParamsMappingTable*>(&mappingProperty_->GetValue()))
    copy.GetEntries() = table->GetEntries();
  mappingProperty_->BeginCapture();
  bool any = false, failed = false;
  for (int p : params) {
    if (!DoToggleParamMapping(copy, p)) {
      failed = true;
      break;
    }
    any = true;
  }
  if (any) mappingProperty_->SetValue(copy);
  mappingProperty_->EndCapture();
  if (failed && rootWidget_ != nullptr)
    GUI::OSUtils::DisplayErrorMessageBox(OwnerWindowRef(),
                                         "Could not map all parameters: all controls are already assigned.",
                                         "Incomplete Parameter Mapping");
}

// --- preset files ------------------------------------------------------------------------

void CLoadAudioPluginAction::LoadPresetFile() {
  Plugin::IAudioPlugin* plugin = GetAttachedPlugin();
  System::IFileLoader* loader = plugin != nullptr ? plugin->GetPresetFileLoader() : nullptr;
  if (loader == nullptr) return;
  GUI::Dialogs::CFileOpenDialog panel;
  panel.SetTitle("Open Preset File");
  panel.SetOpenBundles(true);
  panel.SetFileMustExist(true);
  if (FileExists(lastPresetPath_))
    panel.SetInitialFile(lastPresetPath_.c_str());
  else
    panel.SetInitialDir(loader->GetDefaultLoadDirectory());
  if (const char* extensions = loader->GetLoadFileExtensions()) panel.AddFilter(extensions, extensions);
  char* chosen = nullptr;
  if (!panel.OpenModal(rootWidget_, chosen) || chosen == nullptr) return;
  const std::string path = chosen;
  delete[] chosen;
  // The load is one undo step of its own: edits before it are theirs, and
  // what the plug-in reports of the preset's values while it loads is the
  // load's, no edit of the user's.
  FlushUngesturedEdits();
  loader->LoadFile(path.c_str());
  lastPresetPath_ = path;
  {
    Core::CLockGuard guard(lock_);
    std::fill(ungesturedChanges_.begin(), ungesturedChanges_.end(), 0);
  }
  capture_.BeginCapture();
  stateChanged_.Execute();
  capture_.EndCapture();
}

void CLoadAudioPluginAction::SavePresetFile() {
  Plugin::IAudioPlugin* plugin = GetAttachedPlugin();
  System::IFileSaver* saver = plugin != nullptr ? plugin->GetPresetFileSaver() : nullptr;
  if (saver == nullptr) return;
  GUI::Dialogs::CFileSaveDialog panel;
  panel.SetTitle("Save Preset File");
  panel.SetOpenBundles(false);
  const char* extensions = saver->GetSaveFileExtensions();
  std::string extension = extensions != nullptr ? extensions : "";
  extension = extension.substr(0, extension.find(';'));
  if (extension.rfind("*.", 0) == 0) extension.erase(0, 2);
  panel.SetDefaultExtension(extension.c_str());
  // The chooser proposes a file name, as the editor's own save does: a save chooser with an empty
  // name leaves the keyboard on its file list, where typed text searches the list and Return
  // answers nothing.
  if (FileExists(lastPresetPath_)) {
    panel.SetInitialFile(lastPresetPath_.c_str());
  } else {
    panel.SetInitialDir(saver->GetDefaultSaveDirectory());
    panel.SetInitialFile(("Untitled" + (extension.empty() ? "" : "." + extension)).c_str());
  }
  if (extensions != nullptr) panel.AddFilter(extensions, extensions);
  char* chosen = nullptr;
  if (!panel.OpenModal(rootWidget_, chosen) || chosen == nullptr) return;
  const std::string path = chosen;
  delete[] chosen;
  saver->SaveFile(path.c_str());
  lastPresetPath_ = path;
}

}  // namespace Omber::Audio::PluginHost
