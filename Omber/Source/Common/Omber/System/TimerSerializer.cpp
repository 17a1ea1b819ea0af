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
  index_[command].push_back(entries_.insert(entries_.end(), Entry{command, 0, period}));
  ++periods_[period];
  ChangeBase(basePeriod_ == -1 ? period : GreatestCommonDivisor(basePeriod_, period));
}

void CTimerSerializer::KillTimer(Core::ICommand* command, bool deleteCommand) {
  if (command == nullptr) return;
  int removedPeriod = 0;
  if (const auto found = index_.find(command); found != index_.end()) {
    const std::list<Entry>::iterator entry = found->second.front();
    found->second.pop_front();
    if (found->second.empty()) index_.erase(found);
    removedPeriod = entry->period;
    if (entry == nextEntry_) ++nextEntry_;
    entries_.erase(entry);
    if (const auto count = periods_.find(removedPeriod); --count->second > 0)
      removedPeriod = 0;  // the divisor of the periods stays
    else
      periods_.erase(count);
  }
  if (deleteCommand) delete command;
  if (entries_.empty()) {
    provider_->KillTimer(this, false);
    basePeriod_ = -1;
    return;
  }
  if (removedPeriod != 0) ChangeBase(ComputeBase());
}

int CTimerSerializer::ComputeBase() const {
  // The base divides every period left: once the divisor is down to it, the
  // periods not read yet cannot lower it further.
  int base = 0;
  for (const auto& [period, count] : periods_) {
    base = base == 0 ? period : GreatestCommonDivisor(base, period);
    if (base == basePeriod_) break;
  }
  return std::max(base, 10);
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
