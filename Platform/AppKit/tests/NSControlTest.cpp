/*
 * Drives buttons and pop-up buttons with synthetic mouse and key events and with direct messages,
 * then checks their state, actions, size and drawn pixels. Events go through DispatchEvent to the
 * fixture's window, and the controls answer by sending act: to receivers built at run time. Those
 * receivers append to the shared gLog, which the tests compare as an ordered list. No real menu
 * opens: an answer queued with the null backend before a click decides what a pop-up button picks.
 * The log and the backend's menu records outlive a test, so the fixture clears them before the
 * next one.
 */
#include "AppKitTestSupport.h"

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSControl.h>
#include <Platform/AppKit/NSMenu.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace pf::appkit::test;

// What the action receivers saw: the receiver's name, and for a pop-up button
// its selected index at the time of the action.
std::vector<std::string> gLog;

// Reads the pointer straight from the object's memory at the offset the runtime reports, so it
// works only on objects whose class has an ivar called "name".
std::string NameOf(id object) {
  Ivar ivar = class_getInstanceVariable(object_getClass(object), "name");
  return *reinterpret_cast<const char**>(reinterpret_cast<char*>(object) + ivar_getOffset(ivar));
}

// A receiver of actions that logs its name, and the selection of a pop-up
// button sender.
id NewReceiver(const char* name) {
  Class cls = Subclass(objc_getClass("NSObject"), "ControlTestReceiver", [](Class c) {
    // An ivar can be added only between allocating and registering the class, which is why this
    // sits in the build callback. The 3 is the alignment as a power of two: 8 bytes for a pointer.
    class_addIvar(c, "name", sizeof(char*), 3, "*");
    AddMethod(
        c, "act:",
        +[](id self, SEL, id sender) {
          std::string entry = NameOf(self);
          // A plain button doesn't answer indexOfSelectedItem, so its entry is just "button",
          // while a pop-up button with its third item selected gives "button 2". The index is read
          // during the action, which lets a test see whether the selection moved first.
          if (sender && objc::Send<BOOL, SEL>(sender, Sel("respondsToSelector:"), Sel("indexOfSelectedItem")))
            entry += " " + std::to_string(objc::Send<NSInteger>(sender, Sel("indexOfSelectedItem")));
          gLog.push_back(entry);
        },
        "v@:@");
  });
  id receiver = objc::Send<id>(cls, Sel("new"));
  // Only the pointer is stored, so the name must outlive the receiver; the tests pass literals.
  // The caller owns the returned object.
  Ivar ivar = class_getInstanceVariable(cls, "name");
  *reinterpret_cast<const char**>(reinterpret_cast<char*>(receiver) + ivar_getOffset(ivar)) = name;
  return receiver;
}

// A view that takes the first responder and lets every key go on up the chain.
Class FocusView() {
  return Subclass(objc_getClass("NSView"), "ControlTestFocusView", [](Class c) {
    AddMethod(
        c, "acceptsFirstResponder", +[](id, SEL) -> BOOL { return YES; }, "c@:");
  });
}

// A window that logs the cancelOperation: that reaches it.
Class CancelLoggingWindow() {
  return Subclass(objc_getClass("NSWindow"), "ControlTestWindow", [](Class c) {
    // Doesn't call super, so the log entry is all that a cancel does here. It shows that an Escape
    // went past the buttons.
    AddMethod(
        c, "cancelOperation:", +[](id, SEL, id) { gLog.push_back("window cancel"); }, "v@:@");
  });
}

// The caller owns the result and must release it.
CFStringRef Str(const char* text) {
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// Gives up its own reference right after the message, so the receiver has to retain or copy the
// string if it needs it later.
void SetString(id object, const char* selector, const char* text) {
  CFStringRef string = Str(text);
  objc::Send<void, CFStringRef>(object, Sel(selector), string);
  CFRelease(string);
}

// Gives "" for a null string and also when no direct UTF-8 pointer is available, so an empty
// result doesn't tell these cases from an empty string.
std::string Text(CFStringRef string) {
  const char* text = string ? CFStringGetCStringPtr(string, kCFStringEncodingUTF8) : nullptr;
  return text ? text : "";
}

// The release comes after addSubview:, which leaves the parent as the owner. The returned pointer
// is borrowed and good while the control stays in its parent. The target remains the caller's to
// release.
id AddControl(id parent, Class cls, NSRect frame, id target) {
  id control = NewView(cls, frame);
  objc::Send<void, id>(parent, Sel("addSubview:"), control);
  Release(control);
  objc::Send<void, id>(control, Sel("setTarget:"), target);
  objc::Send<void, SEL>(control, Sel("setAction:"), Sel("act:"));
  return control;
}

id Content(id window) {
  return objc::Send<id>(window, Sel("contentView"));
}

// Sends a key down alone, with no key up after it, and gives both character fields the same text,
// as for a key without modifiers. The tests check the outcome right after the call, without
// draining the run loop.
void Key(id window, const char* characters, unsigned short keyCode) {
  pf::appkit::EventDescription key;
  key.type = NSEventTypeKeyDown;
  key.window = window;
  key.characters = key.charactersIgnoringModifiers = characters;
  key.keyCode = keyCode;
  pf::appkit::DispatchEvent(key);
}

// Gives each test a key window with a 200 x 100 content area and one receiver that logs "button".
// Controls that share this receiver can't be told apart by name in the log.
class NSControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    pf::appkit::null::ClearMenuScript();
    pf::appkit::null::ClearShownMenus();
    window_ = NewWindow(NSMakeRect(0, 0, 200, 100), 1, CancelLoggingWindow());
    objc::Send<void, id>(window_, Sel("makeKeyAndOrderFront:"), nullptr);
    receiver_ = NewReceiver("button");
  }
  void TearDown() override {
    // The window closes before the receiver is released because its controls still point at that
    // receiver. Draining comes last, to run what closing may have queued.
    objc::Send<void>(window_, Sel("close"));
    Release(receiver_);
    // An answer that a test queued but didn't use would otherwise be taken by the next menu opened
    // in this process.
    pf::appkit::null::ClearMenuScript();
    Drain();
  }
  id window_ = nullptr;
  id receiver_ = nullptr;
};

TEST_F(NSControlTest, ClicksByMouseAndByCodeSendTheActionAndMoveTheStateAsTheTypeSays) {
  // The first state follows a mouse click and the second a performClick: on the same button, which
  // starts off. A switch with the mixed state goes off, on, mixed; a radio button stays on, since
  // a second click doesn't clear it.
  struct Case {
    NSButtonType type;
    bool mixed;
    NSControlStateValue afterOne, afterTwo;
  } const cases[] = {
      {NSButtonTypeMomentaryPushIn, false, NSControlStateValueOff, NSControlStateValueOff},
      {NSButtonTypeMomentaryLight, false, NSControlStateValueOff, NSControlStateValueOff},
      {NSButtonTypeSwitch, false, NSControlStateValueOn, NSControlStateValueOff},
      {NSButtonTypeSwitch, true, NSControlStateValueOn, NSControlStateValueMixed},
      {NSButtonTypePushOnPushOff, false, NSControlStateValueOn, NSControlStateValueOff},
      {NSButtonTypeRadio, false, NSControlStateValueOn, NSControlStateValueOn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << (c.mixed ? " mixed" : ""));
    id button =
        AddControl(Content(window_), pf::appkit::ButtonClass(), NSMakeRect(10, 10, 80, 25), receiver_);
    objc::Send<void, NSButtonType>(button, Sel("setButtonType:"), c.type);
    objc::Send<void, BOOL>(button, Sel("setAllowsMixedState:"), c.mixed ? YES : NO);
    gLog.clear();
    Post(window_, NSEventTypeLeftMouseDown, NSMakePoint(20, 20));
    // Checked between press and release, so handling the press has to return to the caller and not
    // wait for the release in a loop of its own.
    EXPECT_TRUE(objc::Send<BOOL>(button, Sel("isHighlighted")));
    Post(window_, NSEventTypeLeftMouseUp, NSMakePoint(20, 20));
    EXPECT_FALSE(objc::Send<BOOL>(button, Sel("isHighlighted")));
    EXPECT_EQ(objc::Send<NSControlStateValue>(button, Sel("state")), c.afterOne);
    objc::Send<void, id>(button, Sel("performClick:"), nullptr);
    EXPECT_EQ(objc::Send<NSControlStateValue>(button, Sel("state")), c.afterTwo);
    EXPECT_EQ(gLog, (std::vector<std::string>{"button", "button"}));

    // Setting the state from code sends nothing.
    objc::Send<void, NSControlStateValue>(button, Sel("setState:"), NSControlStateValueOn);
    EXPECT_EQ(objc::Send<NSControlStateValue>(button, Sel("state")), NSControlStateValueOn);
    EXPECT_EQ(gLog.size(), 2u);
    // The next case puts its button at the same frame, so this one must go or it could take the
    // clicks. The parent held it, so the pointer isn't used after this.
    objc::Send<void>(button, Sel("removeFromSuperview"));
  }
}

TEST_F(NSControlTest, OnlyAPressReleasedInsideAnEnabledShownButtonClicksItAndOnlyOnce) {
  id button = AddControl(Content(window_), pf::appkit::ButtonClass(), NSMakeRect(10, 10, 80, 25), receiver_);
  // Released outside: no click.
  Post(window_, NSEventTypeLeftMouseDown, NSMakePoint(20, 20));
  // The button spans x 10 to 90, so 150 is outside it. Leaving with the mouse still down must
  // already drop the highlight.
  Post(window_, NSEventTypeLeftMouseDragged, NSMakePoint(150, 20));
  EXPECT_FALSE(objc::Send<BOOL>(button, Sel("isHighlighted")));
  Post(window_, NSEventTypeLeftMouseUp, NSMakePoint(150, 20));
  EXPECT_TRUE(gLog.empty());

  // The same release handed to the button twice (as a subclass that passes
  // both its up and its click on may do) clicks once.
  Post(window_, NSEventTypeLeftMouseDown, NSMakePoint(20, 20));
  // Built by hand and not posted, so that one event object can go to mouseUp: twice, past the
  // window's own routing.
  pf::appkit::EventDescription up;
  up.type = NSEventTypeLeftMouseUp;
  up.window = window_;
  up.locationInWindow = NSMakePoint(20, 20);
  up.clickCount = 1;
  id event = pf::appkit::CreateEvent(up);
  objc::Send<void, id>(button, Sel("mouseUp:"), event);
  objc::Send<void, id>(button, Sel("mouseUp:"), event);
  Release(event);
  EXPECT_EQ(gLog, (std::vector<std::string>{"button"}));
  // Ends the press for the window too, which the direct calls bypassed.
  Post(window_, NSEventTypeLeftMouseUp, NSMakePoint(20, 20));

  // Disabled or hidden: neither the mouse, nor code, nor its key clicks it.
  SetString(button, "setKeyEquivalent:", "k");
  gLog.clear();
  for (const char* state : {"disabled", "hidden"}) {
    SCOPED_TRACE(state);
    const bool disabled = std::string(state) == "disabled";
    // One obstacle at a time: the first pass is disabled but shown, the second enabled but hidden.
    // A click that got through would thus point to the one check that failed.
    objc::Send<void, BOOL>(button, Sel("setEnabled:"), disabled ? NO : YES);
    objc::Send<void, BOOL>(button, Sel("setHidden:"), disabled ? NO : YES);
    Post(window_, NSEventTypeLeftMouseDown, NSMakePoint(20, 20));
    Post(window_, NSEventTypeLeftMouseUp, NSMakePoint(20, 20));
    objc::Send<void, id>(button, Sel("performClick:"), nullptr);
    Key(window_, "k", 40);
    EXPECT_TRUE(gLog.empty());
  }
}

TEST_F(NSControlTest, ReturnClicksTheDefaultButtonEscapeTheButtonWithThatKeyAndSpaceTheFocusedOne) {
  // The test keeps no variable for this receiver; it gets it back through the button's target at
  // the end to release it.
  id ok =
      AddControl(Content(window_), pf::appkit::ButtonClass(), NSMakeRect(10, 10, 80, 25), NewReceiver("ok"));
  id other = AddControl(Content(window_), pf::appkit::ButtonClass(), NSMakeRect(100, 10, 80, 25),
                        NewReceiver("other"));
  // Holds the focus without being a button, so the keys that follow can click one only through its
  // key equivalent or its role as default.
  id focus = NewView(FocusView(), NSMakeRect(10, 60, 50, 20));
  objc::Send<void, id>(Content(window_), Sel("addSubview:"), focus);
  Release(focus);
  objc::Send<BOOL, id>(window_, Sel("makeFirstResponder:"), focus);

  // Escape reaches the window while no button has it as its key.
  Key(window_, "\x1b", 53);
  // Becoming the default gives the button Return as its key equivalent, as the check on "\r" below
  // shows.
  objc::Send<void, id>(window_, Sel("setDefaultButtonCell:"), objc::Send<id>(ok, Sel("cell")));
  EXPECT_EQ(objc::Send<id>(window_, Sel("defaultButtonCell")), objc::Send<id>(ok, Sel("cell")));
  EXPECT_EQ(Text(objc::Send<CFStringRef>(ok, Sel("keyEquivalent"))), "\r");
  Key(window_, "\r", 36);
  // Enter carries a different character from Return, yet it must click the default button as well,
  // hence the second "ok" in the log.
  Key(window_, "\x03", 76);  // Enter
  // From here the Escape belongs to a button, so the second one logs "other" and not another
  // "window cancel".
  SetString(other, "setKeyEquivalent:", "\x1b");
  Key(window_, "\x1b", 53);
  EXPECT_EQ(gLog, (std::vector<std::string>{"window cancel", "ok", "ok", "other"}));

  // Another default button takes Return from the first.
  gLog.clear();
  // This button had Escape as its key until now. The former default must lose its Return, or two
  // buttons would claim the same key.
  objc::Send<void, id>(window_, Sel("setDefaultButtonCell:"), objc::Send<id>(other, Sel("cell")));
  EXPECT_EQ(Text(objc::Send<CFStringRef>(ok, Sel("keyEquivalent"))), "");
  Key(window_, "\r", 36);
  // Space clicks the button with the focus.
  objc::Send<BOOL, id>(window_, Sel("makeFirstResponder:"), ok);
  // The default button is still the other one, so "ok" in the log shows that Space goes by focus.
  Key(window_, " ", 49);
  EXPECT_EQ(gLog, (std::vector<std::string>{"other", "ok"}));

  objc::Send<void, id>(window_, Sel("setDefaultButtonCell:"), nullptr);
  // The buttons still point at these receivers, so no click may follow.
  Release(objc::Send<id>(ok, Sel("target")));
  Release(objc::Send<id>(other, Sel("target")));
}

TEST_F(NSControlTest, SizeToFitGivesEachKindItsOwnSize) {
  struct Case {
    Class cls;
    NSButtonType type;
    const char* title;
    // For -1 the bound depends on the type: a push button must exceed 80, and the switch titled
    // "Loop" must exceed 18 + 10 = 28. "Ok" gets the same 80 as an empty title, so 80 acts as a
    // minimum width.
    double width, height;  // -1: wider than the empty one
  } const cases[] = {
      {pf::appkit::ButtonClass(), NSButtonTypeMomentaryPushIn, "", 80, 25},
      {pf::appkit::ButtonClass(), NSButtonTypeMomentaryPushIn, "Ok", 80, 25},
      {pf::appkit::ButtonClass(), NSButtonTypeMomentaryPushIn, "A much longer title than fits", -1, 25},
      {pf::appkit::ButtonClass(), NSButtonTypeSwitch, "", 18, 18},
      {pf::appkit::ButtonClass(), NSButtonTypeSwitch, "Loop", -1, 18},
      {pf::appkit::PopUpButtonClass(), NSButtonTypeMomentaryPushIn, "", 80, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Starts at 1 x 1, so the size checked can come only from sizeToFit, and off the origin, so a
    // moved frame would show. The view joins no window, which leaves the loop to release it.
    id button = NewView(c.cls, NSMakeRect(5, 6, 1, 1));
    objc::Send<void, NSButtonType>(button, Sel("setButtonType:"), c.type);
    SetString(button, "setTitle:", c.title);
    objc::Send<void>(button, Sel("sizeToFit"));
    const NSRect frame = objc::Send<NSRect>(button, Sel("frame"));
    EXPECT_EQ(frame.origin.x, 5);
    EXPECT_EQ(frame.origin.y, 6);
    if (c.width < 0)
      EXPECT_GT(frame.size.width, c.type == NSButtonTypeSwitch ? 18 + 10 : 80);
    else
      EXPECT_EQ(frame.size.width, c.width);
    EXPECT_EQ(frame.size.height, c.height);
    Release(button);
  }
}

TEST_F(NSControlTest, ControlsDrawInTheirFrameBehindViewsInFrontAndClippedByTheirSuperview) {
  constexpr uint32_t kBackground = 0xFFECECECu, kRed = 0xFFFF0000u;
  AddControl(Content(window_), pf::appkit::ButtonClass(), NSMakeRect(10, 10, 80, 25), receiver_);
  Class red = Subclass(objc_getClass("NSView"), "ControlTestRedView", [](Class c) {
    AddMethod(
        c, "drawRect:",
        +[](id self, SEL, NSRect) { Fill(objc::Send<NSRect>(self, Sel("bounds")), 0xFFFF0000u); },
        "v@:{CGRect={CGPoint=dd}{CGSize=dd}}");
  });
  // Spans x 60 to 100 and so overlaps the button's right part, 60 to 90. It was added later and is
  // therefore in front.
  id cover = NewView(red, NSMakeRect(60, 0, 40, 50));
  objc::Send<void, id>(Content(window_), Sel("addSubview:"), cover);
  Release(cover);
  // A pop-up button wider than the view that holds it.
  id holder = NewView(objc_getClass("NSView"), NSMakeRect(120, 10, 30, 25));
  objc::Send<void, id>(Content(window_), Sel("addSubview:"), holder);
  Release(holder);
  // The button would reach from x 120 to 190 in the window, but its holder ends at 150.
  AddControl(holder, pf::appkit::PopUpButtonClass(), NSMakeRect(0, 0, 70, 25), receiver_);
  // Draws at once, so the backing store can be read without draining the run loop.
  objc::Send<void>(window_, Sel("display"));

  CGContextRef store = pf::appkit::WindowBackingStore(window_);
  ASSERT_TRUE(store);
  // Rows from the top of the 100 high window: the controls cover rows 65 to 89.
  const uint32_t button = Pixel(store, 20, 77);
  // The face colour itself isn't fixed here. It only has to differ from the background, and then
  // serves as the reference for the pop-up button's face.
  EXPECT_NE(button, kBackground);
  EXPECT_EQ(Pixel(store, 5, 77), kBackground);    // left of the button
  EXPECT_EQ(Pixel(store, 70, 77), kRed);          // under the view in front
  EXPECT_EQ(Pixel(store, 125, 77), button);       // the pop-up button's face
  EXPECT_EQ(Pixel(store, 160, 77), kBackground);  // past its holder
}

TEST_F(NSControlTest, APopUpButtonSelectsTheChosenItemBeforeItsActionAndADismissedMenuChangesNothing) {
  id popUp =
      AddControl(Content(window_), pf::appkit::PopUpButtonClass(), NSMakeRect(10, 10, 100, 25), receiver_);
  for (const char* title : {"Zero", "One", "Two"}) SetString(popUp, "addItemWithTitle:", title);
  // Nothing was selected by the test: the first item added to an empty pop-up button becomes the
  // selection.
  EXPECT_EQ(objc::Send<NSInteger>(popUp, Sel("indexOfSelectedItem")), 0);

  // A click opens the menu over the button, with the selected item checked.
  pf::appkit::null::QueueMenuAnswer({2});
  Post(window_, NSEventTypeLeftMouseDown, NSMakePoint(20, 20));
  Post(window_, NSEventTypeLeftMouseUp, NSMakePoint(20, 20));
  ASSERT_EQ(pf::appkit::null::ShownMenus().size(), 1u);
  const pf::appkit::MenuInfo& shown = pf::appkit::null::ShownMenus().back();
  EXPECT_EQ(shown.view, popUp);
  ASSERT_EQ(shown.items.size(), 3u);
  // The record dates from when the menu opened, so item 0 is the checked one although the
  // selection has since moved to 2.
  EXPECT_TRUE(shown.items[0].checked);
  EXPECT_FALSE(shown.items[2].checked);
  // The receiver asked for the index during the action, so the 2 shows that the selection had
  // changed by then.
  EXPECT_EQ(gLog, (std::vector<std::string>{"button 2"}));
  EXPECT_EQ(Text(objc::Send<CFStringRef>(popUp, Sel("titleOfSelectedItem"))), "Two");

  // Dismissed, by the script or with the keyboard: nothing changes or is sent.
  gLog.clear();
  pf::appkit::null::QueueMenuAnswer({});
  objc::Send<void, id>(popUp, Sel("performClick:"), nullptr);
  objc::Send<BOOL, id>(window_, Sel("makeFirstResponder:"), popUp);
  Key(window_, " ", 49);
  // The three are the earlier click, performClick: and Space. The queued empty answer serves
  // performClick:, so the menu opened by Space finds none queued and counts as dismissed too.
  EXPECT_EQ(pf::appkit::null::ShownMenus().size(), 3u);
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(objc::Send<NSInteger>(popUp, Sel("indexOfSelectedItem")), 2);

  // An item with an action of its own sends that one instead of the button's.
  id itemReceiver = NewReceiver("item");
  id item = objc::Send<id, NSInteger>(popUp, Sel("itemAtIndex:"), 1);
  objc::Send<void, id>(item, Sel("setTarget:"), itemReceiver);
  objc::Send<void, SEL>(item, Sel("setAction:"), Sel("act:"));
  pf::appkit::null::QueueMenuAnswer({1});
  objc::Send<void, id>(popUp, Sel("performClick:"), nullptr);
  // The button's own action is left out, yet the selection still moves to the chosen item.
  EXPECT_EQ(gLog, (std::vector<std::string>{"item"}));
  EXPECT_EQ(objc::Send<NSInteger>(popUp, Sel("indexOfSelectedItem")), 1);

  // A disabled pop-up button opens nothing.
  objc::Send<void, BOOL>(popUp, Sel("setEnabled:"), NO);
  Post(window_, NSEventTypeLeftMouseDown, NSMakePoint(20, 20));
  Post(window_, NSEventTypeLeftMouseUp, NSMakePoint(20, 20));
  // Four are the three before plus the one that chose the item with its own action; the disabled
  // click adds none.
  EXPECT_EQ(pf::appkit::null::ShownMenus().size(), 4u);
  Release(itemReceiver);
}

TEST_F(NSControlTest, APopUpButtonsSelectionFollowsItsItemAsItemsComeAndGo) {
  id popUp = NewView(pf::appkit::PopUpButtonClass(), NSMakeRect(0, 0, 80, 25));
  EXPECT_EQ(objc::Send<NSInteger>(popUp, Sel("indexOfSelectedItem")), -1);
  for (const char* title : {"a", "b"}) SetString(popUp, "addItemWithTitle:", title);
  objc::Send<void, NSInteger>(popUp, Sel("selectItemAtIndex:"), 1);
  SetString(popUp, "insertItemWithTitle:atIndex:", "first");
  CFStringRef title = Str("added to the menu itself");
  id item = objc::Send<id, CFStringRef, SEL, CFStringRef>(
      objc::Send<id>(pf::appkit::MenuItemClass(), Sel("alloc")), Sel("initWithTitle:action:keyEquivalent:"),
      title, nullptr, nullptr);
  CFRelease(title);
  // Goes into the menu directly and not through the button, so the button has to keep its
  // selection right even when its menu is changed from outside.
  objc::Send<void, id, NSInteger>(objc::Send<id>(popUp, Sel("menu")), Sel("insertItem:atIndex:"), item, 0);
  Release(item);
  EXPECT_EQ(objc::Send<NSInteger>(popUp, Sel("indexOfSelectedItem")), 3);
  EXPECT_EQ(objc::Send<NSInteger>(popUp, Sel("integerValue")), 3);
  EXPECT_EQ(objc::Send<NSControlStateValue>(objc::Send<id>(popUp, Sel("selectedItem")), Sel("state")),
            NSControlStateValueOn);

  objc::Send<void, NSInteger>(popUp, Sel("setIntegerValue:"), 2);
  EXPECT_EQ(Text(objc::Send<CFStringRef>(popUp, Sel("titleOfSelectedItem"))), "a");
  // The item selected before must lose its check mark, so that the menu doesn't show two.
  EXPECT_EQ(
      objc::Send<NSControlStateValue>(objc::Send<id, NSInteger>(popUp, Sel("itemAtIndex:"), 3), Sel("state")),
      NSControlStateValueOff);
  // Removing the selected item leaves nothing selected; no neighbour takes its place.
  objc::Send<void, NSInteger>(popUp, Sel("removeItemAtIndex:"), 2);  // the selected one
  EXPECT_EQ(objc::Send<NSInteger>(popUp, Sel("indexOfSelectedItem")), -1);
  EXPECT_EQ(Text(objc::Send<CFStringRef>(popUp, Sel("titleOfSelectedItem"))), "");
  // An index past the end is accepted without selecting anything.
  objc::Send<void, NSInteger>(popUp, Sel("selectItemAtIndex:"), 7);
  EXPECT_EQ(objc::Send<NSInteger>(popUp, Sel("indexOfSelectedItem")), -1);
  objc::Send<void>(popUp, Sel("removeAllItems"));
  EXPECT_EQ(objc::Send<NSInteger>(popUp, Sel("numberOfItems")), 0);
  Release(popUp);
}

}  // namespace
