#include <Omber/Audio/VSTHost/VSTPluginPropertyValue.h>

#include <Omber/Audio/PluginHost/CrashJournal.h>
#include <Omber/Audio/PluginHost/HostedBundles.h>
#include <Omber/Audio/PluginHost/HostingFlavour.h>
#include <Omber/Audio/PluginHost/StoredPluginSlot.h>
#include <Omber/Audio/VSTHost/VSTPluginAdapter.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/Runtime/NamedObjectsFactory.h>
#include <Omber/Runtime/ObjectFactory.h>

#include <Platform/LinuxSpecifics.h>

#include <sys/stat.h>

#include <cstdint>

OMBER_DEFINE_TYPE_INFO(Omber::Audio::VSTHost::CVSTPluginPropertyValue, "CVSTPluginPropertyValue",
                       "{37B3E375-2258-4189-8507-350088B68F4C}");
OMBER_REGISTER_FACTORY(Omber::Audio::VSTHost::CVSTPluginPropertyValue,
                       Omber::DataModel::Objects::IDynamicPropertyValue);
OMBER_REGISTER_FACTORY(Omber::Audio::VSTHost::CVSTPluginPropertyValue,
                       Omber::Audio::PluginHost::IAudioPluginPropertyValue);

namespace Omber::Audio::VSTHost {

namespace {

using TypeInfo = Runtime::TTypeInfo<CVSTPluginPropertyValue>;

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

using PluginHost::ReadTextAttribute;

std::string IdText(int pluginID) {
  return std::to_string(static_cast<std::uint32_t>(pluginID));
}

PluginHost::CrashRecord Record(const char* operation, const std::string& name, const std::string& path,
                               int pluginID) {
  return PluginHost::CrashJournal::MakeRecord(operation, name, path, IdText(pluginID));
}

}  // namespace

CVSTPluginPropertyValue::CVSTPluginPropertyValue(const CVSTPluginPropertyValue& other)
    : CAudioPluginPropertyValue(other),
      path_(other.path_),
      name_(other.name_),
      id_(other.id_),
      preference_(other.preference_),
      problem_(other.problem_) {
  if (preference_ != nullptr) preference_->Retain();
  if (other.retained_ != nullptr) {
    retained_ = std::make_unique<CVSTStateData>();
    retained_->GetData() = other.retained_->GetData();
  }
}

CVSTPluginPropertyValue::~CVSTPluginPropertyValue() {
  DisconnectPreferences();
}

void* CVSTPluginPropertyValue::CastTo(const char* id) {
  if (id != nullptr && CoreUtilities::CharUtils::Equals(id, TypeInfo::id)) return this;
  return CAudioPluginPropertyValue::CastTo(id);
}

const void* CVSTPluginPropertyValue::CastTo(const char* id) const {
  if (id != nullptr && CoreUtilities::CharUtils::Equals(id, TypeInfo::id)) return this;
  return CAudioPluginPropertyValue::CastTo(id);
}

const char* CVSTPluginPropertyValue::GetType() const {
  return TypeInfo::id;
}

Core::CCharString CVSTPluginPropertyValue::GetPluginName() const {
  return NameOrFileName(name_, path_);
}

void CVSTPluginPropertyValue::ConnectPreferences(const Runtime::INamedObjectsFactory& preferences) {
  if (preference_ != nullptr) return;
  const std::string suffix = PluginHost::GetVSTFolderPreferenceSuffix();
  for (const std::string& name : {std::string("vst_plugins_paths"), "vst_plugins_paths" + suffix,
                                  std::string("vst_plugins_path"), "vst_plugins_path" + suffix}) {
    void* object = preferences.BuildObjectWithType(
        name.c_str(), Runtime::TTypeInfo<DataModel::IConstCaptureString>::id, nullptr);
    if (object != nullptr) {
      preference_ = new PreferenceHandle(static_cast<DataModel::IConstCaptureString*>(object));
      return;
    }
  }
}

void CVSTPluginPropertyValue::DisconnectPreferences() {
  if (preference_ != nullptr) preference_->Release();
  preference_ = nullptr;
}

PluginHost::CHostedPluginRoots CVSTPluginPropertyValue::GetVSTRootPath() const {
  PluginHost::CHostedPluginRoots roots;
  if (preference_ != nullptr) {
    std::lock_guard<std::mutex> guard(lock_);
    roots.InitWithString(preference_->Item().GetValue());
  } else {
    roots.InitWithFolders(LinuxSpecifics::GetVST2PluginFolders());
  }
  return roots;
}

std::string CVSTPluginPropertyValue::StateKey(int pluginID) {
  return "plugin" + std::to_string(static_cast<std::uint32_t>(pluginID));
}

bool CVSTPluginPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const {
  stream.WriteAttribute("ioMap", GetAudioIOMap());
  stream.WriteAttribute("type", "vst");
  const std::string stored = PluginHost::PathWithoutExtension(GetVSTRootPath().Relativize(path_));
  stream.WriteAttribute("path", stored.c_str());
  stream.WriteAttribute("pluginID", id_);
  Plugin::IAudioPlugin* plugin = GetPlugin();
  stream.WriteAttribute("savedState", plugin != nullptr || retained_ != nullptr);
  if (plugin != nullptr)
    stream.WriteAttribute(StateKey(id_).c_str(), static_cast<const Serialization::ISerialize&>(*plugin));
  else if (retained_ != nullptr)
    stream.WriteAttribute(StateKey(id_).c_str(), static_cast<const Serialization::ISerialize&>(*retained_));
  stream.WriteAttribute("pluginName", static_cast<const char*>(GetPluginName()));
  return true;
}

bool CVSTPluginPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  bool mapChanged = ReadStoredAudioIOMap(stream);
  std::string ignored;
  ReadTextAttribute(stream, "type", ignored);

  int requestedID = stream.IsIncremental() ? id_ : 0;
  std::string storedName = name_;
  ReadTextAttribute(stream, "pluginName", storedName);
  std::string text;
  bool pathRead = ReadTextAttribute(stream, "path", text);
  const bool idRead = stream.ReadAttribute("pluginID", requestedID);
  const PluginHost::CHostedPluginRoots roots = GetVSTRootPath();
  restoring_ = PluginHost::StoredFormBytes(stream, *this);
  std::string candidate = path_;
  bool climbs = false;
  if (pathRead) {
    climbs = PluginHost::ClimbsOutOfRoots(text);
    const std::string ext = std::string(".") + LinuxSpecifics::GetVST2FileExtension();
    candidate = climbs ? text + ext : roots.Absolutize(text + ext);
    if (!climbs && !Exists(candidate)) {
      std::string folder = roots.Absolutize(text + ".vst");
      if (Exists(folder)) candidate = folder;
    }
  }
  if ((pathRead || idRead) && !(candidate == path_ && requestedID == id_)) {
    const PluginHost::ResolvedStoredPlugin resolved = PluginHost::ResolveStoredPlugin(
        candidate, climbs, PluginHost::EHostedPluginKind::kVST2, roots, IdText(requestedID),
        [&](const std::string& path) {
          PluginHost::CrashRecord record = Record("check", storedName, path, requestedID);
          record.storedForm = restoring_;
          PluginHost::CCrashJournalEntry entry(record);
          return CVSTPluginAdapter::CheckFile(path.c_str(), requestedID);
        });
    if (resolved.loadable) {
      LoadAccepted(resolved.path, requestedID, storedName);
    } else {
      if (requestedID != id_) name_.clear();
      StorePlugin(nullptr, resolved.path.c_str(), requestedID);
      problem_ = resolved.problem;
      if (!resolved.quarantined) PluginHost::ReportNotRestored(storedName, resolved.path, problem_);
    }
    mapChanged = false;
  }
  if (mapChanged && GetPlugin() != nullptr && GetRequestedInitData().sampleRate > 0) {
    const std::string path = path_;
    StorePlugin(nullptr, path.c_str(), id_);
    LoadAccepted(path, id_, name_);
  }

  bool saved = false;
  const bool hasSaved = stream.ReadAttribute("savedState", saved);
  bool readState = saved;
  if (!hasSaved) {
    pathRead = false;
    readState = stream.IsIncremental();
  }
  if (readState) {
    std::unique_ptr<PluginHost::CCrashJournalEntry> entry;
    if (GetPlugin() != nullptr) {
      PluginHost::CrashRecord record = Record("state restore", storedName, path_, id_);
      record.storedForm = restoring_;
      entry = std::make_unique<PluginHost::CCrashJournalEntry>(record);
    }
    if (!ReadState(stream)) pathRead = false;
  }

  restoring_.clear();
  std::string name;
  if (ReadTextAttribute(stream, "pluginName", name))
    name_ = name;
  else if (!stream.IsIncremental())
    name_.clear();
  return pathRead || stream.IsIncremental();
}

bool CVSTPluginPropertyValue::ReadState(const Serialization::IReadDataStream& stream) {
  Serialization::IDeSerialize* target = nullptr;
  if (Plugin::IAudioPlugin* plugin = GetPlugin())
    target = plugin;
  else if (retained_ != nullptr)
    target = retained_.get();
  if (target == nullptr) return true;
  return stream.ReadAttribute(StateKey(id_).c_str(), *target) || stream.ReadAttribute("plugin", *target);
}

void CVSTPluginPropertyValue::LoadAccepted(const std::string& path, int pluginID, const std::string& name) {
  // The journal covers the load and the restore of a retained state.
  PluginHost::CrashRecord record = Record("load", name, path, pluginID);
  record.storedForm = restoring_;
  PluginHost::CCrashJournalEntry entry(record);
  CVSTPluginAdapter* adapter = CVSTPluginAdapter::BuildFromFile(path.c_str(), pluginID);
  const int resulting = adapter != nullptr ? adapter->GetVSTPluginID() : pluginID;
  if (adapter != nullptr && resulting != id_) retained_.reset();
  if (resulting != id_) name_.clear();
  StorePlugin(adapter, path.c_str(), resulting);
  const std::string refusal = PluginHost::HostedBundles::GetLastRefusal();
  problem_ = adapter != nullptr ? ""
             : refusal.empty()  ? "the plug-in did not load"
                                : refusal + "; it was not loaded";
  if (adapter == nullptr) PluginHost::ReportNotRestored(name, path, problem_);
}

bool CVSTPluginPropertyValue::LoadPlugin(const char* bundlePath, int pluginID) {
  const std::string path = bundlePath != nullptr ? bundlePath : "";
  PluginHost::CrashJournal::LiftQuarantine(path, IdText(pluginID));
  LoadAccepted(path, pluginID, name_);
  if (GetPlugin() == nullptr) return false;
  // A plain plug-in is asked for by ID 0 (its file's only one); its records
  // name the ID it has.
  if (id_ != pluginID) PluginHost::CrashJournal::LiftQuarantine(path, IdText(id_));
  return true;
}

bool CVSTPluginPropertyValue::RelocatePlugin(const char* bundlePath) {
  const std::string path = bundlePath != nullptr ? bundlePath : "";
  CVSTPluginAdapter* adapter = nullptr;
  {
    PluginHost::CCrashJournalEntry entry(Record("load", name_, path, id_));
    adapter = CVSTPluginAdapter::BuildFromFile(path.c_str(), id_);
  }
  if (adapter == nullptr) return false;
  if (adapter->GetVSTPluginID() != id_) {
    delete adapter;
    return false;
  }
  PluginHost::CrashJournal::LiftQuarantine(path, IdText(id_));
  const std::string::size_type slash = path.rfind('/');
  if (slash != std::string::npos) PluginHost::AllowPluginFolder(slash == 0 ? "/" : path.substr(0, slash));
  PluginHost::CCrashJournalEntry entry(Record("state restore", name_, path, id_));
  StorePlugin(adapter, path.c_str(), id_);
  problem_.clear();
  return true;
}

void CVSTPluginPropertyValue::StorePlugin(CVSTPluginAdapter* adapter, const char* bundlePath, int pluginID) {
  Plugin::IAudioPlugin* current = GetPlugin();
  if (adapter == nullptr) {
    if (retained_ == nullptr) retained_ = std::make_unique<CVSTStateData>();
    if (current != nullptr && id_ == pluginID) {
      retained_->GetData().Empty();
      current->SerializeTo(retained_->GetData());
    }
  }
  path_ = bundlePath != nullptr ? bundlePath : "";
  id_ = pluginID;
  SetPluginHandle(nullptr);
  if (adapter == nullptr) return;
  id_ = adapter->GetVSTPluginID();
  name_ = adapter->GetInfo().GetName();
  SetPluginHandle(new PluginHost::OwnedPluginHandle(adapter));
  if (GetRequestedInitData().sampleRate > 0) InitializePlugin(retained_ == nullptr);
  if (retained_ != nullptr) {
    adapter->DeSerializeFrom(retained_->GetData());
    retained_.reset();
  }
}

}  // namespace Omber::Audio::VSTHost
