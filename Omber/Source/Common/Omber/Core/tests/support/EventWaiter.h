#pragma once
// Test helper: waits for a notification of an event that another thread
// delivers (a message loop, a worker). Notifications on the waiting thread
// (the one that built the waiter) are not counted, so that a test can change
// the same value itself meanwhile.

#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Omber::Core::Testing {

class CEventWaiter : public ICommand {
 public:
  explicit CEventWaiter(IEventProvider& event) : event_(event) { event_.AddListener(*this); }
  ~CEventWaiter() override { event_.RemoveListener(*this); }
  CEventWaiter(const CEventWaiter&) = delete;
  CEventWaiter& operator=(const CEventWaiter&) = delete;

  void Execute() override {
    if (std::this_thread::get_id() == waiter_) return;
    {
      std::lock_guard<std::mutex> guard(lock_);
      ++count_;
    }
    changed_.notify_all();
  }
  // Until `count` notifications from other threads have arrived; false when
  // they do not within the timeout (a failure, never an expected outcome).
  bool Wait(int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, timeout, [&] { return count_ >= count; });
  }

 private:
  IEventProvider& event_;
  const std::thread::id waiter_ = std::this_thread::get_id();
  std::mutex lock_;
  std::condition_variable changed_;
  int count_ = 0;
};

}  // namespace Omber::Core::Testing
