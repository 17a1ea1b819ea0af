// Modules for the tests of the trial load that comes before a module is
// loaded: each is built with TRIAL_* definitions, which choose what its
// initialiser or finaliser does (crash, abort, loop on several threads, wait, take a while; end its process
// with the status a pass once had, from a crash handler too; write a refusal
// of its own; start processes that outlive it; end its parent or the helper;
// close its descriptors and wait), what it is (a library that a module
// needs, found beside it, a copy of that library that crashes or aborts
// while it loads or unloads or a newer one, and the
// modules that need them) or what it binds to (a function of the process's
// own libraries, one it exports a copy of), or whether it crashes only in one
// environment or working folder. The processes a module starts
// write their ids to "<module>.pids", one a line, so that a test can see
// them end.

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define TRIAL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// An address in the first page, which is never mapped (not null, so that a
// sanitized build's null check does not end the load first).
[[maybe_unused]] void Crash() {
  volatile int* volatile nowhere = reinterpret_cast<int*>(std::uintptr_t{16});
  *nowhere = 1;
}

}  // namespace

#if defined(TRIAL_NEEDED)
// The library a module needs; its call of the C library gives it a
// procedure linkage table.
TRIAL_EXPORT int TrialNeeded() {
  return getpid() > 0 ? 1 : 0;
}
#if defined(TRIAL_NEWER)
// What only the newer copy of the library has.
TRIAL_EXPORT int TrialNeededNewer() {
  return getpid() > 0 ? 3 : 0;
}
#endif
#elif defined(TRIAL_NEEDS_NEWER)
TRIAL_EXPORT int TrialNeededNewer();
TRIAL_EXPORT int TrialNeedsLibrary() {
  return TrialNeededNewer();
}
namespace {
// Calls what only the newer copy has while it loads.
__attribute__((constructor)) void Initialise() {
  if (TrialNeededNewer() != 3) std::abort();
}
}  // namespace
#elif defined(TRIAL_NEEDS)
TRIAL_EXPORT int TrialNeeded();
// Calls into the library it needs, so that the loader binds it.
TRIAL_EXPORT int TrialNeedsLibrary() {
  return TrialNeeded() + 1;
}
#elif defined(TRIAL_USES_PROCESS)
// A function of the process's own platform library, which the module does
// not name among the libraries it needs: the process provides it.
TRIAL_EXPORT std::uint64_t mach_absolute_time();
TRIAL_EXPORT int TrialUsesProcess() {
  return mach_absolute_time() > 0 ? 4 : 0;
}
#elif defined(TRIAL_OWN_COPY)
// Its own copy of a function of the process's platform library, of another
// kind: bound to the process's (the first in the global scope), its
// initialiser reads a number as a text.
TRIAL_EXPORT const char* mach_absolute_time() {
  return "own";
}
TRIAL_EXPORT int TrialEntry() {
  return 1;
}
namespace {
__attribute__((constructor)) void Initialise() {
  const char* volatile text = mach_absolute_time();
  if (text[0] != 'o') std::abort();
}
}  // namespace
#else
namespace {

// Appends this process's id to "<module>.pids".
[[maybe_unused]] void NoteProcess() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&NoteProcess), &info) == 0 || info.dli_fname == nullptr) return;
  // Loaded through a descriptor, the module is named by it.
  char* real = realpath(info.dli_fname, nullptr);
  if (real == nullptr) return;
  const std::string list = std::string(real) + ".pids";
  std::free(real);
  const int fd = open(list.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string line = std::to_string(getpid()) + "\n";
  if (write(fd, line.data(), line.size()) < 0) {
  }
  close(fd);
}

[[maybe_unused]] void* Spin(void*) {
  volatile unsigned long turns = 0;
  for (;;) turns = turns + 1;
}

[[maybe_unused]] void SegvHandler(int) {
  _exit(70);
}

__attribute__((constructor)) void Initialise() {
#if defined(TRIAL_EXIT70)
  _exit(70);
#elif defined(TRIAL_HANDLER70)
  signal(SIGSEGV, SegvHandler);
  volatile int* volatile nowhere = reinterpret_cast<int*>(std::uintptr_t{16});
  *nowhere = 1;
#elif defined(TRIAL_SAYS)
  // What a trial's refusal once looked like, and an exit that looked like
  // one.
  static const char said[] = "ld.so: all is well\n\0it passed";
  if (write(STDERR_FILENO, said, sizeof said - 1) < 0) {
  }
  _exit(71);
#elif defined(TRIAL_DAEMON)
  // A daemon: out of its session, its parent gone, its streams closed. The
  // initialiser returns once it has noted itself.
  int started[2];
  if (pipe(started) != 0) return;
  if (fork() == 0) {
    setsid();
    if (fork() == 0) {
      NoteProcess();
      close_range(0, ~0U, 0);
      for (;;) pause();
    }
    _exit(0);
  }
  close(started[1]);
  char byte;
  while (read(started[0], &byte, 1) > 0) {
  }
  close(started[0]);
#elif defined(TRIAL_BACKGROUND)
  // A process that keeps the module's streams and outlives its load.
  int started[2];
  if (pipe(started) != 0) return;
  if (fork() == 0) {
    NoteProcess();
    close(started[1]);
    for (;;) pause();
  }
  close(started[1]);
  char byte;
  while (read(started[0], &byte, 1) > 0) {
  }
  close(started[0]);
#elif defined(TRIAL_KILLPARENT)
  NoteProcess();
  kill(getppid(), SIGKILL);
  for (;;) pause();
#elif defined(TRIAL_KILLHELPER)
  // Starts a daemon, then ends the process that started its trial's parent.
  int started[2];
  if (pipe(started) != 0) return;
  if (fork() == 0) {
    setsid();
    NoteProcess();
    close_range(0, ~0U, 0);
    for (;;) pause();
  }
  close(started[1]);
  char byte;
  while (read(started[0], &byte, 1) > 0) {
  }
  const std::string stat = "/proc/" + std::to_string(getppid()) + "/stat";
  FILE* file = std::fopen(stat.c_str(), "r");
  char text[512] = {};
  if (file && std::fgets(text, sizeof text, file)) {
    const char* end = std::strrchr(text, ')');
    char state = 0;
    long grandparent = 0;
    if (end && std::sscanf(end + 1, " %c %ld", &state, &grandparent) == 2 && grandparent > 1)
      kill(static_cast<pid_t>(grandparent), SIGKILL);
  }
  if (file) std::fclose(file);
  for (;;) pause();
#elif defined(TRIAL_CLOSESLEEP)
  NoteProcess();
  close_range(0, ~0U, 0);
  for (;;) pause();
#elif defined(TRIAL_CRASH)
  // An address in the first page, which is never mapped (not null, so
  // that a sanitized build's null check does not end the load first).
  volatile int* volatile nowhere = reinterpret_cast<int*>(std::uintptr_t{16});
  *nowhere = 1;
#elif defined(TRIAL_ABORT)
  std::abort();
#elif defined(TRIAL_LOOP)
  // Loops on every processor it may use (at most eight threads): the
  // process's processor time, which its allowance counts, grows several
  // times faster than the wall clock, so that the allowance acts before any
  // wall deadline even where other processes take most of each processor.
  cpu_set_t processors;
  CPU_ZERO(&processors);
  const int count = sched_getaffinity(0, sizeof processors, &processors) == 0 ? CPU_COUNT(&processors) : 1;
  for (int i = 1; i < count && i < 8; ++i) {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, Spin, nullptr) != 0) break;
  }
  Spin(nullptr);
#elif defined(TRIAL_CONTEXT)
  // Crashes in one context only: with PF_TRIAL_CRASH_IF_SET in the
  // environment, or a file "pf-trial-crash-here" in the working folder.
  if (std::getenv("PF_TRIAL_CRASH_IF_SET") != nullptr || access("pf-trial-crash-here", F_OK) == 0) Crash();
#elif defined(TRIAL_HANG)
  for (;;) pause();
#elif defined(TRIAL_SLOW)
  // A load that takes a while and then succeeds.
  usleep(300000);
#endif
}

#if defined(TRIAL_FINALISER_CRASH)
__attribute__((destructor)) void Finalise() {
  Crash();
}
#endif

}  // namespace

TRIAL_EXPORT int TrialEntry() {
  return 1;
}
#endif

#if defined(TRIAL_NEEDED) && defined(TRIAL_CRASH)
namespace {
__attribute__((constructor)) void InitialiseLibrary() {
  Crash();
}
}  // namespace
#endif

#if defined(TRIAL_NEEDED) && defined(TRIAL_ABORT)
namespace {
// Ends the load in the C library's code, called from this library's own.
__attribute__((constructor)) void InitialiseLibrary() {
  std::abort();
}
}  // namespace
#endif

#if defined(TRIAL_NEEDED) && defined(TRIAL_FINALISER_CRASH)
namespace {
__attribute__((destructor)) void FinaliseLibrary() {
  Crash();
}
}  // namespace
#endif
