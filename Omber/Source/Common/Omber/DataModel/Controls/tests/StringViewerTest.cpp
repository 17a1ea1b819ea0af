#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Controls/StringViewer.h>
#include <Omber/DataModel/Objects/CaptureString.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Controls::CBaseStringViewer;
using Omber::DataModel::Controls::CStringControl;
using Omber::DataModel::Objects::CCaptureString;

TEST(StringViewer, ConnectingNotifiesOnlyADifferentText) {
  CCaptureString empty;
  CCaptureString nullText;
  nullText.SetValue(nullptr);
  CCaptureString abc("abc");
  CCaptureString abc2("abc");
  CCaptureString abd("abd");
  struct Case {
    CCaptureString* first;
    CCaptureString* second;
    int notifications;
  };
  const Case cases[] = {
      {nullptr, &empty, 0}, {nullptr, &nullText, 0}, {nullptr, &abc, 1},     {&abc, &abc2, 0},
      {&abc, &abd, 1},      {&abc, nullptr, 0},      {&empty, &nullText, 0},
  };
  for (const Case& c : cases) {
    CBaseStringViewer viewer(c.first);
    CEventRecorder events;
    events.Listen(viewer.GetValueChangedEvent(), "changed");
    viewer.ConnectConstCaptureString(c.second);
    EXPECT_EQ(events.Count("changed"), c.notifications)
        << (c.first ? c.first->GetValue() : "(none)") << " -> "
        << (c.second ? c.second->GetValue() : "(none)");
    events.StopAll();
  }
}

TEST(StringViewer, DisconnectedViewerShowsNullAndTheFallbackInfo) {
  CCaptureString string("abc");
  string.GetWritableInfo().SetName("Title");
  CBaseStringViewer viewer(&string);
  EXPECT_STREQ(viewer.GetInfo().GetName(), "Title");
  EXPECT_STREQ(viewer.GetValue(), "abc");
  viewer.ConnectConstCaptureString(nullptr);
  EXPECT_EQ(viewer.GetValue(), nullptr);
  EXPECT_STREQ(viewer.GetInfo().GetName(), "");
  EXPECT_STREQ(viewer.GetInfo().GetDefault(), "");
}

TEST(StringViewer, RelaysOnlyTheConnectedObject) {
  CCaptureString first("a");
  CCaptureString second("b");
  CBaseStringViewer viewer(&first);
  CEventRecorder events;
  events.Listen(viewer.GetValueChangedEvent(), "changed");
  first.SetValue("a2");
  viewer.ConnectConstCaptureString(&second);  // "a2" -> "b": one
  first.SetValue("a3");
  second.SetValue("b2");
  first.BeginCapture();  // gestures are not relayed
  EXPECT_FALSE(viewer.IsCapturing());
  EXPECT_EQ(events.Count("changed"), 3);
  EXPECT_STREQ(viewer.GetValue(), "b2");
}

TEST(StringViewer, ViewerDestroyedBeforeTheObjectLeavesNoListener) {
  CCaptureString string("a");
  { CBaseStringViewer viewer(&string); }
  string.SetValue("b");  // would reach a dead viewer if the listener stayed
  EXPECT_STREQ(string.GetValue(), "b");
}

TEST(StringControl, ForwardsValuesAndGesturesInOrder) {
  CCaptureString string("a");
  CStringControl control(&string);
  CEventRecorder events;
  events.Listen(control.GetBeginCaptureEvent(), "control begin");
  events.Listen(control.GetEndCaptureEvent(), "control end");
  events.Listen(string.GetBeginCaptureEvent(), "object begin");
  events.Listen(string.GetEndCaptureEvent(), "object end");
  events.Listen(control.GetValueChangedEvent(), "control changed");
  control.EndCapture();
  control.BeginCapture();
  control.BeginCapture();
  EXPECT_TRUE(control.IsCapturing());
  control.SetValue("b");
  control.EndCapture();
  EXPECT_EQ(events.log, (std::vector<std::string>{"control begin", "object begin", "control changed",
                                                  "object end", "control end"}));
  EXPECT_STREQ(string.GetValue(), "b");
}

TEST(StringControl, DisconnectedControlIgnoresValuesAndKeepsItsGesture) {
  CCaptureString first("a");
  CCaptureString second("b");
  CStringControl control(&first);
  control.BeginCapture();
  control.ConnectTo(second);  // the gesture stays open; its end goes to the object connected now
  control.EndCapture();
  EXPECT_TRUE(first.IsCapturing());
  EXPECT_FALSE(second.IsCapturing());
  control.Disconnect();
  control.SetValue("x");
  EXPECT_STREQ(first.GetValue(), "a");
  EXPECT_STREQ(second.GetValue(), "b");
  EXPECT_EQ(control.GetValue(), nullptr);
}
