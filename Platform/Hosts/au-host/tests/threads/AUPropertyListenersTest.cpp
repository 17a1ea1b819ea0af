// The unit library's property listeners under reports, additions and
// removals from several threads: a report calls each listener once, however
// the list changes meanwhile, and a removal that returns leaves no call of
// that listener running on another thread.

#include <Platform/SDK/AudioUnit/AUBase.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <latch>
#include <mutex>
#include <thread>

namespace {

constexpr AudioUnitPropertyID kReported = kAudioUnitProperty_Latency;

// A one-shot event.
class CEvent {
 public:
  void Set() {
    std::lock_guard<std::mutex> guard(lock_);
    set_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return set_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool set_ = false;
};

// Runs `work` on a thread of its own; a run that has not ended after a
// minute is taken for a deadlock and ends the test binary.
void RunWithHangCeiling(const std::function<void()>& work) {
  std::promise<void> ended;
  std::future<void> ending = ended.get_future();
  std::thread runner([&] {
    work();
    ended.set_value();
  });
  if (ending.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
    std::fprintf(stderr, "the listeners deadlocked\n");
    std::abort();
  }
  runner.join();
}

// One listener of a table: its calls, and what it does in its call.
struct CSlot {
  std::atomic<int> calls{0};
  std::function<void()> inCall;
};

void SlotListener(void* slot, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
  auto& s = *static_cast<CSlot*>(slot);
  s.calls.fetch_add(1);
  if (s.inCall) s.inCall();
}

}  // namespace

TEST(AUPropertyListeners, AReportCallsEachListenerThereWhenItsTurnComesOnce) {
  // 40 listeners, more than one batch of any small size; listener 20 removes
  // listener 0 (already called) and listener 30 (not yet called) and adds
  // one, from another thread or from its own call.
  for (const bool fromAnotherThread : {true, false}) {
    SCOPED_TRACE(fromAnotherThread ? "changed from another thread" : "changed from the reporting thread");
    AUBase unit(nullptr, 0, 1);
    std::array<CSlot, 40> slots;
    CSlot added;
    for (CSlot& slot : slots) ASSERT_EQ(noErr, unit.AddPropertyListener(kReported, &SlotListener, &slot));
    // A listener of another property is never called.
    CSlot other;
    ASSERT_EQ(noErr, unit.AddPropertyListener(kAudioUnitProperty_TailTime, &SlotListener, &other));
    const auto change = [&] {
      unit.RemovePropertyListener(kReported, &SlotListener, &slots[0]);
      unit.RemovePropertyListener(kReported, &SlotListener, &slots[30]);
      unit.AddPropertyListener(kReported, &SlotListener, &added);
    };
    slots[20].inCall = [&] {
      if (fromAnotherThread)
        std::thread(change).join();
      else
        change();
    };
    RunWithHangCeiling([&] { unit.PropertyChanged(kReported, kAudioUnitScope_Global, 0); });
    for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(i == 30 ? 0 : 1, slots[i].calls.load()) << i;
    // Added during the report: called from the next one on.
    EXPECT_EQ(0, added.calls.load());
    EXPECT_EQ(0, other.calls.load());

    slots[20].inCall = nullptr;
    unit.PropertyChanged(kReported, kAudioUnitScope_Global, 0);
    for (size_t i = 0; i < slots.size(); ++i)
      EXPECT_EQ(i == 30 ? 0 : i == 0 ? 1 : 2, slots[i].calls.load()) << i;
    EXPECT_EQ(1, added.calls.load());
  }
}

namespace {

// A listener that holds its call on the reporting thread until released; a
// call on any other thread only says that it is still listed.
struct CHeldCall {
  std::thread::id reporter;
  CEvent entered;
  CEvent release;
  std::atomic<bool> ended{false};
  std::atomic<bool> listed{false};
};

void HeldListener(void* data, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
  auto& held = *static_cast<CHeldCall*>(data);
  if (std::this_thread::get_id() != held.reporter) {
    held.listed.store(true);
    return;
  }
  held.entered.Set();
  held.release.Wait();
  held.ended.store(true);
}

}  // namespace

TEST(AUPropertyListeners, ARemovalFromAnotherThreadReturnsOnlyOnceTheCallInFlightHasEnded) {
  AUBase unit(nullptr, 0, 1);
  CHeldCall held;
  ASSERT_EQ(noErr, unit.AddPropertyListener(kReported, &HeldListener, &held));
  CEvent go;
  std::thread reporter([&] {
    go.Wait();
    unit.PropertyChanged(kReported, kAudioUnitScope_Global, 0);
  });
  held.reporter = reporter.get_id();
  go.Set();
  held.entered.Wait();

  std::atomic<bool> endedBeforeRemovalReturned{false};
  std::thread remover([&] {
    unit.RemovePropertyListener(kReported, &HeldListener, &held);
    endedBeforeRemovalReturned.store(held.ended.load());
  });
  // Once this thread's reports no longer reach the listener, the removal has
  // taken it off the list; the call in flight goes on until released.
  for (;;) {
    held.listed.store(false);
    unit.PropertyChanged(kReported, kAudioUnitScope_Global, 0);
    if (!held.listed.load()) break;
    std::this_thread::yield();
  }
  held.release.Set();
  remover.join();
  reporter.join();
  EXPECT_TRUE(endedBeforeRemovalReturned.load());
}

TEST(AUPropertyListeners, AListenerRemovesItselfOrOneInACallUpItsOwnThreadWithoutWaiting) {
  AUBase unit(nullptr, 0, 1);
  CSlot first;
  CSlot second;
  ASSERT_EQ(noErr, unit.AddPropertyListener(kReported, &SlotListener, &first));
  ASSERT_EQ(noErr, unit.AddPropertyListener(kReported, &SlotListener, &second));
  // The first reports again from its call; in that nested report the second
  // removes the first (whose outer call is still running on this thread)
  // and itself.
  first.inCall = [&] {
    if (first.calls.load() == 1) unit.PropertyChanged(kReported, kAudioUnitScope_Global, 0);
  };
  second.inCall = [&] {
    unit.RemovePropertyListener(kReported, &SlotListener, &first);
    unit.RemovePropertyListener(kReported, &SlotListener, &second);
  };
  RunWithHangCeiling([&] { unit.PropertyChanged(kReported, kAudioUnitScope_Global, 0); });
  EXPECT_EQ(2, first.calls.load());
  EXPECT_EQ(1, second.calls.load());
  unit.PropertyChanged(kReported, kAudioUnitScope_Global, 0);
  EXPECT_EQ(2, first.calls.load());
  EXPECT_EQ(1, second.calls.load());
}

namespace {

// A listener that waits in its call until it is called on every reporting
// thread of a round, then removes itself.
struct CSelfRemoval {
  AUBase* unit = nullptr;
  std::latch* allInCall = nullptr;
  std::atomic<int> calls{0};
};

void SelfRemovingListener(void* data, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
  auto& removal = *static_cast<CSelfRemoval*>(data);
  removal.calls.fetch_add(1);
  removal.allInCall->arrive_and_wait();
  removal.unit->RemovePropertyListener(kReported, &SelfRemovingListener, &removal);
}

}  // namespace

TEST(AUPropertyListeners, AListenerRemovingItselfInCallsOnTwoThreadsAtOnceEndsBoth) {
  // Each removal happens while the other thread's call is in flight: neither
  // waits for the other.
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    AUBase unit(nullptr, 0, 1);
    std::latch allInCall(2);
    CSelfRemoval removal;
    removal.unit = &unit;
    removal.allInCall = &allInCall;
    ASSERT_EQ(noErr, unit.AddPropertyListener(kReported, &SelfRemovingListener, &removal));
    RunWithHangCeiling([&] {
      std::thread first([&] { unit.PropertyChanged(kReported, kAudioUnitScope_Global, 0); });
      std::thread second([&] { unit.PropertyChanged(kReported, kAudioUnitScope_Global, 0); });
      first.join();
      second.join();
    });
    EXPECT_EQ(2, removal.calls.load());
    unit.PropertyChanged(kReported, kAudioUnitScope_Global, 0);
    EXPECT_EQ(2, removal.calls.load());
  }
}

namespace {

// A listener that removes itself and then holds its call until released.
struct CHeldSelfRemoval {
  AUBase* unit = nullptr;
  CEvent removed;
  CEvent release;
  std::atomic<bool> ended{false};
};

void HeldSelfRemovingListener(void* data, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
  auto& held = *static_cast<CHeldSelfRemoval*>(data);
  held.unit->RemovePropertyListener(kReported, &HeldSelfRemovingListener, &held);
  held.removed.Set();
  held.release.Wait();
  held.ended.store(true);
}

}  // namespace

TEST(AUPropertyListeners, ARemovalFromOutsideWaitsForACallThatHasRemovedItself) {
  AUBase unit(nullptr, 0, 1);
  CHeldSelfRemoval held;
  held.unit = &unit;
  ASSERT_EQ(noErr, unit.AddPropertyListener(kReported, &HeldSelfRemovingListener, &held));
  std::thread reporter([&] { unit.PropertyChanged(kReported, kAudioUnitScope_Global, 0); });
  held.removed.Wait();
  std::atomic<bool> removing{false};
  std::atomic<bool> removalReturned{false};
  std::atomic<bool> endedBeforeRemovalReturned{false};
  std::thread remover([&] {
    removing.store(true);
    unit.RemovePropertyListener(kReported, &HeldSelfRemovingListener, &held);
    endedBeforeRemovalReturned.store(held.ended.load());
    removalReturned.store(true);
  });
  // The call stays held while the removal gets its turns: a removal that
  // did not wait would return meanwhile.
  while (!removing.load()) std::this_thread::yield();
  for (int turn = 0; turn < 10000 && !removalReturned.load(); ++turn) std::this_thread::yield();
  held.release.Set();
  remover.join();
  reporter.join();
  EXPECT_TRUE(endedBeforeRemovalReturned.load());
}
