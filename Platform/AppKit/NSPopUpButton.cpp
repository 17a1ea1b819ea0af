/*
 * Builds NSPopUpButton as a run-time subclass of the button class, whose menu, selection and
 * pull-down mode live in a cell that Cell() makes on first use. Most methods forward to that cell
 * or its menu, and those that may alter what is shown then mark the button for display. Mouse
 * presses, Space and the vertical arrows all end in PerformClick, which has the cell open the menu
 * over the button. Drawing and the titles read the selection back from the cell, so the button
 * holds no copy that could go stale.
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

// Where the cell pointer lies in an instance; set once PopUpButtonClass has registered the class.
ptrdiff_t gCellOffset = 0;

// The pop-up button's cell, which holds its menu and selection; made with an
// empty menu on first use.
id Cell(id self) {
  id& cell = *reinterpret_cast<id*>(reinterpret_cast<char*>(self) + gCellOffset);
  // Instances start out zeroed, so null means not made yet. This way the button works whichever
  // initializer was used.
  if (!cell) {
    CFStringRef empty = CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    cell = objc::Send<id, CFStringRef, BOOL>(objc::Send<id>(pf::appkit::PopUpButtonCellClass(), Sel("alloc")),
                                             Sel("initTextCell:pullsDown:"), empty, NO);
    id menu = objc::Send<id, CFStringRef>(objc::Send<id>(pf::appkit::MenuClass(), Sel("alloc")),
                                          Sel("initWithTitle:"), empty);
    objc::Send<void, id>(cell, Sel("setMenu:"), menu);
    // From here on the menu is reached only through the cell, so the reference from alloc is given
    // up.
    objc::Send<void>(menu, Sel("release"));
    objc::Send<void, id>(cell, Sel("setControlView:"), self);
    CFRelease(empty);
  }
  return cell;
}

// Asked of the cell each time, because setMenu: may have put another menu in.
id Menu(id self) {
  return objc::Send<id>(Cell(self), Sel("menu"));
}

void Redraw(id self) {
  objc::Send<void, BOOL>(self, Sel("setNeedsDisplay:"), YES);
}

id InitWithFramePullsDown(id self, SEL, NSRect frame, BOOL pullsDown) {
  self = objc::Send<id, NSRect>(self, Sel("initWithFrame:"), frame);
  // This is normally the first use of the cell. It is made with pull-down off, and the caller's
  // choice is set on it here.
  objc::Send<void, BOOL>(Cell(self), Sel("setPullsDown:"), pullsDown);
  return self;
}
BOOL PullsDown(id self, SEL) {
  return objc::Send<BOOL>(Cell(self), Sel("pullsDown"));
}
void SetPullsDown(id self, SEL, BOOL on) {
  objc::Send<void, BOOL>(Cell(self), Sel("setPullsDown:"), on);
}
BOOL AutoenablesItems(id self, SEL) {
  return objc::Send<BOOL>(Cell(self), Sel("autoenablesItems"));
}
void SetAutoenablesItems(id self, SEL, BOOL on) {
  objc::Send<void, BOOL>(Cell(self), Sel("setAutoenablesItems:"), on);
}
id MenuMethod(id self, SEL) {
  return Menu(self);
}
void SetMenu(id self, SEL, id menu) {
  objc::Send<void, id>(Cell(self), Sel("setMenu:"), menu);
  // Another menu can mean another selected title, which is what the button draws.
  Redraw(self);
}
NSInteger NumberOfItems(id self, SEL) {
  return objc::Send<NSInteger>(Menu(self), Sel("numberOfItems"));
}
id ItemAtIndex(id self, SEL, NSInteger index) {
  return objc::Send<id, NSInteger>(Menu(self), Sel("itemAtIndex:"), index);
}
id LastItem(id self, SEL) {
  return ItemAtIndex(self, nullptr, NumberOfItems(self, nullptr) - 1);
}
NSInteger IndexOfItem(id self, SEL, id item) {
  return objc::Send<NSInteger, id>(Menu(self), Sel("indexOfItem:"), item);
}
void SelectItemAtIndex(id self, SEL, NSInteger index) {
  objc::Send<void, NSInteger>(Cell(self), Sel("selectItemAtIndex:"), index);
  Redraw(self);
}
id SelectedItem(id self, SEL) {
  return objc::Send<id>(Cell(self), Sel("selectedItem"));
}
NSInteger IndexOfSelectedItem(id self, SEL) {
  return objc::Send<NSInteger>(Cell(self), Sel("indexOfSelectedItem"));
}
CFStringRef TitleOfSelectedItem(id self, SEL) {
  // Made once and kept, so that with nothing selected callers still get a string, and one they
  // need not release.
  static CFStringRef empty = CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
  id item = SelectedItem(self, nullptr);
  return item ? objc::Send<CFStringRef>(item, Sel("title")) : empty;
}
void InsertItemWithTitle(id self, SEL, CFStringRef title, NSInteger index) {
  CFStringRef empty = CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
  id item = objc::Send<id, CFStringRef, SEL, CFStringRef>(
      objc::Send<id>(pf::appkit::MenuItemClass(), Sel("alloc")), Sel("initWithTitle:action:keyEquivalent:"),
      title, nullptr, empty);
  CFRelease(empty);
  // Must be read before the insertion, after which the count is never 0.
  const bool first = NumberOfItems(self, nullptr) == 0;
  objc::Send<void, id, NSInteger>(Menu(self), Sel("insertItem:atIndex:"), item, index);
  // The menu holds the item now; this drops the reference from alloc.
  objc::Send<void>(item, Sel("release"));
  // The first item put into an empty menu becomes the selection: adding A and then B selects index
  // 0 when A arrives, and B's arrival sends no selection.
  if (first) SelectItemAtIndex(self, nullptr, 0);
  Redraw(self);
}
void AddItemWithTitle(id self, SEL, CFStringRef title) {
  // The count is the index just past the last item, so the new one is appended.
  InsertItemWithTitle(self, nullptr, title, NumberOfItems(self, nullptr));
}
void RemoveItemAtIndex(id self, SEL, NSInteger index) {
  objc::Send<void, NSInteger>(Menu(self), Sel("removeItemAtIndex:"), index);
  Redraw(self);
}
void RemoveAllItems(id self, SEL) {
  objc::Send<void>(Menu(self), Sel("removeAllItems"));
  Redraw(self);
}
void SynchronizeTitleAndSelectedItem(id self, SEL) {
  Redraw(self);  // the title drawn is always the selected item's
}
NSInteger IntegerValue(id self, SEL) {
  // As a control's value the button uses the selected index, and setIntegerValue: selects by index
  // in the same way.
  return IndexOfSelectedItem(self, nullptr);
}
void SetIntegerValue(id self, SEL, NSInteger value) {
  SelectItemAtIndex(self, nullptr, value);
}
CFStringRef Title(id self, SEL) {
  return TitleOfSelectedItem(self, nullptr);
}
id CellMethod(id self, SEL) {
  return Cell(self);
}

// Opens the menu over the button; the highlight shows while it is open.
void PerformClick(id self, SEL, id) {
  // A disabled or hidden button ignores clicks from code as well as from mouse and keys, since
  // they all come through here.
  if (!objc::Send<BOOL>(self, Sel("isEnabled")) || objc::Send<BOOL>(self, Sel("isHiddenOrHasHiddenAncestor")))
    return;
  // Choosing an item can run code that releases the button; this reference keeps self valid for
  // the lines after the menu closes.
  objc::Send<id>(self, Sel("retain"));
  objc::Send<void, BOOL>(self, Sel("highlight:"), YES);
  objc::Send<void, NSRect, id>(Cell(self), Sel("performClickWithFrame:inView:"),
                               objc::Send<NSRect>(self, Sel("bounds")), self);
  objc::Send<void, BOOL>(self, Sel("highlight:"), NO);
  Redraw(self);
  objc::Send<void>(self, Sel("release"));
}
// The menu opens on the press itself. Drags and the release are overridden to do nothing, so the
// button class's own handling of them does not run.
void MouseDown(id self, SEL, id) {
  PerformClick(self, nullptr, nullptr);
}
void Ignore(id, SEL, id) {}
// Space and the up and down arrows open the menu; Return is left to the
// window's default button.
void KeyDown(id self, SEL cmd, id event) {
  const std::string key = Text(objc::Send<CFStringRef>(event, Sel("charactersIgnoringModifiers")));
  if (key == " " || key == "\xef\x9c\x80" || key == "\xef\x9c\x81") {  // U+F700 and U+F701: up, down
    PerformClick(self, nullptr, nullptr);
    return;
  }
  // The search for the method starts at the control class, so any keyDown: of the button class in
  // between is passed over.
  objc_super super = {self, pf::appkit::ControlClass()};
  objc::SendSuper<void, id>(&super, cmd, event);
}
// Declines every key equivalent, so the button never claims a key in that pass; its own keys come
// through keyDown:.
BOOL NoKeyEquivalent(id, SEL, id) {
  return NO;
}

// Measures all the titles and not just the selected one, so the size does not change with the
// selection. A widest title of 61.3 gives 62 + 40 = 102 points, while one of 30 would give 70 and
// is raised to 80.
NSSize IntrinsicContentSize(id self, SEL) {
  CTFontRef font = pf::appkit::internal::ControlFont(self);
  double widest = 0;
  for (NSInteger i = 0, count = NumberOfItems(self, nullptr); i < count; ++i)
    widest =
        std::max(widest, pf::appkit::internal::MeasureText(
                             font, Text(objc::Send<CFStringRef>(ItemAtIndex(self, nullptr, i), Sel("title"))))
                             .width);
  return {std::max(80.0, std::ceil(widest) + 40.0), 25.0};
}

void DrawRect(id self, SEL, NSRect) {
  using namespace pf::appkit::internal;
  // Without a context there is nothing to draw on, and EndDrawing must not be reached either.
  cairo_t* cr = BeginDrawing(self);
  if (!cr) return;
  const NSRect bounds = objc::Send<NSRect>(self, Sel("bounds"));
  const bool enabled = objc::Send<BOOL>(self, Sel("isEnabled")) != NO;
  const bool highlighted = objc::Send<BOOL>(self, Sel("isHighlighted")) != NO;
  const bool square = objc::Send<NSUInteger>(self, Sel("bezelStyle")) != NSBezelStyleRounded;
  // The path lies 1 point inside the bounds, so the 1-point border, drawn half to each side of it,
  // is not cut off at the edges.
  RoundedRectPath(cr, {{1, 1}, {bounds.size.width - 2, bounds.size.height - 2}}, square ? 2 : 5);
  SetColour(cr, highlighted ? Rgb{0.78, 0.78, 0.78} : Rgb{0.99, 0.99, 0.99});
  // Keeps the path, which the stroke below uses for the border.
  cairo_fill_preserve(cr);
  SetColour(cr, kBorder);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The text starts 10 points in. At the intrinsic width of 102 a 62-point title ends at 72, clear
  // of the arrows, which begin at about 84.
  DrawText(cr, ControlFont(self), Text(TitleOfSelectedItem(self, nullptr)), 10, bounds.size.height / 2,
           enabled ? kText : kDisabledText);
  // The arrows: up and down at the centre, or one down at the bottom.
  const double x = bounds.size.width - 14, mid = bounds.size.height / 2;
  SetColour(cr, enabled ? kText : kDisabledText);
  cairo_set_line_width(cr, 1.5);
  switch (objc::Send<NSUInteger>(Cell(self), Sel("arrowPosition"))) {
    case NSPopUpArrowAtCenter:
      // The y axis points down here. For a height of 25 the middle is 12.5, so the upper arrow
      // runs from 10.5 up to its tip at 7 and the lower one from 14.5 down to 18.
      cairo_move_to(cr, x - 3.5, mid - 2);
      cairo_line_to(cr, x, mid - 5.5);
      cairo_line_to(cr, x + 3.5, mid - 2);
      cairo_move_to(cr, x - 3.5, mid + 2);
      cairo_line_to(cr, x, mid + 5.5);
      cairo_line_to(cr, x + 3.5, mid + 2);
      cairo_stroke(cr);
      break;
    case NSPopUpArrowAtBottom:
      // For a height of 25 this single arrow starts at 15 and has its tip at 19.
      cairo_move_to(cr, x - 4, bounds.size.height - 10);
      cairo_line_to(cr, x, bounds.size.height - 6);
      cairo_line_to(cr, x + 4, bounds.size.height - 10);
      cairo_stroke(cr);
      break;
    // Any other position draws no arrow.
    default:
      break;
  }
  EndDrawing(cr);
}

void Dealloc(id self, SEL) {
  // Reads the ivar directly, because Cell() would make a new cell for a button that is going away.
  id& cell = *reinterpret_cast<id*>(reinterpret_cast<char*>(self) + gCellOffset);
  if (cell) {
    // The cell may be retained elsewhere and outlive the button, so its pointer back is cleared
    // before it is let go.
    objc::Send<void, id>(cell, Sel("setControlView:"), nullptr);
    objc::Send<void>(cell, Sel("release"));
    cell = nullptr;
  }
  pf::foundation::DeallocSuper(self, pf::appkit::PopUpButtonClass());
}

}  // namespace

namespace pf::appkit {

Class PopUpButtonClass() {
  static Class cls = [] {
    // Calling ButtonClass() here makes sure the superclass exists before the subclass is
    // allocated.
    Class c = objc_allocateClassPair(ButtonClass(), "NSPopUpButton", 0);
    class_addIvar(c, "pf_popUpCell", sizeof(void*), 3, "@");
    // The type encoding of an NSRect, shared by the two methods that take one. These strings must
    // match the C++ signatures, as the runtime reports them to callers that inspect the methods.
    const std::string rect = "{CGRect={CGPoint=dd}{CGSize=dd}}";
    Add(c, "initWithFrame:pullsDown:", InitWithFramePullsDown, ("@@:" + rect + "c").c_str());
    Add(c, "pullsDown", PullsDown, "c@:");
    Add(c, "setPullsDown:", SetPullsDown, "v@:c");
    Add(c, "autoenablesItems", AutoenablesItems, "c@:");
    Add(c, "setAutoenablesItems:", SetAutoenablesItems, "v@:c");
    Add(c, "menu", MenuMethod, "@@:");
    Add(c, "setMenu:", SetMenu, "v@:@");
    Add(c, "addItemWithTitle:", AddItemWithTitle, "v@:@");
    Add(c, "insertItemWithTitle:atIndex:", InsertItemWithTitle, "v@:@q");
    Add(c, "removeItemAtIndex:", RemoveItemAtIndex, "v@:q");
    Add(c, "removeAllItems", RemoveAllItems, "v@:");
    Add(c, "numberOfItems", NumberOfItems, "q@:");
    Add(c, "itemAtIndex:", ItemAtIndex, "@@:q");
    Add(c, "lastItem", LastItem, "@@:");
    Add(c, "indexOfItem:", IndexOfItem, "q@:@");
    Add(c, "selectItemAtIndex:", SelectItemAtIndex, "v@:q");
    Add(c, "selectedItem", SelectedItem, "@@:");
    Add(c, "indexOfSelectedItem", IndexOfSelectedItem, "q@:");
    Add(c, "titleOfSelectedItem", TitleOfSelectedItem, "@@:");
    Add(c, "title", Title, "@@:");
    Add(c, "synchronizeTitleAndSelectedItem", SynchronizeTitleAndSelectedItem, "v@:");
    Add(c, "integerValue", IntegerValue, "q@:");
    Add(c, "setIntegerValue:", SetIntegerValue, "v@:q");
    Add(c, "cell", CellMethod, "@@:");
    Add(c, "performClick:", PerformClick, "v@:@");
    Add(c, "performKeyEquivalent:", NoKeyEquivalent, "c@:@");
    Add(c, "mouseDown:", MouseDown, "v@:@");
    Add(c, "mouseDragged:", Ignore, "v@:@");
    Add(c, "mouseUp:", Ignore, "v@:@");
    Add(c, "keyDown:", KeyDown, "v@:@");
    Add(c, "intrinsicContentSize", IntrinsicContentSize, "{CGSize=dd}@:");
    Add(c, "drawRect:", DrawRect, ("v@:" + rect).c_str());
    Add(c, "dealloc", Dealloc, "v@:");
    objc_registerClassPair(c);
    // Must follow the registration, which fixes the layout, and come before any instance is used.
    gCellOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_popUpCell"));
    return c;
  }();
  return cls;
}

}  // namespace pf::appkit
