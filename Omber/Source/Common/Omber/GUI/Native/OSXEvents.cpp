#include <Omber/GUI/Native/OSXEvents.h>
#include <Omber/GUI/Native/OSXGUIUtils.h>

#include <cmath>

namespace Omber::GUI::Private {

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

CFStringRef Characters(const COSXNativeNSEvent& native) {
  return objc::Send<CFStringRef>(native.GetNSEvent(), Sel("characters"));
}

}  // namespace

void COSXNativeMessage::SendToSuperClass(objc_class* cls) {
  if (!cls || !selector_ || !receiver_ || !class_respondsToSelector(cls, selector_)) return;
  objc_super super = {receiver_, cls};
  Deliver(&super, nullptr);
}

void COSXNativeMessage::SendToTarget(objc_object* target) {
  if (!selector_ || !target || !objc::Send<BOOL, SEL>(target, Sel("respondsToSelector:"), selector_)) return;
  Deliver(nullptr, target);
}

namespace {

// The message through super when there is one, else to the target.
template <typename R, typename... A>
R Dispatch(objc_super* super, objc_object* target, SEL selector, A... arguments) {
  if (super) return objc::SendSuper<R, A...>(super, selector, arguments...);
  return objc::Send<R, A...>(target, selector, arguments...);
}

}  // namespace

void COSXNativeEvent::Deliver(objc_super* super, objc_object* target) {
  Dispatch<void>(super, target, selector_);
}

void COSXNativeBoolReturnEvent::Deliver(objc_super* super, objc_object* target) {
  result_ = Dispatch<BOOL>(super, target, selector_);
}

void COSXNativeBoolEvent::Deliver(objc_super* super, objc_object* target) {
  Dispatch<void, BOOL>(super, target, selector_, value_);
}

void COSXNativeDrawEvent::Deliver(objc_super* super, objc_object* target) {
  Dispatch<void, NSRect>(super, target, selector_, rect_);
}

void COSXNativeHitTestEvent::Deliver(objc_super* super, objc_object* target) {
  result_ = Dispatch<id, NSPoint>(super, target, selector_, point_);
}

void COSXNativeNotificationEvent::Deliver(objc_super* super, objc_object* target) {
  Dispatch<void, id>(super, target, selector_, notification_);
}

void COSXNativeShouldCloseEvent::Deliver(objc_super* super, objc_object* target) {
  result_ = Dispatch<BOOL, id>(super, target, selector_, sender_);
}

COSXNativeNSEvent::COSXNativeNSEvent(objc_object* receiver, objc_selector* selector, objc_object* event)
    : receiver_(receiver), selector_(selector), event_(OSXGUIUtils::NSEventFromOSEventRef(event)) {}

bool COSXNativeNSEvent::IsUserGesture() const {
  if (!event_) return false;
  switch (objc::Send<NSEventType>(event_, Sel("type"))) {
    case NSEventTypeLeftMouseDown:
    case NSEventTypeLeftMouseUp:
    case NSEventTypeRightMouseDown:
    case NSEventTypeRightMouseUp:
    case NSEventTypeOtherMouseDown:
    case NSEventTypeOtherMouseUp:
    case NSEventTypeKeyDown:
    case NSEventTypeKeyUp:
      return true;
    default:
      return false;
  }
}

void COSXNativeNSEvent::SendToSuperClass(objc_class* cls) {
  if (!cls || !selector_ || !receiver_ || !event_ || !class_respondsToSelector(cls, selector_)) return;
  objc_super super = {receiver_, cls};
  objc::SendSuper<void, id>(&super, selector_, event_);
}

void COSXNativeNSEvent::SendToTarget(objc_object* target) {
  if (!selector_ || !target || !objc::Send<BOOL, SEL>(target, Sel("respondsToSelector:"), selector_)) return;
  objc::Send<void, id>(target, selector_, event_);
}

Keys::EVirtualKey COSXKeyEvent::GetVirtualKey() const {
  return OSXGUIUtils::KeyCodeForEvent(native_.GetNSEvent());
}

char COSXKeyEvent::GetChar() const {
  CFStringRef characters = Characters(native_);
  if (!characters || CFStringGetLength(characters) != 1) return -1;
  const char* text = CFStringGetCStringPtr(characters, kCFStringEncodingUTF8);
  const auto c = static_cast<unsigned char>(text ? text[0] : 0xFF);
  return c <= 126 ? static_cast<char>(c) : -1;
}

char const* COSXKeyEvent::GetUniChar() const {
  CFStringRef characters = Characters(native_);
  if (!characters || CFStringGetLength(characters) == 0) return nullptr;
  const char* text = CFStringGetCStringPtr(characters, kCFStringEncodingUTF8);
  text_ = text ? text : "";
  return text_.c_str();
}

bool COSXKeyEvent::IsKeyDown(Keys::EVirtualModifierKey modifier) const {
  return OSXGUIUtils::IsKeyModifierDownForEvent(modifier, native_.GetNSEvent());
}

bool COSXDummyCharKeyEvent::TranslateEvent(const IKeyEvent& source, COSXDummyCharKeyEvent& dummy) {
  if (source.GetVirtualKey() == Keys::kCharacter) return false;
  const char c = source.GetChar();
  if (c != 10 && c != 9 && c != 27 && c != 13 && c != 3) return false;
  dummy.replacement_ = (c == 13 || c == 3) ? 10 : 0;
  return true;
}

Keys::EVirtualKey COSXDummyCharKeyEvent::GetVirtualKey() const {
  if (replacement_) return Keys::kCharacter;
  CFStringRef characters = Characters(native_);
  return characters && CFStringGetLength(characters) == 1 ? Keys::kCharacter : Keys::kUnknown;
}

char COSXDummyCharKeyEvent::GetChar() const {
  return replacement_ ? replacement_ : COSXKeyEvent::GetChar();
}

char const* COSXDummyCharKeyEvent::GetUniChar() const {
  if (!replacement_) return COSXKeyEvent::GetUniChar();
  text_.assign(1, replacement_);
  return text_.c_str();
}

bool COSXModifierKeyEvent::IsKeyDown(Keys::EVirtualModifierKey modifier) const {
  return OSXGUIUtils::IsKeyModifierDownForEvent(modifier, native_.GetNSEvent());
}

std::vector<std::pair<Keys::EVirtualKey, bool>> COSXModifierKeyEvent::Changes(NSEventModifierFlags before,
                                                                              NSEventModifierFlags after) {
  static const std::pair<NSEventModifierFlags, Keys::EVirtualKey> kOrder[] = {
      {NSEventModifierFlagOption, Keys::kAlt},
      {NSEventModifierFlagShift, Keys::kShift},
      {NSEventModifierFlagControl, Keys::kCtrl},
      {NSEventModifierFlagCommand, Keys::kCmd},
  };
  std::vector<std::pair<Keys::EVirtualKey, bool>> changes;
  for (const auto& [flag, key] : kOrder)
    if ((before ^ after) & flag) changes.emplace_back(key, (after & flag) != 0);
  return changes;
}

int COSXMouseWheelEvent::GetDelta() const {
  NSEvent* event = native_.GetNSEvent();
  double delta = 0;
  if (IsKeyDown(Keys::kModifierShift) && !objc::Send<BOOL>(event, Sel("hasPreciseScrollingDeltas"))) {
    delta = objc::Send<CGFloat>(event, Sel("deltaX"));
    if (delta == 0) delta = objc::Send<CGFloat>(event, Sel("deltaY"));
  } else {
    delta = objc::Send<CGFloat>(event, Sel("deltaY"));
  }
  return static_cast<int>(delta > 0 ? std::ceil(delta) : std::floor(delta));
}

bool COSXMouseWheelEvent::IsKeyDown(Keys::EVirtualModifierKey modifier) const {
  return OSXGUIUtils::IsKeyModifierDownForEvent(modifier, native_.GetNSEvent());
}

Core::C2DPoint COSXMouseEvent::GetPoint() const {
  NSEvent* event = native_.GetNSEvent();
  NSView* view = OSXGUIUtils::NSViewFromOSWidgetRef(native_.GetObject());
  if (!event || !view) return Core::C2DPoint(0, 0);
  const NSPoint inWindow = objc::Send<NSPoint>(event, Sel("locationInWindow"));
  const NSPoint inView =
      objc::Send<NSPoint, NSPoint, id>(view, Sel("convertPoint:fromView:"), inWindow, nullptr);
  return OSXGUIUtils::ConvertFromNSViewCoordinates(view, inView);
}

bool COSXMouseEvent::IsKeyDown(Keys::EVirtualModifierKey modifier) const {
  return OSXGUIUtils::IsKeyModifierDownForEvent(modifier, native_.GetNSEvent());
}

bool COSXMouseEvent::IsButtonDown(EMouseButton button) const {
  if (!native_.GetNSEvent()) return false;
  switch (button) {
    case kLeftButton:
      return left_;
    case kRightButton:
      return right_;
    case kMiddleButton:
      return middle_;
    default:
      return false;
  }
}

bool COSXMouseEvent::IsAnyButtonDown() const {
  return IsButtonDown(kLeftButton) || IsButtonDown(kRightButton) || IsButtonDown(kMiddleButton);
}

}  // namespace Omber::GUI::Private
