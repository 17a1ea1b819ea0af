// The text edit box through the null backend: typed keys reach the field
// editor, and the box writes the value on every change or once when editing
// ends, inside one capture; Return releases and Command keys.

#include <Omber/Core/Command.h>
#include <Omber/DataModel/CaptureText.h>
#include <Omber/GUI/Native/TextEditBoxBase.h>
#include <Omber/GUI/Native/Widget.h>
#include <Omber/GUI/tests/NativeTestObjects.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSPasteboard.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreFoundation/CFString.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Omber::GUI::Widgets {
namespace {

using Testing::Sel;
using Log = std::vector<std::string>;

class CHostWidget : public CWidget {
 public:
  bool CreateWithWidget(IWidget& parent) override { return CreateOSWidget(parent); }
};

// Runs a function on each notification.
class CLogCommand : public Core::ICommand {
 public:
  explicit CLogCommand(std::function<void()> f) : f_(std::move(f)) {}
  void Execute() override { f_(); }

 private:
  std::function<void()> f_;
};

// A 200 x 100 window whose host widget fills it, with the box created inside the host and bound to
// text_. log_ records what text_ announces, in order, so a test compares whole sequences and sees
// missing, doubled or misplaced events alike.
class TextEditBoxBaseTest : public ::testing::Test {
 public:
  void SetUp() override {
    window_ = Testing::NewWindow(0, 0, 200, 100);
    objc::Send<void, id>(window_, Sel("makeKeyAndOrderFront:"), nullptr);
    host_.SetSize(Core::C2DSize(200, 100));
    ASSERT_TRUE(host_.CreateOSWidgetWithOSParent(objc::Send<id>(window_, Sel("contentView"))));
    ASSERT_TRUE(box_.Create(host_));
    // Listening starts after the box is created, so whatever creation does to the text stays out
    // of the log.
    text_.GetBeginCaptureEvent().AddListener(begin_);
    text_.GetEndCaptureEvent().AddListener(end_);
    text_.GetValueChangedEvent().AddListener(changed_);
  }
  // The commands are members declared after text_ and are destroyed before it, so they are taken
  // off its events here. The box goes before its parent widget, and the window closes last.
  // Clearing the modifier flags keeps a Command key of one test from reaching the next.
  void TearDown() override {
    text_.GetBeginCaptureEvent().RemoveListener(begin_);
    text_.GetEndCaptureEvent().RemoveListener(end_);
    text_.GetValueChangedEvent().RemoveListener(changed_);
    box_.Destroy();
    host_.Destroy();
    pf::appkit::SetModifierFlags(0);
    objc::Send<void>(window_, Sel("close"));
  }
  void Key(NSEventType type, const std::string& characters, NSEventModifierFlags flags = 0) {
    pf::appkit::EventDescription event;
    event.type = type;
    event.window = window_;
    event.modifierFlags = flags;
    // Both strings are the same whatever the flags say: a "c" with Shift stays a lower-case "c",
    // so a test tells the two apart by the flags alone.
    event.characters = event.charactersIgnoringModifiers = characters;
    pf::appkit::null::InjectEvent(event);
  }
  // A press and its release with the same flags. The release matters, because the Return event is
  // expected on it.
  void Type(const std::string& characters, NSEventModifierFlags flags = 0) {
    Key(NSEventTypeKeyDown, characters, flags);
    Key(NSEventTypeKeyUp, characters, flags);
  }
  // A click into the box gives it the focus (the field editor edits it).
  void Focus() {
    for (NSEventType type : {NSEventTypeLeftMouseDown, NSEventTypeLeftMouseUp}) {
      pf::appkit::EventDescription event;
      event.type = type;
      event.window = window_;
      event.clickCount = 1;
      event.locationInWindow = NSMakePoint(20, 90);  // inside the box at the top left
      pf::appkit::null::InjectEvent(event);
    }
  }
  // Giving a window nil as first responder makes the window itself the responder, which ends the
  // field editor's session.
  void Unfocus() { objc::Send<BOOL, id>(window_, Sel("makeFirstResponder:"), nullptr); }

  Log log_;
  DataModel::CCaptureText text_{"start"};
  CLogCommand begin_{[this] { log_.push_back("begin"); }};
  CLogCommand end_{[this] { log_.push_back("end"); }};
  // The value is read while the notification runs, so an entry shows what the text held at that
  // moment.
  CLogCommand changed_{[this] { log_.push_back(std::string("set ") + text_.GetValue()); }};
  id window_ = nullptr;
  CHostWidget host_;
  // Declared after text_, which its constructor takes, so the text is there first and is destroyed
  // later.
  CTextEditBoxBase box_{text_};
};

TEST_F(TextEditBoxBaseTest, WithoutChangeOnTypeTheTextIsWrittenOnceWhenEditingEnds) {
  box_.SetChangeOnType(false);
  // Return and the loss of focus are two ways to end editing; both have to leave the same log.
  const std::function<void(TextEditBoxBaseTest&)> enders[] = {
      [](TextEditBoxBaseTest& t) { t.Type("\r"); },
      [](TextEditBoxBaseTest& t) { t.Unfocus(); },
  };
  for (const auto& finish : enders) {
    // Emptying the text makes "ab" the whole expected content, wherever the click puts the
    // insertion point. It comes before the log is cleared because setting the value is itself
    // logged.
    text_.SetValue("");
    log_.clear();
    Focus();
    ASSERT_TRUE(box_.HasFocus());
    Type("a");
    Type("b");
    EXPECT_EQ(log_, Log{"begin"});  // the first change opens the capture; nothing is written yet
    EXPECT_STREQ(box_.GetChar(), "ab");
    finish(*this);
    EXPECT_EQ(log_, (Log{"begin", "set ab", "end"}));
    Unfocus();  // leaving after Return writes nothing more
    EXPECT_EQ(log_, (Log{"begin", "set ab", "end"}));
  }

  // Focusing and leaving without typing opens no capture.
  log_.clear();
  Focus();
  Unfocus();
  EXPECT_EQ(log_, Log{});
}

TEST_F(TextEditBoxBaseTest,
       WithChangeOnTypeEveryChangeIsWrittenAndTheValueRewritesTheFieldOnlyWhenItDiffers) {
  EXPECT_STREQ(box_.GetChar(), "start");
  Focus();
  // The click decides where the insertion point lands, so it is moved to the end; otherwise "a"
  // need not give "starta". currentEditor has an answer only while the field is being edited,
  // hence after Focus.
  objc::Send<void>(objc::Send<id>(box_.GetOSRef(), Sel("currentEditor")), Sel("moveToEndOfLine:"), nullptr);
  Type("a");
  Type("b");
  Unfocus();
  // Two keys give three writes: "starta", "startab", then "startab" once more before the capture
  // closes. Leaving the field writes even when the last key has already stored the same value.
  EXPECT_EQ(log_, (Log{"begin", "set starta", "set startab", "set startab", "end"}));
  // A value set from code replaces the field's text.
  text_.SetValue("code");
  EXPECT_STREQ(box_.GetChar(), "code");
}

TEST_F(TextEditBoxBaseTest, ReturnReleasesNotifyTheReturnEventEvenWithoutAChange) {
  int returns = 0;
  CLogCommand onReturn([&returns] { ++returns; });
  box_.m_EnterKeyEvent.AddListener(onReturn);
  Focus();
  Type("\r");
  Type("\x03");  // keypad Enter
  // A press alone, without Type's release, leaves the count at the 2 reached by Return and keypad
  // Enter; the release below makes it 3.
  Key(NSEventTypeKeyDown, "\r");
  EXPECT_EQ(returns, 2);  // not on the press
  Key(NSEventTypeKeyUp, "\r");
  EXPECT_EQ(returns, 3);
  box_.m_EnterKeyEvent.RemoveListener(onReturn);
}

// Gives the plain text on the general pasteboard. An empty result can mean no text, empty text, or
// a string without a direct UTF-8 pointer. The type string was created here and is released; the
// returned text is not owned.
std::string Clipboard() {
  id board = objc::Send<id>(pf::appkit::PasteboardClass(), Sel("generalPasteboard"));
  CFStringRef type = CFStringCreateWithCString(nullptr, "public.utf8-plain-text", kCFStringEncodingUTF8);
  CFStringRef text = objc::Send<CFStringRef, CFStringRef>(board, Sel("stringForType:"), type);
  CFRelease(type);
  const char* bytes = text ? CFStringGetCStringPtr(text, kCFStringEncodingUTF8) : nullptr;
  return bytes ? bytes : "";
}

TEST_F(TextEditBoxBaseTest, CommandKeysEditTheFocusedBoxWithoutAMenu) {
  id board = objc::Send<id>(pf::appkit::PasteboardClass(), Sel("generalPasteboard"));
  // The pasteboard outlives a test, so it is emptied first; otherwise the empty result after
  // Shift-Command-C would prove nothing.
  objc::Send<NSInteger>(board, Sel("clearContents"));
  Focus();
  Type("a", NSEventModifierFlagCommand);                             // select all
  Type("c", NSEventModifierFlagCommand | NSEventModifierFlagShift);  // not a shortcut of the box
  EXPECT_EQ(Clipboard(), "");
  Type("c", NSEventModifierFlagCommand);
  EXPECT_EQ(Clipboard(), "start");
  // Everything is still selected after the copy, so the cut empties the box and leaves "start" on
  // the pasteboard. Two pastes then add up to "startstart", the second going in behind the first.
  Type("x", NSEventModifierFlagCommand);
  EXPECT_STREQ(box_.GetChar(), "");
  Type("v", NSEventModifierFlagCommand);
  Type("v", NSEventModifierFlagCommand);
  EXPECT_STREQ(box_.GetChar(), "startstart");
  // Without the focus the keys are not the box's.
  Unfocus();
  objc::Send<NSInteger>(board, Sel("clearContents"));
  Type("c", NSEventModifierFlagCommand);
  EXPECT_EQ(Clipboard(), "");
}

// A second box on the same text is configured before Create. The edge and the colour must survive
// until the view exists, while the characters set early are dropped: the new view shows "start",
// the value of the text.
TEST_F(TextEditBoxBaseTest, SettingsKeptBeforeTheViewExistsAreAppliedAtCreation) {
  CTextEditBoxBase late(text_);
  late.SetClientEdge(false);
  late.SetTextColor(Core::CColor(255, 0, 0));
  late.SetChar("ignored");  // no view yet: nothing to do
  EXPECT_EQ(late.GetChar(), nullptr);
  ASSERT_TRUE(late.Create(host_));
  id view = late.GetOSRef();
  EXPECT_FALSE(objc::Send<BOOL>(view, Sel("isBezeled")));
  double red = 0;
  // Components that are not wanted are passed as null. Red 255 of the framework colour corresponds
  // to 1.0 here.
  objc::Send<void, double*, double*, double*, double*>(objc::Send<id>(view, Sel("textColor")),
                                                       Sel("getRed:green:blue:alpha:"), &red, nullptr,
                                                       nullptr, nullptr);
  EXPECT_EQ(red, 1.0);
  EXPECT_TRUE(objc::Send<BOOL>(objc::Send<id>(view, Sel("cell")), Sel("isScrollable")));
  EXPECT_STREQ(late.GetChar(), "start");
  ASSERT_NE(late.GetFont(), nullptr);  // the field's own font
  // Destroyed here because host_, its parent, is destroyed in TearDown, after this local box is
  // gone.
  late.Destroy();
}

}  // namespace
}  // namespace Omber::GUI::Widgets
