#pragma once
// NSControl, NSButton (with NSButtonCell) and NSPopUpButton: controls that are
// ordinary views, drawn with cairo into their window's backing store during the
// display pass, so they keep the view order and the clipping of other views.
//
// NSControl (an NSView; flipped):
//   -target -setTarget: (not retained) -action -setAction:
//   -sendAction:to: sends the action to the target, or with a nil target up
//   the responder chain from the window's first responder (-tryToPerform:with:);
//   YES when someone took it
//   -isEnabled -setEnabled: (YES at first) -tag -setTag:
//   -font -setFont: (a CTFontRef, retained; nil gives the system font, the UI
//   font at 13 points)
//   -intrinsicContentSize ({-1, -1}: no size of its own) -sizeToFit (the frame
//   takes the intrinsic size, keeping its origin)
//   -acceptsFirstResponder (YES while enabled) -acceptsFirstMouse: (YES)
// NSButton (an NSControl):
//   -setButtonType: (NSButtonType) -setBezelStyle: -bezelStyle (NSBezelStyle)
//   -title -setTitle: (CF strings, copied) -state -setState: (sends nothing)
//   -allowsMixedState -setAllowsMixedState: -integerValue (the state)
//   -keyEquivalent -setKeyEquivalent: ("\r" Return or Enter, "\x1b" Escape,
//   other keys by their characters) -keyEquivalentModifierMask
//   -setKeyEquivalentModifierMask: (0 at first)
//   -performClick: when enabled and shown: the state moves on as the type
//   says (switch, radio and on/off types), then the action is sent
//   -performKeyEquivalent: YES and a click when the key is the button's
//   -mouseDown: -mouseDragged: -mouseUp: a press inside, released inside, clicks
//   (the highlight follows the mouse); -keyDown: Space clicks
//   -isHighlighted -highlight: -cell (its NSButtonCell)
//   Intrinsic size: push buttons max(80, title + 28) x 25; switch and radio
//   buttons 18 x 18 without a title, 22 + title wide with one.
// NSButtonCell: -controlView -performClick: (clicks the button) -isEnabled
//   -state -keyEquivalent. A window's -setDefaultButtonCell: gives the cell's
//   button the key equivalent Return and takes it from the previous default
//   button; -defaultButtonCell answers it (retained by the window).
// NSPopUpButton (an NSButton): -initWithFrame:pullsDown: (-initWithFrame: pops
//   up) -pullsDown -setPullsDown: -autoenablesItems -setAutoenablesItems:
//   -menu -setMenu: (retained; a new pop-up button has an empty menu)
//   -addItemWithTitle: -insertItemWithTitle:atIndex: (the first item of an
//   empty list becomes the selected one) -removeItemAtIndex: -removeAllItems
//   -numberOfItems -itemAtIndex: -lastItem -indexOfItem:
//   -selectItemAtIndex: (-1 or an index outside: no selection) -selectedItem
//   -indexOfSelectedItem (-1 when the selected item has left the menu)
//   -titleOfSelectedItem -setIntegerValue: (selects) -integerValue
//   -synchronizeTitleAndSelectedItem (the title shown follows the selection)
//   -performClick: -mouseDown: -keyDown: (Space, Return, up and down arrows)
//   open the menu over the button through the menu tracking of NSMenu; the
//   chosen item becomes the selected one first, then its action goes to its
//   target, or the button's own action when the item has none. A dismissed
//   menu changes and sends nothing. -cell is the NSPopUpButtonCell holding the
//   menu and the selection (-setArrowPosition: -arrowPosition).
//   Intrinsic size: max(80, widest item + 40) x 25.
//
// Thread safety: main thread only.

#include <Platform/AppKit/NSView.h>
#include <Platform/CoreText/CTFont.h>
#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Foundation/NSObject.h>

typedef struct objc_object NSControl;
typedef struct objc_object NSButton;
typedef struct objc_object NSButtonCell;
typedef struct objc_object NSPopUpButton;

typedef NSUInteger NSButtonType;
enum : NSButtonType {
  NSButtonTypeMomentaryLight = 0,
  NSButtonTypePushOnPushOff = 1,
  NSButtonTypeToggle = 2,
  NSButtonTypeSwitch = 3,
  NSButtonTypeRadio = 4,
  NSButtonTypeMomentaryChange = 5,
  NSButtonTypeOnOff = 6,
  NSButtonTypeMomentaryPushIn = 7,
};

typedef NSUInteger NSBezelStyle;
enum : NSBezelStyle {
  NSBezelStyleRounded = 1,
  NSBezelStyleRegularSquare = 2,
};

typedef NSUInteger NSPopUpArrowPosition;
enum : NSPopUpArrowPosition {
  NSPopUpNoArrow = 0,
  NSPopUpArrowAtCenter = 1,
  NSPopUpArrowAtBottom = 2,
};

constexpr double NSViewNoIntrinsicMetric = -1;

namespace pf::appkit {

Class ControlClass();
Class ButtonClass();
Class ButtonCellClass();
Class PopUpButtonClass();

}  // namespace pf::appkit
