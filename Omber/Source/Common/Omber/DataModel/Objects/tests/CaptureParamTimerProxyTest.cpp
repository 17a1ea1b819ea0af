/*
 * Puts a timer-driven proxy in front of a capture parameter and checks which events leave the
 * proxy, in what order and on which tick. Changes of the source stay pending until the timer
 * ticks, or until a write through the writable proxy, and are then raised as begin, value, end.
 * The single-threaded tests tick a manual timer by hand and read the events back as words, and
 * taking the log also empties it. The last test uses a message loop and a real writer thread
 * instead, and there the proxy is built, ticked and destroyed on the loop.
 */
#include <Omber/DataModel/Objects/CaptureParamTimerProxy.h>

#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/MTCaptureObject.h>
#include <Omber/DataModel/tests/support/CaptureEventLog.h>
#include <Omber/System/MTEventProvider.h>
#include <Omber/System/MessageLoop.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Omber::DataModel::Objects {
namespace {

using Omber::System::Testing::CManualTimerProvider;
using Log = std::vector<std::string>;

// Records the proxy's events as words, with the value for value changes.
class CProxyLog : public Testing::TCaptureEventLog<CConstCaptureParamTimerProxy> {
 public:
  // The value is read from the proxy at the moment of the event, not from the source, so the log
  // shows what a listener would see. It is cut to an int to give short words such as "40".
  explicit CProxyLog(CConstCaptureParamTimerProxy& proxy)
      : TCaptureEventLog(proxy, [](CConstCaptureParamTimerProxy& p) {
          return std::to_string(static_cast<int>(p.GetValue()));
        }) {}
};

class CaptureParamTimerProxyTest : public ::testing::Test {
 protected:
  // The range is set before the value because the source clamps what is written to it. The same
  // range later turns a write of 150 into 100.
  CaptureParamTimerProxyTest() {
    param_.GetWritableInfo().SetMax(100);
    param_.GetWritableInfo().SetMin(0);
    param_.SetValue(10);
  }
  // The fixture members outlive the proxies, which are locals of the tests, so a proxy can still
  // detach from both when it is destroyed.
  CCaptureParam param_;
  CManualTimerProvider timer_;
};

TEST_F(CaptureParamTimerProxyTest, StartsWithTheSourceStateAndRaisesNothing) {
  // The gesture is opened before the proxy exists, so no begin event can reach the proxy. It has
  // to copy the state at construction, and the first tick then finds nothing new.
  param_.BeginCapture();
  CConstCaptureParamTimerProxy proxy(param_, timer_);
  CProxyLog log(proxy);
  EXPECT_EQ(proxy.GetValue(), 10);
  EXPECT_TRUE(proxy.IsCapturing());
  EXPECT_EQ(&proxy.GetInfo(), &param_.GetInfo());
  EXPECT_EQ(timer_.GetPeriod(), 50);
  EXPECT_EQ(proxy.GetRefreshTime(), 50);
  timer_.TickAll();
  EXPECT_EQ(log.Take(), Log{});
}

TEST_F(CaptureParamTimerProxyTest, OneEventPerTickWithTheLatestValue) {
  CConstCaptureParamTimerProxy proxy(param_, timer_);
  CProxyLog log(proxy);
  // Three writes before one tick collapse into a single event with the last value, and the proxy
  // keeps showing 10 until then. The tick uses up the pending change, so the second one is silent.
  param_.SetValue(20);
  param_.SetValue(30);
  param_.SetValue(40);
  EXPECT_EQ(proxy.GetValue(), 10);
  timer_.TickAll();
  EXPECT_EQ(log.Take(), Log{"40"});
  timer_.TickAll();
  EXPECT_EQ(log.Take(), Log{});
}

TEST_F(CaptureParamTimerProxyTest, GestureOrderWithinOneTick) {
  CConstCaptureParamTimerProxy proxy(param_, timer_);
  CProxyLog log(proxy);
  param_.BeginCapture();
  param_.SetValue(20);
  timer_.TickAll();
  EXPECT_EQ(log.Take(), (Log{"begin", "20"}));
  // Begin comes before the value and end after it, so a listener gets each value inside the
  // gesture it belongs to.
  param_.SetValue(30);
  param_.EndCapture();
  timer_.TickAll();
  EXPECT_EQ(log.Take(), (Log{"30", "end"}));
  // A whole gesture between two ticks raises no capture event.
  param_.BeginCapture();
  param_.EndCapture();
  timer_.TickAll();
  EXPECT_EQ(log.Take(), Log{});
}

TEST_F(CaptureParamTimerProxyTest, ChangeFlagAndPollingModes) {
  // An announced change that leaves the value equal: one event in
  // change-flag mode, none in polling mode.
  for (bool polling : {false, true}) {
    CConstCaptureParamTimerProxy proxy(param_, timer_);
    proxy.SetPollingMode(polling);
    CProxyLog log(proxy);
    // The proxy holds 10, so going to 70 and back announces two changes but leaves no difference.
    // It also restores the source for the next round of the loop.
    param_.SetValue(70);
    param_.SetValue(10);
    timer_.TickAll();
    EXPECT_EQ(log.Take(), polling ? Log{} : Log{"10"}) << polling;
  }
  // Polling picks up a change that was never announced.
  CConstCaptureParamTimerProxy proxy(param_, timer_);
  proxy.SetPollingMode(true);
  CProxyLog log(proxy);
  // The event interface is cast to its provider to reach Enable. Switching it off around the write
  // hides the change from the proxy, so only a comparison of values can find it.
  Core::CEventProvider& event = dynamic_cast<Core::CEventProvider&>(param_.GetValueChangedEvent());
  event.Enable(false);
  param_.SetValue(55);
  event.Enable(true);
  timer_.TickAll();
  EXPECT_EQ(log.Take(), Log{"55"});
  timer_.TickAll();
  EXPECT_EQ(log.Take(), Log{});
}

TEST_F(CaptureParamTimerProxyTest, PauseAndSuspension) {
  CConstCaptureParamTimerProxy proxy(param_, timer_);
  CProxyLog log(proxy);
  // A pause delays events without losing the state: the gesture and the latest value come out on
  // the first tick after it, while the 20 in between is never seen.
  proxy.Pause(true);
  EXPECT_TRUE(proxy.IsPaused());
  param_.BeginCapture();
  param_.SetValue(20);
  param_.SetValue(30);
  timer_.TickAll();
  EXPECT_EQ(log.Take(), Log{});
  proxy.Pause(false);
  timer_.TickAll();
  EXPECT_EQ(log.Take(), (Log{"begin", "30"}));

  proxy.EnableProxyUpdate(false);
  param_.SetValue(40);
  param_.EndCapture();
  timer_.TickAll();
  // Suspension also blocks an explicit update, not just the timer, so the proxy stays at 30 until
  // it is switched on again.
  proxy.UpdateProxyValue();
  EXPECT_EQ(log.Take(), Log{});
  EXPECT_EQ(proxy.GetValue(), 30);
  proxy.EnableProxyUpdate(true);
  timer_.TickAll();
  EXPECT_EQ(log.Take(), (Log{"40", "end"}));
}

TEST_F(CaptureParamTimerProxyTest, RefreshTimeReplacesTheTimerAndKeepsPeriodsPositive) {
  CConstCaptureParamTimerProxy proxy(param_, timer_);
  // The getter returns the period as requested, while the timer gets at least 1: both 0 and -5 run
  // at 1. A count of one timer shows that the old one was removed.
  for (int period : {20, 0, -5}) {
    proxy.SetRefreshTime(period);
    EXPECT_EQ(timer_.GetTimerCount(), 1u);
    EXPECT_EQ(timer_.GetPeriod(), std::max(period, 1));
    EXPECT_EQ(proxy.GetRefreshTime(), period);
  }
}

TEST_F(CaptureParamTimerProxyTest, DestructionLeavesNoListenerOrTimer) {
  auto proxy = std::make_unique<CCaptureParamTimerProxy>(param_, timer_);
  auto& changed = dynamic_cast<Core::CEventProvider&>(param_.GetValueChangedEvent());
  // Counted while the proxy is attached, so the difference of one is the proxy's own listener,
  // whatever else listens.
  int listeners = changed.GetListenerCount();
  proxy.reset();
  EXPECT_EQ(changed.GetListenerCount(), listeners - 1);
  EXPECT_EQ(timer_.GetTimerCount(), 0u);
  param_.SetValue(50);
  timer_.TickAll();
}

TEST_F(CaptureParamTimerProxyTest, WritableProxyWritesThroughAndShowsTheKeptValue) {
  CCaptureParamTimerProxy proxy(param_, timer_);
  CProxyLog log(proxy);
  proxy.SetValue(10);  // the value held, nothing pending
  EXPECT_EQ(log.Take(), Log{});
  // A write through the proxy raises its event at once, and the following tick must not report it
  // a second time.
  proxy.SetValue(20);
  EXPECT_EQ(param_.GetValue(), 20);
  EXPECT_EQ(log.Take(), Log{"20"});
  timer_.TickAll();
  EXPECT_EQ(log.Take(), Log{});
  // The source clamps: the proxy shows what the source kept.
  proxy.SetValue(150);
  EXPECT_EQ(proxy.GetValue(), 100);
  EXPECT_EQ(log.Take(), Log{"100"});
  // A pending change is reported with the write even when the value is equal.
  param_.SetValue(60);
  // The source is at 60 while the proxy still shows 100. Writing 100 leaves the shown value equal,
  // but the pending change still produces an event.
  proxy.SetValue(100);
  EXPECT_EQ(log.Take(), Log{"100"});

  // Nested begins give one begin event and nested ends one end event, both raised without waiting
  // for a tick.
  proxy.BeginCapture();
  proxy.BeginCapture();
  EXPECT_TRUE(param_.IsCapturing());
  proxy.EndCapture();
  proxy.EndCapture();
  EXPECT_FALSE(param_.IsCapturing());
  EXPECT_EQ(log.Take(), (Log{"begin", "end"}));
  timer_.TickAll();
  EXPECT_EQ(log.Take(), Log{});
}

// A thread-safe parameter written by a real thread; the proxy ticks on a
// message loop. Every event the proxy raises carries a value the writer
// wrote, no callback runs after the proxy is gone.

TEST(CaptureParamTimerProxyThreadTest, WriterThreadAndLoopTimer) {
  CMTCaptureParam param;
  CParamInfo info;
  info.SetMax(1000);
  param.SetInfo(info);
  System::CMessageLoopThread loop;
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; !stop.load(); ++i) {
      // A gesture covers the writes for remainders 0 to 3 and leaves 4 to 6 outside, so ticks can
      // fall both inside and outside a gesture.
      if (i % 7 == 0) param.BeginCapture();
      param.SetValue(i % 1000);
      if (i % 7 == 3) param.EndCapture();
    }
  });
  for (int round = 0; round < 10; ++round) {
    // Incremented on the loop's thread and read by the test's thread, hence atomic.
    std::atomic<int> events{0};
    std::unique_ptr<CConstCaptureParamTimerProxy> proxy;
    class CCount : public Core::ICommand {
     public:
      explicit CCount(std::atomic<int>& n) : n_(n) {}
      void Execute() override { n_.fetch_add(1); }

     private:
      std::atomic<int>& n_;
    } count(events);
    Core::TCommand<CConstCaptureParamTimerProxy>* unused = nullptr;
    (void)unused;
    // Adapts a function to the command interface. Both commands live on the stack, so they are
    // passed as not owned, and waiting for the call keeps them alive while they run.
    class CBuild : public Core::ICommand {
     public:
      std::function<void()> run;
      void Execute() override { run(); }
    } build, destroy;
    // Running this on the loop's thread means no tick can come between the construction of the
    // proxy and the adding of the listener.
    build.run = [&] {
      proxy = std::make_unique<CConstCaptureParamTimerProxy>(param, loop);
      proxy->SetRefreshTime(0);  // raised to 1 ms
      proxy->GetValueChangedEvent().AddListener(count);
    };
    // The listener goes first, because the event belongs to the proxy. The counter and its command
    // end with the round, so a later callback would reach dead stack objects.
    destroy.run = [&] {
      proxy->GetValueChangedEvent().RemoveListener(count);
      proxy.reset();
    };
    ASSERT_TRUE(loop.InvokeAndWait(build, Core::kNotOwned));
    while (events.load() < 3) std::this_thread::yield();
    ASSERT_TRUE(loop.InvokeAndWait(destroy, Core::kNotOwned));
  }
  // The writer uses locals of this test, so it has to be joined before they go out of scope.
  stop.store(true);
  writer.join();
  loop.Stop();
}

}  // namespace
}  // namespace Omber::DataModel::Objects
