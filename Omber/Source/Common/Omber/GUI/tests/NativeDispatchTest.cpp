// Cocoa events injected through the null backend's normal dispatch reach a
// focused root widget, whose view turns them into framework events the way
// the native widget classes do (key-down target and manager, the dummy
// character event, modifier changes, wheel and buttons), and its key-down
// listeners see what a skin would see.

#include <Omber/GUI/Native/NativeTargets.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/OSXEvents.h>
#include <Omber/GUI/tests/GUITestDoubles.h>
#include <Omber/GUI/tests/NativeTestObjects.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/CoreGraphics/CGEventSource.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Omber::GUI {
namespace {

using Private::COSXDummyCharKeyEvent;
using Private::COSXKeyEvent;
using Private::COSXModifierKeyEvent;
using Private::COSXMouseEvent;
using Private::COSXMouseWheelEvent;
using Private::COSXNativeNSEvent;
using Testing::Sel;

// A root widget whose view handles keys, modifier changes, the wheel and the
// left button as the native widget's dispatch does.
class CDispatchingWidget : public Testing::CTestNativeWidget {
 public:
  CDispatchingWidget() : keyboard_(*this) {}

  // The keyboard target is asked first. A key that neither it nor the key-down manager handles
  // goes on to the view's former handling. The listeners are notified afterwards in either case,
  // so they also see keys the target has taken.
  void KeyDown(id view, SEL selector, id nsEvent) {
    COSXNativeNSEvent native(view, selector, nsEvent);
    COSXKeyEvent key(native);
    if (keyboard_.IsHandledKey(key))
      keyboard_.OnKeyDown(key);
    else if (!keyDownManager_.IsHandledKey(key))
      CallOldWindowProc(native);
    COSXDummyCharKeyEvent dummy(native);
    // Some keys are followed by a second, character-only event made from the same native event.
    // Return gives key 1 with character 13, then key 0 with character 10.
    const bool hasDummy = COSXDummyCharKeyEvent::TranslateEvent(key, dummy);
    if (hasDummy && keyboard_.IsHandledKey(dummy)) keyboard_.OnKeyDown(dummy);
    // The real key goes to the listeners before its dummy, the order the recorder checks. The
    // system event follows once for the pair.
    keyDownManager_.Notify(key);
    if (hasDummy) keyDownManager_.Notify(dummy);
    systemEvent_.Notify(native);
  }
  void FlagsChanged(id view, SEL selector, id nsEvent) {
    COSXNativeNSEvent native(view, selector, nsEvent);
    const NSEventModifierFlags flags = objc::Send<NSEventModifierFlags>(nsEvent, Sel("modifierFlags"));
    // A flags event tells which modifiers are held, not which one changed, so the new flags are
    // compared with the stored ones. Going from Shift to Shift and Command yields one change,
    // Command down, which goes to the key-down manager; a cleared flag goes to the key-up manager.
    for (const auto& [key, down] : COSXModifierKeyEvent::Changes(flags_, flags)) {
      COSXModifierKeyEvent event(native, key);
      (down ? keyDownManager_ : keyUpManager_).Notify(event);
    }
    // Stored after the comparison. Without this the next flags event would report the modifiers
    // still held as pressed again.
    flags_ = flags;
    systemEvent_.Notify(native);
  }
  void ScrollWheel(id view, SEL selector, id nsEvent) {
    COSXNativeNSEvent native(view, selector, nsEvent);
    mouseWheelEvent_.Notify(COSXMouseWheelEvent(native));
  }
  void MouseDown(id view, SEL selector, id nsEvent) {
    COSXNativeNSEvent native(view, selector, nsEvent);
    // Reports the left button as down and the other two as up.
    mouseButtonsChangedEvent_.Notify(COSXMouseEvent(native, true, false, false));
  }

 private:
  CNativeKeyboardTarget keyboard_;
  NSEventModifierFlags flags_ = 0;
};

// Makes a plain function with the signature of an Objective-C method for each handler. The widget
// is looked up from the view at every call; if none is attached, or it is of another type, the
// cast gives null and the event is dropped.
template <void (CDispatchingWidget::*Handler)(id, SEL, id)>
void Forward(id self, SEL selector, id event) {
  if (auto* widget = dynamic_cast<CDispatchingWidget*>(Private::OSUtilsImpl::GetGUIWidgetPtr(self)))
    (widget->*Handler)(self, selector, event);
}

// The class is built on the first call and kept, since the runtime registers a class name once.
// The caller owns the returned view and has to release it.
objc_object* NewDispatchingView(double x, double y, double width, double height) {
  static objc_class* cls = Testing::ClassWithAttachment(
      "TestDispatchingView", "NSView", Private::OSUtilsImpl::GetGUIWidgetAttributeName(), [](objc_class* c) {
        System::ObjCRuntime::AddMethod(c, Sel("keyDown:"), Forward<&CDispatchingWidget::KeyDown>);
        System::ObjCRuntime::AddMethod(c, Sel("flagsChanged:"), Forward<&CDispatchingWidget::FlagsChanged>);
        System::ObjCRuntime::AddMethod(c, Sel("scrollWheel:"), Forward<&CDispatchingWidget::ScrollWheel>);
        System::ObjCRuntime::AddMethod(c, Sel("mouseDown:"), Forward<&CDispatchingWidget::MouseDown>);
      });
  return objc::Send<id, NSRect>(objc::Send<id>(cls, Sel("alloc")), Sel("initWithFrame:"),
                                NSMakeRect(x, y, width, height));
}

struct Seen {
  int key;
  int character;
  std::string text;  // "-" for null
  bool operator==(const Seen& other) const {
    return key == other.key && character == other.character && text == other.text;
  }
};

class CKeyRecorder : public Core::TIArgCommand<IKeyEvent const&> {
 public:
  // The event is a local of the dispatch code and is gone after the call, so its values are copied
  // out here. A null text is stored as "-", which keeps it apart from an empty one.
  void Execute(IKeyEvent const& event) override {
    const char* text = event.GetUniChar();
    seen.push_back({event.GetVirtualKey(), event.GetChar(), text ? text : "-"});
  }
  std::vector<Seen> seen;
};

// Writes the three-byte UTF-8 form, which is right for 0x0800 to 0xFFFF, the range of Cocoa's
// function-key characters. Page Up, 0xF72C, becomes EF 9C AC.
std::string Utf8(unsigned c) {
  std::string text;
  text += static_cast<char>(0xE0 | (c >> 12));
  text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  text += static_cast<char>(0x80 | (c & 0x3F));
  return text;
}

class NativeDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = Testing::NewWindow(0, 0, 200, 100);
    view_ = NewDispatchingView(0, 0, 200, 100);
    // The content view retains the new view, and the fixture keeps its own count until TearDown.
    objc::Send<void, id>(objc::Send<id>(window_, Sel("contentView")), Sel("addSubview:"), view_);
    // Attached before the focus is set, so that the widget is already bound when its view becomes
    // the first responder, the receiver of the window's key events.
    widget_.Attach(view_);
    OSUtils::SetFocusToWidget(view_);
  }
  void TearDown() override {
    // An event with no modifiers releases whatever the test left pressed. It is sent while the
    // widget is still attached, so the widget sees the key-ups too.
    pf::appkit::EventDescription release;
    release.type = NSEventTypeFlagsChanged;
    release.window = window_;
    pf::appkit::null::InjectEvent(release);
    // The key and button states belong to the platform layer and outlast the fixture, so they are
    // cleared by hand.
    pf::cg::ClearKeyStates();
    pf::appkit::SetPressedMouseButtons(0);
    // The widget lets go of the view before the fixture gives up its count and the window closes.
    widget_.Attach(nullptr);
    objc::Send<void>(view_, Sel("release"));
    objc::Send<void>(window_, Sel("close"));
  }
  void Key(const std::string& characters, NSEventModifierFlags flags = 0) {
    pf::appkit::EventDescription event;
    event.type = NSEventTypeKeyDown;
    event.window = window_;
    event.modifierFlags = flags;
    event.characters = event.charactersIgnoringModifiers = characters;
    pf::appkit::null::InjectEvent(event);
  }
  void Flags(NSEventModifierFlags flags, unsigned short keyCode) {
    pf::appkit::EventDescription event;
    event.type = NSEventTypeFlagsChanged;
    event.window = window_;
    event.modifierFlags = flags;
    event.keyCode = keyCode;
    pf::appkit::null::InjectEvent(event);
  }

  id window_ = nullptr;
  id view_ = nullptr;
  CDispatchingWidget widget_;
};

TEST_F(NativeDispatchTest, KeyDownsReachTheFocusedWidgetsListenersWithTheirCodesAndDummies) {
  // The injected keys go to the first responder; without the focus the cases below would fail for
  // a reason that has nothing to do with key codes.
  ASSERT_TRUE(widget_.HasFocus());
  CKeyRecorder recorder;
  widget_.GetKeyDownEvent(nullptr).AddListener(recorder);
  constexpr NSEventModifierFlags kFn = NSEventModifierFlagFunction;
  // The expected entries are in order of arrival. The keys without a character of their own report
  // -1 but still carry their text, and Return is the one case with a second entry, its dummy.
  struct Case {
    const char* name;
    std::string characters;
    NSEventModifierFlags flags;
    std::vector<Seen> seen;
  } cases[] = {
      {"F3", Utf8(NSF1FunctionKey + 2), kFn, {{20, -1, Utf8(NSF1FunctionKey + 2)}}},
      {"Page Up", Utf8(NSPageUpFunctionKey), kFn, {{13, -1, Utf8(NSPageUpFunctionKey)}}},
      {"forward Delete", Utf8(NSDeleteFunctionKey), kFn, {{16, -1, Utf8(NSDeleteFunctionKey)}}},
      {"Backspace", "\x7f", 0, {{17, -1, "\x7f"}}},
      {"Return", "\r", 0, {{1, 13, "\r"}, {0, 10, "\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.seen.clear();
    Key(c.characters, c.flags);
    EXPECT_EQ(recorder.seen, c.seen);
  }

  // Shift, then Command, pressed: two key-downs, 5 then 7; the physical keys
  // read as held.
  recorder.seen.clear();
  Flags(NSEventModifierFlagShift, 56);
  // The flags still contain Shift, but only Command is new, so just one more key-down is expected.
  Flags(NSEventModifierFlagShift | NSEventModifierFlagCommand, 55);
  EXPECT_EQ(recorder.seen, (std::vector<Seen>{{5, -1, "-"}, {7, -1, "-"}}));
  EXPECT_TRUE(OSUtils::IsModifierKeyDown(Keys::kModifierShift));
  EXPECT_TRUE(OSUtils::IsModifierKeyDown(Keys::kModifierCmd));
  EXPECT_FALSE(OSUtils::IsModifierKeyDown(Keys::kModifierAlt));
  widget_.GetKeyDownEvent(nullptr).RemoveListener(recorder);
}

TEST_F(NativeDispatchTest, WheelAndButtonsReachTheViewUnderTheMouse) {
  class CWheel : public Core::TIArgCommand<IMouseWheelEvent const&> {
   public:
    void Execute(IMouseWheelEvent const& event) override { deltas.push_back(event.GetDelta()); }
    std::vector<int> deltas;
  } wheel;
  class CButtons : public Core::TIArgCommand<IMouseEvent const&> {
   public:
    void Execute(IMouseEvent const& event) override { points.push_back(event.GetPoint()); }
    std::vector<Core::C2DPoint> points;
  } buttons;
  widget_.GetMouseWheelEvent().AddListener(wheel);
  widget_.GetMouseButtonsChangedEvent().AddListener(buttons);

  // Both fractions end up further from zero: -2.5 becomes -3 and 0.25 becomes 1, so a slight
  // scroll does not get lost as 0.
  for (double delta : {-2.5, 0.25}) {
    pf::appkit::EventDescription event;
    event.type = NSEventTypeScrollWheel;
    event.window = window_;
    event.locationInWindow = NSMakePoint(10, 10);
    event.deltaY = delta;
    pf::appkit::null::InjectEvent(event);
  }
  EXPECT_EQ(wheel.deltas, (std::vector<int>{-3, 1}));

  pf::appkit::EventDescription down;
  down.type = NSEventTypeLeftMouseDown;
  down.window = window_;
  // Cocoa's y of 0 is the bottom row; counted from the top of a view 100 high it is row 99, the
  // point the listener must see.
  down.locationInWindow = NSMakePoint(10, 0);
  down.clickCount = 1;
  pf::appkit::null::InjectEvent(down);
  EXPECT_EQ(buttons.points, (std::vector<Core::C2DPoint>{Core::C2DPoint(10, 99)}));
  EXPECT_TRUE(OSUtils::IsMouseButtonDown(0));
  EXPECT_FALSE(OSUtils::IsMouseButtonDown(1));
  // The mouse is at the bottom-left pixel of a window at the screen's bottom.
  EXPECT_EQ(OSUtils::GetMouseCursorPosition(nullptr), Core::C2DPoint(10, 1079));
  // The same description is sent again with only the type changed, so the release happens where
  // the press did.
  down.type = NSEventTypeLeftMouseUp;
  pf::appkit::null::InjectEvent(down);
  EXPECT_FALSE(OSUtils::IsMouseButtonDown(0));
  // The listeners are locals and die before the widget, which is a member of the fixture, so they
  // are taken off first.
  widget_.GetMouseWheelEvent().RemoveListener(wheel);
  widget_.GetMouseButtonsChangedEvent().RemoveListener(buttons);
}

}  // namespace
}  // namespace Omber::GUI
