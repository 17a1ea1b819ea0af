#pragma once
// Commands, a timer provider and an invoker that tests drive by hand.

#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>
#include <Omber/System/ThreadInvoker.h>
#include <Omber/System/TimerProvider.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace Omber::System::Testing {

// Runs a function; counts its own deletion when given a counter.
class CFunctionCommand : public virtual Core::ICommand {
 public:
  explicit CFunctionCommand(std::function<void()> function, std::atomic<int>* deletions = nullptr)
      : function_(std::move(function)), deletions_(deletions) {}
  ~CFunctionCommand() override {
    if (deletions_ != nullptr) ++*deletions_;
  }
  void Execute() override { function_(); }

 private:
  std::function<void()> function_;
  std::atomic<int>* deletions_;
};

// A timer provider whose timers tick only when the test says so.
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
  int PeriodOf(Core::ICommand* command) const {
    auto found = timers_.find(command);
    return found == timers_.end() ? -1 : found->second;
  }
  size_t Count() const { return timers_.size(); }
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

// An invoker whose posted commands run only when the test runs them; posts
// may come from any thread. InvokeAndWait runs at once.
class CManualInvoker : public virtual IThreadInvoker {
 public:
  ~CManualInvoker() override { Discard(); }
  bool InvokeAndWait(Core::ICommand& command, Core::EOwnership ownership) override {
    command.Execute();
    if (ownership == Core::kOwned) delete &command;
    return true;
  }
  bool InvokeLater(Core::ICommand& command, Core::EOwnership ownership) override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      queue_.push_back(std::make_unique<Core::TOwnership<Core::ICommand>>(&command, ownership));
      ++posts_;
    }
    posted_.notify_all();
    return true;
  }
  bool IsCurrentThread() const override { return true; }

  size_t Pending() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return queue_.size();
  }
  int Posts() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return posts_;
  }
  // Runs what is queued now (and what those commands post), in order.
  int RunAll() {
    int ran = 0;
    for (;;) {
      std::unique_ptr<Core::TOwnership<Core::ICommand>> next;
      {
        std::lock_guard<std::mutex> guard(mutex_);
        if (queue_.empty()) return ran;
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      next->pointer->Execute();
      ++ran;
    }
  }
  void Discard() {
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.clear();
  }
  // Waits (on the real clock, with a generous limit) until `count` posts have been made.
  void WaitForPosts(int count) {
    std::unique_lock<std::mutex> guard(mutex_);
    ASSERT_TRUE(posted_.wait_for(guard, std::chrono::seconds(20), [&] { return posts_ >= count; }))
        << "only " << posts_ << " posts";
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::unique_ptr<Core::TOwnership<Core::ICommand>>> queue_;
  int posts_ = 0;
};

}  // namespace Omber::System::Testing
