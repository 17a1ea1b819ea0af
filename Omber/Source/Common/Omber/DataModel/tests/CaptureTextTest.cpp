#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/CaptureText.h>

#include <gtest/gtest.h>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::CCaptureText;

TEST(CaptureText, SetValueAlwaysNotifiesAndAssignmentNever) {
  CCaptureText text(nullptr);
  EXPECT_STREQ(text.GetValue(), "");
  CEventRecorder events;
  events.Listen(text.GetValueChangedEvent(), "changed");
  text.SetValue("abc");
  text.SetValue("abc");
  text.SetValue(nullptr);
  EXPECT_STREQ(text.GetValue(), "");
  text = "silent";
  EXPECT_STREQ(text.GetValue(), "silent");
  EXPECT_EQ(events.Count("changed"), 3);
}

TEST(CaptureText, CopyIsNeverCapturing) {
  CCaptureText text("abc");
  CEventRecorder events;
  events.Listen(text.GetBeginCaptureEvent(), "begin");
  events.Listen(text.GetEndCaptureEvent(), "end");
  text.BeginCapture();
  text.BeginCapture();
  CCaptureText copy(text);
  EXPECT_TRUE(text.IsCapturing());
  EXPECT_FALSE(copy.IsCapturing());
  EXPECT_STREQ(copy.GetValue(), "abc");
  text.EndCapture();
  text.EndCapture();
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin", "end"}));
}
