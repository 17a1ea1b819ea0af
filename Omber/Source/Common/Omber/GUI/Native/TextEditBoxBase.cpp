/*
 * Connects an NSTextField subclass, made at run time, to an observable text value in both
 * directions. A change of the value runs Invalidate, which rewrites the field when its text
 * differs. Typing arrives through the Objective-C text notifications, whose static functions find
 * the box through a pointer stored in the view and write the field's text back to the value. The
 * edited_ flag links the change and end notifications, and updating_ stops Invalidate from
 * nesting. Colours, font and border live in members, so they can be set before the view exists and
 * are applied when CreateWithWidget makes it.
 */
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/OSXEvents.h>
#include <Omber/GUI/Native/ResourcesManager.h>
#include <Omber/GUI/Native/TextEditBoxBase.h>
#include <Omber/Graphics/Font.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/AppKit/NSColor.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSTextField.h>
#include <Platform/CoreFoundation/CFString.h>

#include <cstring>

namespace Omber::GUI::Widgets {

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

constexpr const char* kBoxMember = "m_GUISysTextEditBoxBaseMember";

// Copies the text out at once, because the pointer belongs to the CFString. A null string gives
// "".
std::string Utf8(CFStringRef string) {
  const char* text = string ? CFStringGetCStringPtr(string, kCFStringEncodingUTF8) : nullptr;
  return text ? text : "";
}

// Runs the text field's own implementation of `cmd` on the view.
template <typename R, typename... A>
R SendToField(objc_object* view, objc_selector* cmd, A... args) {
  // The search starts at NSTextField and not at the view's own class. An ordinary send to the view
  // would find the overriding function that is running now and recurse.
  objc_super super = {view, objc_getClass("NSTextField")};
  return objc::SendSuper<R, A...>(&super, cmd, args...);
}

}  // namespace

// The listener makes every change of the value run Invalidate, so the box needs no other path from
// the value to the field. Both background colours start as the system's text background.
CTextEditBoxBase::CTextEditBoxBase(DataModel::TICaptureValue<const char*>& value)
    : value_(value),
      valueChangedListener_(new Core::TCommand<CTextEditBoxBase>(this, &CTextEditBoxBase::Invalidate)),
      textColor_(OSUtils::GetSystemColor(OSUtils::kTextColor)),
      bgColor_(OSUtils::GetSystemColor(OSUtils::kTextBackgroundColor)),
      bgEditColor_(OSUtils::GetSystemColor(OSUtils::kTextBackgroundColor)) {
  value_.GetValueChangedEvent().AddListener(valueChangedListener_);
  ICursor* cursor = CResourcesManager::LoadSystemGUICursor(Cursors::kIBeam);
  SetCursor(cursor);
  delete cursor;
  SetSize(Core::C2DSize(75, 23));
  SetTabStop(true);
}

// Clearing the view's pointer comes first: notifications sent while Destroy takes the view down
// then get null from FromView and touch neither the box nor its value. The listener goes before
// the members do, so a later change of the value cannot call into a dead box.
CTextEditBoxBase::~CTextEditBoxBase() {
  // A view that outlives the box no longer reaches it.
  if (objc_object* view = GetOSRef())
    if (Ivar ivar = class_getInstanceVariable(object_getClass(view), kBoxMember))
      *reinterpret_cast<CTextEditBoxBase**>(reinterpret_cast<char*>(view) + ivar_getOffset(ivar)) = nullptr;
  value_.GetValueChangedEvent().RemoveListener(valueChangedListener_, true);
  delete font_;
  font_ = nullptr;
  Destroy();
}

// Returns null for a null view and for a class without the variable. It also returns null until
// CreateWithWidget has stored the box, since Objective-C instances start zero-filled, so callers
// must check the result.
CTextEditBoxBase* CTextEditBoxBase::FromView(objc_object* view) {
  Ivar ivar = view ? class_getInstanceVariable(object_getClass(view), kBoxMember) : nullptr;
  return ivar ? *reinterpret_cast<CTextEditBoxBase**>(reinterpret_cast<char*>(view) + ivar_getOffset(ivar))
              : nullptr;
}

objc_class* CTextEditBoxBase::BuildWidgetClass(objc_class* viewBaseClass, const char* className) {
  objc_class* cls = CWidget::BuildWidgetClass(viewBaseClass, className);
  if (!cls) return nullptr;
  // These replace the field's own methods, so each function has to pass the call on through
  // SendToField to keep the standard behaviour.
  System::ObjCRuntime::AddMethod(cls, Sel("textDidBeginEditing:"), &TextDidBeginEditing);
  System::ObjCRuntime::AddMethod(cls, Sel("textDidChange:"), &TextDidChange);
  System::ObjCRuntime::AddMethod(cls, Sel("textDidEndEditing:"), &TextDidEndEditing);
  System::ObjCRuntime::AddMethod(cls, Sel("performKeyEquivalent:"), &PerformKeyEquivalent);
  // The alignment is given as a power of two: 3 means 1 << 3 = 8 bytes. The runtime accepts new
  // variables only before a class is registered, so this cannot move to a later point.
  class_addIvar(cls, kBoxMember, sizeof(void*), 3, "^v");
  return cls;
}

bool CTextEditBoxBase::CreateWithWidget(IWidget& parent) {
  if (!OSXCreateOSWidgetWithBaseClass(parent.GetOSRef(), objc_getClass("NSTextField"), "CTextEditBoxBase"))
    return false;
  objc_object* view = GetOSRef();
  if (!view) return false;
  // From here on the static callbacks can reach the box. Events during the creation above find
  // null and get only the field's own handling.
  if (Ivar ivar = class_getInstanceVariable(object_getClass(view), kBoxMember))
    *reinterpret_cast<CTextEditBoxBase**>(reinterpret_cast<char*>(view) + ivar_getOffset(ivar)) = this;
  objc::Send<void, BOOL>(view, Sel("setBezeled:"), border_ ? YES : NO);
  objc::Send<void, BOOL>(view, Sel("setBordered:"), border_ ? YES : NO);
  if (font_) objc::Send<void, CTFontRef>(view, Sel("setFont:"), font_->GetOSFontRef());
  ApplyColor("setTextColor:", textColor_);
  ApplyColor("setBackgroundColor:", bgColor_);
  // A scrollable cell keeps long text on one line and scrolls it sideways instead of wrapping.
  objc::Send<void, BOOL>(objc::Send<id>(view, Sel("cell")), Sel("setScrollable:"), YES);
  SetChar(value_.GetValue());
  // The initial text comes from the value and is no edit by the user, so the end of editing must
  // not write it back.
  edited_ = false;
  return true;
}

// Also runs as the value's change listener. When typing sets the value, the call comes back here,
// finds the field already showing that text and leaves it alone, so the field is not rewritten
// under the user's cursor. The flag turns a nested call into a plain redraw.
void CTextEditBoxBase::Invalidate() {
  CWidget::Invalidate();
  if (updating_) return;
  updating_ = true;
  objc_object* view = GetOSRef();
  if (view) {
    const char* valueText = value_.GetValue();
    CFStringRef shown = objc::Send<CFStringRef>(view, Sel("stringValue"));
    const char* fieldText = shown ? CFStringGetCStringPtr(shown, kCFStringEncodingUTF8) : nullptr;
    // Two non-null texts are compared by content. Otherwise they are equal only when both are
    // null: a null value beside a field holding "" counts as different, and SetChar then writes
    // "".
    const bool equal =
        (valueText && fieldText) ? std::strcmp(valueText, fieldText) == 0 : valueText == fieldText;
    if (!equal) SetChar(valueText);
  }
  updating_ = false;
}

void CTextEditBoxBase::SetClientEdge(bool border) {
  border_ = border;
  objc_object* view = GetOSRef();
  objc::Send<void, BOOL>(view, Sel("setBezeled:"), border ? YES : NO);
  objc::Send<void, BOOL>(view, Sel("setBordered:"), border ? YES : NO);
}

void CTextEditBoxBase::ApplyColor(const char* selector, Core::CColor const& color) {
  objc_object* view = GetOSRef();
  if (!view) return;
  // The colour is autoreleased: a pool of our own frees it on any thread.
  void* pool = objc_autoreleasePoolPush();
  // Components go from 0..255 to 0..1, so (255, 128, 0) becomes about (1.0, 0.502, 0.0). Alpha is
  // fixed at 1.0, whatever the colour holds.
  objc_object* nsColor = objc::Send<id, double, double, double, double>(
      objc_getClass("NSColor"), Sel("colorWithCalibratedRed:green:blue:alpha:"), color.GetRed() / 255.0,
      color.GetGreen() / 255.0, color.GetBlue() / 255.0, 1.0);
  objc::Send<void, id>(view, Sel(selector), nsColor);
  objc_autoreleasePoolPop(pool);
}

void CTextEditBoxBase::SetTextColor(Core::CColor const& color) {
  // An equal colour needs no work even before the view exists, because CreateWithWidget applies
  // the stored one.
  if (color == textColor_) return;
  textColor_ = color;
  ApplyColor("setTextColor:", color);
}

void CTextEditBoxBase::SetBgColor(Core::CColor const& color) {
  if (color == bgColor_) return;
  bgColor_ = color;
  ApplyColor("setBackgroundColor:", color);
}

void CTextEditBoxBase::SetFont(Graphics::IFont const& font) {
  delete font_;
  font_ = font.Clone();
  if (objc_object* view = GetOSRef())
    objc::Send<void, CTFontRef>(view, Sel("setFont:"), font_->GetOSFontRef());
}

// Follows the field: when its font is not the one in font_, a new wrapper replaces the old. A
// pointer from an earlier call is therefore dead after such a replacement or after SetFont.
Graphics::IFont* CTextEditBoxBase::GetFont() {
  objc_object* view = GetOSRef();
  CTFontRef native = view ? objc::Send<CTFontRef>(view, Sel("font")) : nullptr;
  if (native && (!font_ || font_->GetOSFontRef() != native)) {
    delete font_;
    // The field's getter hands over no ownership, so a reference is added for the wrapper to hold.
    CFRetain(native);
    font_ = new Graphics::CFont(native);
  }
  return font_;
}

void CTextEditBoxBase::SetChar(const char* text) {
  objc_object* view = GetOSRef();
  if (!view) return;
  CFStringRef string = CFStringCreateWithCString(nullptr, text ? text : "", kCFStringEncodingUTF8);
  objc::Send<void, CFStringRef>(view, Sel("setStringValue:"), string);
  CFRelease(string);
}

const char* CTextEditBoxBase::GetChar() {
  objc_object* view = GetOSRef();
  CFStringRef string = view ? objc::Send<CFStringRef>(view, Sel("stringValue")) : nullptr;
  if (!string) return nullptr;
  // The copy keeps the returned pointer usable after the field's string is gone. The next GetChar
  // call overwrites it. FieldText returns its own string, so typing does not disturb it.
  shownText_ = Utf8(string);
  return shownText_.c_str();
}

std::string CTextEditBoxBase::FieldText() const {
  objc_object* view = GetOSRef();
  return view ? Utf8(objc::Send<CFStringRef>(view, Sel("stringValue"))) : std::string();
}

void CTextEditBoxBase::SelectAll() {
  if (objc_object* view = GetOSRef()) objc::Send<void, id>(view, Sel("selectText:"), nullptr);
}

void CTextEditBoxBase::EnableEdit(bool editable) {
  if (objc_object* view = GetOSRef()) objc::Send<void, BOOL>(view, Sel("setEditable:"), editable ? YES : NO);
}

void CTextEditBoxBase::ProcessNSEvent(Private::COSXNativeNSEvent& event) {
  CWidget::ProcessNSEvent(event);
  NSEvent* nsEvent = event.GetNSEvent();
  if (!nsEvent || objc::Send<NSEventType>(nsEvent, Sel("type")) != NSEventTypeKeyUp) return;
  const std::string characters = Utf8(objc::Send<CFStringRef>(nsEvent, Sel("characters")));
  // Return produces "\r" and the keypad's Enter produces "\x03". Only the release counts, so
  // holding the key down notifies once.
  if (characters == "\r" || characters == "\x03") m_EnterKeyEvent.Notify();
}

void CTextEditBoxBase::TextDidBeginEditing(objc_object* self, objc_selector* cmd, objc_object* notification) {
  SendToField<void, id>(self, cmd, notification);
  if (CTextEditBoxBase* box = FromView(self)) box->value_.BeginCapture();
}

void CTextEditBoxBase::TextDidChange(objc_object* self, objc_selector* cmd, objc_object* notification) {
  CTextEditBoxBase* box = FromView(self);
  // Set before the field's own handling, so that an end of editing caused by it already sees the
  // change.
  if (box) box->edited_ = true;
  SendToField<void, id>(self, cmd, notification);
  if (box && box->changeOnType_) box->value_.SetValue(box->FieldText().c_str());
}

// With change-on-type, typing "a" then "b" sets "a", "ab" and here "ab" once more; without it only
// this last write happens. The flag is cleared first, so a nested end of editing does not write
// again. The value is set before the capture ends, which keeps the write inside it, and before the
// field's own handling, which then meets an up-to-date value.
void CTextEditBoxBase::TextDidEndEditing(objc_object* self, objc_selector* cmd, objc_object* notification) {
  CTextEditBoxBase* box = FromView(self);
  if (box && box->edited_) {
    box->edited_ = false;
    box->value_.SetValue(box->FieldText().c_str());
    box->value_.EndCapture();
  }
  SendToField<void, id>(self, cmd, notification);
}

// Command-X, C, V and A go to the first responder (the field editor while
// the box is edited) as cut:, copy:, paste: and selectAll:, whatever the
// host's menus hold.
signed char CTextEditBoxBase::PerformKeyEquivalent(objc_object* self, objc_selector* cmd,
                                                   objc_object* event) {
  CTextEditBoxBase* box = FromView(self);
  constexpr NSEventModifierFlags kChecked = NSEventModifierFlagShift | NSEventModifierFlagOption |
                                            NSEventModifierFlagControl | NSEventModifierFlagCapsLock |
                                            NSEventModifierFlagFunction | NSEventModifierFlagCommand;
  // A window offers key equivalents to its whole view tree, so a box without focus must let them
  // pass. The masked flags must be Command alone: Command-Shift-V keeps two bits and falls through
  // to the field, while bits outside the mask are ignored.
  if (box && box->HasFocus() &&
      (objc::Send<NSEventModifierFlags>(event, Sel("modifierFlags")) & kChecked) ==
          NSEventModifierFlagCommand) {
    const std::string key = Utf8(objc::Send<CFStringRef>(event, Sel("charactersIgnoringModifiers")));
    const char* action = key == "x"   ? "cut:"
                         : key == "c" ? "copy:"
                         : key == "v" ? "paste:"
                         : key == "a" ? "selectAll:"
                                      : nullptr;
    if (action) {
      objc_object* app = objc::Send<id>(objc_getClass("NSApplication"), Sel("sharedApplication"));
      // A null target sends the action along the responder chain. When nobody takes it the result
      // is NO, and the key goes on to other handlers.
      return objc::Send<BOOL, SEL, id, id>(app, Sel("sendAction:to:from:"), Sel(action), nullptr, nullptr);
    }
  }
  objc_class* field = objc_getClass("NSTextField");
  if (!class_respondsToSelector(field, cmd)) return NO;
  return SendToField<BOOL, id>(self, cmd, event);
}

}  // namespace Omber::GUI::Widgets
