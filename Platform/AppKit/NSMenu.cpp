/*
 * Implements menus, menu items and the pop-up button cell as classes registered with the
 * Objective-C runtime, and runs the modal loop that tracks an open menu. Each object keeps its
 * state in a heap struct created on first access. Popping up a menu or clicking a cell goes
 * through Track, which hands a snapshot of the menu to the backend and spins the run loop until
 * EndMenuTracking reports a choice or a dismissal, then sends the chosen item's action. Menus
 * retain their items and items their submenus, while the links back up are plain pointers that are
 * cleared on removal.
 */
#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSMenu.h>
#include <Platform/Foundation/FoundationClasses.h>

#include <algorithm>
#include <functional>

namespace {

using pf::foundation::Add;

using pf::foundation::Sel;

using pf::foundation::Text;

// A CF string that the owner keeps and releases.
struct OwnedString {
  // Null until the first Set, and also after a Set whose text is not valid UTF-8. The title and
  // key getters put an empty string in its place. The struct is reached by reference only, since a
  // copy would release the same string a second time.
  CFStringRef value = nullptr;
  void Set(const std::string& text) {
    if (value) CFRelease(value);
    value = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
  }
  ~OwnedString() {
    if (value) CFRelease(value);
  }
};

// Returns the struct whose pointer sits in the ivar, creating it on the first access. The runtime
// only zero-fills an instance, so members with constructors, such as strings and vectors, need
// this separate allocation. After a dealloc method has deleted the struct the ivar still holds the
// old address, so nothing may go through here for that object again.
template <class T>
T& IvarData(id self, ptrdiff_t offset) {
  auto*& data = *reinterpret_cast<T**>(reinterpret_cast<char*>(self) + offset);
  if (!data) data = new T;
  return *data;
}

// ---- NSMenuItem --------------------------------------------------------------

struct ItemData {
  OwnedString title;
  OwnedString key;
  SEL action = nullptr;
  id target = nullptr;   // not retained
  id submenu = nullptr;  // retained
  // Set while the item is in a menu and null otherwise; AddItem and InsertItem use it to refuse an
  // item that already has a menu.
  id menu = nullptr;     // not retained
  NSControlStateValue state = NSControlStateValueOff;
  bool enabled = true;
  bool separator = false;
  NSInteger tag = 0;
};
ptrdiff_t gItemOffset = 0;
ItemData& Item(id self) {
  return IvarData<ItemData>(self, gItemOffset);
}

// ---- NSMenu ------------------------------------------------------------------

struct MenuData {
  OwnedString title;
  std::vector<id> items;   // retained
  id supermenu = nullptr;  // not retained
  bool autoenables = true;
};
ptrdiff_t gMenuOffset = 0;
MenuData& Menu(id self) {
  return IvarData<MenuData>(self, gMenuOffset);
}

id InitItem(id self, SEL, CFStringRef title, SEL action, CFStringRef key) {
  ItemData& data = Item(self);
  data.title.Set(Text(title));
  data.key.Set(Text(key));
  data.action = action;
  return self;
}
// Makes an autoreleased item that is disabled as well as marked as a separator, so a client that
// checks only isEnabled skips it too.
id SeparatorItem(id, SEL) {
  id item = objc::Send<id>(pf::appkit::MenuItemClass(), Sel("alloc"));
  item = InitItem(item, nullptr, nullptr, nullptr, nullptr);
  Item(item).separator = true;
  Item(item).enabled = false;
  return objc::Send<id>(item, Sel("autorelease"));
}
CFStringRef ItemTitle(id self, SEL) {
  ItemData& data = Item(self);
  if (!data.title.value) data.title.Set("");
  return data.title.value;
}
// Text makes a copy before Set releases the old string, so passing in the item's own current title
// works.
void SetItemTitle(id self, SEL, CFStringRef title) {
  Item(self).title.Set(Text(title));
}
CFStringRef KeyEquivalent(id self, SEL) {
  ItemData& data = Item(self);
  if (!data.key.value) data.key.Set("");
  return data.key.value;
}
SEL ItemAction(id self, SEL) {
  return Item(self).action;
}
void SetItemAction(id self, SEL, SEL action) {
  Item(self).action = action;
}
id ItemTarget(id self, SEL) {
  return Item(self).target;
}
void SetItemTarget(id self, SEL, id target) {
  Item(self).target = target;
}
id Submenu(id self, SEL) {
  return Item(self).submenu;
}
// Keeps the pair of links consistent: the old submenu loses its supermenu, and the new one gets
// the menu that holds this item. For an item not yet in a menu that is null, and AddItem or
// InsertItem fills it in later.
void SetSubmenu(id self, SEL, id submenu) {
  ItemData& data = Item(self);
  if (submenu == data.submenu) return;
  // Retained before the old submenu is released, since that release could otherwise free the new
  // one if only the old one kept it alive.
  if (submenu) objc::Send<id>(submenu, Sel("retain"));
  if (data.submenu) {
    Menu(data.submenu).supermenu = nullptr;
    objc::Send<void>(data.submenu, Sel("release"));
  }
  data.submenu = submenu;
  if (submenu) Menu(submenu).supermenu = data.menu;
}
BOOL HasSubmenu(id self, SEL) {
  return Item(self).submenu ? YES : NO;
}
NSControlStateValue ItemState(id self, SEL) {
  return Item(self).state;
}
void SetItemState(id self, SEL, NSControlStateValue state) {
  Item(self).state = state;
}
BOOL ItemIsEnabled(id self, SEL) {
  return Item(self).enabled ? YES : NO;
}
void SetItemEnabled(id self, SEL, BOOL enabled) {
  Item(self).enabled = enabled != NO;
}
BOOL IsSeparatorItem(id self, SEL) {
  return Item(self).separator ? YES : NO;
}
id ItemMenu(id self, SEL) {
  return Item(self).menu;
}
NSInteger ItemTag(id self, SEL) {
  return Item(self).tag;
}
void SetItemTag(id self, SEL, NSInteger tag) {
  Item(self).tag = tag;
}
// Dropping the submenu through SetSubmenu also clears its supermenu, which matters when someone
// else still holds the submenu. This has to precede the delete, as it reads the item's data.
void ItemDealloc(id self, SEL) {
  SetSubmenu(self, nullptr, nullptr);
  delete &Item(self);
  pf::foundation::DeallocSuper(self, pf::appkit::MenuItemClass());
}

// ---- NSMenu methods ----------------------------------------------------------

id InitMenu(id self, SEL, CFStringRef title) {
  Menu(self).title.Set(Text(title));
  return self;
}
CFStringRef MenuTitle(id self, SEL) {
  MenuData& data = Menu(self);
  if (!data.title.value) data.title.Set("");
  return data.title.value;
}
void SetMenuTitle(id self, SEL, CFStringRef title) {
  Menu(self).title.Set(Text(title));
}
BOOL AutoenablesItems(id self, SEL) {
  return Menu(self).autoenables ? YES : NO;
}
void SetAutoenablesItems(id self, SEL, BOOL on) {
  Menu(self).autoenables = on != NO;
}
void AddItem(id self, SEL, id item) {
  if (!item || Item(item).menu) return;  // an item belongs to one menu
  objc::Send<id>(item, Sel("retain"));
  Menu(self).items.push_back(item);
  Item(item).menu = self;
  // The item may have received its submenu before it had a menu, so the upward link is completed
  // here.
  if (id submenu = Item(item).submenu) Menu(submenu).supermenu = self;
}
void InsertItem(id self, SEL, id item, NSInteger index) {
  if (!item || Item(item).menu) return;  // an item belongs to one menu
  auto& items = Menu(self).items;
  // Out-of-range positions are moved to the nearest end: with three items, 9 becomes 3 and
  // appends, and -1 becomes 0 and inserts at the front.
  index = std::clamp<NSInteger>(index, 0, static_cast<NSInteger>(items.size()));
  objc::Send<id>(item, Sel("retain"));
  items.insert(items.begin() + index, item);
  Item(item).menu = self;
  if (id submenu = Item(item).submenu) Menu(submenu).supermenu = self;
}
NSInteger NumberOfItems(id self, SEL) {
  return static_cast<NSInteger>(Menu(self).items.size());
}
id ItemAtIndex(id self, SEL, NSInteger index) {
  const auto& items = Menu(self).items;
  return index >= 0 && index < static_cast<NSInteger>(items.size()) ? items[index] : nullptr;
}
// Compares by identity, not by title, and returns -1 when the item is not in this menu.
NSInteger IndexOfItem(id self, SEL, id item) {
  const auto& items = Menu(self).items;
  auto found = std::find(items.begin(), items.end(), item);
  return found == items.end() ? -1 : found - items.begin();
}
// Gives up the menu's reference to an item that has already been taken out of the list. The links
// are cleared first, because the release may free the item.
void Detach(id item) {
  Item(item).menu = nullptr;
  if (id submenu = Item(item).submenu) Menu(submenu).supermenu = nullptr;
  objc::Send<void>(item, Sel("release"));
}
void RemoveItemAtIndex(id self, SEL, NSInteger index) {
  auto& items = Menu(self).items;
  if (index < 0 || index >= static_cast<NSInteger>(items.size())) return;
  id item = items[index];
  // Erased before the release, so the list does not contain an item that is already gone.
  items.erase(items.begin() + index);
  Detach(item);
}
void RemoveAllItems(id self, SEL) {
  std::vector<id> items;
  // The menu is emptied before the first release, so code that runs while an item is being freed
  // sees an empty menu and cannot disturb the loop.
  items.swap(Menu(self).items);
  for (id item : items) Detach(item);
}
id Supermenu(id self, SEL) {
  return Menu(self).supermenu;
}
// Items that others still retain would be left pointing at a dead menu, so they are detached
// before the data goes.
void MenuDealloc(id self, SEL) {
  RemoveAllItems(self, nullptr);
  delete &Menu(self);
  pf::foundation::DeallocSuper(self, pf::appkit::MenuClass());
}

// ---- tracking ----------------------------------------------------------------

struct Tracking {
  bool ended = false;
  id chosen = nullptr;
};
std::vector<Tracking*> gTrackings;  // innermost last

// Copies the menu tree into plain values, going down into submenus. Changes made to the menu after
// this do not show in the copy.
std::vector<pf::appkit::MenuItemInfo> Describe(id menu) {
  std::vector<pf::appkit::MenuItemInfo> items;
  for (id item : Menu(menu).items) {
    const ItemData& data = Item(item);
    pf::appkit::MenuItemInfo info;
    info.title = Text(data.title.value);
    info.keyEquivalent = Text(data.key.value);
    info.separator = data.separator;
    info.enabled = data.enabled;
    // Only the on state counts as checked; any other value, such as a mixed state, is reported as
    // unchecked.
    info.checked = data.state == NSControlStateValueOn;
    if (data.submenu) {
      info.hasSubmenu = true;
      info.submenu = Describe(data.submenu);
    }
    items.push_back(std::move(info));
  }
  return items;
}

NSPoint ToScreen(id view, NSPoint point) {
  // Up the view tree into the window's coordinates, then by the window's origin.
  for (id current = view; current; current = objc::Send<id>(current, Sel("superview"))) {
    const NSRect frame = objc::Send<NSRect>(current, Sel("frame"));
    if (objc::Send<BOOL>(current, Sel("isFlipped"))) point.y = frame.size.height - point.y;
    point.x += frame.origin.x;
    point.y += frame.origin.y;
  }
  // Without a window the point stays in the coordinates reached so far, and with a null view it
  // comes back unchanged.
  if (view && objc::Send<BOOL>(view, Sel("respondsToSelector:"), Sel("window"))) {
    if (id window = objc::Send<id>(view, Sel("window"))) {
      const NSRect frame = objc::Send<NSRect>(window, Sel("frame"));
      point.x += frame.origin.x;
      point.y += frame.origin.y;
    }
  }
  return point;
}

// Shows the menu, runs the tracking loop and fires the chosen item, after
// `chosen` (when given) was told of it. Returns the chosen item (nil when
// dismissed).
id Track(id menu, id view, NSRect frame, const std::function<void(id)>& chosen = {}) {
  pf::appkit::MenuInfo info;
  info.menu = menu;
  info.view = view;
  info.frame = frame;
  info.screenPoint = ToScreen(view, frame.origin);
  info.items = Describe(menu);

  Tracking tracking;
  // Pushed before the menu is presented, so that a backend that ends tracking from within
  // PresentMenu finds it. In that case the loop below does not run at all.
  gTrackings.push_back(&tracking);
  // Held until the end of this function, since code run by the loop or by the item's action may
  // let go of the menu.
  objc::Send<id>(menu, Sel("retain"));
  pf::appkit::Backend().PresentMenu(info);
  while (!tracking.ended) CFRunLoopRunInMode(NSEventTrackingRunLoopMode, 0.05, true);
  // A nested Track runs inside this one's loop and has returned by now, so the last entry is this
  // call's own.
  gTrackings.pop_back();
  pf::appkit::Backend().MenuTrackingEnded(menu);

  id item = tracking.chosen;
  if (item) {
    const ItemData& data = Item(item);
    // Disabled items, separators and items that only open a submenu cannot be chosen; picking one
    // counts as a dismissal.
    if (!data.enabled || data.separator || data.submenu) item = nullptr;
  }
  if (item) {
    // The item stays alive while its action runs, even when the action
    // empties the menu.
    objc::Send<id>(item, Sel("retain"));
    // Runs before the action is sent, so a handler that asks the pop-up cell for its selection
    // sees the new item.
    if (chosen) chosen(item);
    const ItemData& data = Item(item);
    // An item lacking an action or a target sends nothing here but is still returned as chosen.
    if (data.action && data.target) objc::Send<void, id>(data.target, data.action, item);
    objc::Send<void>(item, Sel("release"));
  }
  objc::Send<void>(menu, Sel("release"));
  return item;
}

// Treats the location as an empty frame in the view's coordinates. Blocks until tracking ends and
// returns YES only if an item that can be chosen was picked.
BOOL PopUpMenu(id self, SEL, id, NSPoint location, id view) {
  return Track(self, view, {location, {0, 0}}) ? YES : NO;
}
void CancelTracking(id, SEL) {
  pf::appkit::EndMenuTracking(nullptr);
}

// ---- NSPopUpButtonCell -------------------------------------------------------

struct CellData {
  id menu = nullptr;         // retained
  id selected = nullptr;     // retained; the selection follows the item as the menu changes
  // The control whose own action PerformClick sends for an item that has none.
  id controlView = nullptr;  // not retained
  bool pullsDown = false;
  bool altersState = true;
  bool autoenables = true;
  NSUInteger arrowPosition = 1;
};
ptrdiff_t gCellOffset = 0;
CellData& Cell(id self) {
  return IvarData<CellData>(self, gCellOffset);
}

id InitTextCell(id self, SEL, CFStringRef, BOOL pullsDown) {
  Cell(self).pullsDown = pullsDown != NO;
  return self;
}
void SetAltersState(id self, SEL, BOOL on) {
  Cell(self).altersState = on != NO;
}
void SetCellAutoenables(id self, SEL, BOOL on) {
  Cell(self).autoenables = on != NO;
}
BOOL CellAutoenables(id self, SEL) {
  return Cell(self).autoenables ? YES : NO;
}
BOOL PullsDown(id self, SEL) {
  return Cell(self).pullsDown ? YES : NO;
}
void SetPullsDown(id self, SEL, BOOL on) {
  Cell(self).pullsDown = on != NO;
}
NSUInteger ArrowPosition(id self, SEL) {
  return Cell(self).arrowPosition;
}
void SetArrowPosition(id self, SEL, NSUInteger position) {
  Cell(self).arrowPosition = position;
}
id ControlView(id self, SEL) {
  return Cell(self).controlView;
}
void SetControlView(id self, SEL, id view) {
  Cell(self).controlView = view;
}
// Selects `item` (nil: nothing), moving the on state along when the cell alters it.
void Select(id self, id item) {
  CellData& data = Cell(self);
  // Selecting the same item again leaves everything alone, including a state mark that was changed
  // by other code in the meantime.
  if (item == data.selected) return;
  if (item) objc::Send<id>(item, Sel("retain"));
  id old = data.selected;
  // The new item is retained and stored before the old one is released, so the cell does not point
  // to a freed item at any moment.
  data.selected = item;
  if (data.altersState) {
    // Moving the selection from the first item to the third turns the first off and the third on.
    // When altersState is false neither mark is touched, and the selection is known only through
    // the cell.
    if (old) Item(old).state = NSControlStateValueOff;
    if (item) Item(item).state = NSControlStateValueOn;
  }
  if (old) objc::Send<void>(old, Sel("release"));
}
// Drops the selection in each case, even when the same menu is set again. Select may still change
// the old item's state after the old menu has been released; the cell's own reference to the item
// allows that.
void SetCellMenu(id self, SEL, id menu) {
  CellData& data = Cell(self);
  if (menu) objc::Send<id>(menu, Sel("retain"));
  if (data.menu) objc::Send<void>(data.menu, Sel("release"));
  data.menu = menu;
  Select(self, nullptr);
}
id CellMenu(id self, SEL) {
  return Cell(self).menu;
}
void SelectItemAtIndex(id self, SEL, NSInteger index) {
  CellData& data = Cell(self);
  // An index outside the menu gives a null item, so passing -1 clears the selection.
  Select(self, data.menu ? ItemAtIndex(data.menu, nullptr, index) : nullptr);
}
// The selected item, nil when none is or when it has left the menu.
id SelectedItem(id self, SEL) {
  CellData& data = Cell(self);
  // The check is made on each call and leaves data.selected as it is, so an item that is removed
  // and later added back to the same menu counts as selected again.
  return data.selected && data.menu && Item(data.selected).menu == data.menu ? data.selected : nullptr;
}
// Looks the position up afresh, so it follows changes to the menu: if item 1 is selected and
// another is inserted at 0, the result becomes 2.
NSInteger IndexOfSelectedItem(id self, SEL) {
  id item = SelectedItem(self, nullptr);
  return item ? IndexOfItem(Cell(self).menu, nullptr, item) : -1;
}
void PerformClick(id self, SEL, NSRect frame, id view) {
  CellData& data = Cell(self);
  if (!data.menu) return;
  // Kept in a local because handlers may give the cell another menu while tracking runs; the
  // comparison below is with the menu that was shown.
  id menu = data.menu;
  // An action may release the last outside reference to the cell, which is still used after Track
  // returns.
  objc::Send<id>(self, Sel("retain"));
  // A pop-up list shows its menu over the frame; the chosen item of the
  // cell's own menu becomes the selected one before its action is sent. An
  // item without an action sends the control's own action instead.
  id chosen = Track(menu, view, frame, [self, menu](id item) {
    // An item chosen from a submenu belongs to another menu, so it leaves the cell's selection
    // unchanged.
    if (Item(item).menu == menu) Select(self, item);
  });
  if (chosen && !Item(chosen).action) {
    if (id control = Cell(self).controlView)
      objc::Send<BOOL, SEL, id>(control, Sel("sendAction:to:"), objc::Send<SEL>(control, Sel("action")),
                                objc::Send<id>(control, Sel("target")));
  }
  objc::Send<void>(self, Sel("release"));
}
// Clearing the menu also clears the selection, which releases both references and, when the cell
// alters state, turns the selected item's mark off.
void CellDealloc(id self, SEL) {
  SetCellMenu(self, nullptr, nullptr);
  delete &Cell(self);
  pf::foundation::DeallocSuper(self, pf::appkit::PopUpButtonCellClass());
}

const char* const kRect = "{CGRect={CGPoint=dd}{CGSize=dd}}";
const char* const kPoint = "{CGPoint=dd}";

}  // namespace

namespace pf::appkit {

// Ends the innermost tracking with the given item, or with null for a dismissal. The first call
// wins: until that Track call has removed its entry, further calls are ignored, so they cannot
// replace the choice or end an outer menu. Outside tracking this does nothing.
void EndMenuTracking(id item) {
  if (gTrackings.empty() || gTrackings.back()->ended) return;
  gTrackings.back()->ended = true;
  gTrackings.back()->chosen = item;
  // Track waits in slices of at most 0.05 seconds; waking the main run loop lets it notice the end
  // without sitting out the rest of a slice.
  CFRunLoopWakeUp(CFRunLoopGetMain());
}

// True from just before the menu is presented until the loop has ended. An action sent by an
// outermost menu therefore already sees false.
bool IsTrackingMenu() {
  return !gTrackings.empty();
}

void IBackend::PresentMenu(const MenuInfo&) {
  // A backend without menus dismisses every menu, from the tracking run.
  const CFStringRef modes[] = {NSEventTrackingRunLoopMode};
  CFArrayRef modeArray = CFArrayCreate(
      nullptr, reinterpret_cast<const void**>(const_cast<CFStringRef*>(modes)), 1, &kCFTypeArrayCallBacks);
  // Scheduled for the tracking mode, so it takes effect once Track is spinning its loop, and Track
  // then returns null as for any dismissed menu.
  pf::cf::RunLoopPerform(CFRunLoopGetMain(), modeArray, [] { EndMenuTracking(nullptr); });
  CFRelease(modeArray);
}

Class MenuItemClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSMenuItem", 0);
    // The ivar is just one pointer, with 3 as the power of two of its alignment; IvarData fills it
    // on first access.
    class_addIvar(c, "pf_itemData", sizeof(void*), 3, "^v");
    Add(c, "initWithTitle:action:keyEquivalent:", InitItem, "@@:@:@");
    Add(c, "title", ItemTitle, "@@:");
    Add(c, "setTitle:", SetItemTitle, "v@:@");
    Add(c, "keyEquivalent", KeyEquivalent, "@@:");
    Add(c, "action", ItemAction, ":@:");
    Add(c, "setAction:", SetItemAction, "v@::");
    Add(c, "target", ItemTarget, "@@:");
    Add(c, "setTarget:", SetItemTarget, "v@:@");
    Add(c, "submenu", Submenu, "@@:");
    Add(c, "setSubmenu:", SetSubmenu, "v@:@");
    Add(c, "hasSubmenu", HasSubmenu, "c@:");
    Add(c, "state", ItemState, "q@:");
    Add(c, "setState:", SetItemState, "v@:q");
    Add(c, "isEnabled", ItemIsEnabled, "c@:");
    Add(c, "setEnabled:", SetItemEnabled, "v@:c");
    Add(c, "isSeparatorItem", IsSeparatorItem, "c@:");
    Add(c, "menu", ItemMenu, "@@:");
    Add(c, "tag", ItemTag, "q@:");
    Add(c, "setTag:", SetItemTag, "v@:q");
    Add(c, "dealloc", ItemDealloc, "v@:");
    // Added to the metaclass, as it is called on the class and not on an item.
    Add(object_getClass(reinterpret_cast<id>(c)), "separatorItem", SeparatorItem, "@@:");
    objc_registerClassPair(c);
    // Read after registration, when the layout is final. Until then gItemOffset is 0, so Item may
    // be used only on instances obtained through the registered class.
    gItemOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_itemData"));
    return c;
  }();
  return cls;
}

Class MenuClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSMenu", 0);
    class_addIvar(c, "pf_menuData", sizeof(void*), 3, "^v");
    Add(c, "initWithTitle:", InitMenu, "@@:@");
    Add(c, "title", MenuTitle, "@@:");
    Add(c, "setTitle:", SetMenuTitle, "v@:@");
    Add(c, "autoenablesItems", AutoenablesItems, "c@:");
    Add(c, "setAutoenablesItems:", SetAutoenablesItems, "v@:c");
    Add(c, "addItem:", AddItem, "v@:@");
    // The type string lists the result first, then self and the selector, then the arguments: here
    // void, then an object and a signed 64-bit index. It has to match the C++ signature of the
    // function.
    Add(c, "insertItem:atIndex:", InsertItem, "v@:@q");
    Add(c, "numberOfItems", NumberOfItems, "q@:");
    Add(c, "itemAtIndex:", ItemAtIndex, "@@:q");
    Add(c, "indexOfItem:", IndexOfItem, "q@:@");
    Add(c, "removeItemAtIndex:", RemoveItemAtIndex, "v@:q");
    Add(c, "removeAllItems", RemoveAllItems, "v@:");
    Add(c, "supermenu", Supermenu, "@@:");
    // Joins to c@:@{CGPoint=dd}@, that is a BOOL result, with an object, a point and another
    // object as arguments.
    const std::string popUpTypes = std::string("c@:@") + kPoint + "@";
    Add(c, "popUpMenuPositioningItem:atLocation:inView:", PopUpMenu, popUpTypes.c_str());
    Add(c, "cancelTracking", CancelTracking, "v@:");
    Add(c, "dealloc", MenuDealloc, "v@:");
    objc_registerClassPair(c);
    gMenuOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_menuData"));
    return c;
  }();
  return cls;
}

// Registers the cell class once, on the first call, and sets the offset that Cell relies on. It
// derives straight from NSObject, so the cell has just the methods added here and those of
// NSObject.
Class PopUpButtonCellClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSPopUpButtonCell", 0);
    class_addIvar(c, "pf_cellData", sizeof(void*), 3, "^v");
    Add(c, "initTextCell:pullsDown:", InitTextCell, "@@:@c");
    Add(c, "setAltersStateOfSelectedItem:", SetAltersState, "v@:c");
    Add(c, "setAutoenablesItems:", SetCellAutoenables, "v@:c");
    Add(c, "autoenablesItems", CellAutoenables, "c@:");
    Add(c, "pullsDown", PullsDown, "c@:");
    Add(c, "setPullsDown:", SetPullsDown, "v@:c");
    Add(c, "arrowPosition", ArrowPosition, "Q@:");
    Add(c, "setArrowPosition:", SetArrowPosition, "v@:Q");
    Add(c, "controlView", ControlView, "@@:");
    Add(c, "setControlView:", SetControlView, "v@:@");
    Add(c, "selectedItem", SelectedItem, "@@:");
    Add(c, "setMenu:", SetCellMenu, "v@:@");
    Add(c, "menu", CellMenu, "@@:");
    Add(c, "selectItemAtIndex:", SelectItemAtIndex, "v@:q");
    Add(c, "indexOfSelectedItem", IndexOfSelectedItem, "q@:");
    const std::string clickTypes = std::string("v@:") + kRect + "@";
    Add(c, "performClickWithFrame:inView:", PerformClick, clickTypes.c_str());
    Add(c, "dealloc", CellDealloc, "v@:");
    objc_registerClassPair(c);
    gCellOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_cellData"));
    return c;
  }();
  return cls;
}

}  // namespace pf::appkit
