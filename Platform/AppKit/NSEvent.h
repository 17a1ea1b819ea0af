#pragma once
// NSEvent: one input event, immutable once made. Events come from the backend
// (or from tests) through pf::appkit::CreateEvent and reach views through the
// normal dispatch.
//
// Instance methods: -type -modifierFlags -characters
// -charactersIgnoringModifiers
//   -locationInWindow -clickCount -deltaX -deltaY -hasPreciseScrollingDeltas
//   -window -keyCode
// Class methods:    +pressedMouseButtons (bit 0 left, 1 right, 2 middle)
//                   +modifierFlags (the modifier keys held now)
//                   +mouseLocation (Cocoa screen coordinates)
// Strings are CF strings (NSString's counterpart here), owned by the event.
// locationInWindow is in window coordinates: origin bottom left, so the pixel
// row r of a window H high is y = H - 1 - r.
//
// Keys: Ctrl stands for Command, Super for Control, Alt for Option. Function
// keys arrive as the characters 0xF700 and up, with the function-key flag.
//
// Thread safety: events are made and read on the main thread; the modifier and
// button state may be read from any thread.

#include <Platform/CoreFoundation/CFString.h>
#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Foundation/NSObject.h>

#include <string>

typedef struct objc_object NSEvent;

typedef NSUInteger NSEventType;
enum : NSEventType {
  NSEventTypeLeftMouseDown = 1,
  NSEventTypeLeftMouseUp = 2,
  NSEventTypeRightMouseDown = 3,
  NSEventTypeRightMouseUp = 4,
  NSEventTypeMouseMoved = 5,
  NSEventTypeLeftMouseDragged = 6,
  NSEventTypeRightMouseDragged = 7,
  NSEventTypeMouseEntered = 8,
  NSEventTypeMouseExited = 9,
  NSEventTypeKeyDown = 10,
  NSEventTypeKeyUp = 11,
  NSEventTypeFlagsChanged = 12,
  NSEventTypeScrollWheel = 22,
  NSEventTypeOtherMouseDown = 25,
  NSEventTypeOtherMouseUp = 26,
  NSEventTypeOtherMouseDragged = 27,
};

typedef NSUInteger NSEventModifierFlags;
enum : NSEventModifierFlags {
  NSEventModifierFlagCapsLock = 1ul << 16,
  NSEventModifierFlagShift = 1ul << 17,
  NSEventModifierFlagControl = 1ul << 18,
  NSEventModifierFlagOption = 1ul << 19,
  NSEventModifierFlagCommand = 1ul << 20,
  NSEventModifierFlagNumericPad = 1ul << 21,
  NSEventModifierFlagHelp = 1ul << 22,
  NSEventModifierFlagFunction = 1ul << 23,
};

enum : unsigned {
  NSUpArrowFunctionKey = 0xF700,
  NSDownArrowFunctionKey = 0xF701,
  NSLeftArrowFunctionKey = 0xF702,
  NSRightArrowFunctionKey = 0xF703,
  NSF1FunctionKey = 0xF704,
  NSF35FunctionKey = 0xF726,
  NSInsertFunctionKey = 0xF727,
  NSDeleteFunctionKey = 0xF728,
  NSHomeFunctionKey = 0xF729,
  NSEndFunctionKey = 0xF72B,
  NSPageUpFunctionKey = 0xF72C,
  NSPageDownFunctionKey = 0xF72D,
  NSMenuFunctionKey = 0xF735,
  NSHelpFunctionKey = 0xF746,
};

namespace pf::appkit {

struct EventDescription {
  NSEventType type = 0;
  NSPoint locationInWindow = {0, 0};
  NSEventModifierFlags modifierFlags = 0;
  id window = nullptr;  // not retained
  NSInteger clickCount = 0;
  std::string characters;  // UTF-8
  std::string charactersIgnoringModifiers;
  double deltaX = 0, deltaY = 0;
  bool hasPreciseScrollingDeltas = false;
  unsigned short keyCode = 0;
};

// A new NSEvent (retain count 1; the caller releases it).
NSEvent* CreateEvent(const EventDescription& description);
// The state that +modifierFlags and +pressedMouseButtons report; the backend
// sets it as keys and buttons go down and up.
void SetModifierFlags(NSEventModifierFlags flags);
void SetPressedMouseButtons(NSUInteger buttons);
void SetMouseLocation(NSPoint location);

}  // namespace pf::appkit
