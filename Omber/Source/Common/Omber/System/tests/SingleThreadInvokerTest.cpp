/*
 * Checks two ways of running commands one at a time: on a dedicated thread, and on the calling
 * thread under a lock. Commands append to a string, bump a counter or note their thread, and the
 * test reads the result after a call that waits for them. Much of that state is deliberately not
 * atomic, because the invoker itself must provide the ordering. Owned commands count their
 * deletions, so a leak or a double delete shows in the total.
 */
#include <Omber/System/Event.h>
#include <Omber/System/MutexThreadInvoker.h>
#include <Omber/System/SingleThreadInvoker.h>

#include <Omber/Core/tests/support/FunctionCommand.h>

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Omber::Core::kNotOwned;
using Omber::Core::kOwned;
using Omber::Core::Testing::CFunctionCommand;
using Omber::System::CEvent;
using Omber::System::CMutexThreadInvoker;
using Omber::System::CSingleThreadInvoker;

TEST(SingleThreadInvoker, InvokeAndWaitRunsOnTheInvokersThread) {
  CSingleThreadInvoker invoker(-1.0f);
  EXPECT_FALSE(invoker.IsCurrentThread());
  bool onInvoker = false;
  std::thread::id runner;
  CFunctionCommand command([&] {
    onInvoker = invoker.IsCurrentThread();
    runner = std::this_thread::get_id();
  });
  // The plain variables captured above may be read after this call, because it returns once the
  // command has run.
  EXPECT_TRUE(invoker.InvokeAndWait(command, kNotOwned));
  EXPECT_TRUE(onInvoker);
  EXPECT_NE(runner, std::this_thread::get_id());
}

TEST(SingleThreadInvoker, InvokeLaterThenInvokeAndWaitRunBothInOrder) {
  CSingleThreadInvoker invoker(-1.0f);
  std::string order;  // written on the invoker's thread only
  CFunctionCommand first([&] { order += "A"; });
  CFunctionCommand second([&] { order += "B"; });
  EXPECT_TRUE(invoker.InvokeLater(first, kNotOwned));
  // Waiting for the second command also covers the first, as commands run in the order they were
  // given, so the string can be read here.
  EXPECT_TRUE(invoker.InvokeAndWait(second, kNotOwned));
  EXPECT_EQ(order, "AB");
}

TEST(SingleThreadInvoker, WaitReturnsOnceTheLastLaterCommandHasRun) {
  CSingleThreadInvoker invoker(-1.0f);
  std::atomic<bool> ran{false};
  CFunctionCommand command([&] { ran = true; });
  invoker.InvokeLater(command, kNotOwned);
  invoker.Wait();
  EXPECT_TRUE(ran.load());
  invoker.Wait();  // nothing outstanding: back at once
}

// Nested calls from the invoker's own thread must run at once. Queuing the later command would
// give "(w)l" instead of "(wl)", and waiting for a queued one would block the thread on itself.
TEST(SingleThreadInvoker, CallsFromItsOwnThreadRunInsideTheCall) {
  CSingleThreadInvoker invoker(-1.0f);
  std::string order;
  CFunctionCommand innerWait([&] { order += "w"; });
  CFunctionCommand innerLater([&] { order += "l"; });
  CFunctionCommand outer([&] {
    order += "(";
    invoker.InvokeAndWait(innerWait, kNotOwned);
    invoker.InvokeLater(innerLater, kNotOwned);
    order += ")";
  });
  invoker.InvokeAndWait(outer, kNotOwned);
  EXPECT_EQ(order, "(wl)");
}

TEST(SingleThreadInvoker, OwnedCommandsAreDeletedOnTheInvokersThreadAfterRunning) {
  CSingleThreadInvoker invoker(-1.0f);
  std::atomic<int> deletions{0};
  std::atomic<bool> deletedOnInvoker{false};
  // Notes the thread that deletes it. The body of its destructor runs before that of the base
  // class, so the thread is recorded before the deletion is counted.
  struct CProbe : CFunctionCommand {
    CProbe(CSingleThreadInvoker& i, std::atomic<int>& d, std::atomic<bool>& on)
        : CFunctionCommand([] {}, &d), invoker(i), onInvoker(on) {}
    ~CProbe() override { onInvoker = invoker.IsCurrentThread(); }
    CSingleThreadInvoker& invoker;
    std::atomic<bool>& onInvoker;
  };
  invoker.InvokeAndWait(*new CProbe(invoker, deletions, deletedOnInvoker), kOwned);
  // Deletion belongs to the wait: the count is already 1 when InvokeAndWait returns.
  EXPECT_EQ(deletions.load(), 1);
  EXPECT_TRUE(deletedOnInvoker.load());
  invoker.InvokeLater(*new CFunctionCommand([] {}, &deletions), kOwned);
  invoker.Wait();
  EXPECT_EQ(deletions.load(), 2);
  // This command lives on the stack and counts its own destruction at the end of the test, so the
  // check for 2 has to come while it is still in scope.
  CFunctionCommand kept([] {}, &deletions);
  invoker.InvokeAndWait(kept, kNotOwned);
  EXPECT_EQ(deletions.load(), 2);
}

TEST(SingleThreadInvoker, DestructorLetsTheLastLaterCommandFinish) {
  CEvent started(false), release(false);
  std::atomic<bool> finished{false};
  CFunctionCommand slow([&] {
    started.Signal();
    release.Wait(-1);
    finished = true;
  });
  auto invoker = std::make_unique<CSingleThreadInvoker>(-1.0f);
  invoker->InvokeLater(slow, kNotOwned);
  // Makes sure the command is already running, so the destructor meets one in progress and not one
  // still queued.
  started.Wait(-1);
  std::thread releaser([&] {
    // Only widens the window in which the destructor must wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    release.Signal();
  });
  // Must block until the command has finished. The release comes from another thread because this
  // one is held here.
  invoker.reset();
  EXPECT_TRUE(finished.load());
  releaser.join();
}

// Whether real-time scheduling is granted depends on the rights of the process, so either outcome
// is accepted, but a real-time thread must have the top priority.
TEST(SingleThreadInvoker, HighestPriorityRunsRealTimeOrAtTheDefaultPolicy) {
  CSingleThreadInvoker invoker(1.0f);
  int policy = -1;
  sched_param parameters{};
  CFunctionCommand probe([&] { pthread_getschedparam(pthread_self(), &policy, &parameters); });
  // The probe reads the scheduling of the thread it runs on, so it has to go through the invoker.
  invoker.InvokeAndWait(probe, kNotOwned);
  if (policy == SCHED_FIFO) {
    EXPECT_EQ(parameters.sched_priority, sched_get_priority_max(SCHED_FIFO));
  } else {
    EXPECT_EQ(policy, SCHED_OTHER);
  }
}

// Four threads make 500 calls each, so 2000 increments and 2000 deletions are expected. The
// counter is not atomic: a lost increment would show that two commands overlapped.
TEST(SingleThreadInvokerStress, CallersOnManyThreadsAreSerialised) {
  CSingleThreadInvoker invoker(-1.0f);
  long counter = 0;  // touched only on the invoker's thread
  std::atomic<int> deletions{0};
  constexpr int kThreads = 4, kCalls = 500;
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        auto* command = new CFunctionCommand([&] { ++counter; }, &deletions);
        // Mixes both kinds of call, shifted by thread: for t = 1 the calls with i = 2, 5, 8 and so
        // on do not wait.
        if ((i + t) % 3 == 0) {
          invoker.InvokeLater(*command, kOwned);
        } else {
          invoker.InvokeAndWait(*command, kOwned);
        }
      }
      // Waits for outstanding later commands before the thread ends, so none of its calls is left
      // unfinished.
      invoker.Wait();
    });
  }
  for (auto& caller : callers) caller.join();
  long seen = 0;
  // Reads the counter on the invoker's thread too, which keeps all access to it there.
  CFunctionCommand read([&] { seen = counter; });
  invoker.InvokeAndWait(read, kNotOwned);
  EXPECT_EQ(seen, kThreads * kCalls);
  EXPECT_EQ(deletions.load(), kThreads * kCalls);
}

// With this invoker even InvokeLater has run the command, and deleted an owned one, by the time it
// returns. The results are therefore read without any wait.
TEST(MutexThreadInvoker, RunsOnTheCallingThreadBeforeReturning) {
  CMutexThreadInvoker invoker;
  EXPECT_TRUE(invoker.IsCurrentThread());
  std::thread::id runner;
  std::atomic<int> deletions{0};
  CFunctionCommand later([&] { runner = std::this_thread::get_id(); });
  EXPECT_TRUE(invoker.InvokeLater(later, kNotOwned));
  EXPECT_EQ(runner, std::this_thread::get_id());
  EXPECT_TRUE(invoker.InvokeAndWait(*new CFunctionCommand([] {}, &deletions), kOwned));
  EXPECT_TRUE(invoker.InvokeLater(*new CFunctionCommand([] {}, &deletions), kOwned));
  EXPECT_EQ(deletions.load(), 2);
}

TEST(MutexThreadInvoker, CommandsMayInvokeAgainAndShareTheLock) {
  CMutexThreadInvoker invoker;
  std::string order;
  CFunctionCommand inner([&] { order += "i"; });
  CFunctionCommand outer([&] {
    order += "(";
    // The outer command already runs under the lock, so the same thread must be able to take it
    // again or this call would never return.
    invoker.InvokeAndWait(inner, kNotOwned);
    order += ")";
  });
  invoker.InvokeAndWait(outer, kNotOwned);
  EXPECT_EQ(order, "(i)");

  // Commands of all threads and holders of GetLock exclude one another.
  long counter = 0;
  // One command object serves three threads at once. That works because it is not owned, so no
  // call deletes it, and because the lock keeps its runs apart.
  CFunctionCommand increment([&] { ++counter; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) invoker.InvokeLater(increment, kNotOwned);
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 2000; ++i) {
      Omber::Core::CLockGuard guard(invoker.GetLock());
      ++counter;
    }
  });
  for (auto& thread : threads) thread.join();
  // Three threads with 2000 commands each plus 2000 increments under the lock make 8000.
  EXPECT_EQ(counter, 8000);
}
