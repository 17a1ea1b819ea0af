/*
 * Checks who owns the text in string infos and capture strings, and which events a write raises.
 * Both keep private copies, so callers may change or free their buffers afterwards. A capture
 * string compares by content, treats null and empty text as different, and raises the set event on
 * each write but the changed event only when the text differs.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/StringInfo.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Objects::CCaptureString;
using Omber::DataModel::Objects::CStringInfo;

TEST(StringInfo, AbsentDefaultReadsEmptyAndCopiesOwnTheirBuffers) {
  // Allocated on the heap so that it can be deleted while the copy's text is still in use; a
  // shared buffer would dangle at the last comparisons.
  auto* info = new CStringInfo("Title", nullptr, nullptr);
  EXPECT_STREQ(info->GetDefault(), "");
  info->SetDefault("abc");
  CStringInfo copy(*info);
  const char* copied = copy.GetDefault();
  EXPECT_NE(copied, info->GetDefault());
  delete info;
  EXPECT_STREQ(copied, "abc");
  EXPECT_STREQ(copy.GetName(), "Title");
}

TEST(StringInfo, SettersNotifyOnceEvenWithoutChange) {
  CStringInfo info("A", "B", "x");
  CEventRecorder events;
  events.Listen(info.GetInfoChangedEvent(), "changed");
  info.SetDefault("x");
  // The argument points into the info's own buffer, so the setter must not free the old text
  // before it has copied the new one.
  info.SetDefault(info.GetDefault());
  EXPECT_STREQ(info.GetDefault(), "x");
  CStringInfo other("C", "D", "y");
  info = other;
  EXPECT_STREQ(info.GetName(), "C");
  EXPECT_STREQ(info.GetDefault(), "y");
  // Assigning through the base reference must still copy the default text, which a plain base
  // assignment would leave at "y".
  Omber::DataModel::CObjectInfo& asObjectInfo = info;
  CStringInfo third("E", nullptr, "z");
  asObjectInfo = third;  // a string info copies all of itself
  EXPECT_STREQ(info.GetDefault(), "z");
  // Two calls of the setter and two assignments, each counted once, although neither setter call
  // altered the text.
  EXPECT_EQ(events.Count("changed"), 4);
}

TEST(CaptureString, NullInitialTextHoldsEmptyText) {
  CCaptureString string;
  ASSERT_NE(string.GetValue(), nullptr);
  EXPECT_STREQ(string.GetValue(), "");
  CCaptureString named("abc");
  EXPECT_STREQ(named.GetValue(), "abc");
}

TEST(CaptureString, NullAndEmptyAreDifferentValues) {
  CCaptureString string;
  CEventRecorder events;
  events.Listen(string.GetValueChangedEvent(), "changed");
  events.Listen(string.GetValueSetEvent(), "set");
  // The string starts with empty text, so null is a real change, and so is the way back. Changed
  // comes before set each time.
  string.SetValue(nullptr);
  EXPECT_EQ(string.GetValue(), nullptr);
  string.SetValue("");
  EXPECT_STREQ(string.GetValue(), "");
  EXPECT_EQ(events.log, (std::vector<std::string>{"changed", "set", "changed", "set"}));
}

TEST(CaptureString, SameTextInAnotherBufferIsNoChange) {
  CCaptureString string("abc");
  CEventRecorder events;
  events.Listen(string.GetValueChangedEvent(), "changed");
  events.Listen(string.GetValueSetEvent(), "set");
  std::string same = "abc";
  string.SetValue(same.c_str());
  EXPECT_EQ(events.log, (std::vector<std::string>{"set"}));
  // The string keeps its own buffer and does not adopt the caller's pointer, even when the texts
  // match.
  EXPECT_NE(string.GetValue(), same.c_str());
}

TEST(CaptureString, StoresItsOwnCopy) {
  CCaptureString string;
  std::string text = "abc";
  string.SetValue(text.c_str());
  text[0] = 'x';
  EXPECT_STREQ(string.GetValue(), "abc");
  string.SetValue(string.GetValue());  // its own buffer: equal, nothing freed
  EXPECT_STREQ(string.GetValue(), "abc");
}

namespace {

// Reacts to real changes only.
class CCountingString : public CCaptureString {
 public:
  int changes = 0;

 protected:
  // The base call is what stores the text; without it the count would rise but the value would
  // stay as it was.
  void _DoSetValueWhenChanged(const char* text) override {
    ++changes;
    CCaptureString::_DoSetValueWhenChanged(text);
  }
};

}  // namespace

TEST(CaptureString, DerivedClassSeesRealChangesOnly) {
  CCountingString string;
  string.SetValue("a");
  string.SetValue("a");
  string.SetValue("b");
  // Of the three writes the repeated "a" never reaches the hook.
  EXPECT_EQ(string.changes, 2);
  EXPECT_STREQ(string.GetValue(), "b");
}

TEST(CaptureString, CopyHoldsItsOwnText) {
  CCaptureString string("abc");
  // The copy takes over the open gesture along with the text, as its last check shows.
  string.BeginCapture();
  CCaptureString copy(string);
  string.SetValue("def");
  EXPECT_STREQ(copy.GetValue(), "abc");
  EXPECT_TRUE(copy.IsCapturing());
}
