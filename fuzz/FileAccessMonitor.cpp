// The C library's file calls are replaced by definitions that judge the path
// and then call the C library's own (found with dlsym(RTLD_NEXT)). The
// fortified inline wrappers of the C library's headers would clash with them.
#undef _FORTIFY_SOURCE

#include "FileAccessMonitor.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace OmberFuzz {
namespace {

// One set of rules for the whole process, on every thread. Null means that no monitor is alive and
// that calls pass unjudged.
std::atomic<CFileAccessRules const*> gRules{nullptr};
// Set while a call is judged, so that what the judging does itself is not.
thread_local bool tJudging = false;

// Readable without being listed in the rules, unless a forbidden folder covers the path.
char const* const kSystemFolders[] = {"/usr", "/etc", "/proc",  "/sys", "/dev",
                                      "/var", "/lib", "/lib64", "/run"};

// The character after the prefix must be a slash, so "/usr" covers "/usr" itself and "/usr/lib"
// but not "/usrlocal". Both arguments are compared as text and so must be resolved beforehand.
bool IsBelow(std::string const& path, std::string const& folder) {
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

bool IsBelowAny(std::string const& path, std::vector<std::string> const& folders) {
  for (std::string const& folder : folders)
    if (IsBelow(path, folder)) return true;
  return false;
}

// Gives an empty string when the path cannot be resolved, for instance because it does not exist
// yet; callers use that as the sign to fall back. The buffer comes from realpath's own allocation
// and is freed here.
std::string RealPath(std::string const& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string result(real);
  std::free(real);
  return result;
}

// The absolute real path that `path` (relative to `folder`) names, or would
// name once made.
std::string Resolve(int folder, char const* path) {
  std::string full;
  if (path[0] == '/') {
    full = path;
  } else {
    char base[PATH_MAX];
    if (folder == AT_FDCWD) {
      if (getcwd(base, sizeof base) == nullptr) return path;
    } else {
      // A relative path given with a folder descriptor starts at that folder, whose path the
      // kernel shows as a link. readlink writes no terminator, hence the byte kept free for it.
      std::string const link = "/proc/self/fd/" + std::to_string(folder);
      ssize_t const length = readlink(link.c_str(), base, sizeof base - 1);
      if (length < 0) return path;
      base[length] = '\0';
    }
    full = std::string(base) + "/" + path;
  }
  std::string real = RealPath(full);
  if (!real.empty()) return real;
  // A file about to be made has no real path, but its folder may. With /tmp/link pointing to
  // /data, "/tmp/link/new" becomes "/data/new", so a link cannot hide where the file lands. If the
  // folder is missing too, the path is only tidied as text.
  std::filesystem::path const normal = std::filesystem::path(full).lexically_normal();
  std::string const parent = RealPath(normal.parent_path().string());
  if (parent.empty()) return normal.string();
  return parent + "/" + normal.filename().string();
}

// Where libFuzzer writes its artifacts: the folder and file name prefix, and an exact path.
std::string gArtifactFolder;
std::string gArtifactName;
std::string gExactArtifact;

// Tells whether a resolved path is one that libFuzzer itself would write. With the prefix
// "out/skin-", "skin-crash-12" directly in out matches, while "skin-notes" and "skin-crash-a/b" do
// not. Until AllowFuzzerArtifacts has run, the names are empty and nothing matches.
bool IsFuzzerArtifact(std::string const& real) {
  if (!gExactArtifact.empty() && real == gExactArtifact) return true;
  if (gArtifactFolder.empty() || real.compare(0, gArtifactFolder.size() + 1, gArtifactFolder + "/") != 0)
    return false;
  std::string const name = real.substr(gArtifactFolder.size() + 1);
  if (name.compare(0, gArtifactName.size(), gArtifactName) != 0) return false;
  std::string const rest = name.substr(gArtifactName.size());
  for (char const* kind : {"crash-", "timeout-", "oom-", "leak-", "slow-unit-"})
    if (rest.compare(0, std::strlen(kind), kind) == 0 && rest.find('/') == std::string::npos) return true;
  return false;
}

// Ends the process if the rules do not allow the call, and returns otherwise. It must run before
// the real call, so that a refused one leaves no trace on disk. A null or empty path is passed
// over and left for the C library to answer.
void Judge(int folder, char const* path, bool write, char const* call) {
  CFileAccessRules const* rules = gRules.load(std::memory_order_acquire);
  if (rules == nullptr || path == nullptr || *path == '\0' || tJudging) return;
  tJudging = true;
  std::string const real = Resolve(folder, path);
  // Writable folders may be read as well. A forbidden folder inside a writable or readable one
  // wins over it.
  bool allowed = !IsBelowAny(real, rules->forbidden) && IsBelowAny(real, rules->writable);
  if (!allowed && !write && !IsBelowAny(real, rules->forbidden)) {
    allowed = IsBelowAny(real, rules->readable);
    for (char const* system : kSystemFolders) allowed = allowed || IsBelow(real, system);
    // The X libraries read the display's authority file, which a test runner
    // may keep anywhere (xvfb-run keeps it in a temporary folder).
    char const* xauthority = std::getenv("XAUTHORITY");
    if (!allowed && xauthority != nullptr && *xauthority != '\0') allowed = real == RealPath(xauthority);
  }
  // These two exceptions look at the path alone, so they also hold below a forbidden folder:
  // devices such as /dev/null, and the fuzzer's own artifacts.
  if (!allowed && write && IsBelow(real, "/dev")) allowed = true;
  if (!allowed && write && IsFuzzerArtifact(real)) allowed = true;
  // Cleared before the abort, so file calls that this thread makes while the process goes down are
  // judged again. libFuzzer saves the crashing input at that point, which is why its artifacts
  // need their exception.
  tJudging = false;
  if (allowed) return;
  std::fprintf(stderr, "file access outside the allowed folders: %s(\"%s\") for %s, real path %s\n", call,
               path, write ? "writing" : "reading", real.c_str());
  std::abort();
}

// O_RDONLY is zero and cannot be tested as a bit, so the access mode is masked out and compared.
// O_RDONLY with O_CREAT or O_TRUNC still counts as writing, since it can make or empty a file.
bool WritesFlags(int flags) {
  return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0;
}

// "r" and "rb" read; "w", "a" and "r+" write.
bool WritesMode(char const* mode) {
  return mode != nullptr && std::strpbrk(mode, "wa+") != nullptr;
}

// The cast is unchecked, so F must match the C function's signature exactly. Looking the name up
// normally could find the replacement in this file, which would then call itself without end.
template <class F>
F Real(char const* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

mode_t ModeArgument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

// Takes the artifact options from the fuzzer's command line; a later option of the same name
// replaces an earlier one. The results are plain strings that Judge reads without a lock, so call
// this before other threads use files.
void AllowFuzzerArtifacts(int argc, char** argv) {
  std::string prefix;
  for (int i = 1; i < argc; ++i) {
    std::string const argument = argv[i] != nullptr ? argv[i] : "";
    if (argument.rfind("-artifact_prefix=", 0) == 0) prefix = argument.substr(17);
    if (argument.rfind("-exact_artifact_path=", 0) == 0)
      gExactArtifact = Resolve(AT_FDCWD, argument.substr(21).c_str());
  }
  // The prefix is a folder and the start of a file name: "out/" or "out/skin-".
  std::filesystem::path const full =
      std::filesystem::absolute(prefix.empty() ? std::string("x") : prefix + "x");
  // The added "x" gives the path a file name even when the prefix ends in a slash, and is then
  // taken off again. "out/" gives "x" and leaves an empty name; "out/skin-" gives "skin-x" and
  // leaves "skin-".
  gArtifactName = full.filename().string();
  gArtifactName.pop_back();
  std::string const folder = RealPath(full.parent_path().string());
  gArtifactFolder = folder.empty() ? full.parent_path().string() : folder;
}

// Judge compares real paths, so the rule folders are resolved once here; one named through a
// symbolic link would otherwise match nothing. A folder that does not exist yet is kept as
// written.
CFileAccessMonitor::CFileAccessMonitor(CFileAccessRules rules) {
  auto* resolved = new CFileAccessRules;
  for (auto [from, to] :
       {std::pair{&rules.readable, &resolved->readable}, std::pair{&rules.writable, &resolved->writable},
        std::pair{&rules.forbidden, &resolved->forbidden}})
    for (std::string const& folder : *from) {
      std::string const real = RealPath(folder);
      to->push_back(real.empty() ? folder : real);
    }
  // Stored only once the lists are filled. The release pairs with the acquire in Judge, so a
  // thread that sees the pointer also sees the full lists.
  gRules.store(resolved, std::memory_order_release);
}

// Takes the rules out before freeing them; later calls find null and go through unjudged.
CFileAccessMonitor::~CFileAccessMonitor() {
  delete gRules.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace OmberFuzz

using OmberFuzz::Judge;
using OmberFuzz::Real;
using OmberFuzz::WritesFlags;
using OmberFuzz::WritesMode;

extern "C" {

// The pattern for the calls below: judge first, look up the C library's function once on the first
// call, then forward the arguments and the result unchanged.
int open(char const* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t const mode = OmberFuzz::ModeArgument(flags, arguments);
  va_end(arguments);
  Judge(AT_FDCWD, path, WritesFlags(flags), "open");
  static auto const real = Real<int (*)(char const*, int, ...)>("open");
  // The C library ignores the mode unless the flags make a file, so it can be handed on each time.
  return real(path, flags, mode);
}

// Programs built for 64-bit file offsets may call this name instead of open, so it needs its own
// replacement.
int open64(char const* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t const mode = OmberFuzz::ModeArgument(flags, arguments);
  va_end(arguments);
  Judge(AT_FDCWD, path, WritesFlags(flags), "open64");
  static auto const real = Real<int (*)(char const*, int, ...)>("open64");
  return real(path, flags, mode);
}

int openat(int folder, char const* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t const mode = OmberFuzz::ModeArgument(flags, arguments);
  va_end(arguments);
  // The descriptor goes along, because a relative path means something else under another folder.
  Judge(folder, path, WritesFlags(flags), "openat");
  static auto const real = Real<int (*)(int, char const*, int, ...)>("openat");
  return real(folder, path, flags, mode);
}

int openat64(int folder, char const* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t const mode = OmberFuzz::ModeArgument(flags, arguments);
  va_end(arguments);
  Judge(folder, path, WritesFlags(flags), "openat64");
  static auto const real = Real<int (*)(int, char const*, int, ...)>("openat64");
  return real(folder, path, flags, mode);
}

// The C library's fopen opens the file internally, not through the open above, so it has to be
// judged here.
FILE* fopen(char const* path, char const* mode) {
  Judge(AT_FDCWD, path, WritesMode(mode), "fopen");
  static auto const real = Real<FILE* (*)(char const*, char const*)>("fopen");
  return real(path, mode);
}

FILE* fopen64(char const* path, char const* mode) {
  Judge(AT_FDCWD, path, WritesMode(mode), "fopen64");
  static auto const real = Real<FILE* (*)(char const*, char const*)>("fopen64");
  return real(path, mode);
}

FILE* freopen(char const* path, char const* mode, FILE* stream) {
  // A null path, which asks only for a new mode on the open stream, is not judged.
  Judge(AT_FDCWD, path, WritesMode(mode), "freopen");
  static auto const real = Real<FILE* (*)(char const*, char const*, FILE*)>("freopen");
  return real(path, mode, stream);
}

int creat(char const* path, mode_t mode) {
  Judge(AT_FDCWD, path, true, "creat");
  static auto const real = Real<int (*)(char const*, mode_t)>("creat");
  return real(path, mode);
}

int mkdir(char const* path, mode_t mode) {
  Judge(AT_FDCWD, path, true, "mkdir");
  static auto const real = Real<int (*)(char const*, mode_t)>("mkdir");
  return real(path, mode);
}

int rename(char const* from, char const* to) {
  // Both ends change: the old name disappears and a file at the new one is replaced.
  Judge(AT_FDCWD, from, true, "rename");
  Judge(AT_FDCWD, to, true, "rename");
  static auto const real = Real<int (*)(char const*, char const*)>("rename");
  return real(from, to);
}

int unlink(char const* path) {
  Judge(AT_FDCWD, path, true, "unlink");
  static auto const real = Real<int (*)(char const*)>("unlink");
  return real(path);
}

int unlinkat(int folder, char const* path, int flags) {
  Judge(folder, path, true, "unlinkat");
  static auto const real = Real<int (*)(int, char const*, int)>("unlinkat");
  return real(folder, path, flags);
}

int remove(char const* path) {
  Judge(AT_FDCWD, path, true, "remove");
  static auto const real = Real<int (*)(char const*)>("remove");
  return real(path);
}

int rmdir(char const* path) {
  Judge(AT_FDCWD, path, true, "rmdir");
  static auto const real = Real<int (*)(char const*)>("rmdir");
  return real(path);
}

int symlink(char const* target, char const* path) {
  // Only the link's own place is judged. The target is mere text here, and later opens through the
  // link are judged by the real path they reach.
  Judge(AT_FDCWD, path, true, "symlink");
  static auto const real = Real<int (*)(char const*, char const*)>("symlink");
  return real(target, path);
}

int link(char const* from, char const* to) {
  // The existing file counts as written too, since the new name gives a second way to change its
  // content.
  Judge(AT_FDCWD, from, true, "link");
  Judge(AT_FDCWD, to, true, "link");
  static auto const real = Real<int (*)(char const*, char const*)>("link");
  return real(from, to);
}

int truncate(char const* path, off_t length) {
  Judge(AT_FDCWD, path, true, "truncate");
  static auto const real = Real<int (*)(char const*, off_t)>("truncate");
  return real(path, length);
}

DIR* opendir(char const* path) {
  // Listing a folder counts as reading it.
  Judge(AT_FDCWD, path, false, "opendir");
  static auto const real = Real<DIR* (*)(char const*)>("opendir");
  return real(path);
}

}  // extern "C"
