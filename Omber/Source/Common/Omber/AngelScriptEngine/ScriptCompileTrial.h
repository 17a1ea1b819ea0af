#pragma once
// CScriptCompileTrial: a compile of script text tried first in a child
// process, so that whatever the script library does with a text (crash,
// loop, grow) happens to the child and not to the process.
//
// The child is a fork of the calling thread: it holds the same engine, the
// same module and the same sections, compiles them once and ends with
// _exit(), which runs no atexit handler and no destructor and flushes no
// buffer of the parent's. It starts with every signal at its default action
// and none blocked, writes no core file, and is bounded by
//   - processor time: an interval timer on the process's processor clock
//     (SIGPROF) at the allowance, and RLIMIT_CPU one second above it as the
//     backstop;
//   - address space: RLIMIT_AS at what the process maps at the fork plus
//     kAddressAllowance (not applied in sanitized builds, whose allocator
//     reserves its own regions beyond any such figure);
//   - a wall deadline, kept by the parent, at kWallFactor times the
//     processor allowance plus kWallSlack.
// A child that sleeps without using processor time (a lock another thread of
// the process held at the fork stays held in the child) is ended and tried
// once more. Nothing of a script runs in the child: the compile leaves the
// initialisation of globals to the caller (the engine's property to
// initialise them after a build is off).
//
// Cost: one fork, whose copy of the page tables grows with what the process
// has touched (here, loaded: under 1 ms for a small process, 0.12 s for
// 256 MiB, 0.72 s for 2 GiB), and the compile itself once more.
//
// Thread: any; Run blocks the calling thread until the child has ended. Not
// real-time safe.

#include <chrono>
#include <functional>
#include <string>

namespace Omber::AngelScriptEngine {

class CScriptCompileTrial {
 public:
  // What the compile reported to the trial (the child's exit status).
  enum EResult { kCompiled = 70, kNotCompiled = 71, kMemoryRefused = 72 };

  // The allowance of a compile made for no work (a DSP script's load): what
  // the first compile of a skin's load gets (half of its second), several
  // times what the largest text the bounds accept costs.
  static constexpr std::chrono::milliseconds kDefaultProcessorTime{500};
  static constexpr long long kAddressAllowance = 256LL << 20;
  static constexpr int kWallFactor = 4;
  static constexpr std::chrono::milliseconds kWallSlack{500};

  struct SOutcome {
    // True when the child ended by itself with one of the results.
    bool ended = false;
    EResult result = kNotCompiled;
    // Why the trial refused the text ("the compile needs more than 2000 ms
    // of processor time"), empty when it ended.
    std::string refusal;
    // The processor time the child (all its tries) used.
    std::chrono::nanoseconds processor{0};
    std::chrono::nanoseconds wall{0};
    int tries = 0;
  };

  // Runs `compile` in a child under the limits, `processor` being its
  // allowance of processor time; `compile` returns one of the results.
  static SOutcome Run(const std::function<EResult()>& compile, std::chrono::nanoseconds processor);

  // Whether the address-space limit is applied in this build.
  static bool LimitsAddressSpace();
};

}  // namespace Omber::AngelScriptEngine
