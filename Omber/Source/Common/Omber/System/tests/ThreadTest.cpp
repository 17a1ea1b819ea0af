/*
 * Checks how threads are started, joined, prioritised, asked to stop and destroyed, along with the
 * helpers for priorities and thread identity. Entry functions receive a pointer to a small struct
 * in which they leave results, so that struct must outlive the run. Events hold an entry at a
 * known point while the test acts on the thread. The case where real-time scheduling is refused
 * runs in a child process, because it gives up rights and redirects stderr.
 */
#include <Omber/System/Event.h>
#include <Omber/System/Thread.h>
#include <Omber/System/Threading.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <sched.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using Omber::System::CEvent;
using Omber::System::CThread;
namespace Threading = Omber::System::Threading;

namespace {

// Starts with -1 in both fields, which is no valid policy, so a thread that never ran cannot pass
// for one with default scheduling.
struct SchedulingSeen {
  int policy = -1;
  int priority = -1;
};

// Asks about pthread_self, so it must run as the entry of the thread being examined.
bool RecordScheduling(void* argument) {
  auto* seen = static_cast<SchedulingSeen*>(argument);
  sched_param parameters{};
  pthread_getschedparam(pthread_self(), &seen->policy, &parameters);
  seen->priority = parameters.sched_priority;
  return true;
}

// The thread writes into a local variable here, so it has to be joined before the function
// returns. It is constructed without starting, so that Spawn can supply the priority.
SchedulingSeen SchedulingOfThreadSpawnedAt(float priority) {
  SchedulingSeen seen;
  CThread thread(&RecordScheduling, &seen, false);
  thread.Spawn(priority);
  thread.Wait(-1);
  return seen;
}

// Lets a test hold a thread in its entry: the thread signals started and then waits for release
// before it counts the run and sets finished.
struct Gate {
  CEvent started{false};
  CEvent release{false};
  std::atomic<int> runs{0};
  std::atomic<bool> finished{false};
};

bool GatedEntry(void* argument) {
  auto* gate = static_cast<Gate*>(argument);
  gate->started.Signal();
  gate->release.Wait(-1);
  ++gate->runs;
  gate->finished = true;
  return true;
}

}  // namespace

TEST(Threading, ComputePriorityMapsTheFractionOntoTheRange) {
  struct Case {
    int minimum, maximum;
    float priority;
    int expected;
  };
  // The result is minimum plus fraction times range, rounded down. For 1..99 at 0.333 that is 1 +
  // 32.634, so 33. For -20..19 at 0.5 it is -0.5, which gives -1, where cutting towards zero would
  // give 0. The fraction is not clamped: -1.0 gives 1 - 98 = -97.
  const Case cases[] = {
      {1, 99, 0.0f, 1}, {1, 99, 1.0f, 99},   {1, 99, 0.5f, 50},  {1, 99, 0.333f, 33},
      {0, 0, 1.0f, 0},  {1, 99, -1.0f, -97}, {1, 32, 0.99f, 31}, {-20, 19, 0.5f, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Threading::ComputePriority(c.minimum, c.maximum, c.priority), c.expected)
        << c.minimum << ".." << c.maximum << " at " << c.priority;
  }
}

TEST(Threading, CompareAndCurrentThread) {
  const auto self = Threading::GetCurrentThreadId();
  EXPECT_TRUE(Threading::CompareThreads(self, Threading::GetCurrentThreadId()));
  Threading::ThreadId other{};
  // The join comes before the comparison, so the other thread's id has been written by then.
  std::thread([&] { other = Threading::GetCurrentThreadId(); }).join();
  EXPECT_FALSE(Threading::CompareThreads(self, other));
  EXPECT_GE(Threading::GetLogicalCPUsCount(), 1);
}

TEST(Thread, NegativePriorityKeepsTheDefaultScheduling) {
  sched_param mine{};
  int myPolicy = 0;
  pthread_getschedparam(pthread_self(), &myPolicy, &mine);
  // The reference is the scheduling of the calling thread, not fixed numbers, so the test holds
  // however the test program itself was started.
  const SchedulingSeen seen = SchedulingOfThreadSpawnedAt(-1.0f);
  EXPECT_EQ(seen.policy, myPolicy);
  EXPECT_EQ(seen.priority, mine.sched_priority);
}

TEST(Thread, HighestPriorityIsRealTimeAtTheTopOrTheDefaultPolicy) {
  const SchedulingSeen seen = SchedulingOfThreadSpawnedAt(1.0f);
  if (seen.policy == SCHED_FIFO) {
    EXPECT_EQ(seen.priority, sched_get_priority_max(SCHED_FIFO));
  } else {
    EXPECT_EQ(seen.policy, SCHED_OTHER);
  }
}

TEST(Thread, LowerPrioritiesMapOntoTheDefaultPolicy) {
  for (float priority : {0.0f, 0.5f}) {
    const SchedulingSeen seen = SchedulingOfThreadSpawnedAt(priority);
    EXPECT_EQ(seen.policy, SCHED_OTHER);
    // On Linux the range of SCHED_OTHER is 0 to 0, so both fractions give priority 0.
    EXPECT_EQ(seen.priority, Threading::ComputePriority(sched_get_priority_min(SCHED_OTHER),
                                                        sched_get_priority_max(SCHED_OTHER), priority));
  }
}

namespace {

// Runs in a child process without the right to real-time scheduling: threads
// at the highest priority fall back to the default policy and the refusal is
// reported once. Exit codes tell what went wrong.
[[noreturn]] void RunRefusedRealTimeChild() {
  const rlimit none{0, 0};
  setrlimit(RLIMIT_RTPRIO, &none);
  // Root could still get real-time scheduling despite the limit, so the child gives up root. The
  // group is changed first, because that is no longer permitted once the user has changed.
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(10);
  char path[] = "/tmp/omber-thread-test-XXXXXX";
  const int log = mkstemp(path);
  if (log < 0) std::_Exit(11);
  // The open descriptor keeps the file usable, and it disappears by itself when the child exits.
  unlink(path);
  // Flushes first, so that text buffered earlier goes to the old stderr and not into the log.
  std::fflush(stderr);
  dup2(log, 2);
  // Spawns twice, since a single refusal could not show that the report is not repeated.
  for (int i = 0; i < 2; ++i) {
    const SchedulingSeen seen = SchedulingOfThreadSpawnedAt(1.0f);
    if (seen.policy != SCHED_OTHER) std::_Exit(12);
  }
  std::fflush(stderr);
  std::string text(4096, '\0');
  // Reads from offset 0 explicitly, because stderr shares the descriptor's file position and has
  // moved it past the written text.
  const ssize_t size = pread(log, text.data(), text.size(), 0);
  text.resize(size > 0 ? static_cast<size_t>(size) : 0);
  // The policy name marks the report: none at all exits with 13, a second one with 14.
  const size_t first = text.find("SCHED_FIFO");
  if (first == std::string::npos) std::_Exit(13);
  if (text.find("SCHED_FIFO", first + 1) != std::string::npos) std::_Exit(14);
  std::_Exit(0);
}

}  // namespace

TEST(ThreadDeathTest, RefusedRealTimeFallsBackQuietlyAndIsReportedOnce) {
  // This style runs the test program afresh for the child, so threads and state left by earlier
  // tests, such as a report already made, do not carry over.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunRefusedRealTimeChild(), testing::ExitedWithCode(0), "");
}

TEST(Thread, WaitJoinsAndOtherTimeOutsReturnAtOnce) {
  Gate gate;
  CThread thread(&GatedEntry, &gate, true);
  // The entry is now held at the gate, so the timed wait below meets a thread that cannot finish.
  gate.started.Wait(-1);
  thread.Wait(100);  // never blocks
  EXPECT_FALSE(gate.finished.load());
  gate.release.Signal();
  thread.Wait(-1);
  EXPECT_TRUE(gate.finished.load());
  thread.Wait(-1);  // already joined: back at once
}

TEST(Thread, UnspawnedThreadRunsNothing) {
  Gate gate;
  // Opens the gate beforehand, so an entry that ran by mistake would count itself instead of
  // hanging.
  gate.release.Signal();
  {
    CThread thread(&GatedEntry, &gate, false);
    thread.Wait(-1);
  }
  EXPECT_EQ(gate.runs.load(), 0);
}

TEST(Thread, SpawningAgainRunsTheEntryAgainAfterThePreviousRun) {
  Gate gate;
  // This one signal has to let both runs through the gate.
  gate.release.Signal();
  CThread thread(&GatedEntry, &gate, true);
  thread.Spawn(-1.0f);
  thread.Wait(-1);
  EXPECT_EQ(gate.runs.load(), 2);
}

TEST(Thread, DestructorJoinsARunningThread) {
  Gate gate;
  auto* thread = new CThread(&GatedEntry, &gate, true);
  gate.started.Wait(-1);
  // The release comes from another thread because the delete below blocks until the entry returns.
  std::thread releaser([&] { gate.release.Signal(); });
  delete thread;
  EXPECT_TRUE(gate.finished.load());
  releaser.join();
}

TEST(Thread, ThreadRecognisesItselfAndMayDestroyItsOwnObject) {
  struct SelfOwned {
    CThread* thread = nullptr;
    bool wasCurrent = false;
    CEvent done{false};
  } state;
  auto entry = [](void* argument) -> bool {
    auto* s = static_cast<SelfOwned*>(argument);
    s->wasCurrent = s->thread->IsCurrentThread();
    delete s->thread;  // detaches: nothing joins a thread from itself
    // Touches the shared state and not the thread object, which no longer exists here.
    s->done.Signal();
    return true;
  };
  // Created without starting, so the pointer is stored before the entry reads it.
  state.thread = new CThread(entry, &state, false);
  EXPECT_FALSE(state.thread->IsCurrentThread());
  state.thread->Spawn(-1.0f);
  // The thread deletes its own object, so the test cannot join it and waits for the event instead.
  // That also makes wasCurrent ready to read.
  state.done.Wait(-1);
  EXPECT_TRUE(state.wasCurrent);
}

// Termination is cooperative: the entry polls the request and returns by itself. An entry that
// never looked would keep the final wait from returning.
TEST(Thread, TerminateAsksTheEntryToReturn) {
  struct Polling {
    CThread* thread = nullptr;
    CEvent started{false};
  } state;
  auto entry = [](void* argument) -> bool {
    auto* s = static_cast<Polling*>(argument);
    s->started.Signal();
    while (!s->thread->IsTerminateRequested()) std::this_thread::yield();
    return true;
  };
  CThread thread(entry, &state, false);
  // Must be set before Spawn, as the entry polls through this pointer.
  state.thread = &thread;
  thread.Spawn(-1.0f);
  // Ensures that the request reaches an entry already running.
  state.started.Wait(-1);
  thread.Terminate();
  thread.Wait(-1);
  EXPECT_TRUE(thread.IsTerminateRequested());
}
