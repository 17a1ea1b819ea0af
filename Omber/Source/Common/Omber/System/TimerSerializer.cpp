#include <Omber/System/TimerSerializer.h>

#include <algorithm>
#include <numeric>

namespace Omber::System {

namespace {

int GreatestCommonDivisor(int a, int b) {
  const int result = std::gcd(a, b);
  return result == 0 ? 10 : result;
}

}  // namespace

CTimerSerializer::CTimerSerializer(ITimerProvider& provider, bool enabled)
    : nextEntry_(entries_.end()), provider_(&provider), enabled_(enabled) {}

CTimerSerializer::~CTimerSerializer() = default;

int CTimerSerializer::RoundPeriod(int milliseconds) {
  return 10 * ((std::max(milliseconds, 10) + 9) / 10);
}

void CTimerSerializer::SetTimer(int milliseconds, Core::ICommand* command) {
  // An entry without a command would have nothing to run on its tick.
  if (command == nullptr) return;
  const int period = RoundPeriod(milliseconds);
  entries_.push_back(Entry{command, 0, period});
  ChangeBase(basePeriod_ == -1 ? period : GreatestCommonDivisor(basePeriod_, period));
}

void CTimerSerializer::KillTimer(Core::ICommand* command, bool deleteCommand) {
  if (command == nullptr) return;
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& entry) { return entry.command == command; });
  if (found != entries_.end()) {
    if (found == nextEntry_) ++nextEntry_;
    entries_.erase(found);
  }
  if (deleteCommand) delete command;
  if (entries_.empty()) {
    provider_->KillTimer(this, false);
    basePeriod_ = -1;
    return;
  }
  int base = entries_.front().period;
  for (const Entry& entry : entries_) base = GreatestCommonDivisor(base, entry.period);
  ChangeBase(std::max(base, 10));
}

void CTimerSerializer::ChangeBase(int basePeriod) {
  if (basePeriod == basePeriod_) return;
  basePeriod_ = basePeriod;
  if (enabled_) {
    // Setting the base timer again with the new period.
    Enable(false);
    Enable(true);
  }
}

void CTimerSerializer::Enable(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_ && basePeriod_ != -1) {
    provider_->SetTimer(basePeriod_, this);
  } else {
    provider_->KillTimer(this, false);
  }
  enableChangedEvent_.Notify();
}

void CTimerSerializer::SetTimerProvider(ITimerProvider& provider) {
  const bool wasEnabled = enabled_;
  Enable(false);
  provider_ = &provider;
  Enable(wasEnabled);
}

void CTimerSerializer::SynchronizeTimers() {
  for (Entry& entry : entries_) entry.elapsed = 0;
}

void CTimerSerializer::Execute() {
  // nextEntry_ is read again after every callback: a callback may kill the
  // entry that follows it, which then does not run on this tick.
  nextEntry_ = entries_.begin();
  while (nextEntry_ != entries_.end()) {
    Entry& entry = *nextEntry_;
    ++nextEntry_;
    entry.elapsed += basePeriod_;
    if (entry.elapsed >= entry.period) {
      entry.elapsed = 0;
      entry.command->Execute();  // may remove `entry`; it is not touched again
    }
  }
}

}  // namespace Omber::System
