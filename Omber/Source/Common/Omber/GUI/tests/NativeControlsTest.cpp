// The native controls through the null backend: their sizes and the settings
// they take when created, clicks by the mouse, by code and by Return reaching
// the handler before the click event, and list selections by the mouse (the
// menu answered by the null backend's script) reaching the events handler.

#include <Omber/GUI/Native/DropDownList.h>
#include <Omber/GUI/Native/NativeControls.h>
#include <Omber/GUI/tests/NativeTestObjects.h>
#include <Omber/Graphics/Font.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSControl.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreText/CTFont.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::GUI::Widgets {
namespace {

using Testing::Sel;
using Log = std::vector<std::string>;

// The widget the controls are created in: a plain view filling the window.
class CParentWidget : public CWidget {
 public:
  bool CreateWithWidget(IWidget& parent) override { return CreateOSWidget(parent); }
};

// A listener that appends a fixed entry to the log. It holds the log by reference, so the log must
// outlive it. Each test takes it off the event before returning, because locals are destroyed in
// reverse order and the command goes before the control it listens to.
class CLogCommand : public Core::ICommand {
 public:
  CLogCommand(Log& log, std::string entry) : log_(log), entry_(std::move(entry)) {}
  void Execute() override { log_.push_back(entry_); }

 private:
  Log& log_;
  std::string entry_;
};

// OnClick writes its own entry and the click event writes another through a listener, so the log
// shows which of the two ran first.
class CLoggingButton : public CButton {
 public:
  explicit CLoggingButton(Log& log) : log_(log) {}
  void OnClick() override { log_.push_back("OnClick"); }

 private:
  Log& log_;
};

// The check box is its own events handler. It logs IsChecked() as read inside the callback, so
// "handler 0" means the box was already unchecked when the handler ran.
class CLoggingCheckBox : public CCheckBoxBase, public IButtonEventsHandler {
 public:
  explicit CLoggingCheckBox(Log& log) : log_(log) {}
  IButtonEventsHandler& GetButtonEventsHandler() override { return *this; }
  void OnButtonClicked() override { log_.push_back("handler " + std::to_string(IsChecked())); }

 private:
  Log& log_;
};

// The changed entry holds the index passed in and then the selection read back inside the
// callback. "changed 2 2" therefore shows that the list had already taken the new selection when
// it told its handler.
class CLoggingList : public CDropDownListWidgetBase, public IDropDownListEventsHandler {
 public:
  explicit CLoggingList(Log& log) : log_(log) {}
  IDropDownListEventsHandler& GetDropDownListEventsHandler() override { return *this; }
  void OnBeginSelectionChange() override { log_.push_back("begin"); }
  void OnSelectionChanged(int index) override {
    log_.push_back("changed " + std::to_string(index) + " " + std::to_string(GetSelectedItem()));
  }
  void OnEndSelectionChange() override { log_.push_back("end"); }

 private:
  Log& log_;
};

// A null string and a string that offers no direct UTF-8 pointer both come back as "", so a
// comparison with "" cannot tell them apart.
std::string Text(CFStringRef string) {
  const char* text = string ? CFStringGetCStringPtr(string, kCFStringEncodingUTF8) : nullptr;
  return text ? text : "";
}

// A font of the system font's family at the system font's size plus `delta`.
std::unique_ptr<Graphics::IFont> SystemFontPlus(double delta) {
  CTFontRef system = Graphics::GetSystemFont().GetOSFontRef();
  CFStringRef family = CTFontCopyFamilyName(system);
  CTFontRef font = CTFontCreateWithName(family, CTFontGetSize(system) + delta, nullptr);
  // The family name comes from a Copy function, so this code owns it and gives it up once the font
  // is made.
  CFRelease(family);
  return std::make_unique<Graphics::CFont>(font);
}

class NativeControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The menu script and the record of shown menus live in the backend, not in the fixture, so
    // leftovers of an earlier test would answer this test's clicks.
    pf::appkit::null::ClearMenuScript();
    pf::appkit::null::ClearShownMenus();
    window_ = Testing::NewWindow(0, 0, 200, 100);
    // NewWindow only orders the window to the front. It has to be the key window as well for
    // Return to reach its default button.
    objc::Send<void, id>(window_, Sel("makeKeyAndOrderFront:"), nullptr);
    parent_.SetSize(Core::C2DSize(200, 100));
    ASSERT_TRUE(parent_.CreateOSWidgetWithOSParent(objc::Send<id>(window_, Sel("contentView"))));
  }
  void TearDown() override {
    pf::appkit::null::ClearMenuScript();
    // The clicks change the backend's pressed-button state, which would otherwise carry over into
    // the next test.
    pf::appkit::SetPressedMouseButtons(0);
    // The parent's view goes first, while the window still exists, since closing releases the
    // window. The controls are locals of the test bodies and are gone before this runs.
    parent_.Destroy();
    objc::Send<void>(window_, Sel("close"));
  }
  // A click at a point of the window given from its top left.
  void ClickAt(double x, double y) {
    for (NSEventType type : {NSEventTypeLeftMouseDown, NSEventTypeLeftMouseUp}) {
      pf::appkit::EventDescription event;
      event.type = type;
      event.window = window_;
      // Window coordinates count from the bottom, and the window is 100 high: row 0 from the top
      // becomes 99, and row 5 becomes 94.
      event.locationInWindow = NSMakePoint(x, 99 - y);
      event.clickCount = 1;
      pf::appkit::null::InjectEvent(event);
    }
  }
  // Sends the key press alone, with no release. The same text serves with and without modifiers.
  void Key(const char* characters, unsigned short keyCode) {
    pf::appkit::EventDescription event;
    event.type = NSEventTypeKeyDown;
    event.window = window_;
    event.characters = event.charactersIgnoringModifiers = characters;
    event.keyCode = keyCode;
    pf::appkit::null::InjectEvent(event);
  }

  id window_ = nullptr;
  CParentWidget parent_;
  Log log_;
};

TEST_F(NativeControlsTest, NewControlsHaveTheirSizesAndTakeWhatWasSetBeforeTheirViewExisted) {
  CButton button;
  CLoggingCheckBox box(log_);
  CLoggingList list(log_);
  button.SetTitle("Ok");
  box.SetTitle("Loop");
  box.SetButtonStyle(true);
  // The controls are held by reference, so the loop creates and checks the very objects that were
  // given their titles above.
  struct Case {
    CWidget& widget;
    int width, height;
    const char* title;
  } const cases[] = {{button, 80, 25, "Ok"}, {box, 18, 18, "Loop"}, {list, 80, 25, ""}};
  for (const Case& c : cases) {
    // The size is already known before the view exists, and the frame read after Create must agree
    // with it.
    EXPECT_EQ(c.widget.GetSize().GetWidth(), c.width);
    EXPECT_EQ(c.widget.GetSize().GetHeight(), c.height);
    ASSERT_TRUE(c.widget.Create(parent_));
    const NSRect frame = objc::Send<NSRect>(c.widget.GetOSRef(), Sel("frame"));
    EXPECT_EQ(frame.size.width, c.width);
    EXPECT_EQ(frame.size.height, c.height);
    // The list has no items yet, so its view shows an empty title.
    EXPECT_EQ(Text(objc::Send<CFStringRef>(c.widget.GetOSRef(), Sel("title"))), c.title);
    EXPECT_TRUE(c.widget.IsTabStop());
  }
  EXPECT_STREQ(button.GetTitle(), "Ok");
  // The button style makes the check box a push button that stays pressed.
  box.Click();
  // The box started unchecked, so one click from code checks it; the button style leaves the
  // toggling as it was.
  EXPECT_TRUE(box.IsChecked());
  EXPECT_EQ(objc::Send<NSUInteger>(box.GetOSRef(), Sel("bezelStyle")), NSBezelStyleRounded);
}

TEST_F(NativeControlsTest, AFontAPointOrMoreFromTheSystemSizeTakesTheSquareBezel) {
  // One point off still gives the rounded bezel and the centred arrow. Two points off, larger or
  // smaller, changes both, so the switch lies above a difference of one point.
  struct Case {
    double delta;
    NSUInteger bezel;
    NSUInteger arrow;
  } const cases[] = {{0, NSBezelStyleRounded, NSPopUpArrowAtCenter},
                     {1, NSBezelStyleRounded, NSPopUpArrowAtCenter},
                     {2, NSBezelStyleRegularSquare, NSPopUpArrowAtBottom},
                     {-2, NSBezelStyleRegularSquare, NSPopUpArrowAtBottom}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    // Declared before the controls so that it is destroyed after them.
    std::unique_ptr<Graphics::IFont> font = SystemFontPlus(c.delta);
    CButton button;
    CLoggingList list(log_);
    button.SetFont(*font);
    list.SetFont(*font);
    ASSERT_TRUE(button.Create(parent_));
    ASSERT_TRUE(list.Create(parent_));
    EXPECT_EQ(objc::Send<NSUInteger>(button.GetOSRef(), Sel("bezelStyle")), c.bezel);
    EXPECT_EQ(objc::Send<NSUInteger>(list.GetOSRef(), Sel("bezelStyle")), c.bezel);
    // The arrow position is a property of the pop-up's cell, not of the button view, hence the
    // extra step.
    EXPECT_EQ(objc::Send<NSUInteger>(objc::Send<id>(list.GetOSRef(), Sel("cell")), Sel("arrowPosition")),
              c.arrow);
    // Compares the references themselves: the view must use the very font object that the button
    // hands out, not just an equal one.
    EXPECT_EQ(objc::Send<CTFontRef>(button.GetOSRef(), Sel("font")), button.GetFont().GetOSFontRef());
  }
}

TEST_F(NativeControlsTest, ACheckBoxCallsItsHandlerThenItsClickEventForAClickButNotWhenSetFromCode) {
  CLoggingCheckBox box(log_);
  CLogCommand click(log_, "click");
  box.GetClickEvent().AddListener(click);
  ASSERT_TRUE(box.Create(parent_));
  // Changes the state without a call to the handler or the event, which is why the log is still
  // empty below.
  box.SetChecked(true);
  EXPECT_TRUE(box.IsChecked());
  EXPECT_TRUE(log_.empty());
  // The box is checked at this point, so the mouse click turns it off and the handler logs 0.
  ClickAt(5, 5);
  EXPECT_EQ(log_, (Log{"handler 0", "click"}));
  // Unlike SetChecked, Click takes the same path as the mouse: the box goes back on, and the
  // handler and then the event are called.
  box.Click();
  EXPECT_EQ(log_, (Log{"handler 0", "click", "handler 1", "click"}));
  box.GetClickEvent().RemoveListener(click);
}

TEST_F(NativeControlsTest, AButtonRunsOnClickThenItsClickEventAndTheDefaultButtonTakesReturn) {
  CLoggingButton ok(log_);
  CButton other;
  CLogCommand click(log_, "click");
  ok.GetClickEvent().AddListener(click);
  ok.SetDefault(true);  // applied when the view is made
  ASSERT_TRUE(ok.Create(parent_));
  // The first button is 80 wide at the left edge. Moving this one to 100 keeps it out of the way
  // of the clicks at (10, 10).
  other.MoveTo(Core::C2DPoint(100, 0));
  ASSERT_TRUE(other.Create(parent_));
  id okCell = objc::Send<id>(ok.GetOSRef(), Sel("cell"));
  EXPECT_EQ(objc::Send<id>(window_, Sel("defaultButtonCell")), okCell);

  ClickAt(10, 10);
  ok.Click();
  Key("\r", 36);
  // One pair each for the mouse click, the click from code and Return, with OnClick first in each.
  EXPECT_EQ(log_, (Log{"OnClick", "click", "OnClick", "click", "OnClick", "click"}));

  // A disabled widget's button takes no click and no Return.
  log_.clear();
  ok.Enable(false);
  ClickAt(10, 10);
  Key("\r", 36);
  EXPECT_TRUE(log_.empty());
  // Enabled again before the default is taken away, so that the silence after the last Return
  // comes from the missing default and not from a disabled button.
  ok.Enable(true);

  // Switching off a button that is not the default leaves the default alone.
  other.SetDefault(false);
  EXPECT_EQ(objc::Send<id>(window_, Sel("defaultButtonCell")), okCell);
  ok.SetDefault(false);
  EXPECT_EQ(objc::Send<id>(window_, Sel("defaultButtonCell")), nullptr);
  log_.clear();
  Key("\r", 36);
  EXPECT_TRUE(log_.empty());
  ok.GetClickEvent().RemoveListener(click);
}

TEST_F(NativeControlsTest, AListSelectionByMouseGivesBeginChangedAndEndAndCodeGivesNothing) {
  CLoggingList list(log_);
  ASSERT_TRUE(list.Create(parent_));
  for (const char* text : {"zero", "one", "two"}) list.AddString(text);
  EXPECT_EQ(list.GetCount(), 3);
  // Adding items selects none of them, whereas a plain Cocoa pop-up button would select the first.
  EXPECT_EQ(list.GetSelectedItem(), -1);

  // The answer has to be queued before the click that opens the menu. It is a zero-based index, so
  // 2 picks "two".
  pf::appkit::null::QueueMenuAnswer({2});
  ClickAt(10, 10);
  EXPECT_EQ(log_, (Log{"begin", "changed 2 2", "end"}));
  EXPECT_EQ(Text(objc::Send<CFStringRef>(list.GetOSRef(), Sel("titleOfSelectedItem"))), "two");
  log_.clear();
  list.SetSelectedItem(1);
  EXPECT_EQ(list.GetSelectedItem(), 1);
  EXPECT_TRUE(log_.empty());

  // A dismissed menu selects nothing.
  pf::appkit::null::QueueMenuAnswer({});
  ClickAt(10, 10);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(list.GetSelectedItem(), 1);

  // Inserted items shift the others, and the selection moves with its item.
  EXPECT_EQ(list.InsertString(0, "first"), 0);
  // An index past the end appends: four items are there after the first insertion, so the new one
  // gets index 4. The selected "one" has moved from 1 to 2.
  EXPECT_EQ(list.InsertString(99, "last"), 4);
  EXPECT_EQ(list.GetSelectedItem(), 2);
  pf::appkit::null::QueueMenuAnswer({0});
  ClickAt(10, 10);
  EXPECT_EQ(log_, (Log{"begin", "changed 0 0", "end"}));
  // Item 0 is the selected one. Removing it leaves nothing selected instead of passing the
  // selection to a neighbour.
  list.RemoveString(0);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.GetSelectedItem(), -1);
  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(NativeControlsTest, AReadyListNotifiesOnceForEachSelectionByTheUserOnly) {
  // This list turns a user's selection into a single event without an index, so a listener has to
  // ask the list which item is selected.
  CDropDownList list;
  CLogCommand changed(log_, "changed");
  list.GetSelectionChangedEvent().AddListener(changed);
  ASSERT_TRUE(list.Create(parent_));
  for (const char* text : {"zero", "one"}) list.AddString(text);
  // Logs nothing, so the single entry expected below must come from the mouse selection.
  list.SetSelectedItem(0);
  pf::appkit::null::QueueMenuAnswer({1});
  ClickAt(10, 10);
  EXPECT_EQ(log_, (Log{"changed"}));
  EXPECT_EQ(list.GetSelectedItem(), 1);
  list.GetSelectionChangedEvent().RemoveListener(changed);
}

TEST_F(NativeControlsTest, WithoutAViewTheControlsKeepTheirSettingsAndAnswerNothing) {
  CButton button;
  CLoggingList list(log_);
  button.SetTitle("Stored");
  // There is no view to click; the call just has to return.
  button.Click();
  list.AddString("lost");
  EXPECT_STREQ(button.GetTitle(), "Stored");
  // Without a view an item has nowhere to go: the insertion answers -1, the AddString above is
  // dropped, and the count stays 0.
  EXPECT_EQ(list.InsertString(0, "lost"), -1);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetSelectedItem(), -1);
  // Two calls must give the same object, so the font is one that lasts and not a temporary made
  // per call, even with no view and no font set.
  EXPECT_EQ(&button.GetFont(), &button.GetFont());
}

}  // namespace
}  // namespace Omber::GUI::Widgets
