/*
 * Checks how Cocoa events, modifier flags and coordinates are translated into the framework's own.
 * Each event is built from an EventDescription, wrapped together with a view and a selector in a
 * COSXNativeNSEvent, and given to a key, wheel or mouse event class whose getters are then
 * compared. Cocoa counts y upwards from the bottom while the framework counts downwards from the
 * top, so the expected points depend on the view's height and on whether it is flipped.
 */
#include <Omber/GUI/Native/OSXEvents.h>
#include <Omber/GUI/Native/OSXGUIUtils.h>

#include <Platform/AppKit/NSView.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Omber::GUI::Private {
namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

// CreateEvent hands over a reference, which is released here. The tests pass the bare pointer on
// to the native wrapper, so the EventPtr is kept alive as long as the wrapper is used.
struct EventDeleter {
  void operator()(NSEvent* event) const { objc::Send<void>(event, Sel("release")); }
};
using EventPtr = std::unique_ptr<NSEvent, EventDeleter>;

// A Cocoa key event as the backend makes it: the text typed, and flags.
EventPtr KeyEvent(NSEventType type, const std::string& characters, NSEventModifierFlags flags = 0) {
  pf::appkit::EventDescription description;
  description.type = type;
  description.characters = characters;
  description.charactersIgnoringModifiers = characters;
  description.modifierFlags = flags;
  return EventPtr(pf::appkit::CreateEvent(description));
}

// Encodes a character in one byte below 0x80 and otherwise in three, which is right from 0x800 to
// 0xFFFF. Cocoa's function keys lie in that range: F1, 0xF704, becomes EF 9C 84. Characters from
// 0x80 to 0x7FF would need two bytes and must not be passed.
std::string Utf8(unsigned c) {
  std::string text;
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

TEST(OSXEventsTest, KeyDownsGetTheirVirtualKeysAndOnlyControlCharactersGetADummy) {
  constexpr NSEventModifierFlags kFn = NSEventModifierFlagFunction;
  // Function keys count up without gaps, from 20 for F3 to 37 for F20; F21 and Home have no
  // virtual key and give 0. A dummyChar of 10 expects that very character, while 0 expects a dummy
  // that repeats the key's own character. Return (13) and keypad Enter (3) both become 10, whereas
  // Tab and Escape keep theirs.
  struct Case {
    const char* name;
    std::string characters;
    NSEventModifierFlags flags;
    int key;
    int dummyChar;  // -2: no dummy event
  } cases[] = {
      {"F3", Utf8(NSF1FunctionKey + 2), kFn, 20, -2},
      {"F20", Utf8(NSF1FunctionKey + 19), kFn, 37, -2},
      {"F21", Utf8(NSF1FunctionKey + 20), kFn, 0, -2},
      {"Page Up", Utf8(NSPageUpFunctionKey), kFn, 13, -2},
      {"Page Down", Utf8(NSPageDownFunctionKey), kFn, 14, -2},
      {"up arrow", Utf8(NSUpArrowFunctionKey), kFn, 9, -2},
      {"right arrow", Utf8(NSRightArrowFunctionKey), kFn, 12, -2},
      {"Insert", Utf8(NSInsertFunctionKey), kFn, 15, -2},
      {"forward Delete", Utf8(NSDeleteFunctionKey), kFn, 16, -2},
      {"Backspace", "\x7f", 0, 17, -2},
      {"Home", Utf8(NSHomeFunctionKey), kFn, 0, -2},
      {"Help", Utf8(NSHelpFunctionKey), kFn, 38, -2},
      {"Menu", Utf8(NSMenuFunctionKey), kFn, 6, -2},
      {"Return", "\r", 0, 1, 10},
      {"keypad Enter", "\x03", 0, 1, 10},
      {"Tab", "\t", 0, 3, 0},
      {"Escape", "\x1b", 0, 4, 0},
      {"Space", " ", 0, 2, -2},
      {"letter", "a", 0, 0, -2},
      {"no text", "", 0, 0, -2},
      {"two characters", "ab", 0, 0, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventPtr event = KeyEvent(NSEventTypeKeyDown, c.characters, c.flags);
    COSXNativeNSEvent native(nullptr, Sel("keyDown:"), event.get());
    COSXKeyEvent key(native);
    EXPECT_EQ(key.GetVirtualKey(), c.key);
    EXPECT_EQ(key.GetRepetitionCount(), 1);
    COSXDummyCharKeyEvent dummy(native);
    // TranslateEvent decides whether a character event follows the key event and fills in `dummy`
    // only then, so its getters are read after a true result alone.
    const bool hasDummy = COSXDummyCharKeyEvent::TranslateEvent(key, dummy);
    EXPECT_EQ(hasDummy, c.dummyChar != -2);
    if (!hasDummy) continue;
    EXPECT_EQ(dummy.GetVirtualKey(), Keys::kCharacter);
    if (c.dummyChar) {
      EXPECT_EQ(dummy.GetChar(), c.dummyChar);
      // The text is built from the same number, so a Return has to give "\n" here and not the "\r"
      // that Cocoa delivered.
      EXPECT_STREQ(dummy.GetUniChar(), std::string(1, static_cast<char>(c.dummyChar)).c_str());
    } else {
      EXPECT_EQ(dummy.GetChar(), key.GetChar());
    }
    // The dummy cannot be handed back to Cocoa.
    EXPECT_EQ(dynamic_cast<const COSXDummyNativeEvent&>(dummy.GetNativeEvent()).GetNSEvent(), nullptr);
  }
}

TEST(OSXEventsTest, CharactersAboveAsciiHaveNoCharButKeepTheirText) {
  EventPtr accented = KeyEvent(NSEventTypeKeyDown, "\xc3\xa9");
  COSXNativeNSEvent native(nullptr, Sel("keyDown:"), accented.get());
  COSXKeyEvent key(native);
  // The two bytes are one character above ASCII, for which GetChar answers -1; callers have to
  // read the text instead.
  EXPECT_EQ(key.GetChar(), -1);
  EXPECT_STREQ(key.GetUniChar(), "\xc3\xa9");
  EventPtr empty = KeyEvent(NSEventTypeKeyDown, "");
  COSXNativeNSEvent emptyNative(nullptr, Sel("keyDown:"), empty.get());
  // An event without text gives a null pointer, not an empty string, so callers must test for it.
  EXPECT_EQ(COSXKeyEvent(emptyNative).GetUniChar(), nullptr);
}

TEST(OSXEventsTest, ModifierFlagsGiveKeysInTheirFixedOrder) {
  // Shift pressed, then Cmd (Ctrl stands for Command), then both released at
  // once.
  using Changes = std::vector<std::pair<Keys::EVirtualKey, bool>>;
  const NSEventModifierFlags shift = NSEventModifierFlagShift, cmd = NSEventModifierFlagCommand;
  // Changes takes the old and the new flags and lists only the bits that differ: going from Shift
  // to Shift with Command reports Command alone.
  EXPECT_EQ(COSXModifierKeyEvent::Changes(0, shift), (Changes{{Keys::kShift, true}}));
  EXPECT_EQ(COSXModifierKeyEvent::Changes(shift, shift | cmd), (Changes{{Keys::kCmd, true}}));
  // Both keys go up in one event, and the list still names Shift before Command.
  EXPECT_EQ(COSXModifierKeyEvent::Changes(shift | cmd, 0),
            (Changes{{Keys::kShift, false}, {Keys::kCmd, false}}));

  EventPtr both = KeyEvent(NSEventTypeFlagsChanged, "", shift | cmd);
  // With two modifiers held there is only one key code to give, and it is that of the first in the
  // fixed order, Shift.
  EXPECT_EQ(OSXGUIUtils::KeyCodeForEvent(both.get()), Keys::kShift);
  EXPECT_TRUE(OSXGUIUtils::IsKeyModifierDownForEvent(Keys::kModifierCmd, both.get()));
  EXPECT_FALSE(OSXGUIUtils::IsKeyModifierDownForEvent(Keys::kModifierAlt, both.get()));
  // A value that matches no modifier is answered with false, whatever flags are set.
  EXPECT_FALSE(OSXGUIUtils::IsKeyModifierDownForEvent(static_cast<Keys::EVirtualModifierKey>(4), both.get()));
  EventPtr none = KeyEvent(NSEventTypeFlagsChanged, "", 0);
  EXPECT_EQ(OSXGUIUtils::KeyCodeForEvent(none.get()), Keys::kUnknown);
  EXPECT_EQ(OSXGUIUtils::KeyCodeForEvent(nullptr), Keys::kUnknown);
}

TEST(OSXEventsTest, WheelDeltasRoundAwayFromZeroAndShiftScrollsSideways) {
  // Any movement gives at least one step: 0.25 becomes 1 and -0.1 becomes -1, while an exact 0
  // stays 0. With Shift the horizontal delta is used, 1.5 rounding to 2, unless it is 0, when the
  // vertical -4 still counts. Precise deltas ignore Shift and keep the vertical value.
  struct Case {
    double deltaX, deltaY;
    NSEventModifierFlags flags;
    bool precise;
    int delta;
  } cases[] = {
      {0, -2.5, 0, false, -3},
      {0, 0.25, 0, false, 1},
      {0, -0.1, 0, false, -1},
      {0, 0, 0, false, 0},
      {1.5, -4, NSEventModifierFlagShift, false, 2},
      {0, -4, NSEventModifierFlagShift, false, -4},
      {1.5, -4, NSEventModifierFlagShift, true, -4},
  };
  for (const Case& c : cases) {
    pf::appkit::EventDescription description;
    description.type = NSEventTypeScrollWheel;
    description.deltaX = c.deltaX;
    description.deltaY = c.deltaY;
    description.modifierFlags = c.flags;
    description.hasPreciseScrollingDeltas = c.precise;
    EventPtr event(pf::appkit::CreateEvent(description));
    COSXNativeNSEvent native(nullptr, Sel("scrollWheel:"), event.get());
    EXPECT_EQ(COSXMouseWheelEvent(native).GetDelta(), c.delta) << c.deltaX << " " << c.deltaY;
  }
}

// A view class that answers isFlipped with YES. The run-time keeps a
// registered class for the rest of the process and refuses a second class of
// the same name, so the class is made once, by the first test that needs it.
Class FlippedViewClass() {
  static const Class flippedClass = [] {
    Class c = objc_allocateClassPair(pf::appkit::ViewClass(), "OSXEventsTestFlippedView", 0);
    // The type string "c@:" stands for a BOOL result and no arguments beyond self and the
    // selector.
    class_addMethod(c, Sel("isFlipped"), reinterpret_cast<IMP>(+[](id, SEL) -> BOOL { return YES; }), "c@:");
    objc_registerClassPair(c);
    return c;
  }();
  return flippedClass;
}

TEST(OSXEventsTest, MousePointsAreInTheViewsFrameworkCoordinates) {
  Class flippedClass = FlippedViewClass();
  ASSERT_NE(flippedClass, nullptr);

  // A plain view of 300 x 100 stands in for the window's content, so its coordinates serve as
  // window coordinates.
  id window = objc::Send<id, NSRect>(objc::Send<id>(pf::appkit::ViewClass(), Sel("alloc")),
                                     Sel("initWithFrame:"), NSMakeRect(0, 0, 300, 100));
  id flipped = objc::Send<id, NSRect>(objc::Send<id>(flippedClass, Sel("alloc")), Sel("initWithFrame:"),
                                      NSMakeRect(20, 10, 50, 40));
  objc::Send<void, id>(window, Sel("addSubview:"), flipped);
  // The parent holds the child from here on, so the test's own reference can go; releasing the
  // parent at the end frees both.
  objc::Send<void>(flipped, Sel("release"));

  pf::appkit::EventDescription description;
  description.type = NSEventTypeLeftMouseDown;
  description.locationInWindow = NSMakePoint(10, 0);
  EventPtr bottomLeft(pf::appkit::CreateEvent(description));
  COSXNativeNSEvent inWindow(window, Sel("mouseDown:"), bottomLeft.get());
  COSXMouseEvent event(inWindow, true, false, false);
  // Rows are numbered from 0, so y 0 at the bottom of a view 100 high is row 100 - 1 - 0 = 99.
  EXPECT_EQ(event.GetPoint(), Core::C2DPoint(10, 99));
  // Of the three flags given to the constructor, the first is the left button.
  EXPECT_TRUE(event.IsButtonDown(IMouseEvent::kLeftButton));
  EXPECT_FALSE(event.IsButtonDown(IMouseEvent::kRightButton));

  // The flipped child's top is at window y 50: window (25, 45) is 5 below it.
  description.locationInWindow = NSMakePoint(25, 45);
  // The child starts at x 20, and its top is at 10 + 40 = 50, so the point is (25 - 20, 50 - 45).
  // A flipped view already counts downwards, so no 1 is taken off.
  EventPtr inChild(pf::appkit::CreateEvent(description));
  COSXNativeNSEvent childNative(flipped, Sel("mouseDown:"), inChild.get());
  EXPECT_EQ(COSXMouseEvent(childNative, false, false, false).GetPoint(), Core::C2DPoint(5, 5));

  // Not a view, or no event: the origin and no buttons.
  COSXNativeNSEvent noView(nullptr, Sel("mouseDown:"), inChild.get());
  EXPECT_EQ(COSXMouseEvent(noView, true, true, true).GetPoint(), Core::C2DPoint(0, 0));
  // A view is passed where an event belongs; being no event, it gives no buttons although all
  // three flags are true.
  COSXNativeNSEvent noEvent(window, Sel("mouseDown:"), window);
  EXPECT_FALSE(COSXMouseEvent(noEvent, true, true, true).IsAnyButtonDown());
  objc::Send<void>(window, Sel("release"));
}

TEST(OSXEventsTest, CoordinateConversionsRoundTripAgainstTheAreaHeight) {
  using namespace OSXGUIUtils;
  EXPECT_EQ(ConvertFromCocoa(NSMakePoint(10, 0), 100, false), Core::C2DPoint(10, 99));
  // A height of 0 means there is no area to mirror against, so y is passed through unchanged.
  EXPECT_EQ(ConvertFromCocoa(NSMakePoint(10, 0), 0, false), Core::C2DPoint(10, 0));
  // In a flipped area the height plays no part, and fractions are cut off rather than rounded:
  // 10.7 gives 10 and 3.9 gives 3.
  EXPECT_EQ(ConvertFromCocoa(NSMakePoint(10.7, 3.9), 100, true), Core::C2DPoint(10, 3));
  EXPECT_EQ(ConvertToCocoa(Core::C2DPoint(10, 99), 100, false).y, 0);
  const Core::C2DRectangle rect(5, 10, 30, 20);
  const NSRect cocoa = ConvertToCocoa(rect, 100, false);
  // The rectangle covers rows 10 to 29 from the top; its lowest row, 29, is 70 above the bottom of
  // an area 100 high.
  EXPECT_EQ(cocoa.origin.y, 99 - 10 - 19);
  EXPECT_EQ(ConvertFromCocoa(cocoa, 100, false), rect);
  // The origin is cut off but the size is rounded, so 9.6 wide becomes 10 and 9.4 high becomes 9.
  EXPECT_EQ(ConvertFromCocoa(NSMakeRect(1.2, 2.8, 9.6, 9.4), 50, true), Core::C2DRectangle(1, 2, 10, 9));
  // Without a view there is no height or flipping to go by, and the point only changes its type.
  EXPECT_EQ(ConvertFromNSViewCoordinates(nullptr, NSMakePoint(4, 7)), Core::C2DPoint(4, 7));
}

}  // namespace
}  // namespace Omber::GUI::Private
