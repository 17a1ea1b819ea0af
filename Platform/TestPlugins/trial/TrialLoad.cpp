// Modules for the tests of the trial load that comes before a module is
// loaded: each is built with one TRIAL_* definition, which chooses what its
// initialiser does (crash, abort, loop, wait, take a while) or what it is (a library that a
// module needs, found beside it, and that module).

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#define TRIAL_EXPORT extern "C" __attribute__((visibility("default")))

#if defined(TRIAL_NEEDED)
// The library a module needs; its call of the C library gives it a
// procedure linkage table.
TRIAL_EXPORT int TrialNeeded() {
  return getpid() > 0 ? 1 : 0;
}
#elif defined(TRIAL_NEEDS)
TRIAL_EXPORT int TrialNeeded();
// Calls into the library it needs, so that the loader binds it.
TRIAL_EXPORT int TrialNeedsLibrary() {
  return TrialNeeded() + 1;
}
#else
namespace {

__attribute__((constructor)) void Initialise() {
#if defined(TRIAL_CRASH)
  // An address in the first page, which is never mapped (not null, so
  // that a sanitized build's null check does not end the load first).
  volatile int* volatile nowhere = reinterpret_cast<int*>(std::uintptr_t{16});
  *nowhere = 1;
#elif defined(TRIAL_ABORT)
  std::abort();
#elif defined(TRIAL_LOOP)
  volatile unsigned long turns = 0;
  for (;;) turns = turns + 1;
#elif defined(TRIAL_HANG)
  for (;;) pause();
#elif defined(TRIAL_SLOW)
  // A load that takes a while and then succeeds.
  usleep(300000);
#endif
}

}  // namespace

TRIAL_EXPORT int TrialEntry() {
  return 1;
}
#endif
