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
// (plus kHelperWaitSlack, unless the caller's time is a wall budget of its
// own), whichever comes first. A helper that is past an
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
#include <memory>
#include <string>
#include <vector>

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
// left of its own time), plus kHelperWaitSlack (a processor budget, which
// the wait does not spend; see AskHelperWithin for a wall budget). `codeAddress` is an address
// inside the asking object's code: the helper is looked for from that
// object's folder (FindHelperExecutable). A helper lost with the request in
// hand is started again and the request sent once more, unless `resend` is
// false (a piece of work of several requests that already sent one again).
SHelperAnswer AskHelper(const std::string& request, std::chrono::nanoseconds due, const void* codeAddress,
                        std::chrono::nanoseconds left = kHelperNoLimit, bool resend = true);
// The same for a caller whose `left` is a wall budget of its own (a run's time budget): the wait
// ends when `left` has passed, without the slack.
SHelperAnswer AskHelperWithin(const std::string& request, std::chrono::nanoseconds due,
                              const void* codeAddress, std::chrono::nanoseconds left, bool resend = true);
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

// The process's environment as a helper starts from it and as a module's
// trial runs in it: every variable but LD_PRELOAD and LD_AUDIT, which would
// run code in the helper and in every job it forks (the libraries they name
// are loaded in a trial as the process's global scope, not by the loader).
std::vector<std::string> HelperEnvironment();

// The path of the helper executable that would be started for an object
// whose code holds `codeAddress`; empty when none is found.
std::string FindHelperExecutable(const void* codeAddress);
// Where FindHelperExecutable looks, in its order (for messages); a place
// that holds a file of the helper's name that is not an executable file says
// so (DescribeHelperPlace), for such a helper is there but cannot be used.
std::string DescribeHelperPlaces(const void* codeAddress);
std::string DescribeHelperPlace(const std::string& path);

// The name of a signal ("SIGSEGV"), or "signal N" for one without a name.
std::string SignalName(int signal);

// A time in whole milliseconds, as the helper's refusals say it ("500 ms").
std::string DescribeMilliseconds(std::chrono::nanoseconds time);

// ---- Trial loads of native modules ------------------------------------------
// Before the process loads a native module (OpenModuleFile, LinuxSpecifics.h)
// the helper loads the very file in a child of its own, as the process will:
// the objects of the process's global scope loaded first, in their order
// (RTLD_GLOBAL), so that the module's symbols bind to what they will bind to
// in the process; the same dlopen mode; the libraries it needs loaded, every
// initialiser run there and, at its unload, every finaliser. The child opens
// the process's own descriptor of the file (/proc/PID/fd/N; the path when
// the process's descriptors cannot be opened) and refuses a file whose
// identity (device, inode, size, modification and change times) is not the
// one the process checked; it loads the file through that descriptor, or,
// when its library path says $ORIGIN, by the name the process will load it
// by (OpenModuleFile: links to the descriptors, so that $ORIGIN is the
// file's folder whatever is renamed meanwhile). It refuses a load
// that made the stack executable (a library it needs asks for one, and the
// loader would make every thread's stack in the host executable for the
// rest of the process). Its limits, plain build's figures, the time ones
// scaled by kBuildSlowdown (BuildSlowdown.h) in sanitized builds:
//   - processor time kModuleTrialProcessor (an interval timer on the
//     child's processor clock, RLIMIT_CPU a second above it): some tens of
//     times what the largest real plug-ins take to load;
//   - a wall deadline kModuleTrialWall, kept by the helper;
//   - address space: what the helper maps, what the module's loaded
//     segments reserve (a zero-filled segment of any size is reserved, not
//     touched) plus kModuleTrialAddress (not in sanitized builds, whose
//     allocator reserves its own regions); a loader's refusal for want of
//     address space says it was the trial's.
// The helper that tries it is the one beside the module (an exported
// bundle's own), else the one found for the code that asks; the process
// waits for the answer until the wall deadline plus kHelperWaitSlack.
// The verdict is kept per file identity, dlopen mode and global scope, with
// the identities of the files the trial's load brought in beside the module
// (the libraries it needs): while they all stay the same, a file that loaded
// is loaded again without a trial, and one that crashed the child (a signal,
// its processor time spent) is refused again without one; a library
// replaced, rewritten or mended since is tried again. One that passed its
// wall deadline is refused again without one too (so a state that names one
// slow module in many places waits for it once). What says nothing of the
// file is kept for no later load: the helper lost or not started, an exit of
// the child (the loader's assertions), a refusal by the loader or of an
// executable stack (they depend on the libraries beside it, which may be
// mended).
constexpr std::chrono::milliseconds kModuleTrialProcessor{2000};
constexpr std::chrono::milliseconds kModuleTrialWall{5000};
constexpr long long kModuleTrialAddress = 4LL << 30;

struct SModuleTrialLimits {
  std::chrono::nanoseconds processor = kModuleTrialProcessor * kBuildSlowdown;
  std::chrono::nanoseconds wall = kModuleTrialWall * kBuildSlowdown;
};

// Tries the load of the module file open at `fd` (named `path`) with dlopen
// `mode`, the helper looked for beside the object whose code holds
// `codeAddress`. `loadName` is the name the process will load it by when
// that is not its descriptor's ("" otherwise): a module whose library path
// says $ORIGIN is loaded by a name whose folder, `loadFolder`, stands for
// the module's folder, and the trial loads it by that name too. "" when it
// loaded in the child; else why it is refused: "the module stopped its
// loading process by signal 11 (SIGSEGV)", "... with exit status 127 (its
// output: "Inconsistency detected by ld.so: ...")" (the last line the child
// wrote to its standard error, quoted as the module's output), "ld.so: " and
// the loader's error, "a library it needs
// asks for an executable stack (/path/libx.so)", "it did not finish loading
// within 5000 ms", "it did not finish loading within 2000 ms of processor
// time", or "it could not be tried before its load (" and the helper's
// failure ")": a helper that cannot be started or is lost refuses the
// module, which is never loaded unchecked. The descriptor and what the name
// leads through stay the caller's and must stay open until it returns.
std::string TryModuleLoad(int fd, const std::string& path, const std::string& loadName,
                          const std::string& loadFolder, int mode, const void* codeAddress,
                          const SModuleTrialLimits& limits = {});

// How many trial loads this process has asked the helper for (tests).
std::uint64_t GetModuleTrialCount();

// ---- One restore's trials ----------------------------------------------------
// The module trials of one restore (a state's or preset's hosted plug-in
// slots, a skin's slots loaded together, one host run's planning) share one
// allowance of wall time, kModuleTrialRestoreWall (scaled by kBuildSlowdown),
// so that a restore of many slow modules ends within it whatever their
// number. Each trial started while a restore runs on the calling thread is
// charged its wall time (from the request to the answer) and may wait at
// most what the allowance has left (its own wall limit when less): one cut
// short there is refused with "it did not finish loading within the N ms
// left of the M ms that the module trials of one restore share", which is
// kept for no later load (it says nothing of the file); once the allowance
// is spent, the trials that remain are refused at once, without asking the
// helper: "it was not tried before its load: the module trials of this
// restore spent the M ms they share before its turn (/path/x.so)". A verdict kept from an
// earlier trial (a pass, a crash, a wall limit of its own reached) is given
// whatever the allowance has left and costs it nothing, so modules that
// loaded before load again and a slow module named in many slots is waited
// for once.
//
// A restore is a scope: CModuleTrialRestore on the thread that restores.
// A restore begun within another one on the same thread joins it (a state
// restore within a host run's planning, a skin's slots within a state
// restore); work of a restore posted to another thread joins it there
// with the handle GetModuleTrialRestore gave.
//
// Thread: any; the allowance may be shared between threads (it is charged
// atomically).
constexpr std::chrono::milliseconds kModuleTrialRestoreWall{8000};

class CModuleTrialAllowance;
using TModuleTrialRestore = std::shared_ptr<CModuleTrialAllowance>;

class CModuleTrialRestore {
 public:
  // Begins a restore on the calling thread with `allowance` for its
  // trials, each under `limits` at most (tests give shorter ones), or joins
  // the one the thread is in already.
  explicit CModuleTrialRestore(std::chrono::nanoseconds allowance = kModuleTrialRestoreWall * kBuildSlowdown,
                               const SModuleTrialLimits& limits = {});
  // Joins `restore` (null: begins a restore of its own, as above).
  explicit CModuleTrialRestore(const TModuleTrialRestore& restore);
  ~CModuleTrialRestore();
  CModuleTrialRestore(const CModuleTrialRestore&) = delete;
  CModuleTrialRestore& operator=(const CModuleTrialRestore&) = delete;

 private:
  TModuleTrialRestore previous_;
};

// The restore the calling thread is in, null when it is in none.
TModuleTrialRestore GetModuleTrialRestore();

}  // namespace LinuxSpecifics
