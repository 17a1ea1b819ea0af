#include <Omber/Core/WorkBudget.h>
#include <Omber/GUI/Native/OSXGUIUtils.h>
#include <Omber/System/ObjCRuntime.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace Omber::GUI::OSXGUIUtils {

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

objc_object* CastTo(objc_object* object, const char* className) {
  return System::ObjCRuntime::CastObjectTo(object, objc_getClass(className));
}

// The first UTF-16 unit of a string and the string's length in those units.
struct FirstUnit {
  CFIndex length = 0;
  unsigned unit = 0;
};

FirstUnit FirstUnitOf(CFStringRef string) {
  FirstUnit result;
  result.length = string ? CFStringGetLength(string) : 0;
  const char* text = string ? CFStringGetCStringPtr(string, kCFStringEncodingUTF8) : nullptr;
  if (!text || !*text) return result;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (bytes[0] < 0x80)
    result.unit = bytes[0];
  else if (bytes[0] < 0xE0)
    result.unit = ((bytes[0] & 0x1Fu) << 6) | (bytes[1] & 0x3Fu);
  else if (bytes[0] < 0xF0)
    result.unit = ((bytes[0] & 0x0Fu) << 12) | ((bytes[1] & 0x3Fu) << 6) | (bytes[2] & 0x3Fu);
  else
    result.unit = 0xD800;  // a character outside the first plane starts with a
                           // high surrogate
  return result;
}

Keys::EVirtualKey KeyForCharacter(unsigned c, bool functionFlag) {
  using namespace Keys;
  if (c >= NSUpArrowFunctionKey && c <= NSRightArrowFunctionKey)
    return static_cast<EVirtualKey>(kArrowUp + static_cast<int>(c - NSUpArrowFunctionKey));
  if (c >= NSF1FunctionKey && c <= NSF1FunctionKey + 19)
    return static_cast<EVirtualKey>(kF1 + static_cast<int>(c - NSF1FunctionKey));
  switch (c) {
    case NSInsertFunctionKey:
      return kInsert;
    case NSPageUpFunctionKey:
      return kPgUp;
    case NSPageDownFunctionKey:
      return kPgDn;
    case NSMenuFunctionKey:
      return kAlt;
    case NSDeleteFunctionKey:
    case 127:
      return functionFlag ? kDelete : kBackspace;
    case 3:
    case 13:
      return kEnter;
    case 9:
      return kTab;
    case 27:
      return kEsc;
    case 32:
      return kSpace;
    default:
      break;
  }
  if ((c >= 0xF736 && c <= 0xF73B) || (c >= 0xF73F && c <= 0xF747)) return kUnknown;
  return kCharacter;  // F21 to F35, Home, End and the rest of the block, and
                      // every plain character
}

double Top(double height) {
  return std::max(height - 1, 0.0);
}

}  // namespace

NSView* NSViewFromOSWidgetRef(objc_object* object) {
  return CastTo(object, "NSView");
}

NSEvent* NSEventFromOSEventRef(objc_object* object) {
  return CastTo(object, "NSEvent");
}

NSWindow* NSWindowFromOSWindowRef(objc_object* object) {
  return CastTo(object, "NSWindow");
}

NSCursor* NSCursorFromOSCursorRef(objc_object* object) {
  return CastTo(object, "NSCursor");
}

NSColor* BuildNSColorFromColor(const Core::CColor& color) {
  void* pool = objc_autoreleasePoolPush();
  constexpr double kUnit = 0.003921569;
  id result = objc::Send<id, CGFloat, CGFloat, CGFloat, CGFloat>(
      objc_getClass("NSColor"), Sel("colorWithCalibratedRed:green:blue:alpha:"), color.GetRed() * kUnit,
      color.GetGreen() * kUnit, color.GetBlue() * kUnit, 1.0);
  objc::Send<id>(result, Sel("retain"));
  objc_autoreleasePoolPop(pool);
  return result;
}

Core::CColor GetColorFromNSColor(NSColor* color) {
  if (!color) return Core::CColor(0, 0, 0);
  id rgb = objc::Send<id, CFStringRef>(color, Sel("colorUsingColorSpaceName:"), NSCalibratedRGBColorSpace);
  if (!rgb) rgb = objc::Send<id, CFStringRef>(color, Sel("colorUsingColorSpaceName:"), NSDeviceRGBColorSpace);
  // Our colours are all RGB; a colour without RGB components reads as black.
  if (!rgb) return Core::CColor(0, 0, 0);
  CGFloat red = 0, green = 0, blue = 0, alpha = 0;
  objc::Send<void, CGFloat*, CGFloat*, CGFloat*, CGFloat*>(rgb, Sel("getRed:green:blue:alpha:"), &red, &green,
                                                           &blue, &alpha);
  auto channel = [](CGFloat value) { return static_cast<std::uint8_t>(std::clamp(value * 255, 0.0, 255.0)); };
  return Core::CColor(channel(red), channel(green), channel(blue));
}

CFStringRef BuildNSStringFromChar(const char* text) {
  CFStringRef string = CFStringCreateWithCString(nullptr, text ? text : "", kCFStringEncodingUTF8);
  return string ? string : CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
}

NSScreen* GetNSScreen(NSWindow*) {
  CFArrayRef screens = objc::Send<CFArrayRef>(objc_getClass("NSScreen"), Sel("screens"));
  if (!screens || CFArrayGetCount(screens) == 0) return nullptr;
  return static_cast<NSScreen*>(const_cast<void*>(CFArrayGetValueAtIndex(screens, 0)));
}

NSRect GetNSScreenRect(NSWindow* window) {
  NSScreen* screen = GetNSScreen(window);
  return screen ? objc::Send<NSRect>(screen, Sel("frame")) : NSMakeRect(0, 0, 0, 0);
}

Core::C2DRectangle GetScreenRect(NSWindow* window) {
  const NSRect frame = GetNSScreenRect(window);
  return Core::C2DRectangle(static_cast<int>(frame.origin.x), static_cast<int>(frame.origin.y),
                            static_cast<int>(frame.size.width + 0.5),
                            static_cast<int>(frame.size.height + 0.5));
}

void DisplayMessageBox(objc_object*, const char* text, const char* title, NSAlertStyle style) {
  void* pool = objc_autoreleasePoolPush();
  id alert = objc::Send<id>(objc_getClass("NSAlert"), Sel("new"));
  CFStringRef informative = BuildNSStringFromChar(text);
  CFStringRef heading = BuildNSStringFromChar(title);
  objc::Send<void, CFStringRef>(alert, Sel("setInformativeText:"), informative);
  objc::Send<void, CFStringRef>(alert, Sel("setMessageText:"), heading);
  CFRelease(informative);
  CFRelease(heading);
  objc::Send<void, NSAlertStyle>(alert, Sel("setAlertStyle:"), style);
  // A modal loop is not the work of the event that opened it: the events it
  // runs have time budgets of their own, and the user's time costs nothing.
  const Core::CWorkBudget::CScope modal(nullptr);
  objc::Send<NSModalResponse>(alert, Sel("runModal"));
  objc::Send<void>(alert, Sel("release"));
  objc_autoreleasePoolPop(pool);
}

namespace {

BOOL AnswerYes(objc_object*, objc_selector*) {
  return YES;
}

}  // namespace

objc_class* BuildFlippedViewSubClass(objc_class* viewClass) {
  if (!viewClass) return nullptr;
  char* base = System::ObjCRuntime::BuildUniqueClassName("OSXGUIUtils_Flipped");
  const std::string name = std::string(base) + "_" + class_getName(viewClass);
  delete[] base;
  if (objc_class* existing = System::ObjCRuntime::GetClassFromName(name.c_str())) return existing;
  objc_class* cls = System::ObjCRuntime::AllocateClass(name.c_str(), class_getName(viewClass));
  if (!cls) return nullptr;
  System::ObjCRuntime::AddMethod(cls, Sel("isFlipped"), AnswerYes);
  System::ObjCRuntime::RegisterClass(cls);
  return cls;
}

NSEventModifierFlags ModifierFlag(Keys::EVirtualModifierKey modifier) {
  switch (modifier) {
    case Keys::kModifierAlt:
      return NSEventModifierFlagOption;
    case Keys::kModifierShift:
      return NSEventModifierFlagShift;
    case Keys::kModifierCmd:
      return NSEventModifierFlagCommand;
    case Keys::kModifierCtrl:
      return NSEventModifierFlagControl;
  }
  return 0;
}

bool IsKeyModifierDownForEvent(Keys::EVirtualModifierKey modifier, NSEvent* event) {
  const NSEventModifierFlags flag = ModifierFlag(modifier);
  return event && flag && (objc::Send<NSEventModifierFlags>(event, Sel("modifierFlags")) & flag);
}

Keys::EVirtualKey KeyCodeForEvent(NSEvent* event) {
  if (!event) return Keys::kUnknown;
  const NSEventType type = objc::Send<NSEventType>(event, Sel("type"));
  const NSEventModifierFlags flags = objc::Send<NSEventModifierFlags>(event, Sel("modifierFlags"));
  if (type == NSEventTypeKeyDown || type == NSEventTypeKeyUp) {
    const FirstUnit c = FirstUnitOf(objc::Send<CFStringRef>(event, Sel("charactersIgnoringModifiers")));
    if (c.length != 1) return Keys::kCharacter;
    return KeyForCharacter(c.unit, (flags & NSEventModifierFlagFunction) != 0);
  }
  if (type == NSEventTypeFlagsChanged) {
    if (flags & NSEventModifierFlagOption) return Keys::kAlt;
    if (flags & NSEventModifierFlagShift) return Keys::kShift;
    if (flags & NSEventModifierFlagControl) return Keys::kCtrl;
    if (flags & NSEventModifierFlagCommand) return Keys::kCmd;
  }
  return Keys::kUnknown;
}

Core::C2DPoint ConvertFromCocoa(NSPoint point, double height, bool flipped) {
  const double y = flipped ? point.y : Top(height) - point.y;
  return Core::C2DPoint(static_cast<int>(point.x), static_cast<int>(y));
}

Core::C2DRectangle ConvertFromCocoa(NSRect rect, double height, bool flipped) {
  const int width = static_cast<int>(rect.size.width + 0.5);
  const int rectHeight = static_cast<int>(rect.size.height + 0.5);
  const double y =
      flipped ? rect.origin.y : Top(height) - rect.origin.y - std::max(rect.size.height - 1, 0.0);
  return Core::C2DRectangle(static_cast<int>(rect.origin.x), static_cast<int>(y), width, rectHeight);
}

NSPoint ConvertToCocoa(const Core::C2DPoint& point, double height, bool flipped) {
  if (flipped) return NSMakePoint(point.x, point.y);
  return NSMakePoint(point.x, std::trunc(Top(height) - point.y));
}

NSRect ConvertToCocoa(const Core::C2DRectangle& rect, double height, bool flipped) {
  if (flipped) return NSMakeRect(rect.x, rect.y, rect.width, rect.height);
  const double y = std::trunc(Top(height) - rect.y) - std::max(rect.height - 1, 0);
  return NSMakeRect(rect.x, y, rect.width, rect.height);
}

namespace {

double ViewHeight(NSView* view) {
  return view ? objc::Send<NSRect>(view, Sel("frame")).size.height : 0;
}
bool ViewFlipped(NSView* view) {
  return !view || objc::Send<BOOL>(view, Sel("isFlipped"));
}

}  // namespace

namespace {

double FrameHeight(objc_object* object) {
  return object ? objc::Send<NSRect>(object, Sel("frame")).size.height : 0;
}

}  // namespace

Core::C2DPoint ConvertFromNSWindowCoordinates(NSWindow* window, NSPoint point) {
  return ConvertFromCocoa(point, FrameHeight(window), !window);
}

NSPoint ConvertToNSWindowCoordinates(NSWindow* window, const Core::C2DPoint& point) {
  return ConvertToCocoa(point, FrameHeight(window), !window);
}

Core::C2DPoint ConvertFromNSScreenCoordinates(NSScreen* screen, NSPoint point) {
  return ConvertFromCocoa(point, FrameHeight(screen), !screen);
}

Core::C2DRectangle ConvertFromNSScreenCoordinates(NSScreen* screen, NSRect rect) {
  return ConvertFromCocoa(rect, FrameHeight(screen), !screen);
}

NSPoint ConvertToNSScreenCoordinates(NSScreen* screen, const Core::C2DPoint& point) {
  return ConvertToCocoa(point, FrameHeight(screen), !screen);
}

NSRect ConvertToNSScreenCoordinates(NSScreen* screen, const Core::C2DRectangle& rect) {
  return ConvertToCocoa(rect, FrameHeight(screen), !screen);
}

Core::C2DPoint ConvertFromNSViewCoordinates(NSView* view, NSPoint point) {
  return ConvertFromCocoa(point, ViewHeight(view), ViewFlipped(view));
}

Core::C2DRectangle ConvertFromNSViewCoordinates(NSView* view, NSRect rect) {
  return ConvertFromCocoa(rect, ViewHeight(view), ViewFlipped(view));
}

NSPoint ConvertToNSViewCoordinates(NSView* view, const Core::C2DPoint& point) {
  return ConvertToCocoa(point, ViewHeight(view), ViewFlipped(view));
}

NSRect ConvertToNSViewCoordinates(NSView* view, const Core::C2DRectangle& rect) {
  return ConvertToCocoa(rect, ViewHeight(view), ViewFlipped(view));
}

}  // namespace Omber::GUI::OSXGUIUtils
