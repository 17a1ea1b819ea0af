#pragma once
// A thread invoker that tests drive by hand: InvokeAndWait runs the command at
// once on the calling thread; InvokeLater queues it (from any thread) until the
// test runs the queue. IsCurrentThread answers what the test sets (false
// unless set).

#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>
#include <Omber/System/ThreadInvoker.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace Omber::System::Testing {

class CManualInvoker : public virtual IThreadInvoker {
 public:
  ~CManualInvoker() override { Discard(); }
  bool InvokeAndWait(Core::ICommand& command, Core::EOwnership ownership) override {
    ++waits_;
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
  bool IsCurrentThread() const override { return current_; }
  void SetIsCurrentThread(bool current) { current_ = current; }

  size_t GetPendingCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return queue_.size();
  }
  int GetPostCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return posts_;
  }
  int GetWaitCount() const { return waits_; }

  // Runs what is queued now (and what those commands post), in order; owned
  // commands are deleted after they ran. Returns how many ran.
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
  // Drops what is queued without running it (owned commands are deleted).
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
  std::atomic<int> waits_{0};
  std::atomic<bool> current_{false};
};

}  // namespace Omber::System::Testing
