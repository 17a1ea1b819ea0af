// The helper's trial loads of native modules: the loader maps the file, binds
// it, runs its initialisers and, at its unload, its finalisers in a child, as
// the process would in itself: the process's global scope loaded first, the
// very file the process opened, through the same folder. The child's
// standard error is its text (the loader's assertions are written there) and
// the crash signals are at their default actions once the child has said
// which files the load brought in.

#include <Platform/Helper/HelperJobs.h>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Helper {
namespace {

using namespace LinuxSpecifics;

struct SIdentity {
  std::uint64_t device = 0, inode = 0, size = 0, seconds = 0, nanoseconds = 0, changedSeconds = 0,
                changedNanoseconds = 0;
};

bool SameFile(const struct stat& status, const SIdentity& identity) {
  return static_cast<std::uint64_t>(status.st_dev) == identity.device &&
         static_cast<std::uint64_t>(status.st_ino) == identity.inode &&
         static_cast<std::uint64_t>(status.st_size) == identity.size &&
         static_cast<std::uint64_t>(status.st_mtim.tv_sec) == identity.seconds &&
         static_cast<std::uint64_t>(status.st_mtim.tv_nsec) == identity.nanoseconds &&
         static_cast<std::uint64_t>(status.st_ctim.tv_sec) == identity.changedSeconds &&
         static_cast<std::uint64_t>(status.st_ctim.tv_nsec) == identity.changedNanoseconds;
}

// Whether the main thread's stack is mapped executable.
bool StackIsExecutable() {
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string maps;
  char buffer[16384];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) maps.append(buffer, static_cast<std::size_t>(got));
  close(fd);
  const std::size_t stack = maps.find("[stack]");
  if (stack == std::string::npos) return false;
  const std::size_t line = maps.rfind('\n', stack);
  const std::size_t start = line == std::string::npos ? 0 : line + 1;
  // "start-end perms ...": the third letter of the permissions is x.
  const std::size_t perms = maps.find(' ', start);
  return perms != std::string::npos && perms + 3 < maps.size() && maps[perms + 3] == 'x';
}

// The loaded objects, by load address and name.
using TObjects = std::set<std::pair<ElfW(Addr), std::string>>;

// The loaded objects; with `askers`, only those whose PT_GNU_STACK asks for
// an executable stack or which have none (the loader then gives them one).
TObjects LoadedObjects(bool askers) {
  struct SWalk {
    bool askers;
    TObjects objects;
  } walk{askers, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& into = *static_cast<SWalk*>(data);
        bool asks = true;
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_GNU_STACK) asks = (info->dlpi_phdr[i].p_flags & PF_X) != 0;
        if (!into.askers || asks)
          into.objects.emplace(info->dlpi_addr, info->dlpi_name ? info->dlpi_name : "");
        return 0;
      },
      &walk);
  return walk.objects;
}

// The child's refusal, in the helper's words.
int Refuse(std::string& text, const std::string& why) {
  text = why;
  return kJobRefused;
}

// ---- The files the load brought in ------------------------------------------
// Written by the child's crash handlers too, so built without allocating, in
// memory set aside before the load: the 'L' record of HelperMessage.h.
constexpr std::size_t kRecordBytes = 48 * 1024;

struct SLoadRecord {
  // The last object loaded before the module: the objects after it in the
  // loader's list are what its load brought in.
  link_map* last = nullptr;
  // The module's own name (the loader's name for it), left out.
  char module[256] = {};
  // The folder a "/proc/self/fd/D" name stands for: the names the process
  // knows the files by.
  char folderName[64] = {};
  char folderPath[4096] = {};
  char bytes[kRecordBytes];
  std::size_t length = 0;
  // Set once a whole record is in `bytes` (after the load, for its unload).
  volatile sig_atomic_t built = 0;
};
SLoadRecord g_record;

void Put(SLoadRecord& record, const void* data, std::size_t size) {
  if (size > kRecordBytes - record.length) return;
  std::memcpy(record.bytes + record.length, data, size);
  record.length += size;
}

void PutNumber(SLoadRecord& record, std::uint64_t value) {
  Put(record, &value, sizeof value);
}

// The record of the objects after `record.last` in the loader's list.
// Async-signal-safe: it reads the list, calls stat and copies bytes.
void BuildRecord(SLoadRecord& record) {
  record.length = 0;
  Put(record, "\0L", 2);
  const std::size_t countAt = record.length;
  std::uint64_t count = 0;
  PutNumber(record, count);
  for (link_map* object = record.last ? record.last->l_next : nullptr; object; object = object->l_next) {
    const char* name = object->l_name;
    if (name == nullptr || name[0] != '/' || std::strcmp(name, record.module) == 0) continue;
    struct stat status {};
    if (stat(name, &status) != 0) continue;
    // A record that would not hold the next entry ends before it.
    const std::size_t folderLength = std::strlen(record.folderName);
    const bool inFolder = folderLength > 0 && std::strncmp(name, record.folderName, folderLength) == 0 &&
                          name[folderLength] == '/';
    const std::size_t nameLength = std::strlen(name);
    const std::size_t pathLength =
        inFolder ? std::strlen(record.folderPath) + nameLength - folderLength : nameLength;
    if (8 * 8 + pathLength > kRecordBytes - record.length) break;
    for (const std::uint64_t value :
         {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::uint64_t>(status.st_size), static_cast<std::uint64_t>(status.st_mtim.tv_sec),
          static_cast<std::uint64_t>(status.st_mtim.tv_nsec),
          static_cast<std::uint64_t>(status.st_ctim.tv_sec),
          static_cast<std::uint64_t>(status.st_ctim.tv_nsec)})
      PutNumber(record, value);
    PutNumber(record, pathLength);
    if (inFolder) {
      Put(record, record.folderPath, std::strlen(record.folderPath));
      Put(record, name + folderLength, nameLength - folderLength);
    } else {
      Put(record, name, nameLength);
    }
    ++count;
  }
  std::memcpy(record.bytes + countAt, &count, sizeof count);
}

void WriteRecord(const SLoadRecord& record) {
  const char* data = record.bytes;
  std::size_t size = record.length;
  while (size > 0) {
    const ssize_t written = write(STDERR_FILENO, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// A crash or the processor limit during the load or the unload: the record
// goes out first, then the signal ends the child as it would have.
void SayLoadedAndEnd(int signal) {
  if (!g_record.built) BuildRecord(g_record);
  WriteRecord(g_record);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void HandleEndingSignals() {
  static char alternate[64 * 1024];
  stack_t stack{};
  stack.ss_sp = alternate;
  stack.ss_size = sizeof alternate;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = SayLoadedAndEnd;
  action.sa_flags = SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGPROF})
    sigaction(signal, &action, nullptr);
}

link_map* LastLoadedObject() {
  link_map* object = _r_debug.r_map;
  while (object && object->l_next) object = object->l_next;
  return object;
}

template <std::size_t N>
void CopyName(char (&into)[N], const std::string& from) {
  const std::size_t length = std::min(from.size(), N - 1);
  std::memcpy(into, from.data(), length);
  into[length] = '\0';
}

// Opens the process's own descriptor `fd` (the very file or folder it
// holds), else `path`.
int OpenAsTheProcess(std::uint64_t pid, std::uint64_t fd, const std::string& path, int flags) {
  const std::string own = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  const int opened = open(own.c_str(), flags | O_CLOEXEC);
  return opened >= 0 ? opened : open(path.c_str(), flags | O_CLOEXEC);
}

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// `text` with the names of the folder's descriptor ("/proc/self/fd/D/...")
// said as the process knows them (the folder's path).
std::string AsTheProcessNamesIt(std::string text) {
  const std::string folder = std::string(g_record.folderName) + "/";
  if (folder.size() == 1) return text;
  for (std::size_t at = 0; (at = text.find(folder, at)) != std::string::npos;) {
    text.replace(at, folder.size(), std::string(g_record.folderPath) + "/");
    at += std::strlen(g_record.folderPath) + 1;
  }
  return text;
}

// Whether the loader's refusal says the address space ran out.
bool OutOfAddressSpace(const std::string& error) {
  for (const char* says : {"Cannot allocate memory", "cannot allocate memory", "failed to map segment",
                           "cannot map zero-fill pages"})
    if (error.find(says) != std::string::npos) return true;
  return false;
}

}  // namespace

SRequestPlan PlanLoad(CHelperMessageReader& reader) {
  SRequestPlan plan;
  plan.processor = std::chrono::nanoseconds(static_cast<long long>(reader.Number()));
  plan.wall = std::chrono::nanoseconds(static_cast<long long>(reader.Number()));
  plan.address = static_cast<long long>(reader.Number());
  const int mode = static_cast<int>(reader.Number());
  SIdentity identity;
  identity.device = reader.Number();
  identity.inode = reader.Number();
  identity.size = reader.Number();
  identity.seconds = reader.Number();
  identity.nanoseconds = reader.Number();
  identity.changedSeconds = reader.Number();
  identity.changedNanoseconds = reader.Number();
  const std::uint64_t pid = reader.Number();
  const std::uint64_t fileFd = reader.Number();
  const std::string loadName(reader.Text());
  const std::string loadFolder(reader.Text());
  const std::string path(reader.Text());
  std::vector<std::string> scope(std::min<std::uint64_t>(reader.Number(), 1u << 16));
  for (std::string& object : scope) object = std::string(reader.Text());
  if (reader.Failed() || path.empty() || path[0] != '/') {
    plan.answer = Answer(kHelperFailed, "a damaged request");
    return plan;
  }
  plan.answerNow = false;
  plan.errorsToText = true;
  plan.crashesBySignal = true;
  const long long address = plan.address;
  plan.work = [=](std::string& text) {
    // The process's global scope, in its order, so that the module's
    // symbols bind here as they will there. One that does not load here
    // (gone since, or refused by this process's own libraries) is left out.
    for (const std::string& object : scope) dlopen(object.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    dlerror();
    const int fd = OpenAsTheProcess(pid, fileFd, path, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
      return Refuse(text, std::string("its trial load could not open it (") + std::strerror(errno) + ")");
    struct stat status {};
    if (fstat(fd, &status) != 0 || !SameFile(status, identity))
      return Refuse(text, "it changed before its trial load");
    std::string name = "/proc/self/fd/" + std::to_string(fd);
    if (!loadName.empty()) {
      // The loader takes $ORIGIN from the name: the process's name for the
      // file, whose folder stands for the module's folder; its path when
      // the process's descriptors cannot be reached from here.
      struct stat named {};
      const bool reached = stat(loadName.c_str(), &named) == 0;
      if (!reached && stat(path.c_str(), &named) != 0) named = {};
      if (!SameFile(named, identity)) return Refuse(text, "it changed before its trial load");
      if (reached) {
        CopyName(g_record.folderName, loadFolder);
        CopyName(g_record.folderPath, Folder(path));
      }
      name = reached ? loadName : path;
    }
    CopyName(g_record.module, name);
    const bool stackWasExecutable = StackIsExecutable();
    const TObjects before = LoadedObjects(false);
    g_record.last = LastLoadedObject();
    HandleEndingSignals();
    void* handle = dlopen(name.c_str(), mode);
    if (handle == nullptr) {
      const char* error = dlerror();
      std::string why = error ? error : "the loader refused it";
      // The loader names the module by the name it was opened by.
      if (why.rfind(name, 0) == 0) why = path + why.substr(name.size());
      why = AsTheProcessNamesIt(why);
      if (address > 0 && OutOfAddressSpace(why))
        why += " (in the trial's address space, limited to " + std::to_string(address >> 20) +
               " MiB past the helper's own)";
      return Refuse(text, "ld.so: " + why);
    }
    BuildRecord(g_record);
    g_record.built = 1;
    text.append(g_record.bytes, g_record.length);
    std::string asker;
    for (const auto& object : LoadedObjects(true))
      if (!before.count(object)) {
        asker = object.second;
        break;
      }
    if (!asker.empty()) {
      if (asker == name) return Refuse(text, "it asks for an executable stack");
      return Refuse(text,
                    "a library it needs asks for an executable stack (" + AsTheProcessNamesIt(asker) + ")");
    }
    if (!stackWasExecutable && StackIsExecutable()) return Refuse(text, "its load made the stack executable");
    // Its finalisers run at its unload, as they will in the process.
    if (dlclose(handle) != 0) {
      const char* error = dlerror();
      return Refuse(text, std::string("its unload failed (") + (error ? error : "dlclose") + ")");
    }
    return kJobSucceeded;
  };
  return plan;
}

}  // namespace Helper
