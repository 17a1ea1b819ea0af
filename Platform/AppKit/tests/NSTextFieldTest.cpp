/*
 * Exercises text fields through the window's field editor, the one view that does the editing for
 * whichever field has the focus. The fixture shows two fields in a key window and attaches a
 * listener, as delegate and as action target, to the first field only, so gLog tells that field's
 * story alone. Type sends key events through the event dispatcher, while SendAction sends editing
 * commands through the application to the responder chain; the tests compare what each route does
 * to the field, the log and the general pasteboard.
 */
#include "AppKitTestSupport.h"

#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSPasteboard.h>
#include <Platform/AppKit/NSTextField.h>
#include <Platform/Foundation/FoundationClasses.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace pf::appkit::test;

std::vector<std::string> gLog;

std::string FieldText(id field) {
  return pf::foundation::Text(objc::Send<CFStringRef>(field, Sel("stringValue")));
}

// A delegate and target that log the field's notifications with its text.
Class Listener() {
  return Subclass(objc_getClass("NSObject"), "TextFieldListener", [](Class c) {
    // One handler serves the three notifications and tells them apart by the selector it was
    // called with.
    for (const char* sel :
         {"controlTextDidBeginEditing:", "controlTextDidChange:", "controlTextDidEndEditing:"})
      AddMethod(
          c, sel,
          +[](id, SEL cmd, id note) {
            // "controlTextDid" has 14 characters and the colon is one more:
            // "controlTextDidChange:" has 21, so 6 are kept from position 14, "Change".
            const std::string name = sel_getName(cmd);
            gLog.push_back(name.substr(14, name.size() - 15) + " " +
                           FieldText(objc::Send<id>(note, Sel("object"))));
          },
          "v@:@");
    AddMethod(
        c, "fieldAction:", +[](id, SEL, id sender) { gLog.push_back("action " + FieldText(sender)); },
        "v@:@");
  });
}

// The same text is given with and without modifiers, so Command-C arrives as "c" plus the command
// flag.
void Key(id window, NSEventType type, const std::string& characters, NSEventModifierFlags flags = 0) {
  pf::appkit::EventDescription key;
  key.type = type;
  key.window = window;
  key.modifierFlags = flags;
  key.characters = key.charactersIgnoringModifiers = characters;
  pf::appkit::DispatchEvent(key);
}
// A whole key stroke, down then up, with the same characters and flags.
void Type(id window, const std::string& characters, NSEventModifierFlags flags = 0) {
  Key(window, NSEventTypeKeyDown, characters, flags);
  Key(window, NSEventTypeKeyUp, characters, flags);
}

// The general pasteboard's plain text; the tests count on "" when it holds none.
std::string Pasteboard() {
  id board = objc::Send<id>(pf::appkit::PasteboardClass(), Sel("generalPasteboard"));
  CFStringRef type = CFStringCreateWithCString(nullptr, "public.utf8-plain-text", kCFStringEncodingUTF8);
  const std::string text =
      pf::foundation::Text(objc::Send<CFStringRef, CFStringRef>(board, Sel("stringForType:"), type));
  CFRelease(type);
  return text;
}

// With a nil target the application looks for a responder that implements the action, starting at
// the first responder. The result tells whether one was found.
BOOL SendAction(const char* action) {
  id app = objc::Send<id>(objc_getClass("NSApplication"), Sel("sharedApplication"));
  return objc::Send<BOOL, SEL, id, id>(app, Sel("sendAction:to:from:"), Sel(action), nullptr, nullptr);
}

// After SetUp the content view alone owns the two fields; the fixture owns the listener.
class NSTextFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    window_ = NewWindow(NSMakeRect(0, 0, 200, 100), 1 | 2);
    objc::Send<void, id>(window_, Sel("makeKeyAndOrderFront:"), nullptr);
    id content = objc::Send<id>(window_, Sel("contentView"));
    // field_ spans y 60 to 82 and other_ y 20 to 42, so a click at (40, 70) lands in field_ only.
    for (id* field : {&field_, &other_}) {
      *field = NewView(pf::appkit::TextFieldClass(), NSMakeRect(10, field == &field_ ? 60 : 20, 120, 22));
      objc::Send<void, id>(content, Sel("addSubview:"), *field);
      Release(*field);
    }
    listener_ = objc::Send<id>(Listener(), Sel("new"));
    objc::Send<void, id>(field_, Sel("setDelegate:"), listener_);
    objc::Send<void, id>(field_, Sel("setTarget:"), listener_);
    objc::Send<void, SEL>(field_, Sel("setAction:"), Sel("fieldAction:"));
  }
  void TearDown() override {
    // The window closes first, so the listener is still alive for anything its field sends on the
    // way out.
    objc::Send<void>(window_, Sel("close"));
    Release(listener_);
    Drain();
  }
  id FirstResponder() const { return objc::Send<id>(window_, Sel("firstResponder")); }
  void Focus(id field) { objc::Send<BOOL, id>(window_, Sel("makeFirstResponder:"), field); }

  id window_ = nullptr;
  id field_ = nullptr;
  id other_ = nullptr;
  id listener_ = nullptr;
};

TEST_F(NSTextFieldTest, TheFieldEditorEditsTheFieldAndReportsASessionOnlyWhenTextChanges) {
  // A click gives the focus to the window's field editor, laid over the field.
  Post(window_, NSEventTypeLeftMouseDown, NSMakePoint(40, 70));
  Post(window_, NSEventTypeLeftMouseUp, NSMakePoint(40, 70));
  id editor = objc::Send<id>(field_, Sel("currentEditor"));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(FirstResponder(), editor);
  // NO asks for the existing editor without creating one, so a match shows that the field borrowed
  // the window's own editor.
  EXPECT_EQ(editor, (objc::Send<id, BOOL, id>(window_, Sel("fieldEditor:forObject:"), NO, field_)));
  // Taking the focus is not yet a session: BeginEditing waits for the first change.
  EXPECT_TRUE(gLog.empty());

  Type(window_, "a");
  Type(window_, "b");
  Type(window_, "\x7f");  // backspace
  Type(window_, "c");
  EXPECT_EQ(FieldText(field_), "ac");
  // Return ends the session and sends the action; the editor stays.
  Type(window_, "\r");
  // BeginEditing comes before the first character is stored, hence the empty text after it. The
  // backspace counts as a change too and takes "ab" back to "a".
  EXPECT_EQ(gLog, (std::vector<std::string>{"BeginEditing ", "Change a", "Change ab", "Change a", "Change ac",
                                            "EndEditing ac", "action ac"}));
  EXPECT_EQ(FirstResponder(), editor);

  // Leaving without a change still ends the (empty) session; no begin.
  gLog.clear();
  // The one editor moves from field to field, so field_ loses its current editor at the moment
  // other_ gains it.
  Focus(other_);
  EXPECT_EQ(gLog, (std::vector<std::string>{"EndEditing ac"}));
  EXPECT_EQ(objc::Send<id>(field_, Sel("currentEditor")), nullptr);
  EXPECT_EQ(objc::Send<id>(other_, Sel("currentEditor")), editor);
  EXPECT_EQ(objc::Send<id>(editor, Sel("superview")), other_);

  // Text set from code while the field is not edited is not a session.
  gLog.clear();
  CFStringRef text = CFStringCreateWithCString(nullptr, "new", kCFStringEncodingUTF8);
  objc::Send<void, CFStringRef>(field_, Sel("setStringValue:"), text);
  CFRelease(text);
  Focus(field_);
  // On focus the editor takes over the field's present text, including text set from code.
  EXPECT_EQ(pf::foundation::Text(objc::Send<CFStringRef>(editor, Sel("string"))), "new");
  Type(window_, "\t");  // Tab ends the session and moves on
  // Neither setStringValue: nor the focus logged anything, and Tab, unlike Return, sends no
  // action.
  EXPECT_EQ(gLog, (std::vector<std::string>{"EndEditing new"}));
}

TEST_F(NSTextFieldTest, EditingCommandsReachTheFieldEditorThroughTheResponderChainOnly) {
  CFStringRef text = CFStringCreateWithCString(nullptr, "hello", kCFStringEncodingUTF8);
  objc::Send<void, CFStringRef>(field_, Sel("setStringValue:"), text);
  CFRelease(text);
  Focus(field_);
  id editor = objc::Send<id>(field_, Sel("currentEditor"));
  ASSERT_NE(editor, nullptr);
  // Focus given from code selects the whole text: "hello" gives location 0, length 5.
  const NSRange all = objc::Send<NSRange>(editor, Sel("selectedRange"));
  EXPECT_EQ(all.location, 0u);
  EXPECT_EQ(all.length, 5u);

  // Command-C typed into the field is a menu key: without a menu nothing copies.
  ASSERT_TRUE(SendAction("selectAll:"));
  Type(window_, "x");  // replaces the selection
  // Selects the "x", so that there is something to copy and the empty pasteboard below can't be
  // put down to an empty selection.
  objc::Send<void, NSRange>(editor, Sel("setSelectedRange:"), NSMakeRange(0, 1));
  id board = objc::Send<id>(pf::appkit::PasteboardClass(), Sel("generalPasteboard"));
  // The pasteboard is shared beyond this test and may hold earlier text.
  objc::Send<NSInteger>(board, Sel("clearContents"));
  Type(window_, "c", NSEventModifierFlagCommand);
  EXPECT_EQ(Pasteboard(), "");

  // Actions sent to the first responder do the work.
  EXPECT_TRUE(SendAction("copy:"));
  EXPECT_EQ(Pasteboard(), "x");
  // An empty selection after the "x", so each paste inserts instead of replacing: "x", "xx",
  // "xxx".
  objc::Send<void, NSRange>(editor, Sel("setSelectedRange:"), NSMakeRange(1, 0));
  EXPECT_TRUE(SendAction("paste:"));
  EXPECT_TRUE(SendAction("paste:"));
  EXPECT_EQ(FieldText(field_), "xxx");
  // Selecting all makes the cut take the three characters at once and leave the field empty.
  EXPECT_TRUE(SendAction("selectAll:"));
  EXPECT_TRUE(SendAction("cut:"));
  EXPECT_EQ(Pasteboard(), "xxx");
  EXPECT_EQ(FieldText(field_), "");
  // No responder implements this selector, so the search ends without a receiver and answers NO.
  EXPECT_FALSE(SendAction("noSuchAction:"));
}

}  // namespace
