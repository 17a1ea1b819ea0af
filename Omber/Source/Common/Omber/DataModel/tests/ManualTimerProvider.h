#pragma once
// A timer provider for tests: Tick runs every timer once, on the calling
// thread; periods are recorded, nothing is timed.

#include <Omber/Core/Command.h>
#include <Omber/System/TimerProvider.h>

#include <algorithm>
#include <map>
#include <vector>

namespace Omber::DataModel::Testing {

class CManualTimerProvider : public System::ITimerProvider {
 public:
  void SetTimer(int milliseconds, Core::ICommand* command) override {
    if (command != nullptr) periods_[command] = milliseconds;
  }
  void KillTimer(Core::ICommand* command, bool deleteCommand) override {
    periods_.erase(command);
    if (deleteCommand) delete command;
  }
  void Tick() {
    std::vector<Core::ICommand*> commands;
    for (auto& [command, period] : periods_) commands.push_back(command);
    for (Core::ICommand* command : commands)
      if (periods_.count(command) != 0) command->Execute();
  }
  size_t GetTimerCount() const { return periods_.size(); }
  // The period of the only timer, or -1.
  int GetPeriod() const { return periods_.size() == 1 ? periods_.begin()->second : -1; }

 private:
  std::map<Core::ICommand*, int> periods_;
};

}  // namespace Omber::DataModel::Testing
