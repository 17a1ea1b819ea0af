/*
 * Checks that commands given to the serializer are queued and run in order as batches, either
 * posted to an invoker or driven by a timer. Most tests use a manual invoker and timer provider,
 * so a batch runs exactly when the test asks for it and posts can be counted. The serializer has
 * to be started before batches run anything; commands given earlier, or after a stop, stay queued.
 * The last test repeats this with many threads and a real message loop.
 */
#include <Omber/System/MessageLoop.h>
#include <Omber/System/ThreadInvokerSerializer.h>

#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/System/tests/support/ManualInvoker.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Omber::Core::kNotOwned;
using Omber::Core::kOwned;
using Omber::Core::Testing::CFunctionCommand;
using Omber::System::CEvent;
using Omber::System::CMessageLoopThread;
using Omber::System::CThreadInvokerSerializer;
using Omber::System::Testing::CManualInvoker;
using Omber::System::Testing::CManualTimerProvider;

namespace {

// Makes commands that append their letter to the log, so the log shows which ran and in what
// order. It keeps them alive, since they are passed as not owned. They capture its address, so it
// must stay in place while they can run.
struct Recorder {
  std::string log;
  std::vector<std::unique_ptr<CFunctionCommand>> commands;
  CFunctionCommand& Make(char name) {
    // Each command is allocated separately, so references given out earlier stay valid when the
    // vector grows.
    commands.push_back(std::make_unique<CFunctionCommand>([this, name] { log += name; }));
    return *commands.back();
  }
};

}  // namespace

TEST(ThreadInvokerSerializer, BurstIsPostedOnceAndRunsInOneBatchInOrder) {
  CManualInvoker invoker;
  CThreadInvokerSerializer serializer(invoker, nullptr, 0);
  serializer.Start();
  Recorder r;
  for (char name : std::string("abc")) EXPECT_TRUE(serializer.InvokeLater(r.Make(name), kNotOwned));
  // The first command finds the queue empty and posts a batch; "b" and "c" join that batch without
  // another post.
  EXPECT_EQ(invoker.GetPostCount(), 1);
  invoker.RunAll();
  EXPECT_EQ(r.log, "abc");
  serializer.InvokeLater(r.Make('d'), kNotOwned);
  EXPECT_EQ(invoker.GetPostCount(), 2);  // the queue was empty again
  invoker.RunAll();
  EXPECT_EQ(r.log, "abcd");
}

TEST(ThreadInvokerSerializer, CommandsAccumulateUntilStart) {
  CManualInvoker invoker;
  CThreadInvokerSerializer serializer(invoker, nullptr, 0);
  Recorder r;
  serializer.InvokeLater(r.Make('a'), kNotOwned);
  serializer.InvokeLater(r.Make('b'), kNotOwned);
  invoker.RunAll();  // the batch posted before Start runs nothing
  EXPECT_EQ(r.log, "");
  // The earlier batch is already used up, so Start has to arrange a new one for the commands still
  // waiting.
  serializer.Start();
  invoker.RunAll();
  EXPECT_EQ(r.log, "ab");
  serializer.Stop();
  serializer.InvokeLater(r.Make('c'), kNotOwned);
  invoker.RunAll();
  EXPECT_EQ(r.log, "ab");  // stopped: kept for later
  serializer.Start();
  invoker.RunAll();
  EXPECT_EQ(r.log, "abc");
}

// A command that posts to the serializer while it is being flushed gets false. The refused command
// was handed over as owned, so it is still deleted, which the count of 1 shows.
TEST(ThreadInvokerSerializer, PostsDuringFlushAreRefused) {
  CManualInvoker invoker;
  CThreadInvokerSerializer serializer(invoker, nullptr, 0);
  serializer.Start();
  std::atomic<int> deletions{0};
  bool accepted = true;
  CFunctionCommand poster(
      [&] { accepted = serializer.InvokeLater(*new CFunctionCommand([] {}, &deletions), kOwned); });
  serializer.InvokeLater(poster, kNotOwned);
  serializer.Flush();
  EXPECT_FALSE(accepted);
  EXPECT_EQ(deletions.load(), 1);
  // The refusal ends with the flush: the same kind of post is accepted again.
  EXPECT_TRUE(serializer.InvokeLater(*new CFunctionCommand([] {}, &deletions), kOwned));
  // Drops the posted batch without running it, as its effect is not part of this test.
  invoker.Discard();
}

TEST(ThreadInvokerSerializer, TimerDrivenBatchesRunOnTicks) {
  CManualInvoker invoker;
  CManualTimerProvider timers;
  CThreadInvokerSerializer serializer(invoker, &timers, 30);
  Recorder r;
  serializer.Start();
  // Only() also checks that exactly one timer is set, here with the period given to the
  // constructor.
  EXPECT_EQ(timers.PeriodOf(timers.Only()), 30);
  serializer.InvokeLater(r.Make('a'), kNotOwned);
  serializer.InvokeLater(r.Make('b'), kNotOwned);
  EXPECT_EQ(invoker.GetPostCount(), 0);  // nothing posted: the timer drives the batches
  timers.TickAll();
  EXPECT_EQ(r.log, "ab");
  serializer.SetRefreshTime(60);
  // Changing the period must replace the timer and not add a second one.
  EXPECT_EQ(timers.PeriodOf(timers.Only()), 60);
  serializer.Stop();
  EXPECT_EQ(timers.GetTimerCount(), 0u);
}

TEST(ThreadInvokerSerializer, EmptyAndDestructionDeleteOwnedCommandsAndStaleBatchesRunNothing) {
  CManualInvoker invoker;
  std::atomic<int> deletions{0}, runs{0};
  {
    // The inner scope destroys the serializer before the invoker, which then still holds batches
    // posted for it.
    CThreadInvokerSerializer serializer(invoker, nullptr, 0);
    serializer.Start();
    serializer.InvokeLater(*new CFunctionCommand([&] { ++runs; }, &deletions), kOwned);
    // Deletes the queued command without running it. The next one stays queued, so that the
    // destructor has something to delete.
    serializer.Empty();
    EXPECT_EQ(deletions.load(), 1);
    serializer.InvokeLater(*new CFunctionCommand([&] { ++runs; }, &deletions), kOwned);
  }
  EXPECT_EQ(deletions.load(), 2);
  invoker.RunAll();  // batches posted to the gone serialiser
  // Neither command ran, although both were deleted, and the leftover batches did not reach the
  // destroyed serializer's queue.
  EXPECT_EQ(runs.load(), 0);
}

// Four threads post 1000 commands each. The counter is not atomic, so the total of 4000 also shows
// that the commands ran one after another.
TEST(ThreadInvokerSerializerStress, PostsFromManyThreadsAllRunOnTheLoop) {
  CMessageLoopThread loop;
  CThreadInvokerSerializer serializer(loop, nullptr, 0);
  serializer.Start();
  long counter = 0;  // touched on the loop only
  std::atomic<int> deletions{0};
  constexpr int kThreads = 4, kPosts = 1000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kPosts; ++i) {
        serializer.InvokeLater(*new CFunctionCommand([&] { ++counter; }, &deletions), kOwned);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Everything posted so far has been queued; a last batch on the loop runs the rest.
  long seen = 0;
  // Runs on the loop, where the counter is touched. Calling Execute directly handles whatever is
  // still queued before the counter is copied, and a batch that comes later finds nothing left to
  // add.
  loop.InvokeAndWait(*new CFunctionCommand([&] {
    serializer.Execute();
    seen = counter;
  }),
                     kOwned);
  EXPECT_EQ(seen, kThreads * kPosts);
  // Stops the serializer before the loop it posts to, and counts deletions when both are at rest.
  serializer.Stop();
  loop.Stop();
  EXPECT_EQ(deletions.load(), kThreads * kPosts);
}
