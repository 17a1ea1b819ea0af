/*
 * Builds the NSButton and NSButtonCell classes at run time. A button's state sits in a heap block
 * reached through one ivar, made on first use and freed in dealloc. Mouse, space bar and key
 * equivalent input end in performClick:, which moves the state on and then sends the action
 * through sendAction:to:. Setters that change the look ask for a redisplay, and drawRect: later
 * paints from the same block. The cell keeps no state of its own: it points back at its button and
 * forwards to it.
 */
#include <Platform/AppKit/AppKitInternal.h>
#include <Platform/AppKit/ControlsInternal.h>
#include <Platform/AppKit/NSControl.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSMenu.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using pf::appkit::internal::Rgb;
using pf::appkit::internal::Sel;
using pf::foundation::Add;
using pf::foundation::Text;

// A CF string that the owner keeps and releases.
struct OwnedString {
  std::string text;
  CFStringRef value = nullptr;
  void Set(const std::string& newText) {
    text = newText;
    if (value) CFRelease(value);
    value = nullptr;
  }
  // Made on demand and dropped by Set(), so it always matches `text`. The caller gets no
  // reference: without a retain the pointer is good until the next Set() or the button's end.
  CFStringRef Get() {
    if (!value) value = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    return value;
  }
  ~OwnedString() {
    if (value) CFRelease(value);
  }
};

struct ButtonData {
  OwnedString title;
  // Empty means no key equivalent; "\r" and "\x1b" stand for Return and Escape, which IsKey also
  // matches by key code.
  OwnedString key;
  NSEventModifierFlags keyMask = 0;
  NSButtonType type = NSButtonTypeMomentaryPushIn;
  NSBezelStyle bezel = NSBezelStyleRounded;
  NSControlStateValue state = NSControlStateValueOff;
  bool allowsMixed = false;
  bool highlighted = false;
  bool tracking = false;  // a press began inside and has not been released
  id cell = nullptr;      // retained, made on first request
};

// Both offsets are 0 until the class functions at the end have run; used earlier, they would lead
// to the start of the object, where its isa is.
ptrdiff_t gDataOffset = 0;
ptrdiff_t gCellOffset = 0;

// Creates the block on the first call, relying on the runtime to hand out instances with zeroed
// ivars. Even a plain getter may therefore allocate.
ButtonData& Data(id self) {
  auto*& data = *reinterpret_cast<ButtonData**>(reinterpret_cast<char*>(self) + gDataOffset);
  if (!data) data = new ButtonData;
  return *data;
}

// The pointer is not retained: the button owns the cell, and a retain back would keep both alive
// for good.
id& CellControl(id cell) {
  return *reinterpret_cast<id*>(reinterpret_cast<char*>(cell) + gCellOffset);
}

void Redraw(id self) {
  objc::Send<void, BOOL>(self, Sel("setNeedsDisplay:"), YES);
}

bool Enabled(id self) {
  return objc::Send<BOOL>(self, Sel("isEnabled")) != NO;
}

bool IsCheck(NSButtonType type) {
  return type == NSButtonTypeSwitch || type == NSButtonTypeRadio;
}

// ---- NSButton -------------------------------------------------------------

CFStringRef Title(id self, SEL) {
  return Data(self).title.Get();
}
void SetTitle(id self, SEL, CFStringRef title) {
  Data(self).title.Set(Text(title));
  Redraw(self);
}
CFStringRef KeyEquivalent(id self, SEL) {
  return Data(self).key.Get();
}
void SetKeyEquivalent(id self, SEL, CFStringRef key) {
  Data(self).key.Set(Text(key));
  Redraw(self);  // a button whose key is Return is drawn as the default one
}
NSEventModifierFlags KeyEquivalentModifierMask(id self, SEL) {
  return Data(self).keyMask;
}
void SetKeyEquivalentModifierMask(id self, SEL, NSEventModifierFlags mask) {
  Data(self).keyMask = mask;
}
void SetButtonType(id self, SEL, NSButtonType type) {
  Data(self).type = type;
  Redraw(self);
}
NSBezelStyle BezelStyle(id self, SEL) {
  return Data(self).bezel;
}
void SetBezelStyle(id self, SEL, NSBezelStyle style) {
  Data(self).bezel = style;
  Redraw(self);
}
NSControlStateValue State(id self, SEL) {
  return Data(self).state;
}
// Brings the value into the allowed set before comparing: mixed becomes on unless it is allowed,
// and a number that is no known state, say 5, becomes on as well. An unchanged state causes no
// redraw.
void SetState(id self, SEL, NSControlStateValue state) {
  ButtonData& data = Data(self);
  if (state == NSControlStateValueMixed && !data.allowsMixed) state = NSControlStateValueOn;
  if (state != NSControlStateValueMixed && state != NSControlStateValueOff) state = NSControlStateValueOn;
  if (data.state == state) return;
  data.state = state;
  Redraw(self);
}
BOOL AllowsMixedState(id self, SEL) {
  return Data(self).allowsMixed ? YES : NO;
}
void SetAllowsMixedState(id self, SEL, BOOL allows) {
  ButtonData& data = Data(self);
  data.allowsMixed = allows != NO;
  if (!data.allowsMixed && data.state == NSControlStateValueMixed)
    SetState(self, nullptr, NSControlStateValueOn);
}
BOOL IsHighlighted(id self, SEL) {
  return Data(self).highlighted ? YES : NO;
}
void Highlight(id self, SEL, BOOL on) {
  ButtonData& data = Data(self);
  if (data.highlighted == (on != NO)) return;
  data.highlighted = on != NO;
  Redraw(self);
}

// The state after a click: switches, radio buttons and the on/off types move on
// (through mixed when allowed); momentary buttons keep theirs.
NSControlStateValue NextState(const ButtonData& data) {
  // With mixed allowed a switch goes off, on, mixed, off; without it off, on, off. A radio button
  // that is on already stays on, so a click never turns it off.
  switch (data.type) {
    case NSButtonTypeRadio:
      return NSControlStateValueOn;
    case NSButtonTypeSwitch:
    case NSButtonTypePushOnPushOff:
    case NSButtonTypeToggle:
    case NSButtonTypeOnOff:
      if (data.state == NSControlStateValueOff) return NSControlStateValueOn;
      if (data.state == NSControlStateValueOn && data.allowsMixed) return NSControlStateValueMixed;
      return NSControlStateValueOff;
    default:
      return data.state;
  }
}

void PerformClick(id self, SEL, id) {
  if (!Enabled(self) || objc::Send<BOOL>(self, Sel("isHiddenOrHasHiddenAncestor"))) return;
  // The action may release the last reference to the button, so it is held until the send has
  // returned.
  objc::Send<id>(self, Sel("retain"));
  ButtonData& data = Data(self);
  // The new state is stored before the action goes out, so a handler that reads -state sees the
  // result of the click. The action is sent even when the state stays the same.
  const NSControlStateValue next = NextState(data);
  if (next != data.state) {
    data.state = next;
    Redraw(self);
  }
  objc::Send<BOOL, SEL, id>(self, Sel("sendAction:to:"), objc::Send<SEL>(self, Sel("action")),
                            objc::Send<id>(self, Sel("target")));
  objc::Send<void>(self, Sel("release"));
}

bool IsReturn(id event) {
  const auto code = objc::Send<unsigned short>(event, Sel("keyCode"));
  const std::string chars = Text(objc::Send<CFStringRef>(event, Sel("charactersIgnoringModifiers")));
  // 36 and 76 are the Mac key codes of Return and keypad Enter, and \x03 is the character keypad
  // Enter types; either the code or the character is enough.
  return code == 36 || code == 76 || chars == "\r" || chars == "\x03";
}
bool IsEscape(id event) {
  return objc::Send<unsigned short>(event, Sel("keyCode")) == 53 ||
         Text(objc::Send<CFStringRef>(event, Sel("charactersIgnoringModifiers"))) == "\x1b";
}
bool IsKey(id event, const std::string& key) {
  if (key == "\r") return IsReturn(event);
  if (key == "\x1b") return IsEscape(event);
  return Text(objc::Send<CFStringRef>(event, Sel("charactersIgnoringModifiers"))) == key;
}

BOOL PerformKeyEquivalent(id self, SEL, id event) {
  ButtonData& data = Data(self);
  if (data.key.text.empty() || !Enabled(self) || objc::Send<BOOL>(self, Sel("isHiddenOrHasHiddenAncestor")))
    return NO;
  // These four modifiers count on both sides; others, such as Caps Lock, are masked out. The match
  // is exact: a button with Command as its mask does not answer to Command+Shift.
  constexpr NSEventModifierFlags kModifiers = NSEventModifierFlagShift | NSEventModifierFlagControl |
                                              NSEventModifierFlagOption | NSEventModifierFlagCommand;
  const NSEventModifierFlags held =
      objc::Send<NSEventModifierFlags>(event, Sel("modifierFlags")) & kModifiers;
  if (held != (data.keyMask & kModifiers) || !IsKey(event, data.key.text)) return NO;
  objc::Send<void, id>(self, Sel("performClick:"), nullptr);
  return YES;
}

// The nil view means the point comes in window coordinates. Bounds are taken to start at 0,0, and
// the far edges are outside: with a width of 80, x = 79.5 is in and x = 80 is out.
bool Inside(id self, id event) {
  const NSPoint point = objc::Send<NSPoint, NSPoint, id>(
      self, Sel("convertPoint:fromView:"), objc::Send<NSPoint>(event, Sel("locationInWindow")), nullptr);
  const NSRect bounds = objc::Send<NSRect>(self, Sel("bounds"));
  return point.x >= 0 && point.y >= 0 && point.x < bounds.size.width && point.y < bounds.size.height;
}

void MouseDown(id self, SEL, id) {
  if (!Enabled(self)) return;
  Data(self).tracking = true;
  Highlight(self, nullptr, YES);
}
void MouseDragged(id self, SEL, id event) {
  // Leaving the button just takes the highlight away; the press stays tracked, so coming back and
  // releasing inside still clicks.
  if (Data(self).tracking) Highlight(self, nullptr, Inside(self, event) ? YES : NO);
}
// A click is a press and a release inside; the release ends the press, so a
// second delivery of the same release clicks nothing.
void MouseUp(id self, SEL, id event) {
  ButtonData& data = Data(self);
  if (!data.tracking) return;
  // Press and highlight are reset before the click, since the action may run a modal loop or drop
  // the button; `data` is not used after it.
  data.tracking = false;
  Highlight(self, nullptr, NO);
  if (Inside(self, event)) objc::Send<void, id>(self, Sel("performClick:"), nullptr);
}
void KeyDown(id self, SEL cmd, id event) {
  if (Enabled(self) && Text(objc::Send<CFStringRef>(event, Sel("charactersIgnoringModifiers"))) == " ") {
    objc::Send<void, id>(self, Sel("performClick:"), nullptr);
    return;
  }
  // The lookup starts at NSButton's own superclass, named outright. Taking the superclass of the
  // object's class instead would lead a subclass of NSButton back here without end.
  objc_super super = {self, pf::appkit::ControlClass()};
  objc::SendSuper<void, id>(&super, cmd, event);
}

NSInteger IntegerValue(id self, SEL) {
  return Data(self).state;
}

NSSize IntrinsicContentSize(id self, SEL) {
  ButtonData& data = Data(self);
  const double text = std::ceil(
      pf::appkit::internal::MeasureText(pf::appkit::internal::ControlFont(self), data.title.text).width);
  // 22 is where DrawCheck starts the title, so the two must change together. A text width of 40.2
  // is rounded up to 41: a switch is then 63 wide, a push button max(80, 69) = 80.
  if (IsCheck(data.type)) return {data.title.text.empty() ? 18.0 : 22.0 + text, 18.0};
  return {std::max(80.0, text + 28.0), 25.0};
}

id Cell(id self, SEL) {
  ButtonData& data = Data(self);
  if (!data.cell) {
    data.cell = objc::Send<id>(objc::Send<id>(pf::appkit::ButtonCellClass(), Sel("alloc")), Sel("init"));
    // Set before the cell is handed out, as the cell's methods work through it. The reference from
    // alloc is the button's own, given up in Dealloc.
    CellControl(data.cell) = self;
  }
  return data.cell;
}

// ---- drawing --------------------------------------------------------------

void DrawPush(id self, cairo_t* cr, NSRect bounds) {
  using namespace pf::appkit::internal;
  ButtonData& data = Data(self);
  const bool enabled = Enabled(self);
  const bool isDefault = data.key.text == "\r" && enabled;
  // NextState leaves a momentary button's state alone, so one set to on is not drawn as on. A
  // push-on/push-off button that is on would go off next, so it gets the darker fill.
  const bool on = data.state != NSControlStateValueOff && NextState(data) != data.state;
  Rgb fill = {0.99, 0.99, 0.99};
  if (data.highlighted)
    fill = {0.78, 0.78, 0.78};
  else if (isDefault)
    fill = kAccent;
  else if (on)
    fill = {0.86, 0.86, 0.86};
  const NSRect bezel = {{1, 1}, {bounds.size.width - 2, bounds.size.height - 2}};
  RoundedRectPath(cr, bezel, data.bezel == NSBezelStyleRounded ? 5 : 2);
  SetColour(cr, fill);
  cairo_fill_preserve(cr);
  SetColour(cr, kBorder);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  CTFontRef font = ControlFont(self);
  const double width = MeasureText(font, data.title.text).width;
  const Rgb colour = !enabled ? kDisabledText : (isDefault && !data.highlighted ? Rgb{1, 1, 1} : kText);
  DrawText(cr, font, data.title.text, std::round((bounds.size.width - width) / 2), bounds.size.height / 2,
           colour);
}

void DrawCheck(id self, cairo_t* cr, NSRect bounds) {
  using namespace pf::appkit::internal;
  ButtonData& data = Data(self);
  const bool enabled = Enabled(self);
  const bool marked = data.state != NSControlStateValueOff;
  // The floor keeps the box on whole units: height 18 gives y = 2, height 25 gives floor(5.5) = 5.
  const NSRect box = {{2, std::floor((bounds.size.height - 14) / 2)}, {14, 14}};
  if (data.type == NSButtonTypeRadio) {
    cairo_arc(cr, box.origin.x + 7, box.origin.y + 7, 6.5, 0, 2 * M_PI);
  } else {
    RoundedRectPath(cr, box, 3);
  }
  // The accent fill needs both marked and enabled; a disabled box stays light, so its mark in the
  // disabled text colour shows.
  SetColour(cr, marked && enabled ? kAccent : (data.highlighted ? Rgb{0.85, 0.85, 0.85} : Rgb{1, 1, 1}));
  cairo_fill_preserve(cr);
  SetColour(cr, marked && enabled ? kAccent : kBorder);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  if (marked) {
    SetColour(cr, enabled ? Rgb{1, 1, 1} : kDisabledText);
    const double x = box.origin.x, y = box.origin.y;
    if (data.type == NSButtonTypeRadio) {
      cairo_arc(cr, x + 7, y + 7, 2.5, 0, 2 * M_PI);
      cairo_fill(cr);
    } else {
      cairo_set_line_width(cr, 2);
      if (data.state == NSControlStateValueMixed) {
        cairo_move_to(cr, x + 3.5, y + 7);
        cairo_line_to(cr, x + 10.5, y + 7);
      } else {
        cairo_move_to(cr, x + 3.5, y + 7.5);
        cairo_line_to(cr, x + 6, y + 10);
        cairo_line_to(cr, x + 10.5, y + 4);
      }
      cairo_stroke(cr);
    }
  }
  DrawText(cr, ControlFont(self), data.title.text, 22, bounds.size.height / 2,
           enabled ? kText : kDisabledText);
}

void DrawRect(id self, SEL, NSRect) {
  cairo_t* cr = pf::appkit::internal::BeginDrawing(self);
  if (!cr) return;
  const NSRect bounds = objc::Send<NSRect>(self, Sel("bounds"));
  if (IsCheck(Data(self).type))
    DrawCheck(self, cr, bounds);
  else
    DrawPush(self, cr, bounds);
  pf::appkit::internal::EndDrawing(cr);
}

void Dealloc(id self, SEL) {
  ButtonData* data = &Data(self);
  if (data->cell) {
    // Someone else may still hold the cell; its controlView then reads nil instead of a freed
    // button.
    CellControl(data->cell) = nullptr;
    objc::Send<void>(data->cell, Sel("release"));
  }
  // The ivar is cleared after the delete, so a method called during the superclass's dealloc finds
  // no dangling block.
  delete data;
  *reinterpret_cast<ButtonData**>(reinterpret_cast<char*>(self) + gDataOffset) = nullptr;
  pf::foundation::DeallocSuper(self, pf::appkit::ButtonClass());
}

// ---- NSButtonCell ---------------------------------------------------------

id CellControlView(id self, SEL) {
  return CellControl(self);
}
void CellPerformClick(id self, SEL, id sender) {
  objc::Send<void, id>(CellControl(self), Sel("performClick:"), sender);
}
BOOL CellIsEnabled(id self, SEL) {
  return objc::Send<BOOL>(CellControl(self), Sel("isEnabled"));
}
NSControlStateValue CellState(id self, SEL) {
  return objc::Send<NSControlStateValue>(CellControl(self), Sel("state"));
}
CFStringRef CellKeyEquivalent(id self, SEL) {
  return objc::Send<CFStringRef>(CellControl(self), Sel("keyEquivalent"));
}
void CellSetKeyEquivalent(id self, SEL, CFStringRef key) {
  objc::Send<void, CFStringRef>(CellControl(self), Sel("setKeyEquivalent:"), key);
}

}  // namespace

namespace pf::appkit {

Class ButtonClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(ControlClass(), "NSButton", 0);
    // Ivars can be added only between allocating and registering the class. The 3 is the alignment
    // as a power of two: 8 bytes.
    class_addIvar(c, "pf_buttonData", sizeof(void*), 3, "^v");
    const std::string rect = "{CGRect={CGPoint=dd}{CGSize=dd}}";
    // Each encoding has to match its function's C signature: @ also serves for CFStringRef, c is
    // BOOL, q and Q are signed and unsigned 64-bit integers.
    Add(c, "title", Title, "@@:");
    Add(c, "setTitle:", SetTitle, "v@:@");
    Add(c, "keyEquivalent", KeyEquivalent, "@@:");
    Add(c, "setKeyEquivalent:", SetKeyEquivalent, "v@:@");
    Add(c, "keyEquivalentModifierMask", KeyEquivalentModifierMask, "Q@:");
    Add(c, "setKeyEquivalentModifierMask:", SetKeyEquivalentModifierMask, "v@:Q");
    Add(c, "setButtonType:", SetButtonType, "v@:Q");
    Add(c, "bezelStyle", BezelStyle, "Q@:");
    Add(c, "setBezelStyle:", SetBezelStyle, "v@:Q");
    Add(c, "state", State, "q@:");
    Add(c, "setState:", SetState, "v@:q");
    Add(c, "integerValue", IntegerValue, "q@:");
    Add(c, "allowsMixedState", AllowsMixedState, "c@:");
    Add(c, "setAllowsMixedState:", SetAllowsMixedState, "v@:c");
    Add(c, "isHighlighted", IsHighlighted, "c@:");
    Add(c, "highlight:", Highlight, "v@:c");
    Add(c, "performClick:", PerformClick, "v@:@");
    Add(c, "performKeyEquivalent:", PerformKeyEquivalent, "c@:@");
    Add(c, "mouseDown:", MouseDown, "v@:@");
    Add(c, "mouseDragged:", MouseDragged, "v@:@");
    Add(c, "mouseUp:", MouseUp, "v@:@");
    Add(c, "keyDown:", KeyDown, "v@:@");
    Add(c, "intrinsicContentSize", IntrinsicContentSize, "{CGSize=dd}@:");
    Add(c, "cell", Cell, "@@:");
    Add(c, "drawRect:", DrawRect, ("v@:" + rect).c_str());
    Add(c, "dealloc", Dealloc, "v@:");
    objc_registerClassPair(c);
    gDataOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_buttonData"));
    return c;
  }();
  return cls;
}

Class ButtonCellClass() {
  static Class cls = [] {
    // NSObject is looked up by name, so it has to be registered first. No dealloc is added,
    // because the cell does not own its one ivar.
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSButtonCell", 0);
    class_addIvar(c, "pf_controlView", sizeof(void*), 3, "@");
    Add(c, "controlView", CellControlView, "@@:");
    Add(c, "performClick:", CellPerformClick, "v@:@");
    Add(c, "isEnabled", CellIsEnabled, "c@:");
    Add(c, "state", CellState, "q@:");
    Add(c, "keyEquivalent", CellKeyEquivalent, "@@:");
    Add(c, "setKeyEquivalent:", CellSetKeyEquivalent, "v@:@");
    objc_registerClassPair(c);
    gCellOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_controlView"));
    return c;
  }();
  return cls;
}

}  // namespace pf::appkit
