// Actions over member functions of ordinary objects: running state, enable state of their own or
// lent by the object.
#include <Omber/Core/Capture.h>
#include <Omber/Core/Enable.h>
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/ActionWrapper.h>
#include <Omber/DataModel/tests/support/GestureCounter.h>
#include <gtest/gtest.h>

namespace Omber::DataModel::Objects {
namespace {

TEST(ActionWrapper, RunsTheFunctionAndReportsRunningOnceForNestedRuns) {
  Core::CCapture capture;
  Testing::CGestureCounter gestures(capture);
  TActionWrapper<Core::ICapture> begin(capture, &Core::ICapture::BeginCapture);
  EXPECT_FALSE(begin.IsRunning());
  EXPECT_TRUE(begin.IsEnabled());
  Core::Testing::CEventRecorder events;
  events.Listen(begin.GetRunningChangedEvent(), "running",
                [&] { events.log.push_back(begin.IsRunning() ? "on" : "off"); });
  begin.Execute();
  EXPECT_TRUE(capture.IsCapturing());
  EXPECT_EQ(gestures.begins, 1);
  EXPECT_EQ(events.log, (std::vector<std::string>{"running", "on", "running", "off"}));

  // A run started from inside a run notifies nothing more.
  struct CNested {
    void Run() {
      if (depth++ == 0) wrapper->Execute();
    }
    TActionWrapper<CNested>* wrapper = nullptr;
    int depth = 0;
  } nested;
  TActionWrapper<CNested> outer(nested, &CNested::Run);
  nested.wrapper = &outer;
  Core::Testing::CEventRecorder nestedEvents;
  nestedEvents.Listen(outer.GetRunningChangedEvent(), "running");
  outer.Execute();
  EXPECT_EQ(nested.depth, 2);
  EXPECT_EQ(nestedEvents.Count("running"), 2);
  events.StopAll();
  nestedEvents.StopAll();
}

TEST(ActionWrapper, KeepsItsOwnEnableStateOrFollowsTheObjects) {
  Core::CCapture capture;
  TActionWrapper<Core::ICapture> own(capture, &Core::ICapture::EndCapture);
  Core::Testing::CEventRecorder events;
  events.Listen(own.GetEnableChangedEvent(), "own");
  own.Enable(false);
  own.Enable(false);
  EXPECT_FALSE(own.IsEnabled());
  EXPECT_EQ(events.Count("own"), 1);

  // An object that lends its enable state and the event of its changes.
  struct CSwitch {
    void Run() {}
    bool IsOn() const { return on; }
    Core::IEventProvider& GetOnChangedEvent() { return changed; }
    void SetOn(bool value) {
      on = value;
      changed.Notify();
    }
    bool on = true;
    Core::CEventProvider changed;
  } object;
  {
    TActionWrapper<CSwitch> lent(object, &CSwitch::Run, &CSwitch::IsOn, &CSwitch::GetOnChangedEvent,
                                 &CSwitch::SetOn);
    events.Listen(lent.GetEnableChangedEvent(), "lent");
    lent.Enable(false);
    EXPECT_FALSE(object.on);
    EXPECT_EQ(events.Count("lent"), 1);  // through the object's event only
    object.SetOn(true);
    EXPECT_TRUE(lent.IsEnabled());
    EXPECT_EQ(events.Count("lent"), 2);
    events.StopAll();
  }
  // The wrapper left the object's event.
  object.SetOn(false);
  events.StopAll();
}

}  // namespace
}  // namespace Omber::DataModel::Objects
