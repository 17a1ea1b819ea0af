#pragma once
// CScriptCompileTrial: a compile of script text tried first in the helper
// process (Platform/HelperProcess.h), so that whatever the script library
// does with a text (crash, loop, grow) happens there and not in the process.
//
// The helper holds script engines configured from the interface that the
// process's engine registered (AngelScript's WriteConfigToStream, sent once
// per configuration) and the process's modules as the process holds them
// (their sections and the functions the process compiled into them after
// the build; sent with a module's trial, or again when the helper asks), and
// compiles each text in a fresh child of its own (a fork of the small
// helper, never of the process) against that module alone, as the process
// compiles it, bounded by
//   - processor time: the allowance given (an interval timer on the child's
//     processor clock, and RLIMIT_CPU one second above it as the backstop);
//   - address space: RLIMIT_AS at what the helper maps plus
//     kAddressAllowance (not applied in sanitized builds, whose allocator
//     reserves its own regions beyond any such figure);
//   - a wall deadline, kept by the helper, at kWallFactor times the
//     processor allowance plus kWallSlack; the process waits that long, or
//     what its work has left if that is less, plus the helper's wait slack
//     (kHelperWaitSlack) for the answer, or half of what a run has left of
//     its budget if that is less (a run keeps the rest, whatever the
//     helper does), and a helper that does not answer by its deadline is
//     stopped and started again at the next trial.
// A text is accepted only when its compile there finished without error:
// one that ended with errors is refused with the compile's own messages,
// which are the process's report (the process does not compile it again).
// One whose compile made a text longer than the script library formats
// safely (it formats a text past 1 KiB from arguments it has used up, and
// crashes) is refused too: the helper's copy formats it whole and says how
// long it was.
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
#include <vector>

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
    // The functions compiled into the module after its build, in their
    // order, each as its section name, line offset and text (fields of a
    // helper message); null or empty: none. They only grow under one module
    // key: the helper compiles those it has not seen into the module it
    // built.
    const std::string* moduleFunctions = nullptr;
    std::uint64_t moduleKey = 0;
    // A snippet: its section name, line offset and text; null for a module.
    const std::string* function = nullptr;
    std::string section;
    int lineOffset = 0;
    // An address inside the asking object's code (where the helper is
    // looked for first).
    const void* codeAddress = nullptr;
    // What the asking work or run has left of its time: the wait for the
    // answer ends then (plus the helper's wait slack, unless `leftIsWall`: a
    // run's wall budget) whatever the trial's own deadline.
    std::chrono::nanoseconds left = LinuxSpecifics::kHelperNoLimit;
    bool leftIsWall = false;
  };

  // How far a verdict holds for later trials of the same text.
  enum EVerdict {
    // The compile finished without error: its messages are the process's
    // compile's.
    kAccepted,
    // The text's own fault (compile errors, a text the library cannot
    // format, a crash, the address space, a stray exit): always refused.
    kRefusedText,
    // The processor allowance ran out: refused under that allowance or less.
    kRefusedProcessor,
    // No verdict of the text (the helper lost, not started, stopped, a wall
    // deadline passed while the machine was busy): refused this time only.
    kRefusedNow,
  };

  // A message of the trial's compile, as the library gave it.
  struct SMessage {
    // asEMsgType.
    int type = 0;
    std::string section;
    int row = 0;
    int column = 0;
    std::string text;
  };

  struct SOutcome {
    EVerdict verdict = kRefusedNow;
    // Why the trial refused the text ("the compile needs more than 2000 ms
    // of processor time"), empty when accepted and when the compile ended
    // with errors (its messages say why).
    std::string refusal;
    // The compile's messages, when it ended by itself in the helper.
    std::vector<SMessage> messages;
    // The helper's processor time for the text (its child's and its own).
    std::chrono::nanoseconds processor{0};
    // The round trip.
    std::chrono::nanoseconds wall{0};
  };

  // Tries `text` with `processor` as its allowance of processor time.
  static SOutcome Run(const SText& text, std::chrono::nanoseconds processor);

  // Whether the address-space limit is applied in this build.
  static bool LimitsAddressSpace();

  // Adds a function compiled into a module after its build to `functions`
  // (SText::moduleFunctions).
  static void AddModuleFunction(std::string& functions, const std::string& section, int lineOffset,
                                const std::string& code);

  // A new module key, never given before in this process.
  static std::uint64_t NewModuleKey();
  // The key of an engine's configuration text.
  static std::uint64_t KeyOf(const std::string& configuration);
};

}  // namespace Omber::AngelScriptEngine
