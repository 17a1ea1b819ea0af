/*
 * Runs commands through a thread object and checks when they run and who deletes them. Captured
 * atomics count the runs and deletions, and they are read only after a wait, a delete or a join
 * has ended the work. Where the order of two threads matters, events hold the command in the
 * middle of its run.
 */
#include <Omber/System/CommandThread.h>
#include <Omber/System/Event.h>

#include <Omber/Core/tests/support/FunctionCommand.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using Omber::Core::kNotOwned;
using Omber::Core::kOwned;
using Omber::Core::TOwnership;
using Omber::Core::Testing::CFunctionCommand;
using Omber::System::CCommandThread;
using Omber::System::CEvent;
using Omber::System::CommandThreadMain;

TEST(CommandThread, RunsItsCommandOncePerSpawn) {
  std::atomic<int> runs{0};
  CFunctionCommand command([&] { ++runs; });
  CCommandThread thread(command, kNotOwned, false);
  // With no thread spawned, this wait has to come back by itself; nothing would ever end it.
  thread.Wait(-1);
  EXPECT_EQ(runs.load(), 0);  // not spawned: nothing ran
  thread.Spawn(-1.0f);
  thread.Wait(-1);
  EXPECT_EQ(runs.load(), 1);
  thread.Spawn(-1.0f);
  thread.Wait(-1);
  EXPECT_EQ(runs.load(), 2);
}

TEST(CommandThread, OwnedCommandOutlivesItsRunningThread) {
  std::atomic<int> deletions{0};
  std::atomic<bool> finished{false};
  CEvent started(false), release(false);
  auto* command = new CFunctionCommand(
      [&] {
        started.Signal();
        release.Wait(-1);
        finished = true;
      },
      &deletions);
  auto* thread = new CCommandThread(*command, kOwned, true);
  // Without this wait the delete could come before the command has begun, and the case of deleting
  // during a run would not be covered.
  started.Wait(-1);
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // widens the window only
    release.Signal();
  });
  delete thread;  // joins, then deletes the command
  EXPECT_TRUE(finished.load());
  EXPECT_EQ(deletions.load(), 1);
  releaser.join();
}

TEST(CommandThread, NotOwnedCommandIsLeftAlive) {
  std::atomic<int> deletions{0};
  CFunctionCommand command([] {}, &deletions);
  { CCommandThread thread(command, kNotOwned, true); }
  EXPECT_EQ(deletions.load(), 0);
}

TEST(CommandThread, FreeEntryRunsAndDeletesItsHolder) {
  std::atomic<int> runs{0}, deletions{0};
  auto* holder =
      new TOwnership<Omber::Core::ICommand>(new CFunctionCommand([&] { ++runs; }, &deletions), kOwned);
  // The call takes over the holder, so nothing here deletes it; the join puts both counts before
  // the checks.
  std::thread([&] { EXPECT_EQ(CommandThreadMain(holder), nullptr); }).join();
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(deletions.load(), 1);
  EXPECT_EQ(CommandThreadMain(nullptr), nullptr);
}
