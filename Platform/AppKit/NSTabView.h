#pragma once
// NSTabView and NSTabViewItem: pages under a row of tabs, one shown at a time.
//
// NSTabViewItem: -initWithIdentifier: (retained; may be nil) -identifier
//   -label -setLabel: (CF strings, copied) -view -setView: (retained)
//   -tabView
// NSTabView (flipped; tabs 24 points high along the top):
//   -initWithFrame: -addTabViewItem: -insertTabViewItem:atIndex:
//   -removeTabViewItem: (items retained while in the tab view)
//   -numberOfTabViewItems -tabViewItemAtIndex: (nil outside)
//   -indexOfTabViewItem: (NSNotFound when absent) -selectedTabViewItem
//   -selectTabViewItem: -selectTabViewItemAtIndex: -contentRect
//   -delegate -setDelegate: (not retained)
//   Selecting asks the delegate's -tabView:shouldSelectTabViewItem: (NO keeps
//   the current page), then -tabView:willSelectTabViewItem:; the selected
//   item's view becomes the only page subview, sized to -contentRect, and
//   the delegate hears -tabView:didSelectTabViewItem:. Adding the first item
//   does not select it. Removing the selected item selects the one now at its
//   place (or the one before), or none when no item is left or the delegate
//   refuses. -tabViewDidChangeNumberOfTabViewItems: follows every addition and
//   removal. A left click on a tab selects it.
//
// Thread safety: main thread only.

#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Foundation/NSObject.h>

typedef struct objc_object NSTabView;
typedef struct objc_object NSTabViewItem;

namespace pf::appkit {

Class TabViewClass();
Class TabViewItemClass();

}  // namespace pf::appkit
