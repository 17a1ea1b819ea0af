#include <Omber/System/Event.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using Omber::System::CEvent;
using Omber::System::CWaitableEvent;

namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

TEST(Event, SignaledManualEventReleasesEveryWaitUntilUnSignal) {
  CEvent event(true);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(event.Wait(-1));
  EXPECT_TRUE(event.UnSignal());
  // A timed wait on the clear event times out, which still reports true.
  EXPECT_TRUE(event.Wait(0));
}

TEST(Event, SignalReleasesEveryWaiter) {
  CEvent event(false);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      EXPECT_TRUE(event.Wait(-1));
      ++released;
    });
  }
  EXPECT_TRUE(event.Signal());
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(released.load(), 4);
  // The flag stays set for later waiters.
  EXPECT_TRUE(event.Wait(-1));
}

TEST(Event, TimedWaitOnClearEventLastsAtLeastItsTimeOut) {
  const CEvent event(false);
  const auto start = Clock::now();
  EXPECT_TRUE(event.Wait(30));
  EXPECT_GE(MillisecondsSince(start), 30);
}

TEST(WaitableEvent, SignalsDoNotAccumulate) {
  CWaitableEvent event(false);
  event.Signal();
  event.Signal();
  EXPECT_TRUE(event.Wait(-1));  // consumes the one set state
  // The second signal was not counted: the next wait runs to its time-out.
  const auto start = Clock::now();
  EXPECT_TRUE(event.Wait(20));
  EXPECT_GE(MillisecondsSince(start), 20);
}

TEST(WaitableEvent, OneSignalReleasesExactlyOneOfTwoWaiters) {
  CWaitableEvent event(false);
  CWaitableEvent released(false);
  std::atomic<int> count{0};
  auto wait = [&] {
    event.Wait(-1);
    ++count;
    released.Signal();
  };
  std::thread a(wait), b(wait);
  event.Signal();
  released.Wait(-1);
  EXPECT_EQ(count.load(), 1);
  // A second signal releases the other one.
  event.Signal();
  a.join();
  b.join();
  EXPECT_EQ(count.load(), 2);
}

TEST(WaitableEvent, ReleasedTimedWaitClearsTheFlag) {
  CWaitableEvent event(false);
  std::thread signaller([&] { event.Signal(); });
  EXPECT_TRUE(event.Wait(10000));
  signaller.join();
  // The flag was consumed: a 0 ms wait times out instead of finding it set.
  const auto start = Clock::now();
  EXPECT_TRUE(event.Wait(20));
  EXPECT_GE(MillisecondsSince(start), 20);
}

TEST(WaitableEvent, ConstructedSetReleasesOneWaitAtOnce) {
  CWaitableEvent event(true);
  EXPECT_TRUE(event.Wait(-1));
  const auto start = Clock::now();
  EXPECT_TRUE(event.Wait(20));
  EXPECT_GE(MillisecondsSince(start), 20);
}

TEST(WaitableEvent, EveryOfManySignalsConsumedOnce) {
  // Ping-pong between two threads: each Signal is consumed by exactly one Wait.
  CWaitableEvent ping(false), pong(false);
  constexpr int kRounds = 2000;
  std::thread partner([&] {
    for (int i = 0; i < kRounds; ++i) {
      ping.Wait(-1);
      pong.Signal();
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    ping.Signal();
    pong.Wait(-1);
  }
  partner.join();
}
