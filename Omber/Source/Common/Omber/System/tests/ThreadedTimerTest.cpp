#include <Omber/System/Event.h>
#include <Omber/System/MessageLoop.h>
#include <Omber/System/ThreadedTimer.h>
#include <Omber/System/TimerWithThreadSynchronization.h>

#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/System/tests/support/FakeClock.h>
#include <Omber/System/tests/support/ManualInvoker.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Omber::Core::kNotOwned;
using Omber::Core::Testing::CFunctionCommand;
using Omber::System::CEvent;
using Omber::System::CMessageLoopThread;
using Omber::System::CThreadedTimer;
using Omber::System::CTimerWithThreadSynchronization;
using Omber::System::Testing::CFakeClock;
using Omber::System::Testing::CManualInvoker;
using Omber::System::Testing::CManualTimerProvider;

// ---------------------------------------------------------------------------
// Ticks on a manual provider, callbacks on a manual target thread

TEST(TimerWithThreadSynchronization, BlockedTargetGetsOnePostThenOneEverySeventeenTicks) {
  CManualTimerProvider ticks;
  CManualInvoker target;
  CTimerWithThreadSynchronization timer(ticks, target);
  int runs = 0;
  CFunctionCommand callback([&] { ++runs; });
  timer.SetTimer(10, &callback);
  Omber::Core::ICommand* tick = ticks.Only();

  ticks.Tick(tick);  // posts
  EXPECT_EQ(target.GetPostCount(), 1);
  for (int i = 0; i < 16; ++i) ticks.Tick(tick);  // skipped: the post has not run
  EXPECT_EQ(target.GetPostCount(), 1);
  ticks.Tick(tick);  // the 17th tick after the post posts again
  EXPECT_EQ(target.GetPostCount(), 2);
  for (int i = 0; i < 16; ++i) ticks.Tick(tick);
  EXPECT_EQ(target.GetPostCount(), 2);

  target.RunAll();  // the target wakes: each posted callback runs once
  EXPECT_EQ(runs, 2);
  ticks.Tick(tick);  // a target that keeps up gets one callback per tick
  target.RunAll();
  ticks.Tick(tick);
  target.RunAll();
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(target.GetPostCount(), 4);
  timer.KillTimer(&callback, false);
}

TEST(TimerWithThreadSynchronization, CallbackPostedBeforeTheKillRunsNothing) {
  CManualTimerProvider ticks;
  CManualInvoker target;
  CTimerWithThreadSynchronization timer(ticks, target);
  int runs = 0;
  CFunctionCommand callback([&] { ++runs; });
  timer.SetTimer(10, &callback);
  ticks.TickAll();
  timer.KillTimer(&callback, false);
  EXPECT_EQ(ticks.GetTimerCount(), 0u);  // the adapter was removed (and deleted) at the provider
  target.RunAll();
  EXPECT_EQ(runs, 0);

  // Set again: a callback posted for the old timer does not run for the new one.
  timer.SetTimer(10, &callback);
  ticks.TickAll();
  timer.KillTimer(&callback, false);
  timer.SetTimer(10, &callback);
  target.RunAll();
  EXPECT_EQ(runs, 0);
  timer.KillTimer(&callback, false);
}

TEST(TimerWithThreadSynchronization, SetTimerTwiceKeepsOneTimerWithTheNewPeriod) {
  CManualTimerProvider ticks;
  CManualInvoker target;
  CTimerWithThreadSynchronization timer(ticks, target);
  CFunctionCommand callback([] {});
  timer.SetTimer(10, &callback);
  Omber::Core::ICommand* adapter = ticks.Only();
  timer.SetTimer(40, &callback);
  EXPECT_EQ(ticks.Only(), adapter);
  EXPECT_EQ(ticks.PeriodOf(adapter), 40);
  timer.SetTimer(10, nullptr);  // ignored
  EXPECT_EQ(ticks.GetTimerCount(), 1u);
  timer.KillTimer(&callback, false);
}

TEST(TimerWithThreadSynchronization, DestructionKillsTimersAndNeutralisesPostedCallbacks) {
  CManualTimerProvider ticks;
  CManualInvoker target;
  int runs = 0;
  CFunctionCommand callback([&] { ++runs; });
  std::atomic<int> deletions{0};
  {
    CTimerWithThreadSynchronization timer(ticks, target);
    timer.SetTimer(10, &callback);
    ticks.TickAll();
    timer.KillTimer(new CFunctionCommand([] {}, &deletions), true);  // never set: still deleted
  }
  EXPECT_EQ(deletions.load(), 1);
  EXPECT_EQ(ticks.GetTimerCount(), 0u);
  target.RunAll();
  EXPECT_EQ(runs, 0);
}

// ---------------------------------------------------------------------------
// The dedicated timer thread on a fake clock

TEST(ThreadedTimer, DisabledTimerRunsNothingAndResumesWhenEnabled) {
  CFakeClock clock;
  CManualInvoker target;
  CThreadedTimer timer(target, false, clock);
  int notifications = 0;
  CFunctionCommand listener([&] { ++notifications; });
  timer.GetEnableChangedEvent().AddListener(&listener);
  int runs = 0;
  CFunctionCommand callback([&] { ++runs; });
  timer.SetTimer(10, &callback);
  clock.SetMs(100);
  EXPECT_EQ(target.GetPostCount(), 0);  // no timer thread while disabled

  timer.Enable(true);
  EXPECT_TRUE(timer.IsEnabled());
  target.WaitForPosts(1);
  target.RunAll();
  EXPECT_EQ(runs, 1);

  timer.Enable(false);
  clock.SetMs(1000);
  target.RunAll();
  EXPECT_EQ(target.GetPostCount(), 1);

  timer.Enable(true);  // the timers were kept
  clock.WaitUntilIdle();
  clock.SetMs(2000);
  target.WaitForPosts(2);
  target.RunAll();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(notifications, 3);
  timer.Enable(false);
  timer.KillTimer(&callback, false);
  timer.GetEnableChangedEvent().RemoveListener(listener);
}

// ---------------------------------------------------------------------------
// Real threads: callbacks land on the target thread

TEST(ThreadedTimerStress, CallbacksRunOnTheTargetThreadUntilKilled) {
  CMessageLoopThread target;
  std::atomic<int> runs{0};
  std::atomic<bool> wrongThread{false};
  CEvent enough(false);
  auto timer = std::make_unique<CThreadedTimer>(target, true);
  CFunctionCommand callback([&] {
    if (!target.IsCurrentThread()) wrongThread = true;
    if (++runs == 20) enough.Signal();
  });
  CFunctionCommand other([&] {
    if (!target.IsCurrentThread()) wrongThread = true;
  });
  // SetTimer and KillTimer belong to the target thread.
  target.InvokeAndWait(*new CFunctionCommand([&] {
    timer->SetTimer(1, &callback);
    timer->SetTimer(0, &other);
  }),
                       Omber::Core::kOwned);
  enough.Wait(-1);
  target.InvokeAndWait(*new CFunctionCommand([&] {
    timer->KillTimer(&callback, false);
    timer->KillTimer(&other, false);
  }),
                       Omber::Core::kOwned);
  const int seen = runs.load();
  // Runs after every callback posted before the kill: those run nothing.
  CEvent drained(false);
  CFunctionCommand marker([&] { drained.Signal(); });
  target.InvokeLater(marker, kNotOwned);
  drained.Wait(-1);
  EXPECT_EQ(runs.load(), seen);
  EXPECT_FALSE(wrongThread.load());
  target.InvokeAndWait(*new CFunctionCommand([&] { timer.reset(); }), Omber::Core::kOwned);
}
