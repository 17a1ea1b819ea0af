// The trial load of a native module in a child of the helper process before
// the process loads it (declared in HelperProcess.h), and the verdicts kept
// per file and the files beside it.

#include <Platform/HelperMessage.h>
#include <Platform/HelperProcess.h>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace LinuxSpecifics {
namespace {

constexpr bool kSanitized = kBuildSlowdown > 1;
// The most of the child's error output said in a refusal.
constexpr std::size_t kMostErrorText = 400;

// A file as the trial saw it: what changes when its bytes are written,
// whatever its modification time was set back to (the change time).
struct SFileIdentity {
  std::uint64_t device = 0, inode = 0, size = 0, seconds = 0, nanoseconds = 0, changedSeconds = 0,
                changedNanoseconds = 0;

  static SFileIdentity Of(const struct stat& status) {
    return {
        static_cast<std::uint64_t>(status.st_dev),          static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::uint64_t>(status.st_size),         static_cast<std::uint64_t>(status.st_mtim.tv_sec),
        static_cast<std::uint64_t>(status.st_mtim.tv_nsec), static_cast<std::uint64_t>(status.st_ctim.tv_sec),
        static_cast<std::uint64_t>(status.st_ctim.tv_nsec)};
  }
  auto Tied() const {
    return std::tie(device, inode, size, seconds, nanoseconds, changedSeconds, changedNanoseconds);
  }
  bool operator==(const SFileIdentity& other) const { return Tied() == other.Tied(); }
  bool operator<(const SFileIdentity& other) const { return Tied() < other.Tied(); }
};

// A module file's identity, the mode it is loaded with and the process's
// global scope it was tried in (a digest of its objects' names).
using TKey = std::tuple<SFileIdentity, int, std::size_t>;

struct SVerdict {
  // The refusal, "" for a file that loaded.
  std::string refusal;
  // The files the trial's load brought in beside the module, by path: the
  // verdict holds while each is the file it was.
  std::vector<std::pair<std::string, SFileIdentity>> files;
};

struct SVerdicts {
  std::mutex lock;
  std::map<TKey, SVerdict> byFile;
};

SVerdicts& Verdicts() {
  static auto* verdicts = new SVerdicts;
  return *verdicts;
}

std::atomic<std::uint64_t> g_trials{0};

// The restore the calling thread is in.
thread_local TModuleTrialRestore t_restore;

// The most of an object's symbols looked up to learn whether it is in the
// global scope.
constexpr std::uint32_t kMostSymbolsAsked = 16;

// A loaded object: its name, and the names of some of the symbols it
// defines (those its GNU hash table starts its chains with, or the first
// defined ones of its plain hash table).
struct SLoadedObject {
  std::string name;
  ElfW(Addr) begin = 0, end = 0;
  std::vector<const char*> symbols;
};

// An address of the object's dynamic section as the loader left it: most
// are moved by the load address in place, the others are not.
template <typename T>
const T* Moved(const dl_phdr_info& info, ElfW(Addr) address) {
  return reinterpret_cast<const T*>(address < info.dlpi_addr ? address + info.dlpi_addr : address);
}

void ReadObject(const dl_phdr_info& info, SLoadedObject& object) {
  object.begin = ~ElfW(Addr){0};
  const ElfW(Dyn)* dynamic = nullptr;
  for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info.dlpi_phdr[i];
    if (segment.p_type == PT_DYNAMIC)
      dynamic = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + segment.p_vaddr);
    if (segment.p_type != PT_LOAD) continue;
    object.begin = std::min<ElfW(Addr)>(object.begin, info.dlpi_addr + segment.p_vaddr);
    object.end = std::max<ElfW(Addr)>(object.end, info.dlpi_addr + segment.p_vaddr + segment.p_memsz);
  }
  ElfW(Addr) symbols = 0, strings = 0, gnuHash = 0, hash = 0;
  for (const ElfW(Dyn)* entry = dynamic; entry && entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == DT_SYMTAB) symbols = entry->d_un.d_ptr;
    if (entry->d_tag == DT_STRTAB) strings = entry->d_un.d_ptr;
    if (entry->d_tag == DT_GNU_HASH) gnuHash = entry->d_un.d_ptr;
    if (entry->d_tag == DT_HASH) hash = entry->d_un.d_ptr;
  }
  if (symbols == 0 || strings == 0) return;
  const auto* table = Moved<ElfW(Sym)>(info, symbols);
  const auto* names = Moved<char>(info, strings);
  const auto take = [&](std::uint32_t index) {
    const ElfW(Sym)& symbol = table[index];
    const unsigned type = symbol.st_info & 0xfu;
    if (symbol.st_shndx != SHN_UNDEF && symbol.st_name != 0 && type != STT_TLS && type != STT_GNU_IFUNC)
      object.symbols.push_back(names + symbol.st_name);
  };
  if (gnuHash != 0) {
    // Buckets, first symbol, bloom words, bloom shift; then the bloom
    // filter, then the buckets: each the first symbol of its chain.
    const auto* head = Moved<std::uint32_t>(info, gnuHash);
    const auto* buckets =
        reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const ElfW(Addr)*>(head + 4) + head[2]);
    for (std::uint32_t i = 0; i < head[0] && object.symbols.size() < kMostSymbolsAsked; ++i)
      if (buckets[i] != 0) take(buckets[i]);
  } else if (hash != 0) {
    const auto* head = Moved<std::uint32_t>(info, hash);
    for (std::uint32_t i = 1; i < head[1] && object.symbols.size() < kMostSymbolsAsked; ++i) take(i);
  }
}

// The files of the process's global scope, in load order: the loaded
// objects with a file name whose own symbols a lookup in the global scope
// (the main program's handle) finds. An object loaded in a scope of its own
// (a plug-in, a library only it needs) is passed over: its symbols are
// found elsewhere or nowhere.
std::vector<std::string> GlobalScope() {
  std::vector<SLoadedObject> objects;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        if (info->dlpi_name == nullptr || info->dlpi_name[0] != '/') return 0;
        auto& into = *static_cast<std::vector<SLoadedObject>*>(data);
        into.push_back({info->dlpi_name, 0, 0, {}});
        ReadObject(*info, into.back());
        return 0;
      },
      &objects);
  std::vector<std::string> scope;
  void* global = dlopen(nullptr, RTLD_LAZY);
  if (global == nullptr) return scope;
  for (const SLoadedObject& object : objects) {
    // Names of a descriptor are this process's own: the child cannot load
    // them by name.
    if (object.name.rfind("/proc/", 0) == 0) continue;
    for (const char* symbol : object.symbols) {
      const auto found = reinterpret_cast<ElfW(Addr)>(dlsym(global, symbol));
      if (found == 0) break;
      if (found >= object.begin && found < object.end) {
        scope.push_back(object.name);
        break;
      }
    }
  }
  dlclose(global);
  return scope;
}

// A text of the module's or a name of a file, quoted in a sentence: cut to
// a sentence's size, with no control characters.
std::string InASentence(std::string text) {
  if (text.size() > kMostErrorText) text = text.substr(0, kMostErrorText) + "...";
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
}

// The last line the child wrote to its standard error, cut to a sentence's
// size.
std::string LastLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.pop_back();
  const std::size_t newline = text.rfind('\n');
  if (newline != std::string::npos) text.erase(0, newline + 1);
  return InASentence(std::move(text));
}

// What a module's initialisers may read of the process besides its files:
// the working folder (empty when it has none) and the environment, at most
// kMostTrialEnvironment bytes of it (past that, `whole` is false and the
// trial has the helper's own, the environment the process had when the
// helper started).
struct STrialContext {
  std::string folder;
  std::vector<std::string> environment;
  bool whole = true;
};
constexpr std::size_t kMostTrialEnvironment = 1u << 20;

STrialContext TrialContext() {
  STrialContext context;
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) != nullptr) context.folder = folder;
  context.environment = HelperEnvironment();
  std::size_t bytes = 0;
  for (const std::string& variable : context.environment) bytes += variable.size();
  if (bytes > kMostTrialEnvironment) {
    context.environment.clear();
    context.whole = false;
  }
  return context;
}

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char folder[PATH_MAX];
  return getcwd(folder, sizeof folder) ? std::string(folder) + "/" + path : path;
}

// The address space the module's loaded segments reserve, from its first
// segment's page to its last one's end (0 when the headers cannot be read:
// the check has read them before).
std::uint64_t ReservedBytes(int fd) {
  ElfW(Ehdr) header{};
  if (pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) || header.e_phnum == 0 ||
      header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum > 4096)
    return 0;
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  const auto bytes = static_cast<ssize_t>(segments.size() * sizeof(ElfW(Phdr)));
  if (pread(fd, segments.data(), static_cast<std::size_t>(bytes), static_cast<off_t>(header.e_phoff)) !=
      bytes)
    return 0;
  std::uint64_t low = ~std::uint64_t{0}, high = 0;
  for (const ElfW(Phdr) & segment : segments)
    if (segment.p_type == PT_LOAD && segment.p_memsz <= (std::uint64_t{1} << 47)) {
      low = std::min<std::uint64_t>(low, segment.p_vaddr);
      high = std::max<std::uint64_t>(high, segment.p_vaddr + segment.p_memsz);
    }
  return high > low ? high - low : 0;
}

// Where a crash stopped the trial's child: in the code of one of the files
// its load brought in (from 1; 0 for none of them), and in its unload.
struct SStopped {
  std::uint64_t entry = 0;
  bool unloading = false;
};

// The files a trial's load brought in beside the module, from the record
// that starts at `at` of `text` (a NUL and 'L') and runs to its end; false
// when there is none.
bool ReadLoadedFiles(const std::string& text, std::size_t at,
                     std::vector<std::pair<std::string, SFileIdentity>>& files, SStopped* stopped = nullptr) {
  files.clear();
  if (at == std::string::npos || at + 2 > text.size() || text[at] != '\0' || text[at + 1] != 'L')
    return false;
  const std::string_view rest = std::string_view(text).substr(at + 2);
  CHelperMessageReader reader(rest);
  const std::uint64_t count = reader.Number();
  std::size_t used = sizeof count;
  for (std::uint64_t i = 0; i < count && !reader.Failed(); ++i) {
    SFileIdentity identity;
    for (std::uint64_t* field :
         {&identity.device, &identity.inode, &identity.size, &identity.seconds, &identity.nanoseconds,
          &identity.changedSeconds, &identity.changedNanoseconds})
      *field = reader.Number();
    const std::string_view path = reader.Text();
    used += 8 * sizeof(std::uint64_t) + path.size();
    files.emplace_back(std::string(path), identity);
  }
  const std::uint64_t entry = reader.Number();
  const std::uint64_t unloading = reader.Number();
  used += 2 * sizeof(std::uint64_t);
  if (reader.Failed() || used != rest.size()) return false;
  if (stopped != nullptr) *stopped = {entry <= files.size() ? entry : 0, unloading != 0};
  return true;
}

// Where the record of the files the load brought in starts in the job's
// output (the crash handler writes it last), npos when it has none; the
// module's own output before it may hold anything.
std::size_t LoadedFilesInOutput(const std::string& output,
                                std::vector<std::pair<std::string, SFileIdentity>>& files,
                                SStopped& stopped) {
  for (std::size_t at = output.find(std::string_view("\0L", 2)); at != std::string::npos;
       at = output.find(std::string_view("\0L", 2), at + 1))
    if (ReadLoadedFiles(output, at, files, &stopped)) return at;
  files.clear();
  return std::string::npos;
}

// How the child's job ended, as a refusal ("" when it loaded), and whether
// that verdict holds for later loads of the same file with the same files
// beside it: only when the child said which files its load brought in (the
// text of a pass; after the output of a crash or of the processor limit).
// An exit of its own says nothing of them.
std::string Verdict(const SHelperJobEnd& end, const SModuleTrialLimits& limits, SVerdict& verdict,
                    bool& kept) {
  kept = false;
  std::vector<std::pair<std::string, SFileIdentity>> files;
  SStopped stopped;
  const std::size_t record = LoadedFilesInOutput(end.output, files, stopped);
  // A library the module needs that stopped the load is named, as the
  // process knows it: the module's own check cannot see a fault there.
  std::string where;
  if (stopped.entry > 0) {
    const std::string& path = files[stopped.entry - 1].first;
    where = std::string(stopped.unloading ? " while unloading" : " while loading") + " its needed library " +
            InASentence(path.substr(path.find_last_of('/') + 1)) + " (" + InASentence(path) + ")";
  }
  // What the module's process wrote is its own, quoted as such.
  const std::string output = LastLine(end.output.substr(0, record));
  const std::string said = output.empty() ? std::string() : " (its output: \"" + output + "\")";
  switch (end.how) {
    case kJobPassed:
      kept = ReadLoadedFiles(end.text, 0, verdict.files);
      return {};
    case kJobFailed:
      return end.text;
    case kJobExited:
      return "the module stopped its loading process with exit status " + std::to_string(end.detail) + said;
    case kJobSignalled:
      kept = record != std::string::npos;
      verdict.files = files;
      return "the module stopped its loading process by signal " + std::to_string(end.detail) + " (" +
             SignalName(end.detail) + ")" + where + said;
    case kJobProcessorLimit:
      kept = record != std::string::npos;
      verdict.files = files;
      return "it did not finish loading within " + DescribeMilliseconds(limits.processor) +
             " of processor time";
    case kJobWallLimit:
      // Kept for the process: a state that holds the file in many places
      // (or loads it again and again) waits for its wall limit once.
      kept = true;
      return "it did not finish loading within " + DescribeMilliseconds(limits.wall);
    default:
      return "its trial load could not start (" + end.text + ")";
  }
}

// Whether every file a kept verdict names is still the file it was.
bool FilesUnchanged(const SVerdict& verdict) {
  for (const auto& [path, identity] : verdict.files) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !(SFileIdentity::Of(status) == identity)) return false;
  }
  return true;
}

}  // namespace

// One restore's allowance: what its trials may spend together, what each
// may spend at most, and what they spent.
class CModuleTrialAllowance {
 public:
  CModuleTrialAllowance(std::chrono::nanoseconds allowance, const SModuleTrialLimits& limits)
      : allowance_(allowance), limits_(limits) {}

  std::chrono::nanoseconds GetAllowance() const { return allowance_; }
  const SModuleTrialLimits& GetLimits() const { return limits_; }
  std::chrono::nanoseconds GetLeft() const { return allowance_ - std::chrono::nanoseconds(spent_.load()); }
  void Charge(std::chrono::nanoseconds wall) { spent_.fetch_add(wall.count()); }

 private:
  const std::chrono::nanoseconds allowance_;
  const SModuleTrialLimits limits_;
  std::atomic<std::int64_t> spent_{0};
};

CModuleTrialRestore::CModuleTrialRestore(std::chrono::nanoseconds allowance, const SModuleTrialLimits& limits)
    : previous_(t_restore) {
  if (!t_restore) t_restore = std::make_shared<CModuleTrialAllowance>(allowance, limits);
}

CModuleTrialRestore::CModuleTrialRestore(const TModuleTrialRestore& restore) : previous_(t_restore) {
  if (restore)
    t_restore = restore;
  else if (!t_restore)
    t_restore = std::make_shared<CModuleTrialAllowance>(kModuleTrialRestoreWall * kBuildSlowdown,
                                                        SModuleTrialLimits{});
}

CModuleTrialRestore::~CModuleTrialRestore() {
  t_restore = std::move(previous_);
}

TModuleTrialRestore GetModuleTrialRestore() {
  return t_restore;
}

std::string TryModuleLoad(int fd, const std::string& path, const std::string& loadName,
                          const std::string& loadFolder, int mode, const void* codeAddress,
                          const SModuleTrialLimits& asked) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return "it could not be tried before its load (it cannot be read)";
  const std::vector<std::string> scope = GlobalScope();
  const STrialContext context = TrialContext();
  std::size_t scopeDigest = scope.size();
  for (const std::string& object : scope)
    scopeDigest = scopeDigest * 1000003u ^ std::hash<std::string>()(object);
  // A verdict holds in the context it was reached in: another working folder or environment (a
  // module's initialiser may read either) is tried again.
  scopeDigest = scopeDigest * 1000003u ^ std::hash<std::string>()(context.folder);
  for (const std::string& variable : context.environment)
    scopeDigest = scopeDigest * 1000003u ^ std::hash<std::string>()(variable);
  const SFileIdentity identity = SFileIdentity::Of(status);
  const TKey key{identity, mode, scopeDigest};
  SVerdicts& verdicts = Verdicts();
  {
    std::lock_guard guard(verdicts.lock);
    if (auto it = verdicts.byFile.find(key); it != verdicts.byFile.end()) {
      if (FilesUnchanged(it->second)) return it->second.refusal;
      verdicts.byFile.erase(it);
    }
  }
  // A restore's trials share its allowance: this one waits at most what is
  // left of it, and none is started once it is spent.
  SModuleTrialLimits limits = asked;
  const TModuleTrialRestore restore = t_restore;
  bool cut = false;
  std::chrono::nanoseconds left{0};
  if (restore) {
    limits.processor = std::min(limits.processor, restore->GetLimits().processor);
    limits.wall = std::min(limits.wall, restore->GetLimits().wall);
    left = restore->GetLeft();
    if (left <= std::chrono::nanoseconds(0))
      return "it was not tried before its load: the module trials of this restore spent the " +
             DescribeMilliseconds(restore->GetAllowance()) + " they share before its turn (" +
             AbsolutePath(path) + ")";
    if (left < limits.wall) {
      limits.wall = left;
      cut = true;
    }
  }
  // The address space the trial may use: its allowance beyond what the
  // module's segments reserve (zero-filled memory is reserved, not touched).
  const std::uint64_t address =
      kSanitized ? 0u : static_cast<std::uint64_t>(kModuleTrialAddress) + ReservedBytes(fd);
  CHelperMessageWriter request;
  request.Number(kHelperTryLoad)
      .Number(static_cast<std::uint64_t>(limits.processor.count()))
      .Number(static_cast<std::uint64_t>(limits.wall.count()))
      .Number(address)
      .Number(static_cast<std::uint64_t>(mode));
  for (const std::uint64_t field :
       {identity.device, identity.inode, identity.size, identity.seconds, identity.nanoseconds,
        identity.changedSeconds, identity.changedNanoseconds})
    request.Number(field);
  request.Number(static_cast<std::uint64_t>(getpid()))
      .Number(static_cast<std::uint64_t>(fd))
      .Text(loadName)
      .Text(loadFolder)
      .Text(AbsolutePath(path))
      .Number(scope.size());
  for (const std::string& object : scope) request.Text(object);
  // The context the module's code runs in here: the trial runs it there in the same.
  request.Text(context.folder).Number(context.whole ? context.environment.size() : kHelperOwnEnvironment);
  for (const std::string& variable : context.environment) request.Text(variable);
  g_trials.fetch_add(1, std::memory_order_relaxed);
  // An exported bundle's own helper, beside its module, tries it; else the
  // one found for the code that asks.
  const std::string absolute = AbsolutePath(path);
  const std::string beside = absolute.substr(0, absolute.find_last_of('/') + 1) + kHelperName;
  struct stat file {};
  std::string helper =
      stat(beside.c_str(), &file) == 0 && S_ISREG(file.st_mode) && access(beside.c_str(), X_OK) == 0
          ? beside
          : FindHelperExecutable(codeAddress);
  if (helper.empty())
    return std::string("it could not be tried before its load (the helper ") + kHelperName +
           " is missing: looked for " + DescribeHelperPlace(beside) + ", " +
           DescribeHelperPlaces(codeAddress) + ")";
  // The answer is due at the wall deadline (the helper's answer slack
  // after it): the trial's own limit is what a module load has left.
  const auto asking = std::chrono::steady_clock::now();
  const SHelperAnswer answer = AskHelperAt(helper, request.Take(), limits.wall);
  if (restore) restore->Charge(std::chrono::steady_clock::now() - asking);
  if (!answer.answered) return "it could not be tried before its load (" + answer.failure + ")";
  CHelperMessageReader reader(answer.message);
  const auto kind = static_cast<EHelperAnswer>(reader.Number());
  SHelperJobEnd end;
  if (kind != kHelperJobEnded || !end.Read(reader))
    return "it could not be tried before its load (the helper refused the trial: " +
           std::string(reader.Text()) + ")";
  bool kept = false;
  SVerdict verdict;
  verdict.refusal = Verdict(end, limits, verdict, kept);
  if (cut && end.how == kJobWallLimit) {
    // Stopped at what the restore had left, not at its own wall limit: it
    // says nothing of the file.
    kept = false;
    verdict.refusal = "it did not finish loading within the " + DescribeMilliseconds(left) + " left of the " +
                      DescribeMilliseconds(restore->GetAllowance()) +
                      " that the module trials of one restore share";
  }
  if (kept) {
    std::lock_guard guard(verdicts.lock);
    verdicts.byFile[key] = verdict;
  }
  return verdict.refusal;
}

std::uint64_t GetModuleTrialCount() {
  return g_trials.load(std::memory_order_relaxed);
}

}  // namespace LinuxSpecifics
