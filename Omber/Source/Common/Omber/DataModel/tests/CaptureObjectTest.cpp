/*
 * Tests the capture object template directly: which values count as equal, when its events fire,
 * what its lock covers and what a copy takes along. Most tests use a plain event provider on one
 * thread and compare a recorded log. The last one lets two threads write to a shared object and
 * relies on the object's lock alone to protect the listeners' counters.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/MTEventProvider.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>

using Omber::Core::ILock;
using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::TCaptureObject;
using Omber::DataModel::Objects::CParamInfo;
using Omber::DataModel::Objects::IConstParamInfo;
using Omber::DataModel::Objects::ParamFloatEquals;
using Omber::DataModel::Objects::StringEquals;

namespace {

// A lock that records how deep it is held, so that listeners can check that
// they run under it.
class CDepthLock : public ILock {
 public:
  // Nothing blocks here; the depth is a plain count, fit for a single thread. Taking the lock
  // twice would show as 2.
  void Lock() override { ++depth; }
  void UnLock() override { --depth; }
  int depth = 0;
};

// The template with its own _DoSetValue: the stored value as given.
using CPlainParam = TCaptureObject<IConstParamInfo, CParamInfo, Omber::Core::CEventProvider>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(CaptureObjectEquality, RulesOfTheValueKinds) {
  ParamFloatEquals floats;
  EXPECT_TRUE(floats(1.0, 1.0));
  EXPECT_FALSE(floats(1.0, 1.5));
  // A NaN on either side counts as equal, so writing one is no change. An ordinary comparison
  // would report a difference every time, because NaN equals nothing.
  EXPECT_TRUE(floats(1.0, kNaN));
  EXPECT_TRUE(floats(kNaN, 1.0));

  StringEquals strings;
  // Two arrays have two addresses, so equality here must come from the characters.
  const char a[] = "abc";
  const char b[] = "abc";
  EXPECT_TRUE(strings(a, b));
  EXPECT_TRUE(strings(nullptr, nullptr));
  EXPECT_FALSE(strings(nullptr, ""));
  EXPECT_FALSE(strings("", nullptr));
  EXPECT_FALSE(strings("abc", "abd"));
}

TEST(CaptureObject, EqualValueNotifiesOnlyTheValueSetEvent) {
  CPlainParam param;
  CEventRecorder events;
  events.Listen(param.GetValueChangedEvent(), "changed");
  events.Listen(param.GetValueSetEvent(), "set");
  // The log reads in three parts: "set" for the equal 0, "changed" then "set" for the new 3, and
  // "set" again for the repeated 3. The changed event comes before the set event of the same
  // write.
  param.SetValue(0.0);  // the stored default
  param.SetValue(3.0);
  param.SetValue(3.0);
  EXPECT_EQ(events.log, (std::vector<std::string>{"set", "changed", "set", "set"}));
  EXPECT_EQ(param.GetValue(), 3.0);
}

TEST(CaptureObject, NaNNeverReplacesAStoredValueOfTheTemplate) {
  CPlainParam param;
  param.SetValue(2.0);
  param.SetValue(kNaN);
  EXPECT_EQ(param.GetValue(), 2.0);
}

TEST(CaptureObject, CapturesDoNotNest) {
  CPlainParam param;
  CEventRecorder events;
  events.Listen(param.GetBeginCaptureEvent(), "begin");
  events.Listen(param.GetEndCaptureEvent(), "end");
  // Ending a capture that was never begun is ignored, as is the repeated begin or end below.
  param.EndCapture();
  param.BeginCapture();
  param.BeginCapture();
  EXPECT_TRUE(param.IsCapturing());
  param.SetValue(1.0);  // a value change leaves the capture alone
  EXPECT_TRUE(param.IsCapturing());
  param.EndCapture();
  param.EndCapture();
  EXPECT_FALSE(param.IsCapturing());
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin", "end"}));
}

TEST(CaptureObject, WritesHoldTheLockWhileListenersRun) {
  CDepthLock lock;
  CPlainParam param(&lock);
  CEventRecorder events;
  std::vector<int> depths;
  auto record = [&] { depths.push_back(lock.depth); };
  events.Listen(param.GetValueChangedEvent(), "changed", record);
  events.Listen(param.GetValueSetEvent(), "set", record);
  events.Listen(param.GetBeginCaptureEvent(), "begin", record);
  events.Listen(param.GetEndCaptureEvent(), "end", record);
  param.BeginCapture();
  param.SetValue(4.0);
  param.EndCapture();
  // One entry each for begin, changed, set and end. A depth of exactly 1 means that every listener
  // runs with the lock held, and held once.
  EXPECT_EQ(depths, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(lock.depth, 0);
  // Reads take no lock.
  (void)param.GetValue();
  (void)param.IsCapturing();
  EXPECT_EQ(lock.depth, 0);
}

TEST(CaptureObject, LockIsReleasedWhenAListenerThrows) {
  CDepthLock lock;
  CPlainParam param(&lock);
  CEventRecorder events;
  events.Listen(param.GetValueChangedEvent(), "changed", [] { throw std::runtime_error("listener"); });
  // The listener's exception reaches the writer, so the lock has to be released while the stack
  // unwinds.
  EXPECT_THROW(param.SetValue(1.0), std::runtime_error);
  EXPECT_EQ(lock.depth, 0);
}

TEST(CaptureObject, ListenerReadsTheNewValue) {
  CPlainParam param;
  double seen = -1.0;
  CEventRecorder events;
  // The value must be stored before the event is raised; otherwise the listener would still read
  // the default 0.
  events.Listen(param.GetValueChangedEvent(), "changed", [&] { seen = param.GetValue(); });
  param.SetValue(7.5);
  EXPECT_EQ(seen, 7.5);
}

TEST(CaptureObject, CopyIsCapturingWithFreshEventsAndNoLock) {
  CDepthLock lock;
  CPlainParam param(&lock);
  param.GetWritableInfo().SetName("Gain");
  param.SetValue(0.25);
  param.BeginCapture();
  CEventRecorder events;
  events.Listen(param.GetValueChangedEvent(), "original");

  // The copy takes the value, the info and the open capture, but neither the listeners nor the
  // lock. Writing to it therefore leaves the original's log empty and its lock untouched.
  CPlainParam copy(param);
  EXPECT_TRUE(copy.IsCapturing());
  EXPECT_EQ(copy.GetValue(), 0.25);
  EXPECT_STREQ(copy.GetInfo().GetName(), "Gain");
  EXPECT_EQ(copy.GetLock(), nullptr);
  copy.SetValue(0.5);
  EXPECT_TRUE(events.log.empty());
  EXPECT_EQ(lock.depth, 0);
}

TEST(CaptureObject, SharedObjectSerialisesWritersAndTheirListeners) {
  using CSharedParam = TCaptureObject<IConstParamInfo, CParamInfo, Omber::System::CMTEventProvider>;
  Omber::System::CCriticalSection lock;
  CSharedParam param(&lock);
  // The second writer reaches 1,001,999, so the maximum is raised well above that.
  param.GetWritableInfo().SetMax(1e9);
  // Plain counters: the object's lock is their only protection.
  int sets = 0;
  int gestures = 0;
  // Keeps a reference to its counter, which must outlive the command. The increment is not atomic
  // and would lose counts if two listeners ran at once.
  struct CCount : Omber::Core::ICommand {
    explicit CCount(int& counter) : counter(counter) {}
    void Execute() override { ++counter; }
    int& counter;
  };
  CCount countSet(sets);
  CCount countBegin(gestures);
  param.GetValueSetEvent().AddListener(countSet);
  param.GetBeginCaptureEvent().AddListener(countBegin);
  constexpr int kWrites = 2000;
  // Both threads share one capture state, so a begin may find the other thread's capture open and
  // raise no event. That leaves the number of gestures uncertain, while every write raises the set
  // event, giving exactly 4000.
  auto writer = [&](double base) {
    for (int i = 0; i < kWrites; ++i) {
      param.BeginCapture();
      param.SetValue(base + i);
      param.EndCapture();
    }
  };
  std::thread first(writer, 0.0);
  std::thread second(writer, 1e6);
  first.join();
  second.join();
  EXPECT_EQ(sets, 2 * kWrites);
  EXPECT_GE(gestures, 1);
  EXPECT_FALSE(param.IsCapturing());
  // The commands are declared after the parameter and are destroyed before it, so they are
  // detached first.
  param.GetValueSetEvent().RemoveListener(countSet);
  param.GetBeginCaptureEvent().RemoveListener(countBegin);
}
