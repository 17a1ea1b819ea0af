/*
 * Builds the tab view and tab item classes at run time: plain C++ functions become Objective-C
 * methods, and each instance reaches its C++ data through one pointer ivar that is filled on first
 * use. A click or an index is turned into an item and handed to SelectItem, which consults the
 * delegate and then has ShowItem swap the page view. The tab view retains its items, while an item
 * points back without retaining, so insertion, removal and dealloc have to keep both sides in
 * step. Geometry comes from ContentRect and TabExtents, which drawing and hit testing or layout
 * share.
 */
#include <Platform/AppKit/AppKitInternal.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSTabView.h>
#include <Platform/AppKit/NSView.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using pf::appkit::internal::Sel;
using pf::foundation::Add;

constexpr double kTabHeight = 24;
constexpr double kTabPadding = 12;  // on each side of a label

const std::string kRect = "{CGRect={CGPoint=dd}{CGSize=dd}}";

// ---- NSTabViewItem --------------------------------------------------------------

struct ItemData {
  id identifier = nullptr;  // retained
  std::string label;
  // Made from label when first asked for and owned here; null means there is none or the last one
  // is out of date.
  CFStringRef labelString = nullptr;
  id view = nullptr;     // retained
  // Set by InsertItem and cleared by RemoveItem and TabDealloc, so an item that outlives its tab
  // view does not point at freed memory.
  id tabView = nullptr;  // not retained
};
ptrdiff_t gItemOffset = 0;

// The runtime hands out zeroed instances, so a null pointer means first use. gItemOffset must be
// set by then: at 0 this would read the isa pointer.
ItemData& Item(id self) {
  auto*& data = *reinterpret_cast<ItemData**>(reinterpret_cast<char*>(self) + gItemOffset);
  if (!data) data = new ItemData;
  return *data;
}

id InitWithIdentifier(id self, SEL, id identifier) {
  Item(self).identifier = objc::Send<id>(identifier, Sel("retain"));
  return self;
}
id Identifier(id self, SEL) {
  return Item(self).identifier;
}
// The string belongs to the item and lasts until the next setLabel: or the item's dealloc; a
// caller that keeps it longer has to retain it.
CFStringRef Label(id self, SEL) {
  ItemData& data = Item(self);
  if (!data.labelString)
    data.labelString = CFStringCreateWithCString(nullptr, data.label.c_str(), kCFStringEncodingUTF8);
  return data.labelString;
}
void SetLabel(id self, SEL, CFStringRef label) {
  ItemData& data = Item(self);
  // The text is read before the cached string is released, because the caller may pass the very
  // string that label returned.
  data.label = pf::foundation::Text(label);
  if (data.labelString) CFRelease(data.labelString);
  data.labelString = nullptr;
  if (data.tabView) objc::Send<void, BOOL>(data.tabView, Sel("setNeedsDisplay:"), YES);
}
id ItemView(id self, SEL) {
  return Item(self).view;
}
void SetItemView(id self, SEL, id view) {
  ItemData& data = Item(self);
  if (view == data.view) return;
  id old = data.view;
  data.view = objc::Send<id>(view, Sel("retain"));
  // Being a subview of the tab view is what marks the old page as the one on show; a hidden page
  // is just replaced in the data.
  if (old && data.tabView && objc::Send<id>(old, Sel("superview")) == data.tabView) {
    objc::Send<void>(old, Sel("removeFromSuperview"));
    if (view) {
      objc::Send<void, NSRect>(view, Sel("setFrame:"), objc::Send<NSRect>(data.tabView, Sel("contentRect")));
      objc::Send<void, id>(data.tabView, Sel("addSubview:"), view);
    }
  }
  objc::Send<void>(old, Sel("release"));
}
id ItemTabView(id self, SEL) {
  return Item(self).tabView;
}
void ItemDealloc(id self, SEL) {
  ItemData* data = &Item(self);
  objc::Send<void>(data->identifier, Sel("release"));
  objc::Send<void>(data->view, Sel("release"));
  if (data->labelString) CFRelease(data->labelString);
  delete data;
  *reinterpret_cast<ItemData**>(reinterpret_cast<char*>(self) + gItemOffset) = nullptr;
  pf::foundation::DeallocSuper(self, pf::appkit::TabViewItemClass());
}

// ---- NSTabView ------------------------------------------------------------------

struct TabData {
  std::vector<id> items;  // retained
  // Not retained by itself: its entry in items keeps it alive. Null when no item is selected.
  id selected = nullptr;
  id delegate = nullptr;  // not retained
};
ptrdiff_t gTabOffset = 0;

TabData& Tabs(id self) {
  auto*& data = *reinterpret_cast<TabData**>(reinterpret_cast<char*>(self) + gTabOffset);
  if (!data) data = new TabData;
  return *data;
}

// Delegate methods are optional. The delegate is looked up on each call, since an earlier callback
// may have replaced it.
bool DelegateAnswers(id self, const char* selector) {
  id delegate = Tabs(self).delegate;
  return delegate && objc::Send<BOOL, SEL>(delegate, Sel("respondsToSelector:"), Sel(selector));
}
void TellDelegate(id self, const char* selector, id item) {
  if (DelegateAnswers(self, selector))
    objc::Send<void, id, id>(Tabs(self).delegate, Sel(selector), self, item);
}

// Leaves the tab row on top and a one-point border on the other three sides: a 200 by 100 view
// gives origin (1, 24) and size 198 by 75. Sizes stop at 0 in a view too small for the tabs.
NSRect ContentRect(id self, SEL) {
  const NSRect bounds = objc::Send<NSRect>(self, Sel("bounds"));
  return NSMakeRect(1, kTabHeight, std::max(0.0, bounds.size.width - 2),
                    std::max(0.0, bounds.size.height - kTabHeight - 1));
}
NSInteger NumberOfItems(id self, SEL) {
  return static_cast<NSInteger>(Tabs(self).items.size());
}
id ItemAtIndex(id self, SEL, NSInteger index) {
  const auto& items = Tabs(self).items;
  return index >= 0 && index < static_cast<NSInteger>(items.size()) ? items[static_cast<size_t>(index)]
                                                                    : nullptr;
}
NSInteger IndexOfItem(id self, SEL, id item) {
  const auto& items = Tabs(self).items;
  auto it = std::find(items.begin(), items.end(), item);
  return it == items.end() ? NSNotFound : static_cast<NSInteger>(it - items.begin());
}
id SelectedItem(id self, SEL) {
  return Tabs(self).selected;
}

// Shows the item's page in place of the current one (nil: none).
void ShowItem(id self, id item) {
  // Does not consult the delegate; SelectItem does that first. A page view that has since been
  // moved to another superview is left where it is.
  TabData& data = Tabs(self);
  if (id old = data.selected) {
    id view = Item(old).view;
    if (view && objc::Send<id>(view, Sel("superview")) == self)
      objc::Send<void>(view, Sel("removeFromSuperview"));
  }
  data.selected = item;
  if (item) {
    if (id view = Item(item).view) {
      objc::Send<void, NSRect>(view, Sel("setFrame:"), ContentRect(self, nullptr));
      objc::Send<void, id>(self, Sel("addSubview:"), view);
    }
  }
  objc::Send<void, BOOL>(self, Sel("setNeedsDisplay:"), YES);
}

void SelectItem(id self, SEL, id item) {
  TabData& data = Tabs(self);
  if (!item || item == data.selected || IndexOfItem(self, nullptr, item) == NSNotFound) return;
  if (DelegateAnswers(self, "tabView:shouldSelectTabViewItem:") &&
      !objc::Send<BOOL, id, id>(data.delegate, Sel("tabView:shouldSelectTabViewItem:"), self, item))
    return;
  TellDelegate(self, "tabView:willSelectTabViewItem:", item);
  // Held until after the last callback, because the delegate may remove the item in it and so drop
  // the tab view's own reference.
  objc::Send<id>(item, Sel("retain"));
  ShowItem(self, item);
  TellDelegate(self, "tabView:didSelectTabViewItem:", item);
  objc::Send<void>(item, Sel("release"));
}
void SelectItemAtIndex(id self, SEL, NSInteger index) {
  SelectItem(self, nullptr, ItemAtIndex(self, nullptr, index));
}

void CountChanged(id self) {
  if (DelegateAnswers(self, "tabViewDidChangeNumberOfTabViewItems:"))
    objc::Send<void, id>(Tabs(self).delegate, Sel("tabViewDidChangeNumberOfTabViewItems:"), self);
  objc::Send<void, BOOL>(self, Sel("setNeedsDisplay:"), YES);
}
void InsertItem(id self, SEL, id item, NSInteger index) {
  TabData& data = Tabs(self);
  if (!item || IndexOfItem(self, nullptr, item) != NSNotFound) return;
  // An item sits in one tab view at a time, so the other one lets go of it first and tells its own
  // delegate.
  if (id other = Item(item).tabView) objc::Send<void, id>(other, Sel("removeTabViewItem:"), item);
  // With three items, index 10 becomes 3 (append) and -2 becomes 0.
  index = std::clamp<NSInteger>(index, 0, static_cast<NSInteger>(data.items.size()));
  data.items.insert(data.items.begin() + index, objc::Send<id>(item, Sel("retain")));
  Item(item).tabView = self;
  CountChanged(self);
}
void AddItem(id self, SEL, id item) {
  InsertItem(self, nullptr, item, NumberOfItems(self, nullptr));
}
void RemoveItem(id self, SEL, id item) {
  TabData& data = Tabs(self);
  const NSInteger index = IndexOfItem(self, nullptr, item);
  if (index == NSNotFound) return;
  if (item == data.selected) {
    const NSInteger count = NumberOfItems(self, nullptr);
    // The right neighbour is preferred: removing B from A, B, C picks C, removing C picks B, and a
    // lone item leaves nil.
    id next = index + 1 < count ? data.items[static_cast<size_t>(index + 1)]
              : index > 0       ? data.items[static_cast<size_t>(index - 1)]
                                : nullptr;
    if (next) SelectItem(self, nullptr, next);
    // The delegate may have refused the neighbour; the page must still go, so nothing is selected
    // then.
    if (Tabs(self).selected == item) ShowItem(self, nullptr);
  }
  auto& items = Tabs(self).items;
  // Searched again because the callbacks above can have shifted the items since index was taken.
  items.erase(std::find(items.begin(), items.end(), item));
  Item(item).tabView = nullptr;
  CountChanged(self);
  objc::Send<void>(item, Sel("release"));
}
id TabDelegate(id self, SEL) {
  return Tabs(self).delegate;
}
void SetTabDelegate(id self, SEL, id delegate) {
  Tabs(self).delegate = delegate;
}
BOOL Yes(id, SEL) {
  return YES;
}

// The tabs' extents along the top, from the labels' widths.
std::vector<std::pair<double, double>> TabExtents(id self) {
  cairo_t* cr = pf::appkit::internal::MeasuringCairo();
  // The same default font as in TabDrawRect, or the measured tabs would not fit the drawn labels.
  pf::appkit::internal::SetCairoFont(cr, nullptr);
  std::vector<std::pair<double, double>> extents;
  // Starts 4 points in; labels 30 and 50 points wide give the extents (4, 54) and (58, 74),
  // padding included on both sides.
  double x = 4;
  for (id item : Tabs(self).items) {
    const double width = pf::appkit::internal::TextWidth(cr, Item(item).label) + 2 * kTabPadding;
    extents.emplace_back(x, width);
    x += width;
  }
  cairo_destroy(cr);
  return extents;
}

void TabMouseDown(id self, SEL, id event) {
  const NSPoint point = objc::Send<NSPoint, NSPoint, id>(
      self, Sel("convertPoint:fromView:"), objc::Send<NSPoint>(event, Sel("locationInWindow")), nullptr);
  if (point.y < 0 || point.y >= kTabHeight) return;
  const auto extents = TabExtents(self);
  for (size_t i = 0; i < extents.size(); ++i)
    if (point.x >= extents[i].first && point.x < extents[i].first + extents[i].second) {
      // No further tab is tested after this: the delegate may change the items, and extents
      // describes the old list.
      SelectItem(self, nullptr, Tabs(self).items[i]);
      return;
    }
}

void TabDrawRect(id self, SEL, NSRect) {
  cairo_t* cr = pf::appkit::internal::BeginCairo(self);
  if (!cr) return;
  const NSRect bounds = objc::Send<NSRect>(self, Sel("bounds"));
  const NSRect content = ContentRect(self, nullptr);
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
  cairo_rectangle(cr, content.origin.x, content.origin.y, content.size.width, content.size.height);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.65, 0.65, 0.65);
  // Half-point offsets centre the one-point line on whole points; the frame runs from y 23.5 to
  // half a point above the bottom edge.
  cairo_rectangle(cr, 0.5, kTabHeight - 0.5, bounds.size.width - 1, bounds.size.height - kTabHeight);
  cairo_stroke(cr);
  pf::appkit::internal::SetCairoFont(cr, nullptr);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  const auto extents = TabExtents(self);
  const TabData& data = Tabs(self);
  for (size_t i = 0; i < extents.size(); ++i) {
    const bool selected = data.items[i] == data.selected;
    const auto [x, width] = extents[i];
    if (selected)
      cairo_set_source_rgb(cr, 1, 1, 1);
    else
      cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_rectangle(cr, x + 0.5, 2.5, width - 1, kTabHeight - 2.5);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.65, 0.65, 0.65);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Centres the label in the 22 points between y 2 and 24: ascent 11 and descent 3 leave 4
    // above, so the baseline is at 17.
    cairo_move_to(cr, x + kTabPadding, 2 + (kTabHeight - 2 - (font.ascent + font.descent)) / 2 + font.ascent);
    cairo_show_text(cr, Item(data.items[i]).label.c_str());
  }
  pf::appkit::internal::EndCairo(cr);
}

void TabSetFrame(id self, SEL cmd, NSRect frame) {
  objc_super super = {self, pf::appkit::ViewClass()};
  // The superclass goes first, since ContentRect reads the bounds it updates.
  objc::SendSuper<void, NSRect>(&super, cmd, frame);
  if (id item = Tabs(self).selected)
    if (id view = Item(item).view)
      objc::Send<void, NSRect>(view, Sel("setFrame:"), ContentRect(self, nullptr));
}

void TabDealloc(id self, SEL) {
  TabData* data = &Tabs(self);
  for (id item : data->items) {
    // Others may still hold the item, so its back pointer goes before the release.
    Item(item).tabView = nullptr;
    objc::Send<void>(item, Sel("release"));
  }
  delete data;
  *reinterpret_cast<TabData**>(reinterpret_cast<char*>(self) + gTabOffset) = nullptr;
  pf::foundation::DeallocSuper(self, pf::appkit::TabViewClass());
}

}  // namespace

namespace pf::appkit {

// Built on the first call and kept for the life of the process. The ivar must be added before
// registration, and the offset is read before an instance can exist.
Class TabViewItemClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSTabViewItem", 0);
    class_addIvar(c, "pf_tabViewItemData", sizeof(void*), 3, "^v");
    Add(c, "initWithIdentifier:", InitWithIdentifier, "@@:@");
    Add(c, "identifier", Identifier, "@@:");
    Add(c, "label", Label, "@@:");
    Add(c, "setLabel:", SetLabel, "v@:@");
    Add(c, "view", ItemView, "@@:");
    Add(c, "setView:", SetItemView, "v@:@");
    Add(c, "tabView", ItemTabView, "@@:");
    Add(c, "dealloc", ItemDealloc, "v@:");
    objc_registerClassPair(c);
    gItemOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_tabViewItemData"));
    return c;
  }();
  return cls;
}

Class TabViewClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(ViewClass(), "NSTabView", 0);
    class_addIvar(c, "pf_tabViewData", sizeof(void*), 3, "^v");
    Add(c, "addTabViewItem:", AddItem, "v@:@");
    Add(c, "insertTabViewItem:atIndex:", InsertItem, "v@:@q");
    Add(c, "removeTabViewItem:", RemoveItem, "v@:@");
    Add(c, "numberOfTabViewItems", NumberOfItems, "q@:");
    Add(c, "tabViewItemAtIndex:", ItemAtIndex, "@@:q");
    Add(c, "indexOfTabViewItem:", IndexOfItem, "q@:@");
    Add(c, "selectedTabViewItem", SelectedItem, "@@:");
    Add(c, "selectTabViewItem:", SelectItem, "v@:@");
    Add(c, "selectTabViewItemAtIndex:", SelectItemAtIndex, "v@:q");
    Add(c, "contentRect", ContentRect, (kRect + "@:").c_str());
    Add(c, "delegate", TabDelegate, "@@:");
    Add(c, "setDelegate:", SetTabDelegate, "v@:@");
    // Puts y 0 at the top, as ContentRect, the drawing and the hit test expect.
    Add(c, "isFlipped", Yes, "c@:");
    Add(c, "mouseDown:", TabMouseDown, "v@:@");
    Add(c, "drawRect:", TabDrawRect, ("v@:" + kRect).c_str());
    Add(c, "setFrame:", TabSetFrame, ("v@:" + kRect).c_str());
    Add(c, "dealloc", TabDealloc, "v@:");
    objc_registerClassPair(c);
    gTabOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_tabViewData"));
    return c;
  }();
  return cls;
}

}  // namespace pf::appkit
