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
// page fault. The helper is started once per process, the first time it is
// needed, with posix_spawn (no copy of the page tables), every signal at its
// default and none blocked, its standard streams on /dev/null and no
// descriptor of the process but its own socket. It is found beside the
// object whose code asks first (a plug-in module in its bundle), else in the
// build's bin folder. It ends when the process ends (its socket closes) or
// when it is stopped; the process learns of its end from its sockets, never
// by waiting for children, so a host's SIGCHLD settings change nothing.
//
// Each thread that asks talks to the helper over a connection of its own
// (a socket pair whose far end travels to the helper), so threads never wait
// for each other's work; no lock is held while a thread waits for its
// answer. A helper that ends, stalls past an answer's deadline or answers
// what cannot be read is stopped (with everything it runs) and started again
// at the next request; the requests it had in hand fail.
//
// Thread: any. Not real-time safe: a request writes to and reads from a
// socket and may start the helper.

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
};

// Sends `request` (a message of HelperMessage.h) and waits at most `wait`
// for the answer. `codeAddress` is an address inside the asking object's
// code: the helper is looked for in that object's folder first.
SHelperAnswer AskHelper(const std::string& request, std::chrono::nanoseconds wait, const void* codeAddress);

// A number never given before in this process, whichever copy of the code
// asks (the keys of what a process keeps in the helper).
std::uint64_t NewHelperKey();

// The running helper's process id, 0 when none runs (tests).
pid_t GetHelperProcessId();

// The path of the helper executable that would be started for an object
// whose code holds `codeAddress`; empty when none is found.
std::string FindHelperExecutable(const void* codeAddress);

}  // namespace LinuxSpecifics
