/*
 * Keeps a VST3 slot's identity (path, class id, name) together with either a live plug-in or the
 * state retained for one. Loads and unloads go through StorePlugin, which moves state between the
 * two: unloading saves the live state, and a later load applies it. Reading a stored form first
 * settles which module and class the slot holds, then reads the state into whichever holder
 * resulted. Calls that run module code are wrapped in crash journal entries, so the scopes of
 * those entries matter.
 */
#include <Omber/Audio/VST3Host/VST3PluginPropertyValue.h>

#include <Omber/Audio/PluginHost/CrashJournal.h>
#include <Omber/Audio/PluginHost/HostedBundles.h>
#include <Omber/Audio/PluginHost/StoredPluginSlot.h>

#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/Runtime/ObjectFactory.h>

#include <Platform/LinuxSpecifics.h>

#include <sys/stat.h>

OMBER_DEFINE_TYPE_INFO(Omber::Audio::VST3Host::CVST3PluginPropertyValue, "CVST3PluginPropertyValue",
                       "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}");
OMBER_REGISTER_FACTORY(Omber::Audio::VST3Host::CVST3PluginPropertyValue,
                       Omber::DataModel::Objects::IDynamicPropertyValue);
OMBER_REGISTER_FACTORY(Omber::Audio::VST3Host::CVST3PluginPropertyValue,
                       Omber::Audio::PluginHost::IAudioPluginPropertyValue);

namespace Omber::Audio::VST3Host {

namespace {

using TypeInfo = Runtime::TTypeInfo<CVST3PluginPropertyValue>;

constexpr const char* kExtension = ".vst3";

using PluginHost::ReadTextAttribute;

// The class id goes in as text, the same form in which LiftQuarantine is given it, so records and
// lifted quarantines name a plug-in alike.
PluginHost::CrashRecord Record(const char* operation, const std::string& name, const std::string& path,
                               const Steinberg::FUID& classId) {
  return PluginHost::CrashJournal::MakeRecord(operation, name, path, classId.toString());
}

}  // namespace

CVST3PluginPropertyValue::CVST3PluginPropertyValue(const CVST3PluginPropertyValue& other)
    : CAudioPluginPropertyValue(other),
      path_(other.path_),
      name_(other.name_),
      classId_(other.classId_),
      problem_(other.problem_) {
  // The retained state is held by a unique_ptr, so the copy gets its own object, filled by reading
  // the other's data. restoring_ is not copied, as it has meaning only during a read.
  if (other.retained_ != nullptr) {
    retained_ = std::make_unique<CVST3StateData>();
    retained_->DeSerializeFrom(other.retained_->GetData());
  }
}

void* CVST3PluginPropertyValue::CastTo(const char* id) {
  if (id != nullptr && CoreUtilities::CharUtils::Equals(id, TypeInfo::id)) return this;
  return CAudioPluginPropertyValue::CastTo(id);
}

const void* CVST3PluginPropertyValue::CastTo(const char* id) const {
  if (id != nullptr && CoreUtilities::CharUtils::Equals(id, TypeInfo::id)) return this;
  return CAudioPluginPropertyValue::CastTo(id);
}

const char* CVST3PluginPropertyValue::GetType() const {
  return TypeInfo::id;
}

Core::CCharString CVST3PluginPropertyValue::GetPluginName() const {
  return NameOrFileName(name_, path_);
}

PluginHost::CHostedPluginRoots CVST3PluginPropertyValue::GetVST3RootPath() {
  PluginHost::CHostedPluginRoots roots;
  roots.InitWithFolders(LinuxSpecifics::GetVST3PluginFolders());
  return roots;
}

std::string CVST3PluginPropertyValue::StateKey(const Steinberg::FUID& classId) {
  return "plugin" + classId.toString();
}

bool CVST3PluginPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const {
  stream.WriteAttribute("ioMap", GetAudioIOMap());
  stream.WriteAttribute("type", "vst3");
  // The extension is dropped here and appended again by DeSerializeFrom: under a root "/r",
  // "/r/Sub/X.vst3" is stored as "Sub/X".
  const std::string stored = PluginHost::PathWithoutExtension(GetVST3RootPath().Relativize(path_));
  stream.WriteAttribute("path", stored.c_str());
  stream.WriteAttribute("pluginID", classId_.toString().c_str());
  Plugin::IAudioPlugin* plugin = GetPlugin();
  // A live plug-in takes precedence over a retained state. With neither, "savedState" is false and
  // no state key is written.
  const bool saved = plugin != nullptr || retained_ != nullptr;
  stream.WriteAttribute("savedState", saved);
  if (plugin != nullptr)
    stream.WriteAttribute(StateKey(classId_).c_str(), static_cast<const Serialization::ISerialize&>(*plugin));
  else if (retained_ != nullptr)
    stream.WriteAttribute(StateKey(classId_).c_str(),
                          static_cast<const Serialization::ISerialize&>(*retained_));
  stream.WriteAttribute("pluginName", static_cast<const char*>(GetPluginName()));
  return true;
}

bool CVST3PluginPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  const bool mapChanged = ReadStoredAudioIOMap(stream);
  std::string ignored;
  ReadTextAttribute(stream, "type", ignored);

  // An incremental form may carry just the changed keys, so the current class, name and path serve
  // as defaults for what it leaves out. A full form starts without a class.
  Steinberg::FUID requested = stream.IsIncremental() ? classId_ : Steinberg::FUID();
  std::string storedName = name_;
  ReadTextAttribute(stream, "pluginName", storedName);
  std::string text, idText;
  const bool pathRead = ReadTextAttribute(stream, "path", text);
  const bool idRead = ReadTextAttribute(stream, "pluginID", idText);
  if (idRead) requested.fromString(idText.c_str());
  bool failed = false;
  const PluginHost::CHostedPluginRoots roots = GetVST3RootPath();
  restoring_ = PluginHost::StoredFormBytes(stream, *this);
  std::string candidate = path_;
  bool climbs = false;
  if (pathRead) {
    climbs = PluginHost::ClimbsOutOfRoots(text);
    candidate = climbs ? text + kExtension : roots.Absolutize(text + kExtension);
  }
  bool loadedNow = false;
  // When path and class both match the slot, the module is not loaded again and the form's state
  // is applied to the present holder.
  if ((pathRead || idRead) && !(candidate == path_ && requested == classId_)) {
    const PluginHost::ResolvedStoredPlugin resolved = PluginHost::ResolveStoredPlugin(
        candidate, climbs, PluginHost::EHostedPluginKind::kVST3, roots, requested.toString(),
        [&](const std::string& path) {
          // Listing the classes runs the module's entry, so the check gets its own journal record,
          // including the stored form being read. The entry ends with this callback, before the
          // load opens another.
          PluginHost::CrashRecord record = Record("check", storedName, path, requested);
          record.storedForm = restoring_;
          PluginHost::CCrashJournalEntry entry(record);
          for (const auto& audioClass : ListVST3AudioClasses(path.c_str()))
            if (audioClass.first == requested) return true;
          return false;
        });
    if (resolved.loadable) {
      LoadAccepted(resolved.path, requested, storedName);
    } else {
      // A name kept from another class would mislabel the slot. The comparison has to come before
      // StorePlugin, which overwrites classId_.
      if (!(requested == classId_)) name_.clear();
      StorePlugin(nullptr, resolved.path.c_str(), requested);
      problem_ = resolved.problem;
      if (!resolved.quarantined) PluginHost::ReportNotRestored(storedName, resolved.path, problem_);
    }
    loadedNow = true;
  }
  // A changed map makes a running plug-in load afresh. The first StorePlugin saves its state into
  // retained_ and releases it; LoadAccepted then builds a new one, which receives that state. A
  // load made just above already used the new map, so it is not repeated.
  if (mapChanged && !loadedNow && GetPlugin() != nullptr && GetRequestedInitData().sampleRate > 0) {
    const std::string path = path_;
    const Steinberg::FUID classId = classId_;
    StorePlugin(nullptr, path.c_str(), classId);
    LoadAccepted(path, classId, name_);
  }

  // A pointer lets the entry be opened on a condition and still cover the state read below, until
  // the reset. Without a live plug-in no module code runs there, so nothing is journalled.
  std::unique_ptr<PluginHost::CCrashJournalEntry> entry;
  if (GetPlugin() != nullptr) {
    PluginHost::CrashRecord record = Record("state restore", storedName, path_, classId_);
    record.storedForm = restoring_;
    entry = std::make_unique<PluginHost::CCrashJournalEntry>(record);
  }
  bool saved = false;
  // A full form fails when "savedState", "path" or "pluginID" is missing, or when "savedState" is
  // true and the state cannot be read. A module that did not load is no failure here, since its
  // state goes into retained_. An incremental form may omit any of these and still returns true.
  if (stream.ReadAttribute("savedState", saved)) {
    if (!(pathRead && idRead)) failed = true;
    if (saved && !ReadState(stream)) failed = true;
  } else {
    failed = true;
    if (stream.IsIncremental() && !ReadState(stream)) failed = true;
  }

  entry.reset();
  restoring_.clear();
  // Read again at the end because a successful load has set name_ to the plug-in's own name; the
  // stored name wins.
  std::string name;
  if (ReadTextAttribute(stream, "pluginName", name))
    name_ = name;
  else if (!stream.IsIncremental())
    name_.clear();
  return !failed || stream.IsIncremental();
}

// Runs after the slot's class is settled, since classId_ forms the key. The plain "plugin" key is
// tried when the one with the class id gives nothing. With no holder for a state there is nothing
// to do, which counts as success.
bool CVST3PluginPropertyValue::ReadState(const Serialization::IReadDataStream& stream) {
  Serialization::IDeSerialize* target = nullptr;
  if (Plugin::IAudioPlugin* plugin = GetPlugin())
    target = plugin;
  else if (retained_ != nullptr)
    target = retained_.get();
  if (target == nullptr) return true;
  return stream.ReadAttribute(StateKey(classId_).c_str(), *target) || stream.ReadAttribute("plugin", *target);
}

void CVST3PluginPropertyValue::LoadAccepted(const std::string& path, const Steinberg::FUID& classId,
                                            const std::string& name) {
  // The journal covers the load and the restore of a retained state.
  PluginHost::CrashRecord record = Record("load", name, path, classId);
  record.storedForm = restoring_;
  PluginHost::CCrashJournalEntry entry(record);
  CVST3PluginAdapter* adapter = CVST3PluginAdapter::BuildFromFile(path.c_str(), classId);
  // A retained state belongs to the previous class, so it is dropped before StorePlugin could
  // apply it to a plug-in of another class. This must happen while classId_ still holds the old
  // id.
  if (!(classId == classId_)) {
    if (adapter != nullptr) retained_.reset();
    name_.clear();
  }
  StorePlugin(adapter, path.c_str(), classId);
  const std::string refusal = PluginHost::HostedBundles::GetLastRefusal();
  problem_ = adapter != nullptr ? ""
             : refusal.empty()  ? "the plug-in did not load"
                                : refusal + "; it was not loaded";
  if (adapter == nullptr) PluginHost::ReportNotRestored(name, path, problem_);
}

bool CVST3PluginPropertyValue::LoadPlugin(const char* modulePath, const Steinberg::FUID& classId) {
  const std::string path = modulePath != nullptr ? modulePath : "";
  PluginHost::CrashJournal::LiftQuarantine(path, classId.toString());
  LoadAccepted(path, classId, name_);
  return GetPlugin() != nullptr;
}

bool CVST3PluginPropertyValue::RelocatePlugin(const char* modulePath) {
  const std::string path = modulePath != nullptr ? modulePath : "";
  CVST3PluginAdapter* adapter = nullptr;
  {
    // The block closes the "load" entry before the "state restore" entry opens. Until the adapter
    // exists nothing in the slot has changed, so a failed build can simply return.
    PluginHost::CCrashJournalEntry entry(Record("load", name_, path, classId_));
    adapter = CVST3PluginAdapter::BuildFromFile(path.c_str(), classId_);
  }
  if (adapter == nullptr) return false;
  PluginHost::CrashJournal::LiftQuarantine(path, classId_.toString());
  const std::string::size_type slash = path.rfind('/');
  if (slash != std::string::npos) PluginHost::AllowPluginFolder(slash == 0 ? "/" : path.substr(0, slash));
  PluginHost::CCrashJournalEntry entry(Record("state restore", name_, path, classId_));
  const Steinberg::FUID classId = classId_;
  StorePlugin(adapter, path.c_str(), classId);
  problem_.clear();
  return true;
}

void CVST3PluginPropertyValue::StorePlugin(CVST3PluginAdapter* adapter, const char* modulePath,
                                           const Steinberg::FUID& classId) {
  Plugin::IAudioPlugin* current = GetPlugin();
  if (adapter == nullptr) {
    if (retained_ == nullptr) retained_ = std::make_unique<CVST3StateData>();
    // The state is taken from the running plug-in before its handle is cleared below, and while
    // classId_ still names its class. If the slot is being given another class, the running state
    // is not saved, as it would not fit.
    if (current != nullptr && classId_ == classId) {
      Serialization::CMemDataObject state;
      current->SerializeTo(state);
      retained_->DeSerializeFrom(state);
    }
  }
  path_ = modulePath != nullptr ? modulePath : "";
  classId_ = classId;
  SetPluginHandle(nullptr);
  if (adapter == nullptr) return;
  name_ = adapter->GetInfo().GetName();
  SetPluginHandle(new PluginHost::OwnedPluginHandle(adapter));
  // Initialisation waits until the host has asked for a sample rate. The argument is true when no
  // retained state is about to be applied.
  if (GetRequestedInitData().sampleRate > 0) InitializePlugin(retained_ == nullptr);
  if (retained_ != nullptr) {
    // The state is applied after initialisation and then dropped, leaving the live plug-in as its
    // one holder. A later unload captures it anew.
    adapter->DeSerializeFrom(retained_->GetData());
    retained_.reset();
  }
}

}  // namespace Omber::Audio::VST3Host
