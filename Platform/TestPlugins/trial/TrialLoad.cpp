// Modules for the tests of the trial load that comes before a module is
// loaded: each is built with TRIAL_* definitions, which choose what its
// initialiser or finaliser does (crash, abort, loop, wait), what it is (a
// library that a module needs, found beside it, a newer copy of that library,
// and the modules that need them) or what it binds to (a function of the
// process's own libraries, one it exports a copy of).

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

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

__attribute__((constructor)) void Initialise() {
#if defined(TRIAL_CRASH)
  Crash();
#elif defined(TRIAL_ABORT)
  std::abort();
#elif defined(TRIAL_LOOP)
  volatile unsigned long turns = 0;
  for (;;) turns = turns + 1;
#elif defined(TRIAL_HANG)
  for (;;) pause();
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
