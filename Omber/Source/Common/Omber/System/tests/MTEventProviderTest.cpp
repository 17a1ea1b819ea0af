#include <Omber/System/MTEventProvider.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace Omber::System {
namespace {

struct CCounter : Core::ICommand {
  void Execute() override { runs.fetch_add(1, std::memory_order_relaxed); }
  std::atomic<int> runs{0};
};

// Notifications on several threads while other threads add and remove
// listeners: every call is serialised on the provider's lock.
TEST(MTEventProvider, NotifyAddAndRemoveFromManyThreads) {
  CMTEventProvider provider;
  CCounter steady;
  provider.AddListener(steady);
  constexpr int kRounds = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) provider.Notify();
    });
  }
  std::vector<CCounter> transient(3);
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        provider.AddListener(transient[t]);
        Core::ICommand* command = &transient[t];
        provider.RemoveListener(command, false);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(steady.runs, 3 * kRounds);
  EXPECT_TRUE(provider.HasListeners());
  provider.RemoveListener(steady);
  EXPECT_FALSE(provider.HasListeners());
}

// A listener runs under the lock: another thread's AddListener cannot finish
// while the pass runs, and the listener itself may change the list.
TEST(MTEventProvider, ListenersRunUnderTheLock) {
  CMTEventProvider provider;
  std::atomic<bool> passStarted{false};
  std::atomic<bool> addReturned{false};
  std::atomic<bool> addReturnedDuringPass{false};
  CCounter late;

  struct CSlowListener : Core::ICommand {
    void Execute() override {
      started->store(true);
      // The other thread is now blocked in AddListener. Give it time to get
      // through if the pass did not hold the lock.
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
      while (std::chrono::steady_clock::now() < until) {
        if (returned->load()) duringPass->store(true);
        std::this_thread::yield();
      }
      provider->RemoveListener(*this);  // recursive lock on the notifying thread
    }
    std::atomic<bool>* started;
    std::atomic<bool>* returned;
    std::atomic<bool>* duringPass;
    CMTEventProvider* provider;
  } slow;
  slow.started = &passStarted;
  slow.returned = &addReturned;
  slow.duringPass = &addReturnedDuringPass;
  slow.provider = &provider;
  provider.AddListener(slow);

  std::thread adder([&] {
    while (!passStarted) std::this_thread::yield();
    provider.AddListener(late);
    addReturned = true;
  });
  provider.Notify();
  adder.join();
  EXPECT_FALSE(addReturnedDuringPass);
  provider.Notify();
  EXPECT_EQ(late.runs, 1);
  provider.RemoveListener(late);
}

}  // namespace
}  // namespace Omber::System
