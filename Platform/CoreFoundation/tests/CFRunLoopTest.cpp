/*
 * Checks the run loop through its public calls: work blocks, nested runs, stops and timers, each
 * tied to the modes that serve them. The tests act on the calling thread's own run loop, which
 * they share when run in one process, so each one drains or invalidates what it added before it
 * ends. Log strings, counters and vectors on the test's stack record what ran and in which order.
 * Modes builds mode lists and Drain empties one mode without waiting.
 */
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/tests/support/ManualClock.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The tests never add these two to the common modes, yet they expect common work and timers to be
// served in both.
const CFStringRef kTracking = CFSTR("NSEventTrackingRunLoopMode");
const CFStringRef kModal = CFSTR("NSModalPanelRunLoopMode");

// The caller owns the returned array and must release it.
CFArrayRef Modes(std::initializer_list<CFStringRef> modes) {
  std::vector<const void*> values(modes.begin(), modes.end());
  return CFArrayCreate(nullptr, values.data(), static_cast<CFIndex>(values.size()), &kCFTypeArrayCallBacks);
}

// Runs of 0 seconds repeat until one reports something other than handled work. Work that keeps
// posting itself would therefore keep this loop going.
void Drain(CFStringRef mode) {
  while (CFRunLoopRunInMode(mode, 0, true) == kCFRunLoopRunHandledSource) {
  }
}

TEST(CFRunLoopTest, WorkIsServedOnlyInItsModesAndInPostingOrder) {
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  std::string log;
  CFArrayRef defaultOnly = Modes({kCFRunLoopDefaultMode});
  CFArrayRef common = Modes({kCFRunLoopCommonModes});
  CFArrayRef custom = Modes({CFSTR("custom")});
  pf::cf::RunLoopPerform(rl, defaultOnly, [&] { log += 'a'; });
  pf::cf::RunLoopPerform(rl, common, [&] { log += 'b'; });
  pf::cf::RunLoopPerform(rl, custom, [&] { log += 'c'; });
  pf::cf::RunLoopPerform(rl, nullptr, [&] { log += 'd'; });  // no modes: the common ones
  pf::cf::RunLoopPerform(rl, defaultOnly, [&] { log += 'e'; });

  // Tracking serves only the common entries, b and d. The default run then picks up a and e, which
  // kept their order although b and d ran between them.
  Drain(kTracking);
  EXPECT_EQ(log, "bd");
  Drain(kCFRunLoopDefaultMode);
  EXPECT_EQ(log, "bdae");
  Drain(CFSTR("custom"));
  EXPECT_EQ(log, "bdaec");

  // A mode added to the common ones serves common work from then on.
  CFRunLoopAddCommonMode(rl, CFSTR("custom"));
  pf::cf::RunLoopPerform(rl, common, [&] { log += 'f'; });
  Drain(CFSTR("custom"));
  EXPECT_EQ(log, "bdaecf");
  for (CFArrayRef array : {defaultOnly, common, custom}) CFRelease(array);
}

// The outer block runs in the default mode and starts a modal run inside itself; the block served
// there stops it. The outer run must still report handled work, which shows that the stop did not
// reach it.
TEST(CFRunLoopTest, NestedRunsPushTheirModeAndStopEndsTheInnermostRun) {
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  EXPECT_EQ(CFRunLoopCopyCurrentMode(rl), nullptr);
  std::vector<std::string> seen;
  // Starts as a value other than the expected one, so the later check can't pass unless the nested
  // run has returned.
  CFRunLoopRunResult inner = kCFRunLoopRunFinished;
  auto currentMode = [&] {
    CFStringRef mode = CFRunLoopCopyCurrentMode(rl);
    seen.push_back(CFStringGetCStringPtr(mode, kCFStringEncodingUTF8));
    CFRelease(mode);
  };
  pf::cf::RunLoopPerform(rl, nullptr, [&] {
    currentMode();
    pf::cf::RunLoopPerform(rl, nullptr, [&] {
      currentMode();
      CFRunLoopStop(rl);
    });
    // With false as the last argument the run would go on after its first block, so only the stop
    // ends it before the 10 seconds are up.
    inner = CFRunLoopRunInMode(kModal, 10, false);
    currentMode();
  });
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(inner, kCFRunLoopRunStopped);
  EXPECT_EQ(seen, (std::vector<std::string>{"kCFRunLoopDefaultMode", "NSModalPanelRunLoopMode",
                                            "kCFRunLoopDefaultMode"}));
  // A stop left pending would show here as a stopped result instead of a timeout.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunTimedOut);
}

TEST(CFRunLoopTest, AnotherThreadsWorkWakesAWaitingRun) {
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  bool ran = false;
  std::thread poster([&] { pf::cf::RunLoopPerform(rl, nullptr, [&] { ran = true; }); });
  // The 60 seconds are only an upper bound, as the run returns after the first block. The block
  // runs on this thread, so ran needs no lock.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 60, true), kCFRunLoopRunHandledSource);
  poster.join();
  EXPECT_TRUE(ran);
  EXPECT_NE(CFRunLoopGetMain(), nullptr);
}

void Count(CFRunLoopTimerRef, void* info) {
  ++*static_cast<int*>(info);
}

TEST(CFRunLoopTest, TimersFireInTheirModesRepeatOrFireOnce) {
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  int repeating = 0, once = 0;
  // The context passes a bare pointer to a local counter with no retain or release callbacks, so
  // the counter must outlive the timer's last firing.
  CFRunLoopTimerContext repeatingContext = {0, &repeating, nullptr, nullptr, nullptr};
  CFRunLoopTimerContext onceContext = {0, &once, nullptr, nullptr, nullptr};
  const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
  CFRunLoopTimerRef every = CFRunLoopTimerCreate(nullptr, now, 0.001, 0, 0, Count, &repeatingContext);
  // An interval of 0 makes a timer that fires once and is then invalid; the other repeats every
  // millisecond.
  CFRunLoopTimerRef single = CFRunLoopTimerCreate(nullptr, now, 0, 0, 0, Count, &onceContext);
  CFRunLoopAddTimer(rl, every, kTracking);
  CFRunLoopAddTimer(rl, single, kCFRunLoopCommonModes);
  EXPECT_TRUE(CFRunLoopContainsTimer(rl, single, kModal));
  EXPECT_FALSE(CFRunLoopContainsTimer(rl, every, kCFRunLoopDefaultMode));

  // Both timers are already due, but the repeating one belongs to tracking alone and must stay at
  // 0 here.
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, false);
  EXPECT_EQ(repeating, 0);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(CFRunLoopTimerIsValid(single));
  // At most 3000 turns of 10 ms: a limit for a hang only.
  for (int i = 0; i < 3000 && repeating < 3; ++i) CFRunLoopRunInMode(kTracking, 0.01, true);
  EXPECT_GE(repeating, 3);
  EXPECT_EQ(once, 1);

  CFRunLoopTimerInvalidate(every);
  const int stopped = repeating;
  CFRunLoopRunInMode(kTracking, 0.02, false);
  EXPECT_EQ(repeating, stopped);
  CFRelease(every);
  CFRelease(single);
}

// A timer whose work takes longer than its interval is due again each time
// it returns, and work may keep posting work: a run of some time still ends
// at its time, and a run of 0 seconds still serves what is ready. Many
// timers come and go in time linear in their number, and those due at one
// date fire in the order they were added.
TEST(CFRunLoopTest, ARunEndsAtItsTimeWhateverKeepsComingDue) {
  pf::testing::CManualClock clock;
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  int fired = 0;
  CFRunLoopTimerContext context = {0, &fired, nullptr, nullptr, nullptr};
  CFRunLoopTimerRef busy = CFRunLoopTimerCreate(
      nullptr, CFAbsoluteTimeGetCurrent(), 0.001, 0, 0,
      [](CFRunLoopTimerRef, void* info) {
        ++*static_cast<int*>(info);
        pf::testing::CManualClock::Advance(0.002);  // longer than its interval
      },
      &context);
  CFRunLoopAddTimer(rl, busy, kCFRunLoopDefaultMode);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false), kCFRunLoopRunTimedOut);
  EXPECT_GT(fired, 0);
  CFRunLoopTimerInvalidate(busy);
  CFRelease(busy);

  std::function<void()> repost;
  int served = 0;
  repost = [&] {
    ++served;
    pf::cf::RunLoopPerform(rl, nullptr, repost);
  };
  pf::cf::RunLoopPerform(rl, nullptr, repost);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false), kCFRunLoopRunTimedOut);
  EXPECT_GT(served, 0);
  // A queued old body posts whatever repost holds by then. The new body posts nothing, so the
  // chain ends and Drain can return.
  repost = [&] { ++served; };
  Drain(kCFRunLoopDefaultMode);

  std::vector<int> order;
  std::vector<std::pair<std::vector<int>*, int>> infos;
  // Timers keep pointers into this vector. Without the reserve, growth would move the pairs and
  // leave earlier timers with dangling pointers.
  infos.reserve(20000);
  std::vector<CFRunLoopTimerRef> timers;
  const CFAbsoluteTime due = CFAbsoluteTimeGetCurrent();
  for (int i = 0; i < 20000; ++i) {
    infos.emplace_back(&order, i);
    CFRunLoopTimerContext each = {0, &infos.back(), nullptr, nullptr, nullptr};
    timers.push_back(CFRunLoopTimerCreate(
        nullptr, due, 0, 0, 0,
        [](CFRunLoopTimerRef, void* info) {
          auto* entry = static_cast<std::pair<std::vector<int>*, int>*>(info);
          entry->first->push_back(entry->second);
        },
        &each));
    CFRunLoopAddTimer(rl, timers.back(), kCFRunLoopCommonModes);
  }
  // Removing the even indices leaves 10000 timers, so firing i must report 2 * i + 1: 1, 3, 5 and
  // so on up to 19999.
  for (int i = 0; i < 20000; i += 2) CFRunLoopRemoveTimer(rl, timers[i], kCFRunLoopCommonModes);
  for (int i = 0; i < 8 && order.size() < 10000; ++i) Drain(kCFRunLoopDefaultMode);
  ASSERT_EQ(order.size(), 10000u);
  for (std::size_t i = 0; i < order.size(); ++i) ASSERT_EQ(order[i], static_cast<int>(2 * i + 1)) << i;
  for (CFRunLoopTimerRef timer : timers) CFRelease(timer);
}

TEST(CFRunLoopTest, ATimerMovesToAnotherRunLoopOnlyOnceItsOwnLetItGo) {
  CFRunLoopRef mine = CFRunLoopGetCurrent();
  CFRunLoopRef other = nullptr;
  std::thread([&] { other = CFRunLoopGetCurrent(); }).join();
  CFRunLoopTimerRef timer =
      CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + 100, 1, 0, 0, Count, nullptr);
  CFRunLoopAddTimer(mine, timer, kCFRunLoopDefaultMode);
  // This add must have no effect while the timer still belongs to the first loop. After the
  // removal the same call succeeds.
  CFRunLoopAddTimer(other, timer, kCFRunLoopDefaultMode);
  EXPECT_FALSE(CFRunLoopContainsTimer(other, timer, kCFRunLoopDefaultMode));
  CFRunLoopRemoveTimer(mine, timer, kCFRunLoopDefaultMode);
  CFRunLoopAddTimer(other, timer, kCFRunLoopDefaultMode);
  EXPECT_TRUE(CFRunLoopContainsTimer(other, timer, kCFRunLoopDefaultMode));
  CFRunLoopTimerInvalidate(timer);
  EXPECT_FALSE(CFRunLoopContainsTimer(other, timer, kCFRunLoopDefaultMode));
  CFRelease(timer);
}

}  // namespace
