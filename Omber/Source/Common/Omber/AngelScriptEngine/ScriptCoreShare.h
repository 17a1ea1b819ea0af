#pragma once
// CScriptCoreShare: the processor time that the runs of one engine (a skin's
// scripts on the GUI's thread) took over the last second, so that together
// they take at most kPercent of a core over any second.
//
// The second is kept as kSlots slots of the steady clock; a run's processor
// time (its thread's, CLOCK_THREAD_CPUTIME_ID) is charged to the slot in
// which it ended, and every slot that overlaps the last second counts, so
// that the figure is never less than what the runs of any second took.
//
// Thread: one thread at a time (the engine's). Real-time safe: no
// allocation, no lock.

#include <chrono>
#include <cstdint>

namespace Omber::AngelScriptEngine {

class CScriptCoreShare {
 public:
  static constexpr int kPercent = 25;
  static constexpr std::chrono::nanoseconds kWindow = std::chrono::seconds(1);
  static constexpr int kSlots = 20;

  // The processor time the runs may still take in the second that ends at
  // `now` (steady nanoseconds); zero when they have taken their share.
  std::uint64_t GetAvailable(std::uint64_t now) const;
  // Charges the processor time of a run that ended at `now`.
  void Charge(std::uint64_t now, std::uint64_t processorTime);

 private:
  static constexpr std::uint64_t kSlotLength = static_cast<std::uint64_t>(kWindow.count()) / kSlots;

  // The slot's number (its start divided by kSlotLength) and its time.
  std::uint64_t number_[kSlots] = {};
  std::uint64_t spent_[kSlots] = {};
};

}  // namespace Omber::AngelScriptEngine
