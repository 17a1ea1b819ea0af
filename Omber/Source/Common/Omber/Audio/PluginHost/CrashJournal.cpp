#include <Omber/Audio/PluginHost/CrashJournal.h>
#include <Omber/Audio/PluginHost/RecordLines.h>

#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/System/FileUtils.h>

#include <Platform/LinuxSpecifics.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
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

// Writes a temporary file beside `target` and renames it into place, so
// that a reader sees the whole record or none. The names of the journal's
// records are the process's own, and so are their temporary names; no sync
// to disk: a record marks a call into a plug-in, so that it outlives the
// process, and is written before every such call.
bool WriteAtomically(const std::string& target, const std::string& content) {
  const std::string temporary = target + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << content;
    out.flush();
    if (!out) {
      out.close();
      std::remove(temporary.c_str());
      return false;
    }
  }
  return std::rename(temporary.c_str(), target.c_str()) == 0;
}

// A record holds a plug-in's stored state, which may be large; its
// identifying lines come first and are read alone, within their own bound,
// so that finding a record's plug-in and process costs the same whatever
// the size of the state behind them. The whole record is read as a regular
// file within the larger bound.
constexpr unsigned long long kMaxRecordSize = 64ull << 20;
constexpr std::size_t kMaxHeadSize = 64u << 10;
// A plug-in's name (its own text, or a stored one) is cut to this length.
constexpr std::size_t kMaxNameSize = 1024;

using RecordLines::Escaped;
using RecordLines::Unescaped;

// The process that wrote a record: its id and, since an id is reused once
// its process is gone, its start time (0 in records that do not say it).
struct SProcess {
  long pid = 0;
  unsigned long long start = 0;
};

SProcess ThisProcess() {
  static const SProcess process{static_cast<long>(getpid()), LinuxSpecifics::GetProcessStartTime(getpid())};
  // A forked child is another process.
  if (process.pid != static_cast<long>(getpid()))
    return {static_cast<long>(getpid()), LinuxSpecifics::GetProcessStartTime(getpid())};
  return process;
}

// The record's process line: the id, then the start time when it is known.
std::string ProcessLine(const SProcess& process) {
  std::string line = std::to_string(process.pid);
  if (process.start != 0) line += ' ' + std::to_string(process.start);
  return line;
}

// Reads a process line; false when it names no process. A line of the id
// alone (records of earlier versions) leaves the start time 0.
bool ReadProcessLine(const std::string& line, SProcess& process) {
  char* end = nullptr;
  process.pid = std::strtol(line.c_str(), &end, 10);
  if (end == line.c_str() || process.pid <= 0) return false;
  process.start = 0;
  if (*end == ' ') {
    const char* digits = end + 1;
    if (*digits < '0' || *digits > '9') return false;
    process.start = std::strtoull(digits, &end, 10);
  }
  return *end == '\0';
}

// The record's identifying lines; empty when they would pass their bound
// (a path that long names no file a plug-in loads from).
std::string SerializedHead(const CrashRecord& record, const SProcess& process) {
  std::string name = record.pluginName.substr(0, kMaxNameSize);
  const std::string head = Escaped(record.operation) + '\n' + Escaped(name) + '\n' + Escaped(record.path) +
                           '\n' + Escaped(record.id) + '\n' + ProcessLine(process) + '\n';
  return head.size() <= kMaxHeadSize ? head : std::string();
}

// The whole record: its head, then the stored form when the record stays
// within its bound (else the record identifies the plug-in alone).
std::string Serialize(const CrashRecord& record, const SProcess& process) {
  std::string text = SerializedHead(record, process);
  if (!text.empty() && record.storedForm.size() <= kMaxRecordSize - text.size()) text += record.storedForm;
  return text;
}

enum class EHead {
  kRead,      // whole and within the record's bound
  kTooLarge,  // read, but the record passes its bound
  kMissing,   // no such file
  kRefused,   // no regular file, unreadable, or not whole: `reason` says why
};

// Reads a record's identifying lines (never more than their bound); `size`
// receives the length of the head.
EHead ReadHead(const std::string& file, CrashRecord& record, SProcess& process, std::size_t& size,
               std::string& reason) {
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return EHead::kMissing;
    reason = std::strerror(errno);
    return EHead::kRefused;
  }
  struct stat status {};
  std::string head;
  bool tooLarge = false;
  if (fstat(fd, &status) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    reason = "not a regular file";
  } else {
    tooLarge = static_cast<unsigned long long>(status.st_size) > kMaxRecordSize;
    char buffer[4096];
    while (head.size() < kMaxHeadSize) {
      const ssize_t got = read(fd, buffer, std::min(sizeof buffer, kMaxHeadSize - head.size()));
      if (got > 0) {
        head.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0) {
        break;
      } else if (errno != EINTR) {
        reason = std::strerror(errno);
        break;
      }
    }
  }
  close(fd);
  if (!reason.empty()) return EHead::kRefused;
  std::string fields[5];
  std::size_t at = 0;
  for (std::string& field : fields) {
    const std::size_t end = head.find('\n', at);
    if (end == std::string::npos) {
      reason = "its identifying lines are not whole within " + System::FileUtils::DescribeSize(kMaxHeadSize);
      return EHead::kRefused;
    }
    field = head.substr(at, end - at);
    at = end + 1;
  }
  if (!ReadProcessLine(fields[4], process)) {
    reason = "it names no process";
    return EHead::kRefused;
  }
  record.operation = Unescaped(fields[0]);
  record.pluginName = Unescaped(fields[1]);
  record.path = Unescaped(fields[2]);
  record.id = Unescaped(fields[3]);
  record.storedForm.clear();
  size = at;
  return tooLarge ? EHead::kTooLarge : EHead::kRead;
}

// A process whose id now names another process (one that started at
// another time) is gone too; without a start time in the record, only the id
// is there to go by.
bool ProcessIsGone(const SProcess& process) {
  const SProcess self = ThisProcess();
  if (process.pid == self.pid) return process.start != 0 && self.start != 0 && process.start != self.start;
  if (kill(static_cast<pid_t>(process.pid), 0) != 0 && errno == ESRCH) return true;
  if (process.start == 0) return false;
  const unsigned long long now = LinuxSpecifics::GetProcessStartTime(process.pid);
  return now != 0 && now != process.start;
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

// Records that could not be set aside: passed over from then on, so that each
// is said once and not read again in this process.
std::set<std::string>& PassedOver() {
  static std::set<std::string> files;
  return files;
}

// Moves a record that cannot be used out of the journal's way, into
// set-aside/, and says so once, with what follows from it. Call with the
// journal's mutex held.
void SetAside(const std::string& file, const std::string& reason, const char* consequence) {
  if (PassedOver().count(file) != 0) return;
  const std::string::size_type slash = file.rfind('/');
  const std::string kept = Subfolder("set-aside") + "/" + std::to_string(getpid()) + "-" +
                           std::to_string(sequence++) + "-" + file.substr(slash + 1);
  const bool moved = std::rename(file.c_str(), kept.c_str()) == 0;
  if (!moved) PassedOver().insert(file);
  CoreUtilities::LogDiagnostic(
      Core::IMessageLog::kWarning, "The crash record \"%s\" is not read (%s): %s%s%s", file.c_str(),
      reason.c_str(), consequence, moved ? "; it is kept as " : "", moved ? kept.c_str() : "");
}

// A record past its bound keeps its plug-in quarantined: it is set aside,
// and a record of its identifying lines alone takes the quarantine's place.
// Call with the journal's mutex held.
void QuarantineFromHead(const std::string& file, const CrashRecord& head, const SProcess& process,
                        const std::string& target) {
  SetAside(file, "larger than the limit of " + System::FileUtils::DescribeSize(kMaxRecordSize),
           "its plug-in stays quarantined, without the stored state it was restoring");
  // Written over a record that could not be moved, it is read again. The
  // quarantine's name is shared by the processes: the temporary file is this
  // one's own.
  const std::string text = SerializedHead(head, process);
  if (System::FileUtils::WriteFileAtomically(target.c_str(), text.data(), text.size()))
    PassedOver().erase(target);
}

// The quarantine record of a pair whose file is `file`, read for its
// identifying lines: false when there is none, or none that can be used (set
// aside). Call with the journal's mutex held.
bool ReadQuarantine(const std::string& file, CrashRecord& record, std::size_t& headSize) {
  if (PassedOver().count(file) != 0) return false;
  SProcess process;
  std::string reason;
  switch (ReadHead(file, record, process, headSize, reason)) {
    case EHead::kMissing:
      return false;
    case EHead::kRefused:
      SetAside(file, reason, "its plug-in is treated as one that never stopped the program");
      return false;
    case EHead::kTooLarge:
      QuarantineFromHead(file, record, process, file);
      return true;
    case EHead::kRead:
      return true;
  }
  return false;
}

}  // namespace

CCrashJournalEntry::CCrashJournalEntry(const CrashRecord& record) {
  const std::string content = Serialize(record, ThisProcess());
  if (content.empty()) return;
  // The name holds the start time too: a later process with the same id
  // never writes over a record that an earlier one left.
  const SProcess self = ThisProcess();
  file_ = Subfolder("journal") + "/" + std::to_string(self.pid) + "-" + std::to_string(self.start) + "-" +
          std::to_string(sequence++) + ".record";
  if (!WriteAtomically(file_, content)) file_.clear();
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
    if (PassedOver().count(file) != 0) return;
    CrashRecord record;
    SProcess process;
    std::size_t size = 0;
    std::string reason;
    const EHead read = ReadHead(file, record, process, size, reason);
    if (read == EHead::kMissing) return;
    if (read == EHead::kRefused) {
      SetAside(file, reason, "no plug-in is quarantined for it");
      return;
    }
    if (!ProcessIsGone(process)) return;
    const std::string target = quarantine + "/" + QuarantineName(record.path, record.id) + ".record";
    if (read == EHead::kTooLarge)
      QuarantineFromHead(file, record, process, target);
    else
      std::rename(file.c_str(), target.c_str());
  });
}

bool IsQuarantined(const std::string& path, const std::string& id, CrashRecord* record) {
  CollectLeftRecords();
  std::lock_guard<std::mutex> lock(JournalMutex());
  CrashRecord found;
  std::size_t size = 0;
  // A record without an ID (a file that stopped the program while its
  // plug-ins were listed, before any ID was known) holds back every plug-in
  // of the file.
  if (ReadQuarantine(QuarantineFile(path, id), found, size) && found.path == path && found.id == id) {
    if (record != nullptr) *record = found;
    return true;
  }
  if (id.empty() || !ReadQuarantine(QuarantineFile(path, ""), found, size) || found.path != path ||
      !found.id.empty())
    return false;
  if (record != nullptr) *record = found;
  return true;
}

bool ReadQuarantinedState(const std::string& path, const std::string& id, std::string& storedForm) {
  storedForm.clear();
  if (!IsQuarantined(path, id)) return false;
  std::lock_guard<std::mutex> lock(JournalMutex());
  const std::string file = QuarantineFile(path, id);
  CrashRecord found;
  std::size_t size = 0;
  std::string text;
  std::string reason;
  if (!ReadQuarantine(file, found, size) ||
      !System::FileUtils::ReadRegularFile(file.c_str(), kMaxRecordSize, text, reason) || text.size() < size)
    return false;
  storedForm = text.substr(size);
  return true;
}

void LiftQuarantine(const std::string& path, const std::string& id) {
  std::lock_guard<std::mutex> lock(JournalMutex());
  std::remove(QuarantineFile(path, id).c_str());
  std::remove(QuarantineFile(path, "").c_str());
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
