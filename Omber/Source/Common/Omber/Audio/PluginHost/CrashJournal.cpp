#include <Omber/Audio/PluginHost/CrashJournal.h>

#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/System/FileUtils.h>

#include <Platform/LinuxSpecifics.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

namespace Omber::Audio::PluginHost {

namespace {

std::mutex& JournalMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string Subfolder(const char* name) {
  std::string folder = CrashJournal::GetFolder() + "/" + name;
  LinuxSpecifics::CreateFolders(folder);
  return folder;
}

// A stable name of a path and ID pair (FNV-1a, 64-bit).
std::string QuarantineName(const std::string& path, const std::string& id) {
  std::uint64_t hash = 1469598103934665603ull;
  for (char c : path + '\n' + id) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char text[32];
  std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The quarantine record of a path and ID pair.
std::string QuarantineFile(const std::string& path, const std::string& id) {
  return Subfolder("quarantine") + "/" + QuarantineName(path, id) + ".record";
}

// Writes a temporary file beside `target` and renames it into place.
bool WriteAtomically(const std::string& target, const std::string& content) {
  const std::string temporary = target + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << content;
    out.flush();
    if (!out) return false;
  }
  return std::rename(temporary.c_str(), target.c_str()) == 0;
}

std::string Serialize(const CrashRecord& record, long pid) {
  std::ostringstream out;
  out << record.operation << '\n'
      << record.pluginName << '\n'
      << record.path << '\n'
      << record.id << '\n'
      << pid << '\n'
      << record.storedForm;
  return out.str();
}

// A record holds a plug-in's stored state, which may be large, but is read
// only as a regular file within this bound.
constexpr unsigned long long kMaxRecordSize = 64ull << 20;

// Reads a record; false when there is none or it cannot be used. A record
// that is refused (no regular file, too large, unreadable) is said, and the
// plug-in it names is treated as one that never stopped the program.
bool Parse(const std::string& file, CrashRecord& record, long& pid) {
  std::string text;
  std::string reason;
  if (!System::FileUtils::ReadRegularFile(file.c_str(), kMaxRecordSize, text, reason)) {
    if (reason != std::strerror(ENOENT))
      CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning, "The crash record \"%s\" is not read: %s",
                                   file.c_str(), reason.c_str());
    return false;
  }
  std::istringstream in(text);
  std::string pidText;
  if (!std::getline(in, record.operation) || !std::getline(in, record.pluginName) ||
      !std::getline(in, record.path) || !std::getline(in, record.id) || !std::getline(in, pidText))
    return false;
  std::ostringstream rest;
  rest << in.rdbuf();
  record.storedForm = rest.str();
  char* end = nullptr;
  pid = std::strtol(pidText.c_str(), &end, 10);
  return end != pidText.c_str() && pid > 0;
}

// A single-line text: line breaks would split the record's fields.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

bool ProcessIsGone(long pid) {
  return pid != static_cast<long>(getpid()) && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void ForEachFile(const std::string& folder, const std::function<void(const std::string&)>& visit) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() > 7 && name.compare(name.size() - 7, 7, ".record") == 0) visit(folder + "/" + name);
  }
  closedir(dir);
}

std::atomic<unsigned> sequence{0};

}  // namespace

CCrashJournalEntry::CCrashJournalEntry(const CrashRecord& record) {
  CrashRecord clean = record;
  clean.operation = OneLine(clean.operation);
  clean.pluginName = OneLine(clean.pluginName);
  clean.path = OneLine(clean.path);
  clean.id = OneLine(clean.id);
  file_ =
      Subfolder("journal") + "/" + std::to_string(getpid()) + "-" + std::to_string(sequence++) + ".record";
  if (!WriteAtomically(file_, Serialize(clean, getpid()))) file_.clear();
}

CCrashJournalEntry::~CCrashJournalEntry() {
  if (!file_.empty()) std::remove(file_.c_str());
}

namespace CrashJournal {

std::string GetFolder() {
  std::string folder = LinuxSpecifics::GetApplicationSupportFolder() + "/Omber/HostedPlugins";
  LinuxSpecifics::CreateFolders(folder);
  return folder;
}

void CollectLeftRecords() {
  std::lock_guard<std::mutex> lock(JournalMutex());
  const std::string quarantine = Subfolder("quarantine");
  ForEachFile(Subfolder("journal"), [&](const std::string& file) {
    CrashRecord record;
    long pid = 0;
    if (!Parse(file, record, pid)) return;
    if (!ProcessIsGone(pid)) return;
    std::rename(file.c_str(),
                (quarantine + "/" + QuarantineName(record.path, record.id) + ".record").c_str());
  });
}

bool IsQuarantined(const std::string& path, const std::string& id, CrashRecord* record) {
  CollectLeftRecords();
  std::lock_guard<std::mutex> lock(JournalMutex());
  CrashRecord found;
  long pid = 0;
  if (!Parse(QuarantineFile(path, id), found, pid)) return false;
  if (found.path != path || found.id != id) return false;
  if (record != nullptr) *record = found;
  return true;
}

void LiftQuarantine(const std::string& path, const std::string& id) {
  std::lock_guard<std::mutex> lock(JournalMutex());
  std::remove(QuarantineFile(path, id).c_str());
}

CrashRecord MakeRecord(const char* operation, const std::string& name, const std::string& path,
                       const std::string& id) {
  CrashRecord record;
  record.operation = operation;
  record.pluginName = name;
  if (record.pluginName.empty()) {
    std::string::size_type slash = path.rfind('/');
    record.pluginName = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string::size_type dot = record.pluginName.rfind('.');
    if (dot != std::string::npos && dot > 0) record.pluginName.erase(dot);
  }
  record.path = path;
  record.id = id;
  return record;
}

std::string DescribeQuarantine(const CrashRecord& record) {
  return "quarantined: \"" + record.pluginName + "\" stopped the program during " + record.operation +
         "; \"" + LoadMenuItem(record) + "\" in the slot's menu loads it again";
}

const char* LoadMenuItem(const CrashRecord& record) {
  const std::string& path = record.path;
  const bool vst3 = path.size() >= 5 && path.compare(path.size() - 5, 5, ".vst3") == 0;
  return vst3 ? "Load VST3..." : "Load VST...";
}

const char* DescribeOperation(const std::string& operation) {
  if (operation == "state restore") return "restoring its state";
  if (operation == "editor") return "opening its editor";
  if (operation == "impulse capture") return "rendering an impulse";
  return "loading";
}

void ReportNotLoaded(const CrashRecord& record) {
  std::string file;
  {
    std::lock_guard<std::mutex> lock(JournalMutex());
    // Every restore of the slot (a state, an undo, a copy) comes here: the
    // plug-in is named once a process.
    static std::set<std::string> reported;
    if (!reported.insert(record.path + '\n' + record.id).second) return;
    file = QuarantineFile(record.path, record.id);
  }
  CoreUtilities::LogDiagnostic(
      Core::IMessageLog::kWarning,
      "The hosted plug-in \"%s\" (%s) is not loaded: it stopped the program while %s, "
      "and it is not loaded again until it is loaded through \"%s\" in its slot's menu "
      "(its quarantine record: %s)",
      record.pluginName.c_str(), record.path.c_str(), DescribeOperation(record.operation),
      LoadMenuItem(record), file.c_str());
}

}  // namespace CrashJournal

}  // namespace Omber::Audio::PluginHost
