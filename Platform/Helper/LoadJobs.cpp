// The helper's trial loads of native modules: the loader maps the file, binds
// it and runs its initialisers in a child, as the process would in itself,
// with the child's standard error as its text (the loader's assertions are
// written there) and the crash signals at their default actions.

#include <Platform/Helper/HelperJobs.h>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace Helper {
namespace {

using namespace LinuxSpecifics;

struct SIdentity {
  std::uint64_t device = 0, inode = 0, size = 0, seconds = 0, nanoseconds = 0;
};

bool SameFile(const struct stat& status, const SIdentity& identity) {
  return static_cast<std::uint64_t>(status.st_dev) == identity.device &&
         static_cast<std::uint64_t>(status.st_ino) == identity.inode &&
         static_cast<std::uint64_t>(status.st_size) == identity.size &&
         static_cast<std::uint64_t>(status.st_mtim.tv_sec) == identity.seconds &&
         static_cast<std::uint64_t>(status.st_mtim.tv_nsec) == identity.nanoseconds;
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
  const bool byPath = reader.Number() != 0;
  const std::string path(reader.Text());
  if (reader.Failed() || path.empty()) {
    plan.answer = Answer(kHelperFailed, "a damaged request");
    return plan;
  }
  plan.answerNow = false;
  plan.errorsToText = true;
  plan.crashesBySignal = true;
  plan.work = [mode, identity, byPath, path](std::string& text) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
      return Refuse(text, std::string("its trial load could not open it (") + std::strerror(errno) + ")");
    struct stat status {};
    if (fstat(fd, &status) != 0 || !SameFile(status, identity))
      return Refuse(text, "it changed before its trial load");
    const std::string name = byPath ? path : "/proc/self/fd/" + std::to_string(fd);
    const bool stackWasExecutable = StackIsExecutable();
    const TObjects before = LoadedObjects(false);
    if (dlopen(name.c_str(), mode) == nullptr) {
      const char* error = dlerror();
      std::string why = error ? error : "the loader refused it";
      // The loader names the module by the name it was opened by.
      if (why.rfind(name, 0) == 0) why = path + why.substr(name.size());
      return Refuse(text, "ld.so: " + why);
    }
    std::string asker;
    for (const auto& object : LoadedObjects(true))
      if (!before.count(object)) {
        asker = object.second;
        break;
      }
    if (asker.empty() && (stackWasExecutable || !StackIsExecutable())) return kJobSucceeded;
    if (asker.empty()) return Refuse(text, "its load made the stack executable");
    if (asker == name) return Refuse(text, "it asks for an executable stack");
    return Refuse(text, "a library it needs asks for an executable stack (" + asker + ")");
  };
  return plan;
}

}  // namespace Helper
