/*
 * Checks the order, ownership, shutdown and timer behaviour of CMessageLoop. Commands are posted
 * with InvokeLater or waited for with InvokeAndWait, and run on the loop's thread; events hold
 * that thread at a chosen point so that the order of work is certain. The timer tests on
 * CFakeClock move time by hand and call WaitUntilIdle before they look at results. The stress
 * tests use real threads and count runs and deletions, so that a lost, repeated or leaked command
 * shows in the totals. Objects passed as kNotOwned stay with the test and must outlive their use
 * by the loop.
 */
#include <Omber/System/AsyncCommand.h>
#include <Omber/System/Event.h>
#include <Omber/System/MessageLoop.h>

#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/System/tests/support/FakeClock.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Omber::Core::kNotOwned;
using Omber::Core::kOwned;
using Omber::Core::Testing::CFunctionCommand;
using Omber::System::CEvent;
using Omber::System::CMessageLoop;
using Omber::System::CMessageLoopThread;
using Omber::System::TAsyncCommand;
using Omber::System::Testing::CFakeClock;

namespace {

// Polls a momentary condition that another thread makes true soon.
template <class Condition>
void WaitUntil(Condition condition) {
  // The limit only keeps a broken test from hanging. The assertion leaves this function alone, so
  // the calling test goes on after a timeout.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    ASSERT_LT(std::chrono::steady_clock::now(), limit) << "condition never became true";
    std::this_thread::yield();
  }
}

// Returns once everything posted to the loop so far has run.
void Drain(CMessageLoop& loop) {
  CEvent drained(false);
  CFunctionCommand marker([&] { drained.Signal(); });
  // Posted commands run in order, so the marker comes after those queued earlier. Calling this on
  // the loop's own thread would wait for a command that cannot start.
  loop.InvokeLater(marker, kNotOwned);
  drained.Wait(-1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Commands

TEST(MessageLoop, InvokeAndWaitFromTheLoopRunsInsideTheCall) {
  CMessageLoopThread loop;
  std::string order;
  CFunctionCommand inner([&] { order += "i"; });
  CFunctionCommand outer([&] {
    EXPECT_TRUE(loop.IsCurrentThread());
    order += "(";
    // Queued, the inner command could not start until the outer one ended, and the outer one would
    // wait for it forever. It therefore runs directly, between the two brackets.
    EXPECT_TRUE(loop.InvokeAndWait(inner, kNotOwned));
    order += ")";
  });
  EXPECT_FALSE(loop.IsCurrentThread());
  EXPECT_TRUE(loop.InvokeAndWait(outer, kNotOwned));
  EXPECT_EQ(order, "(i)");
}

// Every piece of work the loop runs, posted, waited for or a timer's callback, runs once inside the
// loop's work scope; a command the loop's own thread runs at once is inside the scope of the command
// that called it.
TEST(MessageLoop, EveryPieceOfWorkRunsInsideTheWorkScope) {
  // Each thread has its own copy. The scope and the commands run on the loop's thread and so share
  // one counter that needs no lock.
  thread_local int depth = 0;  // scopes open on this thread
  CMessageLoop loop;
  std::atomic<int> scopes{0};
  // The scope receives the work and has to execute it itself; otherwise the command would not run.
  loop.SetWorkScope([&](Omber::Core::ICommand& work) {
    ++scopes;
    ++depth;
    work.Execute();
    --depth;
  });
  ASSERT_TRUE(loop.LaunchThreadedLoop(-1.0f));
  std::string seen;  // the depth each command saw, written on the loop
  CFunctionCommand nested([&] { seen += std::to_string(depth); });
  CFunctionCommand waited([&] {
    seen += std::to_string(depth);
    loop.InvokeAndWait(nested, kNotOwned);
  });
  CFunctionCommand posted([&] { seen += std::to_string(depth); });
  EXPECT_TRUE(loop.InvokeAndWait(waited, kNotOwned));
  loop.InvokeLater(posted, kNotOwned);
  CEvent ticked(false);
  CFunctionCommand tick([&] {
    seen += std::to_string(depth);
    // A period of 0 is due again on the next pass, so the timer is removed before the test is
    // woken. A second run would add another digit to the text.
    loop.KillTimer(&tick, false);
    ticked.Signal();
  });
  loop.SetTimer(0, &tick);
  ticked.Wait(-1);
  // Waits for the loop's thread to end, after which the plain string can be read.
  loop.Stop();
  // Four commands ran at depth 1: waited, nested, posted and tick. Only three scopes were opened,
  // because nested ran directly inside the scope of waited.
  EXPECT_EQ(seen, "1111");
  EXPECT_EQ(scopes.load(), 3);
}

TEST(MessageLoop, InvokeLaterFromTheLoopRunsAfterTheCurrentCommand) {
  CMessageLoopThread loop;
  std::string order;  // written on the loop only
  CEvent laterRan(false);
  CFunctionCommand later([&] {
    order += "l";
    laterRan.Signal();
  });
  CFunctionCommand outer([&] {
    order += "(";
    // This only queues the command. Run on the spot, it would give "(l)" instead of "()l".
    loop.InvokeLater(later, kNotOwned);
    order += ")";
  });
  loop.InvokeLater(outer, kNotOwned);
  laterRan.Wait(-1);
  EXPECT_EQ(order, "()l");
}

TEST(MessageLoop, WaitingCallerJumpsAheadOfPostedCommands) {
  CMessageLoopThread loop;
  std::string order;  // written on the loop only
  // Command A holds the loop until released, so that B, C and W are all queued before any of them
  // can run.
  CEvent releaseA(false);
  CFunctionCommand a([&] {
    order += "A";
    releaseA.Wait(-1);
  });
  CFunctionCommand b([&] { order += "B"; });
  CFunctionCommand c([&] { order += "C"; });
  CFunctionCommand w([&] { order += "W"; });
  loop.InvokeLater(a, kNotOwned);
  loop.InvokeLater(b, kNotOwned);
  loop.InvokeLater(c, kNotOwned);
  // The count leaves out the running command: of three posted, two remain once A was taken.
  WaitUntil([&] { return loop.GetPendingCommandsCount() == 2; });  // A has started
  std::thread waiter([&] { EXPECT_TRUE(loop.InvokeAndWait(w, kNotOwned)); });
  WaitUntil([&] { return loop.GetPendingCommandsCount() == 3; });  // W is queued
  releaseA.Signal();
  waiter.join();
  // The waiter returns after W, when B and C may not have run yet.
  Drain(loop);
  EXPECT_EQ(order, "AWBC");
}

TEST(MessageLoop, OwnedCommandsAreDeletedAfterRunningOrWhenDiscarded) {
  std::atomic<int> deletions{0};
  {
    CMessageLoopThread loop;
    EXPECT_TRUE(loop.InvokeAndWait(*new CFunctionCommand([] {}, &deletions), kOwned));
    // InvokeAndWait may return before the deletion. Stop waits for the thread, so the count is
    // settled afterwards.
    loop.Stop();  // the loop deletes it after releasing the caller
    EXPECT_EQ(deletions.load(), 1);
    // Posted to a stopped loop and never run: deleted with the loop.
    loop.InvokeLater(*new CFunctionCommand([] {}, &deletions), kOwned);
    // A stopped loop keeps what is posted to it, as it may be launched again. The command is freed
    // only when the loop is destroyed at the end of the block.
    EXPECT_EQ(deletions.load(), 1);
  }
  EXPECT_EQ(deletions.load(), 2);
}

TEST(MessageLoop, StopFromACommandReturnsAndTheLoopEndsAfterIt) {
  CMessageLoopThread loop;
  std::atomic<int> laterRuns{0};
  CEvent stopReturned(false);
  CFunctionCommand stopper([&] {
    // A thread cannot join itself, so here Stop only requests the end and returns. The call from
    // the test thread further down does the waiting.
    loop.Stop();  // on the loop: no join
    stopReturned.Signal();
  });
  CFunctionCommand later([&] { ++laterRuns; });
  loop.InvokeLater(stopper, kNotOwned);
  loop.InvokeLater(later, kNotOwned);
  stopReturned.Wait(-1);
  loop.Stop();  // joins the ending loop
  EXPECT_FALSE(loop.IsRunning());
  // The command was already queued, but the loop ends right after the one that stopped it.
  EXPECT_EQ(laterRuns.load(), 0);

  // Relaunched, it runs what was posted before and while it was stopped.
  loop.InvokeLater(later, kNotOwned);
  loop.LaunchThreadedLoop(-1.0f);
  Drain(loop);
  // One run for the command left over from before the stop, one for the command posted while
  // stopped.
  EXPECT_EQ(laterRuns.load(), 2);
}

TEST(MessageLoop, InvokeAndWaitOnALoopThatDoesNotRunIsRefused) {
  CMessageLoop loop;  // never launched
  std::atomic<int> deletions{0}, runs{0};
  // Waiting would never end, so the call returns false at once. Ownership passes with the call,
  // whatever the result: the command is deleted without having run.
  EXPECT_FALSE(loop.InvokeAndWait(*new CFunctionCommand([&] { ++runs; }, &deletions), kOwned));
  EXPECT_EQ(runs.load(), 0);
  EXPECT_EQ(deletions.load(), 1);
}

TEST(MessageLoop, WaitingCallerIsReleasedWhenTheLoopStopsBeforeItsCommand) {
  CMessageLoopThread loop;
  CEvent releaseBlocker(false);
  std::atomic<int> runs{0}, deletions{0};
  CFunctionCommand blocker([&] { releaseBlocker.Wait(-1); });
  loop.InvokeLater(blocker, kNotOwned);
  WaitUntil([&] { return loop.GetPendingCommandsCount() == 0; });  // the blocker runs
  // Starts as true, so that the false checked below has to come from the call.
  bool result = true;
  std::thread waiter(
      [&] { result = loop.InvokeAndWait(*new CFunctionCommand([&] { ++runs; }, &deletions), kOwned); });
  WaitUntil([&] { return loop.GetPendingCommandsCount() == 1; });
  // Stop would wait for the loop here, while the loop waits for the blocker, which is released
  // only by the next statement. ASyncStop requests the end without waiting.
  loop.ASyncStop();
  releaseBlocker.Signal();
  waiter.join();
  EXPECT_FALSE(result);
  loop.Stop();  // the discarded command is deleted after its caller was released
  EXPECT_EQ(runs.load(), 0);
  EXPECT_EQ(deletions.load(), 1);
}

TEST(MessageLoop, AsyncCommandPostsItsMemberFunction) {
  struct CTarget {
    void Run() {
      ++runs;
      done.Signal();
    }
    std::atomic<int> runs{0};
    CEvent done{false};
  } target;
  CMessageLoopThread loop;
  CEvent hold(false);
  // Keeps the loop busy, so that the check for 0 runs cannot race with the posted call.
  CFunctionCommand blocker([&] { hold.Wait(-1); });
  loop.InvokeLater(blocker, kNotOwned);
  TAsyncCommand<CTarget> async(target, &CTarget::Run, loop);
  async.Execute();  // returns at once: the loop is busy
  EXPECT_EQ(target.runs.load(), 0);
  hold.Signal();
  target.done.Wait(-1);
  EXPECT_EQ(target.runs.load(), 1);
}

// ---------------------------------------------------------------------------
// Timers on a fake clock

namespace {

// A loop on a fake clock, launched, with a recorder of callback start times.
struct LoopOnFakeClock {
  CFakeClock clock;
  // Declared after the clock it is given, so it is built later and destroyed earlier. The clock
  // exists for as long as the loop can use it.
  CMessageLoop loop{clock};
  LoopOnFakeClock() { loop.LaunchThreadedLoop(-1.0f); }
  ~LoopOnFakeClock() { loop.Stop(); }
};

}  // namespace

TEST(MessageLoopTimers, LoopWithoutTimersWaitsWithoutLimit) {
  LoopOnFakeClock fixture;
  fixture.clock.WaitUntilIdle();
  EXPECT_TRUE(fixture.clock.IsSleepingWithoutLimit());
}

TEST(MessageLoopTimers, PeriodCountsFromTheStartOfTheCallback) {
  LoopOnFakeClock f;
  std::vector<double> starts;  // written on the loop
  CFunctionCommand callback([&] {
    starts.push_back(f.clock.NowMs());
    // Moving the clock inside the callback stands in for a slow callback, without any real
    // waiting.
    f.clock.AdvanceMs(30);  // the callback takes 30 ms
  });
  f.loop.SetTimer(100, &callback);
  f.clock.WaitUntilIdle();
  EXPECT_DOUBLE_EQ(f.clock.SleepMs(), 100.0);

  f.clock.SetMs(99);  // not yet due: the loop sleeps on
  f.clock.WaitUntilIdle();
  EXPECT_TRUE(starts.empty());

  f.clock.SetMs(100);
  f.clock.WaitUntilIdle();
  ASSERT_EQ(starts.size(), 1u);
  // 130 now; the next start is 100 ms after the previous start.
  EXPECT_DOUBLE_EQ(f.clock.SleepMs(), 70.0);
  f.clock.SetMs(199);
  f.clock.WaitUntilIdle();
  EXPECT_EQ(starts.size(), 1u);
  f.clock.SetMs(200);
  f.clock.WaitUntilIdle();
  f.clock.SetMs(300);
  f.clock.WaitUntilIdle();
  f.loop.KillTimer(&callback, false);
  EXPECT_EQ(starts, (std::vector<double>{100, 200, 300}));
}

TEST(MessageLoopTimers, CallbackLongerThanItsPeriodStartsAgainAtOnce) {
  LoopOnFakeClock f;
  std::vector<double> starts;
  CFunctionCommand* self = nullptr;
  CFunctionCommand callback([&] {
    starts.push_back(f.clock.NowMs());
    f.clock.AdvanceMs(150);
    if (starts.size() == 3) f.loop.KillTimer(self, false);  // from inside: returns at once
  });
  // Set before SetTimer, because the callback uses it and may run from then on.
  self = &callback;
  f.loop.SetTimer(100, &callback);
  f.clock.WaitUntilIdle();
  f.clock.SetMs(100);
  f.clock.WaitUntilIdle();
  // From the start at 100 the next is due at 200, but the callback ends at 250 and starts again
  // there. That one is due at 350, ends at 400 and starts at once. Missed starts are not made up
  // for.
  EXPECT_EQ(starts, (std::vector<double>{100, 250, 400}));
  EXPECT_TRUE(f.clock.IsSleepingWithoutLimit());
}

TEST(MessageLoopTimers, SetTimerAgainChangesThePeriodAndRestartsTheCount) {
  LoopOnFakeClock f;
  std::vector<double> starts;
  CFunctionCommand callback([&] { starts.push_back(f.clock.NowMs()); });
  f.loop.SetTimer(100, &callback);
  f.clock.WaitUntilIdle();
  f.clock.SetMs(50);
  // At 50 the count begins anew with the period of 30, so the timer is due at 80 and then at 110.
  // The old due time of 100 no longer applies.
  f.loop.SetTimer(30, &callback);
  f.clock.WaitUntilIdle();
  EXPECT_DOUBLE_EQ(f.clock.SleepMs(), 30.0);
  f.clock.SetMs(80);
  f.clock.WaitUntilIdle();
  f.clock.SetMs(110);
  f.clock.WaitUntilIdle();
  f.loop.KillTimer(&callback, false);
  EXPECT_EQ(starts, (std::vector<double>{80, 110}));
}

TEST(MessageLoopTimers, TimersAndCommandsShareTheLoopAndKilledTimersStop) {
  LoopOnFakeClock f;
  std::vector<std::string> log;
  CFunctionCommand fast([&] { log.push_back("fast@" + std::to_string(int(f.clock.NowMs()))); });
  CFunctionCommand slow([&] { log.push_back("slow@" + std::to_string(int(f.clock.NowMs()))); });
  f.loop.SetTimer(20, &fast);
  f.loop.SetTimer(50, &slow);
  for (int ms = 10; ms <= 60; ms += 10) {
    // Lets the loop deal with the current time before the clock moves on. Otherwise a start due at
    // 20 might be logged as 30.
    f.clock.WaitUntilIdle();
    f.clock.SetMs(ms);
  }
  f.clock.WaitUntilIdle();
  f.loop.KillTimer(&fast, false);
  f.clock.SetMs(100);
  f.clock.WaitUntilIdle();
  f.loop.KillTimer(&slow, false);
  // The fast timer would have been due at 80, but it was killed at 60, so the jump to 100 wakes
  // only the slow one.
  EXPECT_EQ(log, (std::vector<std::string>{"fast@20", "fast@40", "slow@50", "fast@60", "slow@100"}));
}

TEST(MessageLoopTimers, PeriodOfZeroIsDueOnEveryPass) {
  LoopOnFakeClock f;
  std::atomic<int> runs{0};
  CFunctionCommand* self = nullptr;
  CFunctionCommand callback([&] {
    if (++runs == 5) f.loop.KillTimer(self, false);
  });
  self = &callback;
  f.loop.SetTimer(0, &callback);
  // Becomes idle only because the callback removes its own timer on the fifth run.
  f.clock.WaitUntilIdle();  // without moving the clock
  EXPECT_EQ(runs.load(), 5);
}

TEST(MessageLoopTimers, KillTimerDeletesTheCommandWhenAskedEvenWithoutATimer) {
  // Never launched, so no callback runs and the deletions come from KillTimer alone.
  CMessageLoop loop;
  std::atomic<int> deletions{0};
  loop.KillTimer(new CFunctionCommand([] {}, &deletions), true);
  EXPECT_EQ(deletions.load(), 1);
  auto* timed = new CFunctionCommand([] {}, &deletions);
  loop.SetTimer(10, timed);
  loop.KillTimer(timed, true);
  EXPECT_EQ(deletions.load(), 2);
  loop.KillTimer(nullptr, true);
}

TEST(MessageLoopTimers, TimersSetWhileStoppedFallDueAfterRelaunch) {
  CFakeClock clock;
  CMessageLoop loop(clock);
  std::vector<double> starts;
  CFunctionCommand callback([&] { starts.push_back(clock.NowMs()); });
  loop.SetTimer(10, &callback);
  // The timer was due at 10. The late launch gives a single start at 500, not one for each period
  // that went by.
  clock.SetMs(500);
  loop.LaunchThreadedLoop(-1.0f);
  clock.WaitUntilIdle();
  loop.Stop();
  EXPECT_EQ(starts, (std::vector<double>{500}));
}

// ---------------------------------------------------------------------------
// Timers on the real clock: KillTimer's guarantees

TEST(MessageLoopTimers, KillTimerFromAnotherThreadWaitsForTheRunningCallback) {
  CMessageLoopThread loop;
  CEvent started(false), release(false);
  std::atomic<bool> finished{false};
  CFunctionCommand callback([&] {
    started.Signal();
    release.Wait(-1);
    finished = true;
  });
  loop.SetTimer(0, &callback);
  // Makes sure the callback is running before KillTimer is called; otherwise the timer could be
  // removed without anything to wait for.
  started.Wait(-1);
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // widens the window only
    release.Signal();
  });
  loop.KillTimer(&callback, false);
  // The callback sets this as its last step, so it is true only if KillTimer waited for the
  // callback to end.
  EXPECT_TRUE(finished.load());
  releaser.join();
}

TEST(MessageLoopStress, KilledTimerNeverStartsAgain) {
  CMessageLoopThread loop;
  constexpr int kRounds = 300;
  for (int round = 0; round < kRounds; ++round) {
    // These locals last for one round. A callback starting after KillTimer returned could use them
    // after their end, which is the guarantee under test.
    std::atomic<bool> killed{false};
    std::atomic<int> lateRuns{0}, runs{0};
    CFunctionCommand callback([&] {
      if (killed.load()) ++lateRuns;
      ++runs;
    });
    loop.SetTimer(0, &callback);  // due on every pass
    while (runs.load() < 1 + round % 3) std::this_thread::yield();
    loop.KillTimer(&callback, false);
    // Set only once KillTimer has returned, so a callback that sees it as true must have started
    // too late.
    killed = true;
    // A command that runs after everything queued so far: by then a late
    // callback would have shown.
    loop.InvokeAndWait(*new CFunctionCommand([] {}), kOwned);
    ASSERT_EQ(lateRuns.load(), 0) << "round " << round;
  }
}

TEST(MessageLoopStress, ManyThreadsPostWaitAndSetTimers) {
  CMessageLoopThread loop;
  // A plain variable without a lock: the commands and timer callbacks that change it share one
  // thread, and the final value is read by a command as well.
  long counter = 0;  // touched on the loop only
  std::atomic<int> deletions{0};
  constexpr int kThreads = 4, kCalls = 400;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Leaves the counter as it was, so timers may run any number of times without changing the
      // expected total.
      CFunctionCommand tick([&] {
        ++counter;
        --counter;
      });
      for (int i = 0; i < kCalls; ++i) {
        auto* command = new CFunctionCommand([&] { ++counter; }, &deletions);
        if (i % 2 == 0) {
          loop.InvokeLater(*command, kOwned);
        } else {
          EXPECT_TRUE(loop.InvokeAndWait(*command, kOwned));
        }
        // The thread number shifts the moments, so the threads set and kill timers at different
        // calls. Thread 0 sets its timer at calls 0, 50, 100 and so on, and kills it 20 calls
        // later.
        if (i % 50 == t) loop.SetTimer(i % 3, &tick);
        if (i % 50 == t + 20) loop.KillTimer(&tick, false);
      }
      // The callback is local to this thread's function, so its timer has to be gone before the
      // function returns.
      loop.KillTimer(&tick, false);
    });
  }
  for (auto& thread : threads) thread.join();
  Drain(loop);
  long seen = 0;
  loop.InvokeAndWait(*new CFunctionCommand([&] { seen = counter; }), kOwned);
  // 4 threads with 400 calls each give 1600 runs, and as many deletions. The reading command
  // passes no deletion counter and is not included.
  EXPECT_EQ(seen, kThreads * kCalls);
  EXPECT_EQ(deletions.load(), kThreads * kCalls);
}

TEST(MessageLoopStress, StopAndRelaunchWhileOtherThreadsWait) {
  CMessageLoop loop;
  loop.LaunchThreadedLoop(-1.0f);
  std::atomic<bool> done{false};
  std::atomic<int> ran{0}, refused{0}, deletions{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 3; ++t) {
    callers.emplace_back([&] {
      while (!done.load()) {
        if (loop.InvokeAndWait(*new CFunctionCommand([&] { ++ran; }, &deletions), kOwned)) {
          continue;
        }
        ++refused;
        std::this_thread::yield();
      }
    });
  }
  for (int i = 0; i < 50; ++i) {
    // Callers may be queued, waiting or about to call at this moment. Each must be released with
    // either result, or the joins below would hang.
    loop.Stop();
    loop.LaunchThreadedLoop(-1.0f);
  }
  // Set while the loop is running again, so a caller still waiting gets its answer and then leaves
  // its own loop.
  done = true;
  for (auto& caller : callers) caller.join();
  // A caller may be released before its command is deleted; after this the deletions are complete.
  loop.Stop();
  // Each command either ran or was refused, and was deleted once in both cases. A command that ran
  // although its caller got false would be counted twice on the left.
  EXPECT_EQ(ran.load() + refused.load(), deletions.load());
}
