/*
 * Builds the NSEvent class through the Objective-C runtime and makes its instances. CreateEvent
 * copies the description into a heap EventData, converts its two texts to CF strings and stores
 * the pointer in the object's ivar; the instance methods read it back through Data, and Dealloc
 * frees it. The current modifier flags, pressed buttons and mouse position are kept apart from
 * events, in atomics that the setters write and the class methods read, so they may differ from
 * what a given event recorded.
 */
#include <Platform/AppKit/NSEvent.h>
#include <Platform/Foundation/FoundationClasses.h>

#include <atomic>

namespace {

using pf::foundation::Add;

std::atomic<NSEventModifierFlags> gModifierFlags{0};
std::atomic<NSUInteger> gPressedButtons{0};
std::atomic<double> gMouseX{0}, gMouseY{0};

struct EventData {
  pf::appkit::EventDescription description;
  CFStringRef characters = nullptr;
  CFStringRef charactersIgnoringModifiers = nullptr;
};

ptrdiff_t gDataOffset = 0;

Class EventClass();

// The ivar holds a pointer rather than the struct, hence the two dereferences. Valid only once
// EventClass has set gDataOffset and CreateEvent has stored the pointer.
EventData& Data(id self) {
  return **reinterpret_cast<EventData**>(reinterpret_cast<char*>(self) + gDataOffset);
}

NSEventType Type(id self, SEL) {
  return Data(self).description.type;
}
NSEventModifierFlags ModifierFlags(id self, SEL) {
  return Data(self).description.modifierFlags;
}
CFStringRef Characters(id self, SEL) {
  return Data(self).characters;
}
CFStringRef CharactersIgnoringModifiers(id self, SEL) {
  return Data(self).charactersIgnoringModifiers;
}
NSPoint LocationInWindow(id self, SEL) {
  return Data(self).description.locationInWindow;
}
NSInteger ClickCount(id self, SEL) {
  return Data(self).description.clickCount;
}
CGFloat DeltaX(id self, SEL) {
  return Data(self).description.deltaX;
}
CGFloat DeltaY(id self, SEL) {
  return Data(self).description.deltaY;
}
BOOL HasPreciseScrollingDeltas(id self, SEL) {
  return Data(self).description.hasPreciseScrollingDeltas ? YES : NO;
}
id Window(id self, SEL) {
  return Data(self).description.window;
}
unsigned short KeyCode(id self, SEL) {
  return Data(self).description.keyCode;
}
// Frees the data while self still holds the pointer to it, then hands over to the superclass. Both
// strings are non-null here because MakeString falls back to an empty one.
void Dealloc(id self, SEL) {
  EventData* data = &Data(self);
  CFRelease(data->characters);
  CFRelease(data->charactersIgnoringModifiers);
  delete data;
  pf::foundation::DeallocSuper(self, EventClass());
}
NSEventModifierFlags CurrentModifierFlags(id, SEL) {
  return gModifierFlags.load();
}
NSUInteger PressedMouseButtons(id, SEL) {
  return gPressedButtons.load();
}
NSPoint MouseLocation(id, SEL) {
  return NSMakePoint(gMouseX.load(), gMouseY.load());
}

Class EventClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSEvent", 0);
    class_addIvar(c, "pf_data", sizeof(void*), 3, "^v");
    Add(c, "type", Type, "Q@:");
    Add(c, "modifierFlags", ModifierFlags, "Q@:");
    Add(c, "characters", Characters, "@@:");
    Add(c, "charactersIgnoringModifiers", CharactersIgnoringModifiers, "@@:");
    Add(c, "locationInWindow", LocationInWindow, "{CGPoint=dd}@:");
    Add(c, "clickCount", ClickCount, "q@:");
    Add(c, "deltaX", DeltaX, "d@:");
    Add(c, "deltaY", DeltaY, "d@:");
    Add(c, "hasPreciseScrollingDeltas", HasPreciseScrollingDeltas, "c@:");
    Add(c, "window", Window, "@@:");
    Add(c, "keyCode", KeyCode, "S@:");
    Add(c, "dealloc", Dealloc, "v@:");
    // Class methods are instance methods of the metaclass, so the + methods are added there.
    Class meta = object_getClass(reinterpret_cast<id>(c));
    Add(meta, "modifierFlags", CurrentModifierFlags, "Q@:");
    Add(meta, "pressedMouseButtons", PressedMouseButtons, "Q@:");
    Add(meta, "mouseLocation", MouseLocation, "{CGPoint=dd}@:");
    objc_registerClassPair(c);
    // The offset is final only after registration, so it is read last.
    gDataOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_data"));
    return c;
  }();
  return cls;
}

// Returns a string the caller owns. Creation fails on bytes that are not valid UTF-8, and an empty
// string then takes its place, so CFRelease, which does not accept null, can run unconditionally
// in Dealloc.
CFStringRef MakeString(const std::string& text) {
  CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
  return string ? string : CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
}

}  // namespace

namespace pf::appkit {

NSEvent* CreateEvent(const EventDescription& description) {
  // EventClass must run before gDataOffset is used below: the first event made registers the class
  // and so sets the offset.
  id event = class_createInstance(EventClass(), 0);
  auto* data = new EventData{description, MakeString(description.characters),
                             MakeString(description.charactersIgnoringModifiers)};
  *reinterpret_cast<EventData**>(reinterpret_cast<char*>(event) + gDataOffset) = data;
  return event;
}

void SetModifierFlags(NSEventModifierFlags flags) {
  gModifierFlags = flags;
}

void SetPressedMouseButtons(NSUInteger buttons) {
  gPressedButtons = buttons;
}

void SetMouseLocation(NSPoint location) {
  gMouseX = location.x;
  gMouseY = location.y;
}

}  // namespace pf::appkit
