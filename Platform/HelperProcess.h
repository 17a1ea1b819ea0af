#pragma once
// The helper process: a small executable of the project ("omber-helper")
// where work that a library may crash, stall or grow on (a script compile, a
// native module's first load) is tried before the process does it itself.
// The helper does each piece of work in a child of its own under limits
// (processor time, address space, a wall deadline), so whatever the library
// does there ends that child, and answers how it ended.
//
// The process never forks for it: copying the page tables of a host that
// holds gigabytes takes tens of milliseconds a GiB while the host's memory
// map is held, and every other thread (the audio thread) stalls at its next
// page fault. A helper is started the first time it is needed, with
// posix_spawn (no copy of the page tables), every signal at its default and
// none blocked, its standard streams on /dev/null, no descriptor of the
// process but its own socket, and the process's environment less what would
// run code in it (LD_PRELOAD, LD_AUDIT); what a module's load needs
// (LD_LIBRARY_PATH) stays. It ends when the process ends (its socket closes)
// or when it is stopped; the process learns of its end from its sockets,
// never by waiting for children, so a host's SIGCHLD settings change nothing.
//
// Where it is found (FindHelperExecutable): beside the object whose code
// asks (a plug-in module in its bundle), else beside the process's program
// (the installed program's folder), else, only for a program that runs from
// the build tree itself, the build's own helper. A module's trial load looks
// beside the module first (an exported bundle's own helper). One helper runs
// per helper file that is asked for.
//
// Each thread that asks talks to the helper over a connection of its own
// (a socket pair whose far end travels to the helper), so threads never wait
// for each other's work; no lock is held while a thread waits for its
// answer or while a helper starts and greets (the other askers wait for
// that start within their own time). A connection belongs to the process
// that made it: a child forked without exec drops its parent's helper and
// connections (pthread_atfork, and the owner's process id checked) and
// starts a helper of its own.
//
// Waits: a request waits for its answer until it is due (the job's own
// deadline plus kHelperWaitSlack) or until the time its caller has left
// plus kHelperWaitSlack, whichever comes first. A helper that is past an
// answer's due time or answers what cannot be read is stopped (with
// everything it runs) and started again at the next request; a caller whose
// own time ran out only drops its connection (which ends its job there). A
// helper lost while a request is in hand (it ended, or it is stopped by
// SIGSTOP, which a waiting thread looks for every 50 ms) is started again
// and the request sent once more before it fails. A start that fails for a
// passing reason (no process could be made, it ended or did not greet in
// time) is tried again after a short backoff (kHelperStartBackoff, doubling
// to a second); a helper file that is missing, not executable or of another
// build is refused, without a start, until the file changes.
//
// Thread: any. Not real-time safe: a request writes to and reads from a
// socket and may start the helper.

#include <Platform/BuildSlowdown.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace LinuxSpecifics {

constexpr const char* kHelperName = "omber-helper";

struct SHelperAnswer {
  // True when the helper answered: `message` is its answer.
  bool answered = false;
  std::string message;
  // Why there is no answer ("the helper /path/omber-helper could not be
  // started (No such file or directory)", "the helper ended before it
  // answered", "the helper did not answer within 2000 ms"), empty when it
  // answered.
  std::string failure;
  // The wall time from the request to its answer.
  std::chrono::nanoseconds wall{0};
  // The helper was lost with the request in hand and it was sent again.
  bool resent = false;
};

// The time a helper's answer may take past its job's deadline or past what
// its caller has left (plain build; twice that in sanitized builds).
constexpr std::chrono::milliseconds kHelperWaitSlack{400 * (kBuildSlowdown > 1 ? 2 : 1)};
// The first wait before a failed start is tried again.
constexpr std::chrono::milliseconds kHelperStartBackoff{20};
// The longest a starting helper may take to greet.
constexpr std::chrono::seconds kHelperGreetingWait{2 * kBuildSlowdown};
// What a caller with no time limit of its own has left.
constexpr std::chrono::nanoseconds kHelperNoLimit = std::chrono::hours(24);

// Sends `request` (a message of HelperMessage.h) and waits for the answer
// until `due` has passed (the job's deadline: the helper must have answered
// by then plus kHelperWaitSlack) or until `left` has (what the caller has
// left of its own time), plus kHelperWaitSlack. `codeAddress` is an address
// inside the asking object's code: the helper is looked for from that
// object's folder (FindHelperExecutable). A helper lost with the request in
// hand is started again and the request sent once more, unless `resend` is
// false (a piece of work of several requests that already sent one again).
SHelperAnswer AskHelper(const std::string& request, std::chrono::nanoseconds due, const void* codeAddress,
                        std::chrono::nanoseconds left = kHelperNoLimit, bool resend = true);
// The same with the helper executable `helper` (an absolute path).
SHelperAnswer AskHelperAt(const std::string& helper, const std::string& request, std::chrono::nanoseconds due,
                          std::chrono::nanoseconds left = kHelperNoLimit, bool resend = true);

// A number never given before in this process, whichever copy of the code
// asks (the keys of what a process keeps in the helper).
std::uint64_t NewHelperKey();

// Makes the next `count` helper starts of the process fail as a process
// limit reached would (EAGAIN), for the tests of the retry.
void FailHelperStarts(int count);

// The process id of the helper last asked, 0 when it does not run (tests).
pid_t GetHelperProcessId();

// The path of the helper executable that would be started for an object
// whose code holds `codeAddress`; empty when none is found.
std::string FindHelperExecutable(const void* codeAddress);
// Where FindHelperExecutable looks, in its order (for messages).
std::string DescribeHelperPlaces(const void* codeAddress);

// The name of a signal ("SIGSEGV"), or "signal N" for one without a name.
std::string SignalName(int signal);

// A time in whole milliseconds, as the helper's refusals say it ("500 ms").
std::string DescribeMilliseconds(std::chrono::nanoseconds time);

// ---- Trial loads of native modules ------------------------------------------
// Before the process loads a native module (OpenModuleFile, LinuxSpecifics.h)
// the helper loads the very file in a child of its own, as the process will:
// the same dlopen mode, the libraries it needs loaded and every initialiser
// run there. The child opens the path itself and refuses a file whose
// identity (device, inode, size, modification time) is not the one the
// process checked; it loads the file through that descriptor (or by its
// path when its library path says $ORIGIN), and refuses a load that made
// the stack executable (a library it needs asks for one, and the loader
// would make every thread's stack in the host executable for the rest of
// the process). Its limits, plain build's figures, the time ones scaled by
// kBuildSlowdown (BuildSlowdown.h) in sanitized builds:
//   - processor time kModuleTrialProcessor (an interval timer on the
//     child's processor clock, RLIMIT_CPU a second above it): some tens of
//     times what the largest real plug-ins take to load;
//   - a wall deadline kModuleTrialWall, kept by the helper;
//   - address space: what the helper maps plus kModuleTrialAddress (not in
//     sanitized builds, whose allocator reserves its own regions).
// The helper that tries it is the one beside the module (an exported
// bundle's own), else the one found for the code that asks; the process
// waits for the answer until the wall deadline plus kHelperWaitSlack.
// The verdict is kept per file identity and dlopen mode until the file
// changes: a file that loaded is loaded again without a trial, and one that
// crashed the child (a signal, an exit of its own, its processor time spent)
// or passed its wall deadline is refused again without one (so a state that
// names one slow module in many places waits for it once). What says
// nothing of the file is kept for no later load: the helper lost or not
// started, a refusal by the loader or of an executable stack (they depend on
// the libraries beside it, which may be mended).
constexpr std::chrono::milliseconds kModuleTrialProcessor{2000};
constexpr std::chrono::milliseconds kModuleTrialWall{5000};
constexpr long long kModuleTrialAddress = 4LL << 30;

struct SModuleTrialLimits {
  std::chrono::nanoseconds processor = kModuleTrialProcessor * kBuildSlowdown;
  std::chrono::nanoseconds wall = kModuleTrialWall * kBuildSlowdown;
};

// Tries the load of the module file open at `fd` (named `path`; loaded by
// that path when `byPath`) with dlopen `mode`, the helper looked for beside
// the object whose code holds `codeAddress`. "" when it loaded in the
// child; else why it is refused: "the module stopped its loading process by
// signal 11 (SIGSEGV)", "... with exit status 127 (its output:
// "Inconsistency detected by ld.so: ...")" (the last line the child wrote to
// its standard error, quoted as the module's output), "ld.so:
// " and the loader's error, "a library it needs asks for an executable stack
// (/path/libx.so)", "it did not finish loading within 5000 ms", "it did not
// finish loading within 2000 ms of processor time", or "it could not be
// tried before its load (" and the helper's failure ")": a helper that
// cannot be started or is lost refuses the module, which is never loaded
// unchecked.
std::string TryModuleLoad(int fd, const std::string& path, int mode, bool byPath, const void* codeAddress,
                          const SModuleTrialLimits& limits = {});

// How many trial loads this process has asked the helper for (tests).
std::uint64_t GetModuleTrialCount();

}  // namespace LinuxSpecifics
