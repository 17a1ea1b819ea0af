#pragma once
// A timer provider whose timers tick only when the test says so, on the
// calling thread; periods are recorded, nothing is timed.

#include <Omber/Core/Command.h>
#include <Omber/System/TimerProvider.h>

#include <gtest/gtest.h>

#include <map>

namespace Omber::System::Testing {

class CManualTimerProvider : public virtual ITimerProvider {
 public:
  void SetTimer(int milliseconds, Core::ICommand* command) override {
    timers_[command] = milliseconds;
    ++setCount_;
  }
  void KillTimer(Core::ICommand* command, bool deleteCommand) override {
    timers_.erase(command);
    ++killCount_;
    if (deleteCommand) delete command;
  }
  bool Has(Core::ICommand* command) const { return timers_.count(command) != 0; }
  // The period of the command's timer, or -1 when it has none.
  int PeriodOf(Core::ICommand* command) const {
    auto found = timers_.find(command);
    return found == timers_.end() ? -1 : found->second;
  }
  // The period of the only timer, or -1 when there is not exactly one.
  int GetPeriod() const { return timers_.size() == 1 ? timers_.begin()->second : -1; }
  size_t GetTimerCount() const { return timers_.size(); }
  int GetSetCount() const { return setCount_; }
  int GetKillCount() const { return killCount_; }
  // The only timer; fails the test when there is not exactly one.
  Core::ICommand* Only() const {
    EXPECT_EQ(timers_.size(), 1u);
    return timers_.empty() ? nullptr : timers_.begin()->first;
  }
  void Tick(Core::ICommand* command) {
    ASSERT_TRUE(Has(command));
    command->Execute();
  }
  // Runs every timer once; a timer killed by an earlier one does not run.
  void TickAll() {
    auto timers = timers_;
    for (auto& entry : timers) {
      if (Has(entry.first)) entry.first->Execute();
    }
  }

 private:
  std::map<Core::ICommand*, int> timers_;
  int setCount_ = 0;
  int killCount_ = 0;
};

}  // namespace Omber::System::Testing
