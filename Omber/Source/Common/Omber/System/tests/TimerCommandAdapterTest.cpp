/*
 * Tests an adapter that turns calls to Execute into a pending request, which the next timer tick
 * answers by running the wrapped command. The manual provider ticks only when told to, so each
 * test decides exactly which requests fall between two ticks.
 */
#include <Omber/System/TimerCommandAdapter.h>

#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Omber::Core::kNotOwned;
using Omber::Core::kOwned;
using Omber::Core::Testing::CFunctionCommand;
using Omber::System::CTimerCommandAdapter;
using Omber::System::Testing::CManualTimerProvider;

TEST(TimerCommandAdapter, ManyExecutionsBetweenTicksRunTheCommandOnce) {
  CManualTimerProvider provider;
  int runs = 0;
  CFunctionCommand command([&] { ++runs; });
  CTimerCommandAdapter adapter(provider, command, kNotOwned);
  EXPECT_EQ(provider.PeriodOf(provider.Only()), 50);

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 250; ++i) adapter.Execute();
    });
  }
  // Joining first puts all 1000 requests (4 threads of 250) before the tick. The command runs from
  // TickAll on this thread, so runs can be a plain int.
  for (auto& thread : threads) thread.join();
  provider.TickAll();
  EXPECT_EQ(runs, 1);
  provider.TickAll();
  EXPECT_EQ(runs, 1);  // nothing asked since
}

TEST(TimerCommandAdapter, PausedAdapterKeepsTheRequestForLater) {
  CManualTimerProvider provider;
  int runs = 0;
  CFunctionCommand command([&] { ++runs; });
  CTimerCommandAdapter adapter(provider, command, kNotOwned);
  adapter.Pause(true);
  EXPECT_TRUE(adapter.IsPaused());
  adapter.Execute();
  provider.TickAll();
  EXPECT_EQ(runs, 0);
  adapter.Pause(false);
  provider.TickAll();
  EXPECT_EQ(runs, 1);
}

TEST(TimerCommandAdapter, RefreshTimeReplacesTheTimerAndTheDestructorCleansUp) {
  CManualTimerProvider provider;
  std::atomic<int> deletions{0};
  {
    CTimerCommandAdapter adapter(provider, *new CFunctionCommand([] {}, &deletions), kOwned);
    adapter.SetRefreshTime(20);
    EXPECT_EQ(adapter.GetRefreshTime(), 20);
    EXPECT_EQ(provider.PeriodOf(provider.Only()), 20);
    // The one kill so far belongs to the first timer, with period 50; the one with period 20 goes
    // at the end of the scope, along with the owned command.
    EXPECT_EQ(provider.GetKillCount(), 1);
  }
  EXPECT_EQ(provider.GetTimerCount(), 0u);
  EXPECT_EQ(deletions.load(), 1);
}
