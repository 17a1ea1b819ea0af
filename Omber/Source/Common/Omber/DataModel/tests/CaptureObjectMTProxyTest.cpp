/*
 * Drives a proxy and the object behind it on one thread, with a manual invoker standing for each
 * of the two threads. Calls that wait for the object side run at once, while requests posted to
 * the proxy side stay queued until a test runs them, so each test chooses the moment a
 * notification arrives. Most scenarios are rows of a table, each played on a fresh fixture whose
 * log must match entry for entry. The remaining tests cover the starting state, the other value
 * kinds (strings, curves, custom properties) and a proxy destroyed while requests are still
 * queued.
 */
#include <Omber/DataModel/CaptureObjectMTProxy.h>

#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/Objects/MTCaptureObject.h>
#include <Omber/DataModel/tests/support/NumberPropertyValue.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/System/tests/support/ManualInvoker.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Omber::DataModel {
namespace {

using Objects::CMTCaptureCurve;
using Objects::CMTCaptureCustomProperty;
using Objects::CMTCaptureParam;
using Objects::CMTCaptureString;
using Objects::CParamInfo;
using Omber::Core::Testing::CEventRecorder;
using Omber::System::Testing::CManualInvoker;
using Testing::CNumberPropertyValue;
using Log = std::vector<std::string>;

// The %g format drops trailing zeros, so 3.0 becomes "3" and the expected logs can use short
// numbers.
std::string Text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A parameter on the "object thread" (a manual invoker whose InvokeAndWait
// runs at once) and a writable proxy of it whose posted requests wait in a
// second manual invoker until the test pumps them. The log records the
// proxy's events; "changed" listeners read the value when `reading` is set.
struct ParamFixture {
  // The range and the value 1 are set before the proxy exists, so neither leaves a queued request
  // or a log entry behind. Every case therefore starts from value 1, maximum 10, no capture and an
  // empty log.
  explicit ParamFixture(bool push = true) {
    CParamInfo info;
    info.SetMax(10);
    param.SetInfo(info);
    param.SetValue(1);
    // A null proxy invoker selects polling: nothing can be posted, and the proxy notices changes
    // when it is asked.
    proxy = std::make_unique<CCaptureParamMTProxy>(param, push ? &proxyThread : nullptr, objectThread);
    // The recorder has already appended "changed" when this callback runs, so the value extends
    // that entry, for example to "changed 3". The read is more than logging: it fetches the
    // current value, which settles changes whose requests are still queued.
    events.Listen(proxy->GetValueChangedEvent(), "changed", [this] {
      if (reading) events.log.back() += " " + Text(proxy->GetValue());
    });
    events.Listen(proxy->GetBeginCaptureEvent(), "begin");
    events.Listen(proxy->GetEndCaptureEvent(), "end");
    events.Listen(proxy->GetInfo().GetInfoChangedEvent(), "info");
  }
  // The order matters. The listeners are detached while the proxy that owns the events still
  // exists, then the proxy goes, and last the leftover requests run and must cope with its
  // absence.
  ~ParamFixture() {
    events.StopAll();
    proxy.reset();
    proxyThread.RunAll();
  }
  void Pump() { proxyThread.RunAll(); }

  // The invokers and the parameter are declared before the proxy, which refers to them, so they
  // are destroyed after it.
  CManualInvoker objectThread, proxyThread;
  CMTCaptureParam param;
  std::unique_ptr<CCaptureParamMTProxy> proxy;
  CEventRecorder events;
  // A case clears this before pumping to see announcements that no read follows.
  bool reading = true;
};

// The expected log is the complete one: the entries that the steps push themselves are interleaved
// with the events, which pins down whether an event came before or after a given call.
struct EventOrderCase {
  const char* name;
  bool push;
  std::function<void(ParamFixture&)> steps;
  Log expected;
};

TEST(CaptureObjectMTProxyTest, EventOrder) {
  const EventOrderCase cases[] = {
      {"two changes, a reading listener: one announcement with the last value",
       true,
       [](ParamFixture& f) {
         // Two requests are queued. The listener run by the first one already reads 3, so the
         // second finds nothing new and stays silent.
         f.param.SetValue(2);
         f.param.SetValue(3);
         f.Pump();
       },
       {"changed 3"}},
      {"two changes, no reader: every request announces",
       true,
       [](ParamFixture& f) {
         // Nobody fetches the value between the two requests, so the change is still pending when
         // the second runs and it announces again.
         f.reading = false;
         f.param.SetValue(2);
         f.param.SetValue(3);
         f.Pump();
       },
       {"changed", "changed"}},
      {"disabled updates hold the old value until enabled and updated",
       true,
       [](ParamFixture& f) {
         // While updates are off, even a pumped request and an explicit read leave the proxy at 1.
         // Switching them on raises no event by itself; "changed 4" comes from within
         // UpdateProxyValue.
         f.proxy->EnableProxyUpdate(false);
         f.param.SetValue(4);
         f.Pump();
         f.events.log.push_back("read " + Text(f.proxy->GetValue()));
         f.proxy->EnableProxyUpdate(true);
         f.events.log.push_back("enabled");
         f.proxy->UpdateProxyValue();
       },
       {"read 1", "enabled", "changed 4"}},
      {"a gesture begun and ended before the pump shows nothing",
       true,
       [](ParamFixture& f) {
         // When the requests run, the object is idle again, as the proxy believes it to be, so no
         // begin and end pair is replayed.
         f.param.BeginCapture();
         f.param.EndCapture();
         f.Pump();
         f.events.log.push_back(f.proxy->IsCapturing() ? "capturing" : "idle");
       },
       {"idle"}},
      {"a gesture on the object reaches the proxy thread",
       true,
       [](ParamFixture& f) {
         // The "pump" entry ahead of "begin" proves that the event waits for the proxy thread. In
         // the second pump the value arrives before the end of the gesture, in the order the
         // object was changed.
         f.param.BeginCapture();
         f.events.log.push_back("pump");
         f.Pump();
         f.param.SetValue(5);
         f.param.EndCapture();
         f.Pump();
       },
       {"pump", "begin", "changed 5", "end"}},
      {"a gesture through the proxy: its events fire once, at once",
       true,
       [](ParamFixture& f) {
         // The second BeginCapture finds the capture already open and adds no event. Pumping adds
         // none either, so the object's reaction to the proxy's own call is not announced a second
         // time.
         f.proxy->BeginCapture();
         f.proxy->BeginCapture();
         f.events.log.push_back(f.param.IsCapturing() ? "object capturing" : "object idle");
         f.Pump();
         f.proxy->EndCapture();
         f.Pump();
         f.events.log.push_back(f.param.IsCapturing() ? "object capturing" : "object idle");
       },
       {"begin", "object capturing", "end", "object idle"}},
      {"a write through the proxy announces once, on the calling thread",
       true,
       [](ParamFixture& f) {
         // "changed 6" precedes "object 6", so the event fires inside SetValue, before the pump.
         // What the object reports back afterwards adds nothing.
         f.proxy->SetValue(6);
         f.events.log.push_back("object " + Text(f.param.GetValue()));
         f.Pump();
       },
       {"changed 6", "object 6"}},
      {"an equal write announces nothing",
       true,
       [](ParamFixture& f) {
         f.proxy->SetValue(1);
         f.Pump();
       },
       {}},
      {"a write after an unannounced change compares with the current value",
       true,
       [](ParamFixture& f) {
         // The proxy still holds 1 here. Comparing the write of 7 with that old copy would log a
         // "changed 7" that the expected log rules out.
         f.param.SetValue(7);
         f.proxy->SetValue(7);  // fetched first: equal, no event
         f.events.log.push_back("write");
         f.Pump();  // the request finds nothing pending
       },
       {"write"}},
      {"a clamped write shows the written value until the object changes",
       true,
       [](ParamFixture& f) {
         // The maximum is 10, so the object stores 10 while the proxy keeps 20, and pumping does
         // not correct it. The next change of the object, to 2, brings the two together again.
         f.proxy->SetValue(20);
         f.events.log.push_back("object " + Text(f.param.GetValue()));
         f.Pump();
         f.events.log.push_back("read " + Text(f.proxy->GetValue()));
         f.param.SetValue(2);
         f.Pump();
       },
       {"changed 20", "object 10", "read 20", "changed 2"}},
      {"a NaN write leaves object and proxy unchanged",
       true,
       [](ParamFixture& f) {
         // The single expected entry shows both that the value 1 survives on each side and that no
         // event is raised.
         f.proxy->SetValue(std::nan(""));
         f.Pump();
         f.events.log.push_back("object " + Text(f.param.GetValue()) + " proxy " + Text(f.proxy->GetValue()));
       },
       {"object 1 proxy 1"}},
      {"an info change shows after the pump, with one info event",
       true,
       [](ParamFixture& f) {
         // The fixture's info has no name, so "before " with nothing after it means that the proxy
         // still shows its old copy. One pump delivers the name and the maximum together under a
         // single "info" event.
         CParamInfo info;
         info.SetMax(3);
         info.SetName("Gain");
         f.param.SetInfo(info);
         f.events.log.push_back(std::string("before ") + f.proxy->GetInfo().GetName());
         f.Pump();
         f.events.log.push_back(std::string("after ") + f.proxy->GetInfo().GetName() + " " +
                                Text(f.proxy->GetInfo().GetMax()));
       },
       {"before ", "info", "after Gain 3"}},
      {"polling: a read announces a change from within the call",
       false,
       [](ParamFixture& f) {
         // The argument is evaluated before push_back appends it, so the event raised inside
         // GetValue is logged ahead of "read 8". The listener calls GetValue again from within
         // that read, which must not announce a second time.
         f.param.SetValue(8);
         f.events.log.push_back("read " + Text(f.proxy->GetValue()));
       },
       {"changed 8", "read 8"}},
      {"polling: an info change is fetched silently",
       false,
       [](ParamFixture& f) {
         // The "info" listener is attached here too, yet it logs nothing: without an invoker the
         // new info simply appears on the next read.
         CParamInfo info;
         info.SetName("Mix");
         f.param.SetInfo(info);
         f.events.log.push_back(std::string("read ") + f.proxy->GetInfo().GetName());
       },
       {"read Mix"}},
      {"polling: IsCapturing aligns and raises the event",
       false,
       [](ParamFixture& f) {
         // "begin" falls between "asked" and "capturing", so the event is raised during the
         // IsCapturing call and not when the object began its capture.
         f.param.BeginCapture();
         f.events.log.push_back("asked");
         f.events.log.push_back(f.proxy->IsCapturing() ? "capturing" : "idle");
       },
       {"asked", "begin", "capturing"}},
  };
  // A new fixture for each row keeps queued requests and log entries from leaking into the next
  // one.
  for (const EventOrderCase& c : cases) {
    ParamFixture f(c.push);
    c.steps(f);
    EXPECT_EQ(f.events.log, c.expected) << c.name;
    if (!c.push) {
      EXPECT_EQ(f.proxyThread.GetPendingCount(), 0u) << c.name;
    }
  }
}

TEST(CaptureObjectMTProxyTest, StartsWithTheObjectsStateAndSharesItsMetadata) {
  CManualInvoker objectThread, proxyThread;
  CMTCaptureParam param;
  CParamInfo info;
  info.SetMax(5);
  info.SetName("Level");
  param.SetInfo(info);
  param.SetValue(4);
  param.BeginCapture();
  // The object is already named, set to 4 and capturing, and the constructor has to pick all of
  // this up itself, since no request was queued for it. The reads below are answered from the
  // proxy's copies, which is why the wait count stays at 1.
  CConstCaptureParamMTProxy proxy(param, &proxyThread, objectThread);
  EXPECT_TRUE(proxy.IsCapturing());
  EXPECT_EQ(proxy.GetValue(), 4);
  EXPECT_STREQ(proxy.GetInfo().GetName(), "Level");
  EXPECT_EQ(proxy.GetInfo().GetMetadata(), param.GetInfo().GetMetadata());
  EXPECT_EQ(proxyThread.GetPendingCount(), 0u);
  EXPECT_EQ(objectThread.GetWaitCount(), 1);  // one registration, nothing else
}

// Null is a value of its own here. Of the four writes and one pump, the change to "a", the change
// back to null and the object's "b" each announce once.
TEST(CaptureObjectMTProxyTest, StringNullsAreValues) {
  CManualInvoker objectThread, proxyThread;
  CMTCaptureString text;
  CCaptureStringMTProxy proxy(text, &proxyThread, objectThread);
  EXPECT_EQ(proxy.GetValue(), nullptr);
  CEventRecorder events;
  events.Listen(proxy.GetValueChangedEvent(), "changed");
  proxy.SetValue(nullptr);  // null over null: no change
  proxy.SetValue("a");
  EXPECT_STREQ(text.GetValue(), "a");
  EXPECT_NE(proxy.GetValue(), text.GetValue());  // the proxy's own copy
  proxy.SetValue(nullptr);
  EXPECT_EQ(text.GetValue(), nullptr);
  text.SetValue("b");
  proxyThread.RunAll();
  EXPECT_STREQ(proxy.GetValue(), "b");
  EXPECT_EQ(events.log, (Log{"changed", "changed", "changed"}));
}

TEST(CaptureObjectMTProxyTest, CurveWritesCompareByObject) {
  CManualInvoker objectThread, proxyThread;
  CMTCaptureCurve curve;
  CCaptureCurveMTProxy proxy(curve, &proxyThread, objectThread);
  CEventRecorder events;
  events.Listen(proxy.GetValueChangedEvent(), "changed");
  // This refers to the proxy's own clone, so it must not be used after a write that replaces the
  // clone.
  const Math::IFunction& own = proxy.GetValue();
  EXPECT_EQ(own.f(0.5), 0.5);
  proxy.SetValue(own);  // the proxy's own clone: no change, still written
  EXPECT_EQ(events.Count("changed"), 0);
  std::unique_ptr<Math::IFunction> same(Math::FunctionObjectsLibrary::Identity().Clone());
  proxy.SetValue(*same);  // an equivalent function is another object: a change
  EXPECT_EQ(events.Count("changed"), 1);
  EXPECT_NE(&proxy.GetValue(), same.get());
  // The caller, the proxy and the object each hold a separate function, so none depends on the
  // lifetime of another's.
  EXPECT_NE(&curve.GetValue(), &proxy.GetValue());
  proxyThread.RunAll();
  EXPECT_EQ(events.Count("changed"), 1);
}

TEST(CaptureObjectMTProxyTest, CustomPropertyWritesCompareByContent) {
  CManualInvoker objectThread, proxyThread;
  CMTCaptureCustomProperty property;
  CEventRecorder objectEvents;
  objectEvents.Listen(property.GetValueSetEvent(), "set");
  CCaptureCustomPropertyMTProxy proxy(property, &proxyThread, objectThread);
  CEventRecorder events;
  events.Listen(proxy.GetValueChangedEvent(), "changed");
  // The two sides count differently: an equal write raises no event on the proxy but still reaches
  // the object, whose "set" count becomes 2.
  proxy.SetValue(CNumberPropertyValue(3));
  proxy.SetValue(CNumberPropertyValue(3));  // equal: no event, still written
  EXPECT_EQ(events.log, (Log{"changed"}));
  EXPECT_EQ(objectEvents.Count("set"), 2);
  EXPECT_EQ(CNumberPropertyValue::NumberOf(property.GetValue()), 3);
  property.SetValue(CNumberPropertyValue(4));
  proxyThread.RunAll();
  EXPECT_EQ(CNumberPropertyValue::NumberOf(proxy.GetValue()), 4);
  EXPECT_EQ(events.log, (Log{"changed", "changed"}));
}

// Requests still queued for the proxy thread when the proxy goes must not
// run on it; run under the address sanitizer a use after free shows here.
TEST(CaptureObjectMTProxyTest, DestroyedWithRequestsQueued) {
  CManualInvoker objectThread, proxyThread;
  CMTCaptureParam param;
  CParamInfo info;
  info.SetMax(10);
  param.SetInfo(info);
  int announced = 0;
  {
    // The listener's command is declared after the proxy and so is destroyed first, which is why
    // it has to be removed before the block ends.
    CConstCaptureParamMTProxy proxy(param, &proxyThread, objectThread);
    Omber::Core::Testing::CCounter counter;
    Core::TCommand<Omber::Core::Testing::CCounter> count(counter, &Omber::Core::Testing::CCounter::Count);
    proxy.GetValueChangedEvent().AddListener(count);
    param.SetValue(1);
    param.BeginCapture();
    param.SetInfo(info);
    // One request each for the value, the capture and the info.
    EXPECT_EQ(proxyThread.GetPendingCount(), 3u);
    proxy.GetValueChangedEvent().RemoveListener(count);
    // The count is copied out because the counter ends with this block, before the queue runs.
    announced = counter.count;
  }
  proxyThread.RunAll();  // the three requests find the proxy gone
  EXPECT_EQ(announced, 0);
  // The object no longer knows the proxy.
  param.SetValue(2);
  // Had the destructor left the proxy registered, this change would have queued a new request.
  EXPECT_EQ(proxyThread.GetPendingCount(), 0u);
}

}  // namespace
}  // namespace Omber::DataModel
