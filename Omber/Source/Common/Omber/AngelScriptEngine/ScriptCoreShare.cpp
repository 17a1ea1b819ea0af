#include <Omber/AngelScriptEngine/ScriptCoreShare.h>

namespace Omber::AngelScriptEngine {

std::uint64_t CScriptCoreShare::GetAvailable(std::uint64_t now) const {
  const std::uint64_t current = now / kSlotLength;
  std::uint64_t spent = 0;
  // The slots of the last kSlots numbers, the current one included, cover
  // the last second and at most one slot more.
  for (int i = 0; i < kSlots; ++i)
    if (number_[i] + kSlots > current && number_[i] <= current) spent += spent_[i];
  const std::uint64_t share = static_cast<std::uint64_t>(kWindow.count()) / 100 * kPercent;
  return spent >= share ? 0 : share - spent;
}

void CScriptCoreShare::Charge(std::uint64_t now, std::uint64_t processorTime) {
  const std::uint64_t number = now / kSlotLength;
  const int slot = static_cast<int>(number % kSlots);
  if (number_[slot] != number) {
    number_[slot] = number;
    spent_[slot] = 0;
  }
  spent_[slot] += processorTime;
}

}  // namespace Omber::AngelScriptEngine
