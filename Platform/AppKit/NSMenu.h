#pragma once
// NSMenu, NSMenuItem and the menu of an NSPopUpButtonCell, as far as the
// toolkit's menus and pop-up menus use them.
//
// NSMenuItem:
//   +separatorItem (autoreleased) -initWithTitle:action:keyEquivalent: (CF
//   strings, copied; a null key is an empty one) -title -setTitle:
//   -keyEquivalent -action -setAction: -target -setTarget: (not retained)
//   -submenu -setSubmenu: (retained) -hasSubmenu -state -setState:
//   -isEnabled -setEnabled: (YES at first) -isSeparatorItem -menu -tag -setTag:
// NSMenu:
//   -initWithTitle: -title -setTitle: -autoenablesItems -setAutoenablesItems:
//   -addItem: (retained) -insertItem:atIndex: (the index clamped to the
//   items) -numberOfItems -itemAtIndex: (nil outside)
//   -indexOfItem: (-1 when absent) -removeItemAtIndex: -removeAllItems
//   -supermenu -popUpMenuPositioningItem:atLocation:inView: (location in the
//   view's coordinates; YES when an item was chosen) -cancelTracking
// NSPopUpButtonCell:
//   -initTextCell:pullsDown: -setAltersStateOfSelectedItem: (YES: the
//   selected item's state is on, the others' off) -autoenablesItems
//   -setAutoenablesItems: -pullsDown -setPullsDown: -arrowPosition
//   -setArrowPosition: (1 at first) -controlView -setControlView: (not
//   retained) -setMenu: (retained; clears the selection) -menu
//   -selectItemAtIndex: -selectedItem -indexOfSelectedItem (the selection is
//   an item: it keeps following the item as others are added or removed, and
//   is -1 once the item left the menu) -performClickWithFrame:inView: (pops
//   the menu up over the frame and tracks it; the chosen item of the cell's
//   menu is selected before its action is sent, and an item without an action
//   sends the control view's action instead)
//
// Tracking a menu runs a nested run of the main run loop in
// NSEventTrackingRunLoopMode. The backend is shown the menu as the run starts
// and ends it with EndMenuTracking; after the run the chosen item (enabled,
// neither a separator nor a sub-menu holder) sends its action to its target
// with itself as the argument, as a click on it would. A dismissed menu sends
// nothing. Items never change their own state when chosen.
//
// Thread safety: main thread only.

#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Foundation/NSObject.h>

#include <string>
#include <vector>

typedef struct objc_object NSMenu;
typedef struct objc_object NSMenuItem;
typedef struct objc_object NSPopUpButtonCell;

typedef NSInteger NSControlStateValue;
enum : NSControlStateValue {
  NSControlStateValueMixed = -1,
  NSControlStateValueOff = 0,
  NSControlStateValueOn = 1,
};

namespace pf::appkit {

// What a backend is shown of one item (sub-menus nested).
struct MenuItemInfo {
  std::string title;
  std::string keyEquivalent;
  bool separator = false;
  bool enabled = true;
  bool checked = false;
  std::vector<MenuItemInfo> submenu;  // empty unless the item holds a sub-menu
  bool hasSubmenu = false;
};

// What a backend is shown when a menu's tracking starts.
struct MenuInfo {
  id menu = nullptr;
  id view = nullptr;                // may be nil
  NSRect frame = {{0, 0}, {0, 0}};  // where it pops up, in the view's coordinates
  NSPoint screenPoint = {0, 0};     // the frame's origin on the screen (Cocoa orientation)
  std::vector<MenuItemInfo> items;
};

// Ends the innermost menu tracking; `item` is the chosen item (of the menu or
// of one of its sub-menus), nil when the menu was dismissed. Nothing happens
// when no menu is being tracked.
void EndMenuTracking(id item);
// Whether a menu is being tracked now.
bool IsTrackingMenu();

Class MenuClass();
Class MenuItemClass();
Class PopUpButtonCellClass();

}  // namespace pf::appkit
