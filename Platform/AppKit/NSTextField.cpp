/*
 * Builds the text field, its small cell and the text view that serves as a window's shared field
 * editor. A field draws its own value until SelectText lays the editor over it and becomes the
 * editor's delegate. Keys and edit commands then change the editor's text through
 * ReplaceSelection, which notifies the delegate; the field copies the text back and posts control
 * notifications for its own delegate. The editor's delegate pointer decides who is being edited:
 * CurrentEditor tests it, and EditorResign and AbortEditing clear it. Fields store UTF-8, while
 * the editor works in UTF-32 so that selections count code points.
 */
#include <Platform/AppKit/AppKitInternal.h>
#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSColor.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSPasteboard.h>
#include <Platform/AppKit/NSTextField.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreFoundation/CFArray.h>
#include <Platform/CoreText/CTFontManager.h>
#include <Platform/Foundation/NSNotificationCenter.h>

#include <algorithm>
#include <string>

namespace {

using pf::appkit::internal::Sel;
using pf::foundation::Add;

// Used for the editor's frame as well as the field's own drawing, so the text keeps its place when
// editing starts.
constexpr double kInsetX = 3;  // text inset from the field's left edge

// ---- UTF-8 ------------------------------------------------------------------

std::u32string Decode(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the number of bytes that follow: 110 means one, 1110 two,
    // 11110 three. Continuation bytes and other patterns give -1.
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the text is skipped byte by byte. For ASCII the added 1
    // makes the test false, since its only byte is already in range.
    if (extra < 0 || i + extra >= text.size() + (extra ? 0 : 1)) {
      ++i;  // a stray byte is skipped
      continue;
    }
    // The mask keeps the lead byte's payload bits, 0x1F for two-byte forms. C3 A9: C3 gives 3,
    // shifted by 6 it is C0, and the low bits 29 of A9 make E9.
    char32_t value = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(value);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// The reverse of Decode, picking the shortest form by value: E9 lies below 0x800, so it becomes C0
// | 3 = C3 and 80 | 29 = A9.
std::string Encode(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string Text(CFStringRef string) {
  return pf::foundation::Text(string);
}

// A CF string owned by the object that keeps it.
struct OwnedString {
  CFStringRef string = nullptr;
  // Ends the life of the string handed out before. The struct must not be copied, since both
  // copies would release the same string.
  void Set(const std::string& text) {
    if (string) CFRelease(string);
    string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
  }
  ~OwnedString() {
    if (string) CFRelease(string);
  }
};

// A null colour means the given default. The components start out as that default, and the colour
// object overwrites them.
void SetColor(cairo_t* cr, id color, double r, double g, double b) {
  if (color) {
    double c[4] = {r, g, b, 1};
    objc::Send<void, double*, double*, double*, double*>(color, Sel("getRed:green:blue:alpha:"), &c[0], &c[1],
                                                         &c[2], &c[3]);
    cairo_set_source_rgba(cr, c[0], c[1], c[2], c[3]);
  } else {
    cairo_set_source_rgb(cr, r, g, b);
  }
}

// The baseline that centres a line of the font selected into `cr` in `height`.
double Baseline(cairo_t* cr, double height) {
  // A height of 20 with ascent 11 and descent 3 leaves 3 points above the line, so the baseline is
  // 3 + 11 = 14 from the top. The font must be selected into cr beforehand.
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  return (height - (font.ascent + font.descent)) / 2 + font.ascent;
}

// ---- NSTextFieldCell ----------------------------------------------------------

struct CellData {
  bool scrollable = false;
  bool wraps = false;
};
ptrdiff_t gCellOffset = 0;

CellData& Cell(id self) {
  auto*& data = *reinterpret_cast<CellData**>(reinterpret_cast<char*>(self) + gCellOffset);
  if (!data) data = new CellData;
  return *data;
}
BOOL CellIsScrollable(id self, SEL) {
  return Cell(self).scrollable ? YES : NO;
}
void CellSetScrollable(id self, SEL, BOOL flag) {
  Cell(self).scrollable = flag != NO;
}
BOOL CellWraps(id self, SEL) {
  return Cell(self).wraps ? YES : NO;
}
void CellSetWraps(id self, SEL, BOOL flag) {
  Cell(self).wraps = flag != NO;
}
void CellDealloc(id self, SEL) {
  delete &Cell(self);
  pf::foundation::DeallocSuper(self, pf::appkit::TextFieldCellClass());
}

// ---- NSTextView (the field editor) -------------------------------------------

struct EditorData {
  // One element per code point, so a caret step or a deletion covers a whole code point and not a
  // byte of it.
  std::u32string text;
  // Counted in elements of text. The setters clamp it to the text, and code that swaps the text
  // must reset it.
  NSRange selection = {0, 0};
  // Makes Return and Tab end the session instead of typing a character, and makes the editor leave
  // its field on resigning.
  bool fieldEditor = false;
  bool began = false;  // the current session has changed the text
  // Not retained. While a field is being edited this is that field; null marks the editor as free.
  id delegate = nullptr;
  double scroll = 0;  // horizontal scroll of the text, in points
};
ptrdiff_t gEditorOffset = 0;

// Reads the ivar of the text view class, so self must be one. CurrentEditor and SelectText rely on
// the window's field editor being such an object.
EditorData& Editor(id self) {
  auto*& data = *reinterpret_cast<EditorData**>(reinterpret_cast<char*>(self) + gEditorOffset);
  if (!data) data = new EditorData;
  return *data;
}

// The notification's object is the editor, not the field; the field posts its own notifications
// from the methods called here.
void TellDelegate(id self, const char* selector, const char* name) {
  id delegate = Editor(self).delegate;
  if (!delegate || !objc::Send<BOOL, SEL>(delegate, Sel("respondsToSelector:"), Sel(selector))) return;
  id notification = pf::foundation::CreateNotification(name, self);
  objc::Send<void, id>(delegate, Sel(selector), notification);
  objc::Send<void>(notification, Sel("release"));
}

void Redraw(id view) {
  objc::Send<void, BOOL>(view, Sel("setNeedsDisplay:"), YES);
}

// Replaces the selection with `text` and tells the delegate of the change.
void ReplaceSelection(id self, const std::u32string& text) {
  EditorData& data = Editor(self);
  // Copied, because the delegate call below may move the selection.
  const NSRange sel = data.selection;
  if (sel.length == 0 && text.empty()) return;
  if (!data.began) {
    // Set before the delegate is told, so a change made inside that callback does not announce a
    // second beginning. A session thus begins with the first change, not with focus.
    data.began = true;
    TellDelegate(self, "textDidBeginEditing:", "NSTextDidBeginEditingNotification");
  }
  EditorData& now = Editor(self);
  // The delegate may have shortened the text. A start past the end would make replace throw, so it
  // is clamped; replace limits the length itself.
  now.text.replace(std::min<size_t>(sel.location, now.text.size()), sel.length, text);
  // The caret lands after the inserted text: replacing {1, 3} of "hello" with "X" gives "hXo" and
  // the caret at 2.
  now.selection = NSMakeRange(std::min<size_t>(sel.location + text.size(), now.text.size()), 0);
  Redraw(self);
  TellDelegate(self, "textDidChange:", "NSTextDidChangeNotification");
}

CFStringRef EditorString(id self, SEL) {
  // One string shared by all text views, so asking a second editor also ends the first one's
  // result.
  static OwnedString* last = new OwnedString;  // valid until the next call, like an autoreleased string
  last->Set(Encode(Editor(self).text));
  return last->string;
}
// Puts the caret at the end and tells the delegate nothing, so text set from code does not count
// as an edit.
void EditorSetString(id self, SEL, CFStringRef string) {
  EditorData& data = Editor(self);
  data.text = Decode(Text(string));
  data.selection = NSMakeRange(data.text.size(), 0);
  data.scroll = 0;
  Redraw(self);
}
NSRange SelectedRange(id self, SEL) {
  return Editor(self).selection;
}
void SetSelectedRange(id self, SEL, NSRange range) {
  EditorData& data = Editor(self);
  const size_t size = data.text.size();
  const size_t location = std::min<size_t>(range.location, size);
  // Cannot underflow, as location is already at most size. With 5 characters, {3, 10} becomes {3,
  // 2} and {9, 1} becomes {5, 0}.
  data.selection = NSMakeRange(location, std::min<size_t>(range.length, size - location));
  Redraw(self);
}
BOOL IsFieldEditor(id self, SEL) {
  return Editor(self).fieldEditor ? YES : NO;
}
void SetFieldEditor(id self, SEL, BOOL flag) {
  Editor(self).fieldEditor = flag != NO;
}
id EditorDelegate(id self, SEL) {
  return Editor(self).delegate;
}
void EditorSetDelegate(id self, SEL, id delegate) {
  Editor(self).delegate = delegate;
}
BOOL Yes(id, SEL) {
  return YES;
}

void InsertText(id self, SEL, CFStringRef string) {
  ReplaceSelection(self, Decode(Text(string)));
}
void DeleteBackward(id self, SEL, id) {
  EditorData& data = Editor(self);
  if (data.selection.length == 0) {
    if (data.selection.location == 0) return;
    // Selects the character before the caret and lets ReplaceSelection remove it: "abc" with the
    // caret at 2 becomes "ac" with the caret at 1. At the start of the text the method returns
    // earlier, without notices.
    data.selection = NSMakeRange(data.selection.location - 1, 1);
  }
  ReplaceSelection(self, U"");
}
void DeleteForward(id self, SEL, id) {
  EditorData& data = Editor(self);
  if (data.selection.length == 0) {
    if (data.selection.location >= data.text.size()) return;
    // The character after the caret becomes the selection; the check above ensures that there is
    // one.
    data.selection.length = 1;
  }
  ReplaceSelection(self, U"");
}
// With nothing selected this has no effect, since ReplaceSelection returns at once.
void Delete(id self, SEL, id) {
  ReplaceSelection(self, U"");
}
// Drops the selection. The clamp lets MoveRight ask for one past the end.
void MoveTo(id self, size_t location) {
  Editor(self).selection = NSMakeRange(std::min(location, Editor(self).text.size()), 0);
  Redraw(self);
}
void MoveLeft(id self, SEL, id) {
  const NSRange sel = Editor(self).selection;
  // A selection collapses to its start without a further step; a bare caret moves one back and
  // stops at 0.
  MoveTo(self, sel.length ? sel.location : (sel.location ? sel.location - 1 : 0));
}
void MoveRight(id self, SEL, id) {
  const NSRange sel = Editor(self).selection;
  MoveTo(self, sel.length ? sel.location + sel.length : sel.location + 1);
}
void MoveToBeginning(id self, SEL, id) {
  MoveTo(self, 0);
}
void MoveToEnd(id self, SEL, id) {
  MoveTo(self, Editor(self).text.size());
}
void SelectAll(id self, SEL, id) {
  SetSelectedRange(self, nullptr, NSMakeRange(0, Editor(self).text.size()));
}

id GeneralPasteboard() {
  return objc::Send<id>(pf::appkit::PasteboardClass(), Sel("generalPasteboard"));
}
CFStringRef PlainTextType() {
  // Made once and kept for good, so it is not released by Copy or Paste.
  static CFStringRef type =
      CFStringCreateWithCString(nullptr, "public.utf8-plain-text", kCFStringEncodingUTF8);
  return type;
}
void Copy(id self, SEL, id) {
  EditorData& data = Editor(self);
  if (data.selection.length == 0) return;
  id board = GeneralPasteboard();
  CFStringRef text = CFStringCreateWithCString(
      nullptr, Encode(data.text.substr(data.selection.location, data.selection.length)).c_str(),
      kCFStringEncodingUTF8);
  objc::Send<NSInteger>(board, Sel("clearContents"));
  objc::Send<BOOL, CFStringRef, CFStringRef>(board, Sel("setString:forType:"), text, PlainTextType());
  CFRelease(text);
}
void Cut(id self, SEL, id sender) {
  // Leaves the pasteboard alone when nothing is selected. Copy has to come before the replacement,
  // as it reads the selection.
  if (Editor(self).selection.length == 0) return;
  Copy(self, nullptr, sender);
  ReplaceSelection(self, U"");
}
void Paste(id self, SEL, id) {
  CFStringRef text =
      objc::Send<CFStringRef, CFStringRef>(GeneralPasteboard(), Sel("stringForType:"), PlainTextType());
  if (!text) return;
  // One line: line breaks become spaces.
  std::u32string line = Decode(Text(text));
  // A CR LF pair becomes two spaces, one for each character.
  std::replace_if(
      line.begin(), line.end(), [](char32_t c) { return c == U'\n' || c == U'\r'; }, U' ');
  ReplaceSelection(self, line);
}

// Ends the session for Return, Enter, Tab or Back-tab (the editor stays in place).
void EndSession(id self) {
  // Sent even when nothing was typed, and while the delegate is still set: the field fetches the
  // final text through CurrentEditor, which checks that pointer.
  TellDelegate(self, "textDidEndEditing:", "NSTextDidEndEditingNotification");
  Editor(self).began = false;
}
void InsertNewline(id self, SEL, id) {
  if (!Editor(self).fieldEditor) {
    ReplaceSelection(self, U"\n");
    return;
  }
  // Taken before the session ends, because an end-of-editing handler may abort the editing and
  // clear the delegate.
  id field = Editor(self).delegate;
  EndSession(self);
  // The editor stays, with its text selected, so typing after Return replaces the value.
  SelectAll(self, nullptr, nullptr);
  // The delegate may be of another class without an action or target; just text fields send one.
  if (field && objc::Send<BOOL, Class>(field, Sel("isKindOfClass:"), pf::appkit::TextFieldClass())) {
    // Sent after the end notice, by which time the field's value holds the typed text.
    SEL action = objc::Send<SEL>(field, Sel("action"));
    if (action)
      objc::Send<BOOL, SEL, id, id>(objc::Send<id>(objc_getClass("NSApplication"), Sel("sharedApplication")),
                                    Sel("sendAction:to:from:"), action, objc::Send<id>(field, Sel("target")),
                                    field);
  }
}
void MoveKeyView(id self, bool forwards) {
  // Fetched first, because handlers of the end notice can take the editor out of its window.
  id window = objc::Send<id>(self, Sel("window"));
  EndSession(self);
  if (window)
    objc::Send<void, id>(window, Sel(forwards ? "selectNextKeyView:" : "selectPreviousKeyView:"), self);
}
void InsertTab(id self, SEL, id) {
  if (Editor(self).fieldEditor)
    MoveKeyView(self, true);
  else
    ReplaceSelection(self, U"\t");
}
void InsertBacktab(id self, SEL, id) {
  if (Editor(self).fieldEditor) MoveKeyView(self, false);
}

void EditorKeyDown(id self, SEL cmd, id event) {
  const auto flags = objc::Send<NSEventModifierFlags>(event, Sel("modifierFlags"));
  const std::u32string chars = Decode(Text(objc::Send<CFStringRef>(event, Sel("characters"))));
  // Events that carry no characters go up the same way as shortcuts.
  if ((flags & (NSEventModifierFlagCommand | NSEventModifierFlagControl)) || chars.empty()) {
    // Menu keys: not the editor's (a menu would take them).
    objc_super super = {self, pf::appkit::ViewClass()};
    objc::SendSuper<void, id>(&super, cmd, event);
    return;
  }
  const char* command = nullptr;
  // The first character alone selects a command; when it matches, the rest of the event's text is
  // dropped.
  switch (chars[0]) {
    case 13:
    case 3:
      command = "insertNewline:";
      break;
    case 9:
      command = "insertTab:";
      break;
    case 25:
      command = "insertBacktab:";
      break;
    case 8:
    case 127:
      command = "deleteBackward:";
      break;
    case NSDeleteFunctionKey:
      command = "deleteForward:";
      break;
    case NSLeftArrowFunctionKey:
      command = "moveLeft:";
      break;
    case NSRightArrowFunctionKey:
      command = "moveRight:";
      break;
    case NSHomeFunctionKey:
    case NSUpArrowFunctionKey:
      command = "moveToBeginningOfLine:";
      break;
    case NSEndFunctionKey:
    case NSDownArrowFunctionKey:
      command = "moveToEndOfLine:";
      break;
    case 27:
      command = "cancelOperation:";
      break;
    default:
      break;
  }
  if (command) {
    // Sent as a message and not called directly, so a subclass can override a single command.
    objc::Send<void, id>(self, Sel(command), self);
    return;
  }
  std::u32string printable;
  for (char32_t c : chars)
    if (c >= 0x20 && c != 0x7F && (c < 0xF700 || c > 0xF8FF)) printable.push_back(c);
  if (!printable.empty()) ReplaceSelection(self, printable);
}
void EditorCancel(id self, SEL cmd, id sender) {
  // Escape goes on (a window or dialog may close on it).
  objc_super super = {self, pf::appkit::ViewClass()};
  objc::SendSuper<void, id>(&super, cmd, sender);
}

// Distance from the start of the text to the boundary before index, without the scroll, which
// callers subtract. The font must be selected into cr first, as widths depend on it.
double CaretX(id self, cairo_t* cr, size_t index) {
  EditorData& data = Editor(self);
  return pf::appkit::internal::TextWidth(cr, Encode(data.text.substr(0, std::min(index, data.text.size()))));
}
// Null when the delegate is not a text field; such an editor is drawn without a font of its own
// choosing.
CTFontRef FontOfDelegate(id self) {
  id field = Editor(self).delegate;
  if (field && objc::Send<BOOL, Class>(field, Sel("isKindOfClass:"), pf::appkit::TextFieldClass()))
    return objc::Send<CTFontRef>(field, Sel("font"));
  return nullptr;
}

void EditorMouseDown(id self, SEL, id event) {
  EditorData& data = Editor(self);
  const NSPoint point = objc::Send<NSPoint, NSPoint, id>(
      self, Sel("convertPoint:fromView:"), objc::Send<NSPoint>(event, Sel("locationInWindow")), nullptr);
  if (objc::Send<NSInteger>(event, Sel("clickCount")) >= 2) {
    SelectAll(self, nullptr, nullptr);
    return;
  }
  // The insertion point goes to the character boundary nearest the click.
  cairo_t* cr = pf::appkit::internal::MeasuringCairo();
  // Has to be the font that EditorDrawRect uses, or clicks would land beside the characters on
  // screen.
  pf::appkit::internal::SetCairoFont(cr, FontOfDelegate(self));
  // From view to text coordinates, using the scroll that the last drawing settled on.
  const double x = point.x + data.scroll;
  size_t best = 0;
  double bestDistance = 1e300;
  // Includes the position after the last character. With boundaries at 0, 8 and 16, a click at 11
  // has distances 11, 3 and 5 and picks index 1; on a tie the earlier one wins.
  for (size_t i = 0; i <= data.text.size(); ++i) {
    const double distance = std::abs(CaretX(self, cr, i) - x);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  cairo_destroy(cr);
  MoveTo(self, best);
}

void EditorDrawRect(id self, SEL, NSRect) {
  cairo_t* cr = pf::appkit::internal::BeginCairo(self);
  if (!cr) return;
  EditorData& data = Editor(self);
  const NSRect bounds = objc::Send<NSRect>(self, Sel("bounds"));
  id field = data.delegate;
  const bool isField =
      field && objc::Send<BOOL, Class>(field, Sel("isKindOfClass:"), pf::appkit::TextFieldClass());
  pf::appkit::internal::SetCairoFont(cr, FontOfDelegate(self));
  // Keep the insertion point visible: the text scrolls sideways.
  const double caret = CaretX(self, cr, data.selection.location + data.selection.length);
  // One point is kept free for the caret itself.
  const double room = bounds.size.width - 1;
  // With room 100 and the caret at 130, an unscrolled text moves by 30 and the caret shows at 100.
  // The next line handles a caret left of the view, which then shows at 0.
  if (caret - data.scroll > room) data.scroll = caret - room;
  if (caret - data.scroll < 0) data.scroll = caret;
  cairo_rectangle(cr, 0, 0, bounds.size.width, bounds.size.height);
  // Scrolled text would otherwise run over the field's border.
  cairo_clip(cr);
  const double baseline = Baseline(cr, bounds.size.height);
  if (data.selection.length) {
    // The caret value is the end of the selection, so the highlight spans from here to there. It
    // is painted before the text, which stays readable on top.
    const double x0 = CaretX(self, cr, data.selection.location) - data.scroll;
    cairo_set_source_rgb(cr, 0.70, 0.84, 1.0);
    cairo_rectangle(cr, x0, 0, caret - data.scroll - x0, bounds.size.height);
    cairo_fill(cr);
  }
  SetColor(cr, isField ? objc::Send<id>(field, Sel("textColor")) : nullptr, 0, 0, 0);
  cairo_move_to(cr, -data.scroll, baseline);
  cairo_show_text(cr, Encode(data.text).c_str());
  // The caret appears only without a selection.
  if (!data.selection.length) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, caret - data.scroll, 1, 1, bounds.size.height - 2);
    cairo_fill(cr);
  }
  pf::appkit::internal::EndCairo(cr);
}

// Leaving the first responder ends the session and the editor leaves the field.
BOOL EditorResign(id self, SEL) {
  EditorData& data = Editor(self);
  if (data.fieldEditor && data.delegate) {
    // Removal from the superview may drop the last reference, and self is still used below.
    objc::Send<id>(self, Sel("retain"));
    // Must precede clearing the delegate, or the field would not receive the end notice and the
    // final text.
    EndSession(self);
    // Frees the editor for the next field; from here on CurrentEditor answers nil for the old one.
    Editor(self).delegate = nullptr;
    objc::Send<void>(self, Sel("removeFromSuperview"));
    objc::Send<void>(self, Sel("release"));
  }
  return YES;
}

void EditorDealloc(id self, SEL) {
  delete &Editor(self);
  *reinterpret_cast<EditorData**>(reinterpret_cast<char*>(self) + gEditorOffset) = nullptr;
  pf::foundation::DeallocSuper(self, pf::appkit::TextViewClass());
}

// ---- NSTextField --------------------------------------------------------------

struct FieldData {
  // Brought up to date from the editor on each change notice, at the end of editing and when the
  // string value is read.
  std::string value;
  bool editable = true;
  bool selectable = true;
  bool enabled = true;
  bool bordered = false;
  bool bezeled = true;
  bool drawsBackground = true;
  id textColor = nullptr;        // retained
  id backgroundColor = nullptr;  // retained
  // Null until set or asked for; Font then creates the system font and stores it here.
  CTFontRef font = nullptr;      // retained
  id delegate = nullptr;         // not retained
  id target = nullptr;           // not retained
  SEL action = nullptr;
  id cell = nullptr;  // retained
  OwnedString shown;  // what -stringValue last returned
};
ptrdiff_t gFieldOffset = 0;

FieldData& Field(id self) {
  auto*& data = *reinterpret_cast<FieldData**>(reinterpret_cast<char*>(self) + gFieldOffset);
  if (!data) data = new FieldData;
  return *data;
}

// The window's field editor while it edits this field, else nil.
id CurrentEditor(id self, SEL) {
  id window = objc::Send<id>(self, Sel("window"));
  // NO asks for an existing editor without making one. The window shares it between fields, so the
  // delegate check is needed to tell whose text it holds.
  id editor = window ? objc::Send<id, BOOL, id>(window, Sel("fieldEditor:forObject:"), NO, self) : nullptr;
  return editor && Editor(editor).delegate == self ? editor : nullptr;
}

CFStringRef StringValue(id self, SEL) {
  FieldData& data = Field(self);
  // During editing the editor has the newer text, so it is fetched first. The result belongs to
  // the field and lasts until the next call or the field's dealloc.
  if (id editor = CurrentEditor(self, nullptr)) data.value = Encode(Editor(editor).text);
  data.shown.Set(data.value);
  return data.shown.string;
}
void SetStringValue(id self, SEL, CFStringRef string) {
  Field(self).value = Text(string);
  // Without this an ongoing edit would keep its old text and write it back over the new value.
  if (id editor = CurrentEditor(self, nullptr)) EditorSetString(editor, nullptr, string);
  Redraw(self);
}

id InitField(id self, SEL, NSRect frame) {
  objc_super super = {self, pf::appkit::ViewClass()};
  self = objc::SendSuper<id, NSRect>(&super, Sel("initWithFrame:"), frame);
  if (!self) return nullptr;
  // alloc and init give an owned reference, which FieldDealloc releases.
  Field(self).cell =
      objc::Send<id>(objc::Send<id>(pf::appkit::TextFieldCellClass(), Sel("alloc")), Sel("init"));
  return self;
}

// Defines a getter and a setter that redraws, for flags with no further effect on change.
// SetEnabled is written out because it also ends editing.
#define PF_FLAG(Getter, Setter, member)   \
  BOOL Getter(id self, SEL) {             \
    return Field(self).member ? YES : NO; \
  }                                       \
  void Setter(id self, SEL, BOOL flag) {  \
    Field(self).member = flag != NO;      \
    Redraw(self);                         \
  }
PF_FLAG(IsEditable, SetEditable, editable)
PF_FLAG(IsSelectable, SetSelectable, selectable)
PF_FLAG(IsBordered, SetBordered, bordered)
PF_FLAG(IsBezeled, SetBezeled, bezeled)
PF_FLAG(DrawsBackground, SetDrawsBackground, drawsBackground)
#undef PF_FLAG

BOOL IsEnabled(id self, SEL) {
  return Field(self).enabled ? YES : NO;
}
void SetEnabled(id self, SEL, BOOL flag) {
  Field(self).enabled = flag != NO;
  if (!flag) objc::Send<void>(self, Sel("abortEditing"));
  Redraw(self);
}

void Keep(id& slot, id value) {
  // Retained before the old value is released, so storing the same object again cannot free it.
  objc::Send<id>(value, Sel("retain"));
  objc::Send<void>(slot, Sel("release"));
  slot = value;
}
id TextColor(id self, SEL) {
  return Field(self).textColor;
}
void SetTextColor(id self, SEL, id color) {
  Keep(Field(self).textColor, color);
  Redraw(self);
  // The editor draws with the field's text colour and is a separate view, so it needs its own
  // redraw.
  if (id editor = CurrentEditor(self, nullptr)) Redraw(editor);
}
id BackgroundColor(id self, SEL) {
  return Field(self).backgroundColor;
}
void SetBackgroundColor(id self, SEL, id color) {
  Keep(Field(self).backgroundColor, color);
  Redraw(self);
}
CTFontRef Font(id self, SEL) {
  // The field keeps the font, so callers borrow it and must not release it.
  FieldData& data = Field(self);
  if (!data.font) data.font = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 0, nullptr);
  return data.font;
}
void SetFont(id self, SEL, CTFontRef font) {
  FieldData& data = Field(self);
  // Same order as in Keep, for a Core Foundation object, which is checked for null. A null font
  // brings the system font back at the next request.
  if (font) CFRetain(font);
  if (data.font) CFRelease(data.font);
  data.font = font;
  Redraw(self);
}
id FieldDelegate(id self, SEL) {
  return Field(self).delegate;
}
// The delegate hears the field's editing notifications as an observer, as its
// -controlText... methods.
void SetFieldDelegate(id self, SEL, id delegate) {
  FieldData& data = Field(self);
  id center = objc::Send<id>(pf::foundation::NotificationCenterClass(), Sel("defaultCenter"));
  // Pairs each notification with the delegate method that receives it.
  static const char* const kNames[3][2] = {
      {"NSControlTextDidBeginEditingNotification", "controlTextDidBeginEditing:"},
      {"NSControlTextDidChangeNotification", "controlTextDidChange:"},
      {"NSControlTextDidEndEditingNotification", "controlTextDidEndEditing:"}};
  for (const auto& entry : kNames) {
    CFStringRef name = CFStringCreateWithCString(nullptr, entry[0], kCFStringEncodingUTF8);
    // Done for all three names, whichever of them the old delegate had been registered for.
    if (data.delegate)
      objc::Send<void, id, CFStringRef, id>(center, Sel("removeObserver:name:object:"), data.delegate, name,
                                            self);
    // Methods are looked up now, not when a notification arrives. Passing self as the object
    // limits the notices to this field.
    if (delegate && objc::Send<BOOL, SEL>(delegate, Sel("respondsToSelector:"), Sel(entry[1])))
      objc::Send<void, id, SEL, CFStringRef, id>(center, Sel("addObserver:selector:name:object:"), delegate,
                                                 Sel(entry[1]), name, self);
    CFRelease(name);
  }
  data.delegate = delegate;
}
id Target(id self, SEL) {
  return Field(self).target;
}
void SetTarget(id self, SEL, id target) {
  Field(self).target = target;
}
SEL Action(id self, SEL) {
  return Field(self).action;
}
void SetAction(id self, SEL, SEL action) {
  Field(self).action = action;
}
id CellOf(id self, SEL) {
  return Field(self).cell;
}
BOOL FieldAcceptsFirstResponder(id self, SEL) {
  const FieldData& data = Field(self);
  // A field that can be selected but not edited still takes focus; a disabled one does not.
  return data.enabled && (data.editable || data.selectable) ? YES : NO;
}
BOOL IsFlipped(id, SEL) {
  return YES;
}

// Lays the window's field editor over the field and makes it the first responder.
void SelectText(id self, SEL, id) {
  id window = objc::Send<id>(self, Sel("window"));
  if (!window || !FieldAcceptsFirstResponder(self, nullptr)) return;
  id editor = CurrentEditor(self, nullptr);
  if (!editor) {
    // YES lets the window create its editor if there is none yet.
    editor = objc::Send<id, BOOL, id>(window, Sel("fieldEditor:forObject:"), YES, self);
    if (!editor) return;
    // The editor still serves another field. Giving focus to the window makes it resign, so that
    // field receives its final text and end notice before the text is replaced below.
    if (Editor(editor).delegate) objc::Send<BOOL, id>(window, Sel("makeFirstResponder:"), window);
    EditorData& data = Editor(editor);
    data.text = Decode(Field(self).value);
    data.began = false;
    data.scroll = 0;
    // Set after the resignation above, which clears it, and before focus moves, so CurrentEditor
    // recognises this field.
    data.delegate = self;
    const NSRect bounds = objc::Send<NSRect>(self, Sel("bounds"));
    // A field of 100 by 22 gives the editor origin (3, 1) and size 94 by 20; tiny fields stop at
    // 0. FieldSetFrame repeats this layout and has to match it.
    objc::Send<void, NSRect>(editor, Sel("setFrame:"),
                             NSMakeRect(kInsetX, 1, std::max(0.0, bounds.size.width - 2 * kInsetX),
                                        std::max(0.0, bounds.size.height - 2)));
    objc::Send<void, id>(self, Sel("addSubview:"), editor);
  }
  SelectAll(editor, nullptr, nullptr);
  if (objc::Send<id>(window, Sel("firstResponder")) != editor)
    objc::Send<BOOL, id>(window, Sel("makeFirstResponder:"), editor);
  Redraw(self);
}
BOOL FieldBecomeFirstResponder(id self, SEL) {
  // Focus passes on to the editor for editable fields; one that is merely selectable keeps it.
  if (Field(self).editable) SelectText(self, nullptr, nullptr);
  return YES;
}
void AbortEditing(id self, SEL) {
  id editor = CurrentEditor(self, nullptr);
  if (!editor) return;
  // Cleared first, so that EditorResign finds no delegate and sends no end notice. The field's
  // value stays as the last change notice left it.
  Editor(editor).delegate = nullptr;
  id window = objc::Send<id>(self, Sel("window"));
  // Focus goes to the window before the editor leaves, so the first responder is not a view that
  // has been taken out.
  if (window && objc::Send<id>(window, Sel("firstResponder")) == editor)
    objc::Send<BOOL, id>(window, Sel("makeFirstResponder:"), window);
  objc::Send<void>(editor, Sel("removeFromSuperview"));
  Redraw(self);
}

// The field is the notification's object, which the observers added by SetFieldDelegate filter on.
void Post(id self, const char* name) {
  pf::foundation::PostNotification(name, self);
}
// The editor's delegate methods: the field keeps the text and tells its
// delegate.
void FieldTextDidBegin(id self, SEL, id) {
  Post(self, "NSControlTextDidBeginEditingNotification");
}
void FieldTextDidChange(id self, SEL, id) {
  // Stored before posting, so that an observer reads the new text.
  if (id editor = CurrentEditor(self, nullptr)) Field(self).value = Encode(Editor(editor).text);
  Post(self, "NSControlTextDidChangeNotification");
}
void FieldTextDidEnd(id self, SEL, id) {
  // The editor still points to this field here, because EndSession runs before EditorResign clears
  // the delegate.
  if (id editor = CurrentEditor(self, nullptr)) Field(self).value = Encode(Editor(editor).text);
  Post(self, "NSControlTextDidEndEditingNotification");
  Redraw(self);
}
BOOL FieldTextShouldBegin(id, SEL, id) {
  return YES;
}

void FieldMouseDown(id self, SEL cmd, id event) {
  // A click on the margin around the editor reaches the field; passing it on places the caret as a
  // click in the text would.
  if (id editor = CurrentEditor(self, nullptr)) {
    objc::Send<void, id>(editor, cmd, event);
    return;
  }
  objc_super super = {self, pf::appkit::ViewClass()};
  objc::SendSuper<void, id>(&super, cmd, event);
}

void FieldSetFrame(id self, SEL cmd, NSRect frame) {
  objc_super super = {self, pf::appkit::ViewClass()};
  objc::SendSuper<void, NSRect>(&super, cmd, frame);
  // The editor does not follow by itself, so it is laid out again from the new size.
  if (id editor = CurrentEditor(self, nullptr))
    objc::Send<void, NSRect>(editor, Sel("setFrame:"),
                             NSMakeRect(kInsetX, 1, std::max(0.0, frame.size.width - 2 * kInsetX),
                                        std::max(0.0, frame.size.height - 2)));
}

void FieldDrawRect(id self, SEL, NSRect) {
  cairo_t* cr = pf::appkit::internal::BeginCairo(self);
  if (!cr) return;
  FieldData& data = Field(self);
  const NSRect bounds = objc::Send<NSRect>(self, Sel("bounds"));
  const double w = bounds.size.width, h = bounds.size.height;
  if (data.drawsBackground) {
    SetColor(cr, data.backgroundColor, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
  }
  if (data.bordered || data.bezeled) {
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
    cairo_stroke(cr);
  }
  // During editing the editor, a subview, shows the text; drawing it here as well would show it
  // twice.
  if (!CurrentEditor(self, nullptr)) {
    cairo_rectangle(cr, kInsetX, 0, std::max(0.0, w - 2 * kInsetX), h);
    cairo_clip(cr);
    pf::appkit::internal::SetCairoFont(cr, data.font);
    // A disabled field is grey whatever its text colour.
    if (data.enabled)
      SetColor(cr, data.textColor, 0, 0, 0);
    else
      cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    // Matches the editor, which sits 1 point down and is 2 shorter: for h 22, ascent 11 and
    // descent 3 the baseline is 1 + 14 = 15 either way.
    cairo_move_to(cr, kInsetX, 1 + Baseline(cr, h - 2));
    cairo_show_text(cr, data.value.c_str());
  }
  pf::appkit::internal::EndCairo(cr);
}

void FieldDealloc(id self, SEL) {
  // Unregisters the delegate from the notification centre, which would otherwise go on observing
  // for a dead field. This and the abort read the field's data, so both precede the delete.
  SetFieldDelegate(self, nullptr, nullptr);
  AbortEditing(self, nullptr);
  FieldData* data = &Field(self);
  objc::Send<void>(data->textColor, Sel("release"));
  objc::Send<void>(data->backgroundColor, Sel("release"));
  objc::Send<void>(data->cell, Sel("release"));
  if (data->font) CFRelease(data->font);
  delete data;
  *reinterpret_cast<FieldData**>(reinterpret_cast<char*>(self) + gFieldOffset) = nullptr;
  pf::foundation::DeallocSuper(self, pf::appkit::TextFieldClass());
}

// The type encoding of a rectangle for method signatures. It is a string built at start-up, so the
// class functions below must first run after static initialisation.
const std::string kRect = "{CGRect={CGPoint=dd}{CGSize=dd}}";

}  // namespace

namespace pf::appkit {

// As with the other classes here, the first call builds and registers it and stores the ivar
// offset that Cell needs.
Class TextFieldCellClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSTextFieldCell", 0);
    class_addIvar(c, "pf_cellData", sizeof(void*), 3, "^v");
    Add(c, "isScrollable", CellIsScrollable, "c@:");
    Add(c, "setScrollable:", CellSetScrollable, "v@:c");
    Add(c, "wraps", CellWraps, "c@:");
    Add(c, "setWraps:", CellSetWraps, "v@:c");
    Add(c, "dealloc", CellDealloc, "v@:");
    objc_registerClassPair(c);
    gCellOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_cellData"));
    return c;
  }();
  return cls;
}

Class TextViewClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(ViewClass(), "NSTextView", 0);
    class_addIvar(c, "pf_textViewData", sizeof(void*), 3, "^v");
    Add(c, "string", EditorString, "@@:");
    Add(c, "setString:", EditorSetString, "v@:@");
    // Two unsigned 64-bit numbers, the location and the length.
    Add(c, "selectedRange", SelectedRange, "{_NSRange=QQ}@:");
    Add(c, "setSelectedRange:", SetSelectedRange, "v@:{_NSRange=QQ}");
    Add(c, "isFieldEditor", IsFieldEditor, "c@:");
    Add(c, "setFieldEditor:", SetFieldEditor, "v@:c");
    Add(c, "delegate", EditorDelegate, "@@:");
    Add(c, "setDelegate:", EditorSetDelegate, "v@:@");
    Add(c, "isFlipped", Yes, "c@:");
    Add(c, "acceptsFirstResponder", Yes, "c@:");
    Add(c, "resignFirstResponder", EditorResign, "c@:");
    Add(c, "insertText:", InsertText, "v@:@");
    // The command names from here on must match the strings in EditorKeyDown, which sends them by
    // name.
    Add(c, "deleteBackward:", DeleteBackward, "v@:@");
    Add(c, "deleteForward:", DeleteForward, "v@:@");
    Add(c, "delete:", Delete, "v@:@");
    Add(c, "moveLeft:", MoveLeft, "v@:@");
    Add(c, "moveRight:", MoveRight, "v@:@");
    // The text is treated as a single line, so this goes to its very start and the next one to its
    // very end.
    Add(c, "moveToBeginningOfLine:", MoveToBeginning, "v@:@");
    Add(c, "moveToEndOfLine:", MoveToEnd, "v@:@");
    Add(c, "insertNewline:", InsertNewline, "v@:@");
    Add(c, "insertTab:", InsertTab, "v@:@");
    Add(c, "insertBacktab:", InsertBacktab, "v@:@");
    Add(c, "selectAll:", SelectAll, "v@:@");
    Add(c, "cut:", Cut, "v@:@");
    Add(c, "copy:", Copy, "v@:@");
    Add(c, "paste:", Paste, "v@:@");
    Add(c, "keyDown:", EditorKeyDown, "v@:@");
    Add(c, "cancelOperation:", EditorCancel, "v@:@");
    Add(c, "mouseDown:", EditorMouseDown, "v@:@");
    Add(c, "drawRect:", EditorDrawRect, ("v@:" + kRect).c_str());
    Add(c, "dealloc", EditorDealloc, "v@:");
    objc_registerClassPair(c);
    gEditorOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_textViewData"));
    return c;
  }();
  return cls;
}

Class TextFieldClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(ViewClass(), "NSTextField", 0);
    class_addIvar(c, "pf_textFieldData", sizeof(void*), 3, "^v");
    Add(c, "initWithFrame:", InitField, ("@@:" + kRect).c_str());
    Add(c, "stringValue", StringValue, "@@:");
    Add(c, "setStringValue:", SetStringValue, "v@:@");
    Add(c, "isEditable", IsEditable, "c@:");
    Add(c, "setEditable:", SetEditable, "v@:c");
    Add(c, "isSelectable", IsSelectable, "c@:");
    Add(c, "setSelectable:", SetSelectable, "v@:c");
    Add(c, "isEnabled", IsEnabled, "c@:");
    Add(c, "setEnabled:", SetEnabled, "v@:c");
    Add(c, "isBordered", IsBordered, "c@:");
    Add(c, "setBordered:", SetBordered, "v@:c");
    Add(c, "isBezeled", IsBezeled, "c@:");
    Add(c, "setBezeled:", SetBezeled, "v@:c");
    Add(c, "drawsBackground", DrawsBackground, "c@:");
    Add(c, "setDrawsBackground:", SetDrawsBackground, "v@:c");
    Add(c, "textColor", TextColor, "@@:");
    Add(c, "setTextColor:", SetTextColor, "v@:@");
    Add(c, "backgroundColor", BackgroundColor, "@@:");
    Add(c, "setBackgroundColor:", SetBackgroundColor, "v@:@");
    // The font is a Core Foundation reference, encoded as a plain pointer and not as an object.
    Add(c, "font", Font, "^v@:");
    Add(c, "setFont:", SetFont, "v@:^v");
    Add(c, "delegate", FieldDelegate, "@@:");
    Add(c, "setDelegate:", SetFieldDelegate, "v@:@");
    Add(c, "target", Target, "@@:");
    Add(c, "setTarget:", SetTarget, "v@:@");
    Add(c, "action", Action, ":@:");
    Add(c, "setAction:", SetAction, "v@::");
    Add(c, "cell", CellOf, "@@:");
    Add(c, "currentEditor", CurrentEditor, "@@:");
    Add(c, "selectText:", SelectText, "v@:@");
    Add(c, "abortEditing", AbortEditing, "v@:");
    Add(c, "isFlipped", IsFlipped, "c@:");
    Add(c, "acceptsFirstResponder", FieldAcceptsFirstResponder, "c@:");
    Add(c, "becomeFirstResponder", FieldBecomeFirstResponder, "c@:");
    Add(c, "textShouldBeginEditing:", FieldTextShouldBegin, "c@:@");
    // TellDelegate sends these three names and checks for them first; without the entry the field
    // would miss the editor's notices.
    Add(c, "textDidBeginEditing:", FieldTextDidBegin, "v@:@");
    Add(c, "textDidChange:", FieldTextDidChange, "v@:@");
    Add(c, "textDidEndEditing:", FieldTextDidEnd, "v@:@");
    Add(c, "mouseDown:", FieldMouseDown, "v@:@");
    Add(c, "setFrame:", FieldSetFrame, ("v@:" + kRect).c_str());
    Add(c, "drawRect:", FieldDrawRect, ("v@:" + kRect).c_str());
    Add(c, "dealloc", FieldDealloc, "v@:");
    objc_registerClassPair(c);
    gFieldOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_textFieldData"));
    return c;
  }();
  return cls;
}

}  // namespace pf::appkit
