/*
 * Exercises the lockable capture objects for curves, strings, surfaces, params and custom
 * properties, from their first value through writes, captures, copies and use by two threads. A
 * write goes through the object's own lock, is clamped if a param has a range, is compared with
 * the stored value, and then raises its events. Copies have no lock and raise their own events.
 * Custom property values are stored as clones, which an optional initialiser prepares and which a
 * reader can hold with AcquireValue. The tests check this by counting locks taken, events logged
 * and values alive.
 */
#include <Omber/DataModel/Objects/MTCaptureObject.h>

#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/tests/support/NumberPropertyValue.h>

#include <Omber/Math/Function.h>
#include <Omber/System/CriticalSection.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace Omber::DataModel::Objects {
namespace {

// Counts how often it is taken.
class CCountingLock : public System::CCriticalSection {
 public:
  // The count rises before the lock is held and is a plain int, so use this class on a single
  // thread, as the two tests here do.
  void Lock() override {
    ++taken;
    CCriticalSection::Lock();
  }
  int taken = 0;
};

TEST(MTCaptureObjectTest, InitialValues) {
  CMTCaptureCurve curve;
  // A new curve is the identity, also outside 0..1, as the value at -3 shows.
  EXPECT_EQ(curve.GetValue().f(0.25), 0.25);
  EXPECT_EQ(curve.GetValue().f(-3.0), -3.0);
  CMTCaptureString text;
  EXPECT_EQ(text.GetValue(), nullptr);
  CMTCaptureSurface surface;
  EXPECT_EQ(surface.GetValue().f(0.5, 0.5), surface.GetInfo().GetDefault().f(0.5, 0.5));
  CMTCaptureParam param;
  EXPECT_EQ(param.GetValue(), 0);
}

TEST(MTCaptureObjectTest, WritesTakeTheObjectLockAndCopiesHaveNone) {
  CCountingLock lock;
  CMTCaptureString text(&lock);
  text.SetValue("a");
  text.BeginCapture();
  text.EndCapture();
  // One lock for each of the three calls above: the write, the begin and the end.
  EXPECT_EQ(lock.taken, 3);
  CMTCaptureString copy(text);
  EXPECT_STREQ(copy.GetValue(), "a");
  copy.SetValue("b");
  // Still 3: neither making the copy nor writing to it touched the source's lock.
  EXPECT_EQ(lock.taken, 3);
  EXPECT_EQ(copy.GetLock(), nullptr);
}

TEST(MTCaptureObjectTest, StringAndParamChanges) {
  CMTCaptureString text;
  int changes = 0;
  class CCount : public Core::ICommand {
   public:
    explicit CCount(int& n) : n_(n) {}
    void Execute() override { ++n_; }

   private:
    int& n_;
  } count(changes);
  text.GetValueChangedEvent().AddListener(count);
  text.SetValue(nullptr);  // null equals null
  text.SetValue("x");
  text.SetValue("x");
  text.SetValue("");
  // The two changes are null to "x" and "x" to the empty string; writing null over null and "x"
  // over "x" raise nothing.
  EXPECT_EQ(changes, 2);
  // count is declared after text and so is destroyed first; it is unregistered while both still
  // exist.
  text.GetValueChangedEvent().RemoveListener(count);

  CMTCaptureParam param;
  CParamInfo info;
  info.SetMax(10);
  param.SetInfo(info);
  param.SetValue(20);
  EXPECT_EQ(param.GetValue(), 10);
  param.SetValue(std::nan(""));
  EXPECT_EQ(param.GetValue(), 10);
  // A narrowed range leaves the stored value until the next write.
  info.SetMax(5);
  param.SetInfo(info);
  EXPECT_EQ(param.GetValue(), 10);
  param.SetValue(7);
  EXPECT_EQ(param.GetValue(), 5);
}

// One thread writes while another adds and removes listeners and reads the
// value; run under the thread sanitizer this shows the locking is complete.
TEST(MTCaptureObjectTest, ListenersChangeWhileAnotherThreadWrites) {
  System::CCriticalSection lock;
  CMTCaptureParam param(&lock);
  CParamInfo info;
  info.SetMax(1000);
  param.SetInfo(info);
  std::atomic<int> calls{0};
  class CCount : public Core::ICommand {
   public:
    explicit CCount(std::atomic<int>& n) : n_(n) {}
    void Execute() override { n_.fetch_add(1, std::memory_order_relaxed); }

   private:
    std::atomic<int>& n_;
  } count(calls);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    // The written values run from 0 to 999, so the reader's bounds of 0 and 1000 hold for each
    // value it can meet.
    for (int i = 0; !stop.load(); ++i) {
      param.BeginCapture();
      param.SetValue(i % 1000);
      param.EndCapture();
    }
  });
  double seen = 0;
  for (int i = 0; i < 2000; ++i) {
    param.GetValueChangedEvent().AddListener(count);
    seen = param.GetValue();
    EXPECT_GE(seen, 0);
    EXPECT_LE(seen, 1000);
    param.GetValueChangedEvent().RemoveListener(count);
  }
  // The writer loops until it sees stop, so the flag must be set before the join or the join would
  // wait forever.
  stop.store(true);
  writer.join();
}

using Omber::Core::Testing::CEventRecorder;
using Testing::CCountingInitFactory;
using Testing::CNumberPropertyValue;

// Opens the unconstrained store to the tests.
class CTestParam : public CMTCaptureParam {
 public:
  using CMTCaptureParam::CMTCaptureParam;
  // This store skips the clamp and raises the value-changed event, but not the value-set event
  // that SetValue also raises.
  void StoreUnconstrained(double value) { _SetValueNoNotifyValueSet(value); }
};

TEST(MTCaptureObjectTest, ParamWritesClampIntoTheRangeAndDropNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double min, max, start, write, expected;
  };
  // With the limits inverted, as in 5..2, the maximum wins: 3, 10 and -7 all end at 2. Raising -7
  // to the minimum 5 and then lowering it to the maximum 2 gives that result; applying the limits
  // the other way round would give 5.
  const Case cases[] = {
      {0, 10, 4, 20, 10}, {0, 10, 4, -1, 0},
      {0, 10, 4, 6, 6},   {0, 10, 4, nan, 4},
      {5, 2, 2, 3, 2},    {5, 2, 2, 10, 2},
      {5, 2, 2, -7, 2},   {0, 0, 0, 3, 0},
      {-1, 1, 0, -1, -1}, {0, 10, 4, std::numeric_limits<double>::infinity(), 10},
  };
  for (const Case& c : cases) {
    CTestParam param;
    CParamInfo info;
    info.SetMin(c.min);
    info.SetMax(c.max);
    param.SetInfo(info);
    // Stored without the range so that each case starts where it says.
    param.StoreUnconstrained(c.start);
    param.SetValue(c.write);
    EXPECT_EQ(param.GetValue(), c.expected) << c.min << ".." << c.max << " write " << c.write;
  }
}

TEST(MTCaptureObjectTest, ParamUnconstrainedStoreAndNarrowedRange) {
  CTestParam param;
  CParamInfo info;
  info.SetMax(1);
  param.SetInfo(info);
  CEventRecorder events;
  events.Listen(param.GetValueChangedEvent(), "changed");
  events.Listen(param.GetValueSetEvent(), "set");
  param.StoreUnconstrained(3);  // outside the range, stored as it is
  EXPECT_EQ(param.GetValue(), 3);
  param.StoreUnconstrained(std::nan(""));  // a NaN counts as equal
  EXPECT_EQ(param.GetValue(), 3);
  info.SetMax(0.5);
  param.SetInfo(info);  // no re-clamp, no event
  EXPECT_EQ(param.GetValue(), 3);
  // Only the first store logged anything: the NaN and the narrowed range left the value at 3, and
  // this way of storing raises no value-set event.
  EXPECT_EQ(events.log, (std::vector<std::string>{"changed"}));
  // Writing 3 over a stored 3 is still a change, because the value is clamped to 0.5 before it is
  // compared.
  param.SetValue(3);
  EXPECT_EQ(param.GetValue(), 0.5);
  param.SetValue(0.5);  // equal: only the value-set event
  EXPECT_EQ(events.log, (std::vector<std::string>{"changed", "changed", "set", "set"}));
}

TEST(MTCaptureObjectTest, CapturesDoNotNest) {
  CMTCaptureCustomProperty property;
  CEventRecorder events;
  events.Listen(property.GetBeginCaptureEvent(), "begin");
  events.Listen(property.GetEndCaptureEvent(), "end");
  // An end without a begin is ignored, so the log below starts with "begin".
  property.EndCapture();
  property.BeginCapture();
  property.BeginCapture();
  EXPECT_TRUE(property.IsCapturing());
  // One end closes the capture however many begins came before; the second end finds nothing open
  // and raises no event.
  property.EndCapture();
  property.EndCapture();
  EXPECT_FALSE(property.IsCapturing());
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin", "end"}));
}

TEST(MTCaptureObjectTest, CustomPropertyStartsWithTheDefaultAndStoresClones) {
  CCountingLock lock;
  CMTCaptureCustomProperty property(&lock);
  EXPECT_TRUE(property.GetValue().Equals(CEmptyDynamicPropertyValue()));
  EXPECT_EQ(property.GetInfo().GetName(), std::string());
  CEventRecorder events;
  events.Listen(property.GetValueChangedEvent(), "changed");
  {
    // The block destroys the argument before the value is read again, so the 3 found afterwards
    // must come from the property's own clone.
    CNumberPropertyValue three(3);
    property.SetValue(three);
    EXPECT_NE(&property.GetValue(), &three);
  }
  EXPECT_EQ(CNumberPropertyValue::NumberOf(property.GetValue()), 3);
  property.SetValue(CNumberPropertyValue(3));  // equal: no change
  EXPECT_EQ(events.Count("changed"), 1);
  // The equal write took the lock too, as the comparison belongs to the write; reading and
  // listening took none.
  EXPECT_EQ(lock.taken, 2);

  CMTCaptureCustomProperty copy(property);
  EXPECT_EQ(copy.GetLock(), nullptr);
  EXPECT_EQ(CNumberPropertyValue::NumberOf(copy.GetValue()), 3);
  copy.SetValue(CNumberPropertyValue(4));
  EXPECT_EQ(events.Count("changed"), 1);  // the copy has its own events
  EXPECT_EQ(lock.taken, 2);
}

TEST(MTCaptureObjectTest, CustomPropertyInitialiserPreparesEveryWrite) {
  CCountingInitFactory factory;
  CMTCaptureCustomProperty property;
  property.SetInitFactory(&factory);
  EXPECT_EQ(factory.built, 0);  // built lazily
  CEventRecorder events;
  events.Listen(property.GetValueChangedEvent(), "changed");
  property.SetValue(CNumberPropertyValue(1));
  // Kept for its address only: the next write replaces the stored object, so first must not be
  // read through after it.
  const IDynamicPropertyValue* first = &property.GetValue();
  property.SetValue(CNumberPropertyValue(1));
  // The equal write replaced the value with a newly prepared clone, silently.
  EXPECT_NE(&property.GetValue(), first);
  EXPECT_EQ(static_cast<const CNumberPropertyValue*>(property.GetValue().CastTo(CNumberPropertyValue::kId))
                ->prepared,
            1);
  EXPECT_EQ(events.Count("changed"), 1);
  EXPECT_EQ(factory.built, 1);
  EXPECT_EQ(factory.connected, 1);
  // The initialiser is built and connected once but runs for each write, the equal one included.
  EXPECT_EQ(factory.executed, 2);

  // A new factory replaces the initialiser on the next write; the copy
  // builds its own.
  property.SetInitFactory(&factory);
  CMTCaptureCustomProperty copy(property);
  EXPECT_EQ(copy.GetInitFactory(), &factory);
  property.SetValue(CNumberPropertyValue(2));
  copy.SetValue(CNumberPropertyValue(2));
  // One from before, one for the property, whose initialiser was dropped although the factory is
  // the same object, and one for the copy.
  EXPECT_EQ(factory.built, 3);
  EXPECT_EQ(factory.connected, 3);
}

TEST(MTCaptureObjectTest, AcquiredCustomValueOutlivesLaterWrites) {
  // The counter is static, so the test compares against its starting value instead of zero.
  const int aliveBefore = CNumberPropertyValue::alive.load();
  {
    System::CCriticalSection lock;
    CMTCaptureCustomProperty property(&lock);
    property.SetValue(CNumberPropertyValue(1));
    std::shared_ptr<const IDynamicPropertyValue> held = property.AcquireValue();
    property.SetValue(CNumberPropertyValue(2));
    EXPECT_EQ(CNumberPropertyValue::NumberOf(*held), 1);
    EXPECT_EQ(CNumberPropertyValue::NumberOf(*property.AcquireValue()), 2);
    held.reset();
    // With the old value released, only the property's current value, 2, is left.
    EXPECT_EQ(CNumberPropertyValue::alive.load(), aliveBefore + 1);
  }
  EXPECT_EQ(CNumberPropertyValue::alive.load(), aliveBefore);
}

// A writer replaces the value as fast as it can while a reader on another
// thread acquires and reads it: under the thread sanitizer this shows that
// no value is read while it is freed.
TEST(MTCaptureObjectTest, CustomValueReadWhileAnotherThreadWrites) {
  System::CCriticalSection lock;
  CMTCaptureCustomProperty property(&lock);
  CCountingInitFactory factory;
  property.SetInitFactory(&factory);
  // Written before the threads start, so the reader finds a number even if it runs ahead of the
  // writer's first write.
  property.SetValue(CNumberPropertyValue(0));
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 1; !stop.load(); ++i) property.SetValue(CNumberPropertyValue(i % 100));
  });
  int previousSeen = 0;
  bool inRange = true;
  for (int i = 0; i < 5000; ++i) {
    // The shared pointer keeps this value alive while it is read; a plain reference from GetValue
    // could be left dangling by the writer's next write.
    std::shared_ptr<const IDynamicPropertyValue> value = property.AcquireValue();
    const int number = CNumberPropertyValue::NumberOf(*value);
    inRange = inRange && number >= 0 && number < 100;
    previousSeen = number;
  }
  stop.store(true);
  writer.join();
  EXPECT_TRUE(inRange) << previousSeen;
}

}  // namespace
}  // namespace Omber::DataModel::Objects
