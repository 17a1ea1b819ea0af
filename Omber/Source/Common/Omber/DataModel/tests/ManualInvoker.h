#pragma once
// A thread invoker for tests: InvokeAndWait runs at once, InvokeLater queues
// until RunPending; IsCurrentThread answers what the test sets.

#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>
#include <Omber/System/ThreadInvoker.h>

#include <deque>
#include <utility>

namespace Omber::DataModel::Testing {

class CManualInvoker : public System::IThreadInvoker {
 public:
  ~CManualInvoker() override { Discard(); }
  bool InvokeAndWait(Core::ICommand& command, Core::EOwnership ownership) override {
    ++waited;
    command.Execute();
    if (ownership == Core::kOwned) delete &command;
    return true;
  }
  bool InvokeLater(Core::ICommand& command, Core::EOwnership ownership) override {
    queue_.emplace_back(&command, ownership);
    return true;
  }
  bool IsCurrentThread() const override { return current; }

  // Runs what was queued, including what the commands queue meanwhile.
  void RunPending() {
    while (!queue_.empty()) {
      auto [command, ownership] = queue_.front();
      queue_.pop_front();
      command->Execute();
      if (ownership == Core::kOwned) delete command;
    }
  }
  void Discard() {
    for (auto& [command, ownership] : queue_)
      if (ownership == Core::kOwned) delete command;
    queue_.clear();
  }
  size_t GetPendingCount() const { return queue_.size(); }

  bool current = false;
  int waited = 0;

 private:
  std::deque<std::pair<Core::ICommand*, Core::EOwnership>> queue_;
};

class CCounter {
 public:
  void Count() { ++count; }
  int count = 0;
};

}  // namespace Omber::DataModel::Testing
