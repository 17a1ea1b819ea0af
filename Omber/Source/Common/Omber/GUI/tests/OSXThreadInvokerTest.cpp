/*
 * Checks that commands posted to an invoker run on the thread it is bound to, in the right order,
 * and are deleted only when owned. InvokeLater leaves a command for the bound thread's run loop,
 * which these tests turn by hand with Serve, while InvokeAndWait returns once the command has run.
 * An invoker accepts posts only between SetThread and StopAndFlush, and can be bound again
 * afterwards. The commands write to a shared log and count their deletions, which shows order and
 * ownership.
 */
#include <Omber/GUI/Native/OSXThreadInvoker.h>

#include <Platform/Foundation/NSThread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace Omber::GUI {
namespace {

id CurrentThread() {
  return objc::Send<id>(objc_getClass("NSThread"), sel_registerName("currentThread"));
}

// Serves whatever the main run loop may run in `mode` right now.
void Serve(CFStringRef mode) {
  // With a time of 0 and a return after each source, one call handles at most one source and never
  // waits; the loop goes on until a call finds nothing ready.
  while (CFRunLoopRunInMode(mode, 0, true) == kCFRunLoopRunHandledSource) {
  }
}

// Appends its number to a shared log when run; counts its own deletion.
class CLogCommand : public Core::ICommand {
 public:
  CLogCommand(std::vector<int>* log, int number, int* deleted = nullptr)
      : log_(log), number_(number), deleted_(deleted) {}
  ~CLogCommand() override {
    if (deleted_) ++*deleted_;
  }
  void Execute() override {
    std::lock_guard<std::mutex> lock(mutex_);
    log_->push_back(number_);
  }
  // One lock for all commands, since different commands append to the same log.
  static std::mutex mutex_;

 private:
  std::vector<int>* log_;
  int number_;
  int* deleted_;
};
std::mutex CLogCommand::mutex_;

class OSXThreadInvokerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Serve(kCFRunLoopDefaultMode);  // lets stale callback objects release themselves
  }
  std::vector<int> log_;
  int deleted_ = 0;
};

TEST_F(OSXThreadInvokerTest, UnboundInvokerRefusesPostsAndDeletesOnlyOwnedCommands) {
  COSXThreadInvoker invoker(nullptr);
  CLogCommand notOwned(&log_, 1, &deleted_);
  // A refused post still takes over an owned command and deletes it at once, so the caller must
  // not touch it after a false result.
  EXPECT_FALSE(invoker.InvokeLater(*new CLogCommand(&log_, 2, &deleted_), Core::kOwned));
  EXPECT_FALSE(invoker.InvokeAndWait(notOwned, Core::kNotOwned));
  EXPECT_FALSE(invoker.IsCurrentThread());
  EXPECT_EQ(deleted_, 1);
  Serve(kCFRunLoopDefaultMode);
  EXPECT_TRUE(log_.empty());

  // An object that is not a thread binds nothing.
  invoker.SetThread(objc::Send<id>(objc_getClass("NSObject"), sel_registerName("new")));
  EXPECT_FALSE(invoker.InvokeLater(notOwned, Core::kNotOwned));
  // GetThread still returns the object given above although it was not accepted as a thread, which
  // lets the test release its reference.
  objc::Send<void>(invoker.GetThread(), sel_registerName("release"));
}

TEST_F(OSXThreadInvokerTest, BoundInvokerRunsLaterPostsFromTheRunLoopAndWaitedPostsAtOnce) {
  COSXThreadInvoker invoker(nullptr);
  invoker.SetThread(CurrentThread());
  EXPECT_TRUE(invoker.IsCurrentThread());
  EXPECT_TRUE(invoker.InvokeLater(*new CLogCommand(&log_, 1, &deleted_), Core::kOwned));
  EXPECT_TRUE(log_.empty());
  CLogCommand waited(&log_, 2);
  // Waiting on the bound thread itself cannot go through the run loop, which would never turn; the
  // command runs directly and so overtakes the earlier post, giving 2, 1.
  EXPECT_TRUE(invoker.InvokeAndWait(waited, Core::kNotOwned));
  EXPECT_EQ(log_, (std::vector<int>{2}));
  Serve(kCFRunLoopDefaultMode);
  EXPECT_EQ(log_, (std::vector<int>{2, 1}));
  EXPECT_EQ(deleted_, 1);
}

TEST_F(OSXThreadInvokerTest, StopAndFlushRunsPendingCommandsInPostingOrderAndRefusesLaterPosts) {
  COSXThreadInvoker invoker(nullptr);
  invoker.SetThread(CurrentThread());
  for (int i = 1; i <= 5; ++i)
    ASSERT_TRUE(invoker.InvokeLater(*new CLogCommand(&log_, i, &deleted_), Core::kOwned));
  // The flush runs all five commands on the spot, with no turn of the run loop.
  invoker.StopAndFlush();
  EXPECT_EQ(log_, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(deleted_, 5);
  EXPECT_FALSE(invoker.InvokeLater(*new CLogCommand(&log_, 6, &deleted_), Core::kOwned));
  EXPECT_EQ(deleted_, 6);
  Serve(kCFRunLoopDefaultMode);  // the queued requests find nothing left to run
  EXPECT_EQ(log_.size(), 5u);

  // Binding again is allowed.
  invoker.SetThread(CurrentThread());
  EXPECT_TRUE(invoker.InvokeLater(*new CLogCommand(&log_, 7), Core::kOwned));
  Serve(kCFRunLoopDefaultMode);
  EXPECT_EQ(log_.back(), 7);
}

TEST_F(OSXThreadInvokerTest, EmptiedCommandsNeverRunAndOwnedOnesAreDeleted) {
  auto invoker = std::make_unique<COSXThreadInvoker>(nullptr);
  invoker->SetThread(CurrentThread());
  CLogCommand notOwned(&log_, 1, &deleted_);
  ASSERT_TRUE(invoker->InvokeLater(notOwned, Core::kNotOwned));
  ASSERT_TRUE(invoker->InvokeLater(*new CLogCommand(&log_, 2, &deleted_), Core::kOwned));
  invoker->Empty();
  // Only the owned command was deleted; the other one still belongs to the test.
  EXPECT_EQ(deleted_, 1);
  // Emptying does not stop the invoker, which goes on accepting posts.
  ASSERT_TRUE(invoker->InvokeLater(*new CLogCommand(&log_, 3, &deleted_), Core::kOwned));
  invoker.reset();  // the destructor empties as well
  EXPECT_EQ(deleted_, 2);
  // Requests queued in the run loop outlive the invoker and have to find out that it is gone
  // without running anything.
  Serve(kCFRunLoopDefaultMode);
  EXPECT_TRUE(log_.empty());
}

TEST_F(OSXThreadInvokerTest, MainThreadPostsWaitOutEventTrackingWhileWorkerPostsRunDuringIt) {
  COSXThreadInvoker invoker(nullptr);
  invoker.SetThread(CurrentThread());
  ASSERT_TRUE(invoker.InvokeLater(*new CLogCommand(&log_, 1), Core::kOwned));
  std::thread worker([&] { EXPECT_TRUE(invoker.InvokeLater(*new CLogCommand(&log_, 2), Core::kOwned)); });
  // Joined before the loop is served, so both posts are pending and the order below comes from the
  // run-loop modes, not from timing.
  worker.join();

  Serve(NSEventTrackingRunLoopMode);
  EXPECT_EQ(log_, (std::vector<int>{2}));
  Serve(NSModalPanelRunLoopMode);
  EXPECT_EQ(log_, (std::vector<int>{2, 1}));
}

TEST_F(OSXThreadInvokerTest, WorkerInvokeAndWaitReturnsAfterTheMainThreadRanTheCommand) {
  COSXThreadInvoker invoker(nullptr);
  invoker.SetThread(CurrentThread());
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    CLogCommand command(&log_, 1);
    EXPECT_FALSE(invoker.IsCurrentThread());
    EXPECT_TRUE(invoker.InvokeAndWait(command, Core::kNotOwned));
    returned = true;
  });
  while (!returned) CFRunLoopRunInMode(NSEventTrackingRunLoopMode, 0.01, true);
  worker.join();
  EXPECT_EQ(log_, (std::vector<int>{1}));
}

// Workers post while the main thread serves and finally flushes: every
// accepted command runs exactly once, every refused owned command is deleted,
// and nothing is left behind (run under the thread sanitizer as well).
TEST_F(OSXThreadInvokerTest, PostsRacingStopAndFlushRunEachAcceptedCommandOnce) {
  // The main thread turns its loop from 0 times in the first round to 95 in the last before it
  // flushes, so the stop meets the workers at different points of their posting.
  for (int round = 0; round < 20; ++round) {
    COSXThreadInvoker invoker(nullptr);
    invoker.SetThread(CurrentThread());
    std::atomic<int> accepted{0}, deletedCount{0}, executed{0};
    class CCounting : public Core::ICommand {
     public:
      CCounting(std::atomic<int>& executed, std::atomic<int>& deleted)
          : executed_(executed), deleted_(deleted) {}
      ~CCounting() override { ++deleted_; }
      void Execute() override { ++executed_; }

     private:
      std::atomic<int>& executed_;
      std::atomic<int>& deleted_;
    };
    // Holds the workers back until all of them exist, so that their posts overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    constexpr int kWorkers = 4, kPosts = 200;
    for (int w = 0; w < kWorkers; ++w)
      workers.emplace_back([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < kPosts; ++i)
          if (invoker.InvokeLater(*new CCounting(executed, deletedCount), Core::kOwned)) ++accepted;
      });
    go = true;
    for (int i = 0; i < round * 5; ++i) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true);
    invoker.StopAndFlush();
    // The counters are final only after the workers have ended, and posts refused after the flush
    // still add deletions until then.
    for (auto& worker : workers) worker.join();
    Serve(kCFRunLoopDefaultMode);
    EXPECT_EQ(executed.load(), accepted.load());
    // Accepted or refused, each of the 4 * 200 = 800 owned commands has to be deleted exactly
    // once.
    EXPECT_EQ(deletedCount.load(), kWorkers * kPosts);
  }
}

TEST(OSXThreadInvokerGetNSThreadTest, AcceptsThreadObjectsOnly) {
  id object = objc::Send<id>(objc_getClass("NSObject"), sel_registerName("new"));
  // A thread object comes back as it is; any other object, and null, gives null, which lets
  // callers use the result as the check.
  EXPECT_EQ(GetNSThread(CurrentThread()), CurrentThread());
  EXPECT_EQ(GetNSThread(object), nullptr);
  EXPECT_EQ(GetNSThread(nullptr), nullptr);
  objc::Send<void>(object, sel_registerName("release"));
}

}  // namespace
}  // namespace Omber::GUI
