#pragma once
// CScriptCompileTrial: a compile of script text tried first in the helper
// process (Platform/HelperProcess.h), so that whatever the script library
// does with a text (crash, loop, grow) happens there and not in the process.
//
// The helper holds script engines configured from the interface that the
// process's engine registered (AngelScript's WriteConfigToStream, sent once
// per configuration) and the texts of the process's modules (sent with a
// module's trial, or again when the helper asks), and compiles each text in a
// fresh child of its own (a fork of the small helper, never of the process),
// bounded by
//   - processor time: the allowance given (an interval timer on the child's
//     processor clock, and RLIMIT_CPU one second above it as the backstop);
//   - address space: RLIMIT_AS at what the helper maps plus
//     kAddressAllowance (not applied in sanitized builds, whose allocator
//     reserves its own regions beyond any such figure);
//   - a wall deadline, kept by the helper, at kWallFactor times the
//     processor allowance plus kWallSlack; the process waits that long, or
//     what its work or run has left if that is less, plus the helper's wait
//     slack (kHelperWaitSlack) for the answer, and a helper that does not
//     answer by its deadline is stopped and started again at the next trial.
// Nothing of a script runs in the helper: its engines run no initialiser.
// No thread of the process but the one that waits for the answer is held:
// no lock, no copy of the page tables.
//
// Cost: a round trip to the helper and the compile there (about a
// millisecond for a snippet; a module's build once more), and the first time
// an engine's configuration is tried, its interface (some tens of KiB).
//
// Thread: any; Run blocks the calling thread until the answer. Not
// real-time safe.

#include <Platform/HelperProcess.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace Omber::AngelScriptEngine {

class CScriptCompileTrial {
 public:
  // The allowance of a compile made for no work (a DSP script's load): what
  // the first compile of a skin's load gets (half of its second), several
  // times what the largest text the bounds accept costs.
  static constexpr std::chrono::milliseconds kDefaultProcessorTime{500};
  static constexpr long long kAddressAllowance = 256LL << 20;
  static constexpr int kWallFactor = 4;
  static constexpr std::chrono::milliseconds kWallSlack{500};

  // What is tried: a module's build, or a snippet compiled against a module.
  struct SText {
    // The engine's registered interface (WriteConfigToStream) and its key.
    const std::string* configuration = nullptr;
    std::uint64_t configurationKey = 0;
    // The module's sections (name, NUL, text, NUL, ...) and a key of this
    // process for that text (never used for another text); 0 with an empty
    // text: an empty module.
    const std::string* moduleText = nullptr;
    std::uint64_t moduleKey = 0;
    // A snippet: its section name, line offset and text; null for a module.
    const std::string* function = nullptr;
    std::string section;
    int lineOffset = 0;
    // An address inside the asking object's code (where the helper is
    // looked for first).
    const void* codeAddress = nullptr;
    // What the asking work or run has left of its time: the wait for the
    // answer ends then (plus the helper's wait slack) whatever the trial's
    // own deadline.
    std::chrono::nanoseconds left = LinuxSpecifics::kHelperNoLimit;
  };

  // How far a verdict holds for later trials of the same text.
  enum EVerdict {
    // The compile ended by itself: its messages are the process's compile's.
    kAccepted,
    // The text's own fault (a crash, the address space, a stray exit):
    // always refused.
    kRefusedText,
    // The processor allowance ran out: refused under that allowance or less.
    kRefusedProcessor,
    // No verdict of the text (the helper lost, not started, stopped, a wall
    // deadline passed while the machine was busy): refused this time only.
    kRefusedNow,
  };

  struct SOutcome {
    EVerdict verdict = kRefusedNow;
    // Why the trial refused the text ("the compile needs more than 2000 ms
    // of processor time"), empty when accepted.
    std::string refusal;
    // The helper's processor time for the text (its child's and its own).
    std::chrono::nanoseconds processor{0};
    // The round trip.
    std::chrono::nanoseconds wall{0};
  };

  // Tries `text` with `processor` as its allowance of processor time.
  static SOutcome Run(const SText& text, std::chrono::nanoseconds processor);

  // Whether the address-space limit is applied in this build.
  static bool LimitsAddressSpace();

  // A new module key, never given before in this process.
  static std::uint64_t NewModuleKey();
  // The key of an engine's configuration text.
  static std::uint64_t KeyOf(const std::string& configuration);
};

}  // namespace Omber::AngelScriptEngine
