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
#include <sys/sysmacros.h>
#include <ucontext.h>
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

// The most files a record names (each entry takes at least 72 bytes).
constexpr std::size_t kMostEntries = kRecordBytes / 72;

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
  // The child's working folder ("" when unknown): the loader names a file
  // it found through a relative folder of LD_LIBRARY_PATH relative to it.
  char workingFolder[4096] = {};
  char bytes[kRecordBytes];
  std::size_t length = 0;
  // The device and inode of each entry, in the record's order.
  struct {
    dev_t device;
    ino_t inode;
  } entries[kMostEntries];
  std::size_t entryCount = 0;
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

// The record of the objects after `record.last` in the loader's list, then
// where the child stopped: the entry (from 1) whose code ran when a crash
// signal came, 0 for none of them, and whether that was in the unload (1)
// or the load (0). Both are 0 until a crash handler sets them.
// Async-signal-safe: it reads the list, calls stat and copies bytes.
void BuildRecord(SLoadRecord& record) {
  record.length = 0;
  record.entryCount = 0;
  Put(record, "\0L", 2);
  const std::size_t countAt = record.length;
  std::uint64_t count = 0;
  PutNumber(record, count);
  for (link_map* object = record.last ? record.last->l_next : nullptr; object; object = object->l_next) {
    const char* name = object->l_name;
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, record.module) == 0) continue;
    const bool relative = name[0] != '/';
    if (relative && record.workingFolder[0] == '\0') continue;
    struct stat status {};
    if (stat(name, &status) != 0) continue;
    // A record that would not hold the next entry ends before it.
    const std::size_t folderLength = std::strlen(record.folderName);
    const bool inFolder = !relative && folderLength > 0 &&
                          std::strncmp(name, record.folderName, folderLength) == 0 &&
                          name[folderLength] == '/';
    const std::size_t nameLength = std::strlen(name);
    const std::size_t workingLength = std::strlen(record.workingFolder);
    const std::size_t pathLength = inFolder   ? std::strlen(record.folderPath) + nameLength - folderLength
                                   : relative ? workingLength + 1 + nameLength
                                              : nameLength;
    if (8 * 8 + pathLength + 2 * 8 > kRecordBytes - record.length || record.entryCount == kMostEntries) break;
    record.entries[record.entryCount++] = {status.st_dev, status.st_ino};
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
    } else if (relative) {
      Put(record, record.workingFolder, workingLength);
      Put(record, "/", 1);
      Put(record, name, nameLength);
    } else {
      Put(record, name, nameLength);
    }
    ++count;
  }
  std::memcpy(record.bytes + countAt, &count, sizeof count);
  PutNumber(record, 0);
  PutNumber(record, 0);
}

// ---- Where a crash came -----------------------------------------------------
// The crash handler learns which of the record's files holds the code that
// ran: the instruction's address, else the nearest return address on the
// stack (an initialiser that called the C library's abort), looked up in the
// process's executable mappings. Only system calls and copies: it runs in a
// crash handler.
struct SMapping {
  std::uintptr_t begin, end;
  unsigned long long major, minor, inode;
};
constexpr std::size_t kMostMappings = 2048;
SMapping g_mappings[kMostMappings];
std::size_t g_mappingCount = 0;
char g_maps[256 * 1024];
// The most bytes of the stack looked through for a return address.
constexpr std::uintptr_t kMostStackBytes = 256 * 1024;

unsigned long long ReadHex(const char*& at, const char* end) {
  unsigned long long value = 0;
  for (; at < end; ++at) {
    const char c = *at;
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) break;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

unsigned long long ReadDecimal(const char*& at, const char* end) {
  unsigned long long value = 0;
  for (; at < end && *at >= '0' && *at <= '9'; ++at) value = value * 10 + static_cast<unsigned>(*at - '0');
  return value;
}

// The process's mappings: "begin-end perms offset major:minor inode path".
// `stack` is set to the mapping that holds `sp`.
void ReadMappings(std::uintptr_t sp, SMapping& stack) {
  g_mappingCount = 0;
  stack = {};
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::size_t length = 0;
  for (ssize_t got;
       length < sizeof g_maps && (got = read(fd, g_maps + length, sizeof g_maps - length)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    length += static_cast<std::size_t>(got);
  }
  close(fd);
  const char* end = g_maps + length;
  for (const char* line = g_maps; line < end;) {
    const char* next =
        static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
    if (next == nullptr) next = end;
    const char* at = line;
    SMapping mapping{};
    mapping.begin = ReadHex(at, next);
    if (at < next && *at == '-') ++at;
    mapping.end = ReadHex(at, next);
    while (at < next && *at == ' ') ++at;
    const bool executable = next - at > 3 && at[2] == 'x';
    // Past the permissions and the offset.
    for (int field = 0; field < 2 && at < next; ++field) {
      while (at < next && *at != ' ') ++at;
      while (at < next && *at == ' ') ++at;
    }
    mapping.major = ReadHex(at, next);
    if (at < next && *at == ':') ++at;
    mapping.minor = ReadHex(at, next);
    while (at < next && *at == ' ') ++at;
    mapping.inode = ReadDecimal(at, next);
    if (sp >= mapping.begin && sp < mapping.end) stack = mapping;
    if (executable && mapping.inode != 0 && g_mappingCount < kMostMappings)
      g_mappings[g_mappingCount++] = mapping;
    line = next + 1;
  }
}

// The record's entry (from 1) whose executable mapping holds `address`, 0
// for none; -1 when the mapping is the module's own (`module`'s identity).
long EntryHolding(const SLoadRecord& record, std::uintptr_t address, dev_t moduleDevice, ino_t moduleInode) {
  for (std::size_t m = 0; m < g_mappingCount; ++m) {
    const SMapping& mapping = g_mappings[m];
    if (address < mapping.begin || address >= mapping.end) continue;
    const auto same = [&](dev_t device, ino_t inode) {
      return mapping.inode == inode && mapping.major == major(device) && mapping.minor == minor(device);
    };
    if (moduleInode != 0 && same(moduleDevice, moduleInode)) return -1;
    for (std::size_t e = 0; e < record.entryCount; ++e)
      if (same(record.entries[e].device, record.entries[e].inode)) return static_cast<long>(e + 1);
    return 0;
  }
  return 0;
}

// The identity of the module the child loads (set before the load).
dev_t g_moduleDevice = 0;
ino_t g_moduleInode = 0;

// The word at `at` of the stack, which may lie in a sanitizer's redzone.
__attribute__((no_sanitize_address)) std::uintptr_t StackWord(std::uintptr_t at) {
  return *reinterpret_cast<const volatile std::uintptr_t*>(at);
}

// Sets the record's last two numbers: the entry whose code ran at the
// crash (the instruction at `pc`, else the nearest return address above
// `sp` into one of the record's files or the module) and the phase.
void NoteWhereItStopped(SLoadRecord& record, std::uintptr_t pc, std::uintptr_t sp) {
  if (record.length < 2 * 8) return;
  SMapping stack{};
  ReadMappings(sp, stack);
  long entry = EntryHolding(record, pc, g_moduleDevice, g_moduleInode);
  if (entry == 0 && stack.end > sp) {
    const std::uintptr_t last = std::min<std::uintptr_t>(stack.end, sp + kMostStackBytes);
    for (std::uintptr_t at = (sp + 7) & ~std::uintptr_t{7}; at + sizeof(std::uintptr_t) <= last && entry == 0;
         at += sizeof(std::uintptr_t))
      entry = EntryHolding(record, StackWord(at), g_moduleDevice, g_moduleInode);
  }
  const std::uint64_t site = entry > 0 ? static_cast<std::uint64_t>(entry) : 0;
  const std::uint64_t unloading = record.built ? 1 : 0;
  std::memcpy(record.bytes + record.length - 2 * 8, &site, sizeof site);
  std::memcpy(record.bytes + record.length - 8, &unloading, sizeof unloading);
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

// The instruction and stack addresses of the code a signal stopped.
void StoppedAt(const void* context, std::uintptr_t& pc, std::uintptr_t& sp) {
  pc = sp = 0;
  if (context == nullptr) return;
  const auto& machine = static_cast<const ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
  pc = static_cast<std::uintptr_t>(machine.gregs[REG_RIP]);
  sp = static_cast<std::uintptr_t>(machine.gregs[REG_RSP]);
#elif defined(__aarch64__)
  pc = static_cast<std::uintptr_t>(machine.pc);
  sp = static_cast<std::uintptr_t>(machine.sp);
#else
  (void)machine;
#endif
}

// A crash or the processor limit during the load or the unload: the record
// goes out first, saying where the child stopped, then the signal ends the
// child as it would have.
void SayLoadedAndEnd(int signal, siginfo_t*, void* context) {
  if (!g_record.built) BuildRecord(g_record);
  std::uintptr_t pc = 0, sp = 0;
  StoppedAt(context, pc, sp);
  NoteWhereItStopped(g_record, pc, sp);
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
  action.sa_sigaction = SayLoadedAndEnd;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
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
  // The asking process's working folder and environment, when it sends them (an older build's
  // process does not: its trial runs in the helper's own).
  std::string folder;
  std::vector<std::string> environment;
  bool context = false;
  bool ownEnvironment = true;
  if (!reader.Failed() && !reader.AtEnd()) {
    folder = std::string(reader.Text());
    const std::uint64_t variables = reader.Number();
    ownEnvironment = variables == kHelperOwnEnvironment;
    if (!ownEnvironment) environment.resize(std::min<std::uint64_t>(variables, 1u << 16));
    for (std::string& variable : environment) variable = std::string(reader.Text());
    context = true;
  }
  if (reader.Failed() || path.empty() || path[0] != '/') {
    plan.answer = Answer(kHelperFailed, "a damaged request");
    return plan;
  }
  plan.answerNow = false;
  plan.errorsToText = true;
  plan.crashesBySignal = true;
  const long long address = plan.address;
  plan.work = [=](std::string& text) {
    // The module's code (and its libraries') runs in the process's working folder and environment:
    // the folder by its name, else as the process holds it (a folder renamed or no longer named).
    if (context) {
      const std::string held = "/proc/" + std::to_string(pid) + "/cwd";
      if (!folder.empty() && chdir(folder.c_str()) != 0 && chdir(held.c_str()) != 0) {
        // Neither reached: the trial runs in the helper's folder.
      }
      if (!ownEnvironment) {
        clearenv();
        // The job's own copies, kept for its life as putenv wants.
        for (const std::string& variable : environment) putenv(strdup(variable.c_str()));
      }
    }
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
      // A name without a slash is the file in the working folder (where it was found), not one
      // for the loader to search its library path for.
      name = !reached ? path : loadName.find('/') == std::string::npos ? "./" + loadName : loadName;
    }
    CopyName(g_record.module, name);
    if (getcwd(g_record.workingFolder, sizeof g_record.workingFolder) == nullptr)
      g_record.workingFolder[0] = '\0';
    g_moduleDevice = status.st_dev;
    g_moduleInode = status.st_ino;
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
