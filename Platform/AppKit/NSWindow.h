#pragma once
// NSWindow and NSPanel: top-level windows with a content view, a responder
// chain, event dispatch, a backing store and the standard buttons.
//
// Geometry (Cocoa screen coordinates, origin bottom left of the first screen;
// the frame equals the content rectangle: decorations are the backend's):
//   -initWithContentRect:styleMask:backing:defer: -frame -setFrame:display:
//   -setFrame:display:animate: -setFrameOrigin: -setFrameTopLeftPoint:
//   -setContentSize: (keeps the top edge) -contentRectForFrameRect:
//   -frameRectForContentRect: +contentRectForFrameRect:styleMask:
//   +frameRectForContentRect:styleMask: -convertRectToScreen:
//   -convertRectFromScreen: -convertPointToScreen: -convertPointFromScreen:
//   -center -mouseLocationOutsideOfEventStream
//   Size changes post NSWindowDidResizeNotification, moves
//   NSWindowDidMoveNotification (object: the window).
// Style: -styleMask -setStyleMask: (titled 1, closable 2, miniaturizable 4,
//   resizable 8, utility 16); -standardWindowButton: (0 close, 1 miniaturize,
//   2 zoom; nil without a title bar): views that answer -isEnabled
//   -setEnabled: -isHidden -setHidden: -performClick:, enabled as the style
//   allows.
// Content and title: -contentView -setContentView: (retained; resized to the
//   content rectangle) -title -setTitle: (CF strings)
// Ordering: -isVisible -orderFront: -orderFrontRegardless -orderBack: -orderOut:
//   -orderWindow:relativeTo:
//   -makeKeyAndOrderFront: -makeKeyWindow -isKeyWindow -canBecomeKeyWindow
//   (YES with a title bar or a resize bar; panels: YES) -becomeKeyWindow
//   -resignKeyWindow -makeMainWindow -isMainWindow -level -setLevel:
//   -windowNumber -alphaValue -setAlphaValue: -isOpaque -setOpaque:
//   -miniaturize: -deminiaturize: -isMiniaturized -zoom: -isZoomed
//   -ignoresMouseEvents -setIgnoresMouseEvents:
//   Windows are ordered by level, then most recently ordered front on top;
//   visible child windows stay above their parent and leave with it.
// Children: -parentWindow -addChildWindow:ordered: -removeChildWindow:
// Closing: -performClose: asks the delegate's -windowShouldClose:, or the
//   window's own when the delegate has none, then closes; without a close
//   button it does nothing. -close posts NSWindowWillCloseNotification, calls
//   the delegate's -windowWillClose:, orders out, leaves its parent and, with
//   -setReleasedWhenClosed: YES (the default), releases the window.
//   -isReleasedWhenClosed -delegate -setDelegate: (not retained)
// Flags kept without further effect here: -setAcceptsMouseMovedEvents:
//   -acceptsMouseMovedEvents -setHasShadow: -hasShadow -setHidesOnDeactivate:
//   -hidesOnDeactivate -disableCursorRects -enableCursorRects
//   -areCursorRectsEnabled -invalidateCursorRectsForView: (tracking areas set
//   cursors here) -setAutorecalculatesKeyViewLoop: -autorecalculatesKeyViewLoop
// Responders: -firstResponder -makeFirstResponder: -initialFirstResponder
//   -setInitialFirstResponder: -selectNextKeyView: -selectPreviousKeyView:
//   -fieldEditor:forObject: (the window's one field editor, an NSTextView
//   made on first request when asked to create it). A responder that hands
//   the first responder on while it becomes first responder (a text field
//   to the field editor) keeps that choice.
//   -recalculateKeyViewLoop links the views in reading order (top to bottom,
//   then left to right) and picks the first key view as the initial first
//   responder when none is set. The window is its own first responder when no
//   view is.
// Events: -sendEvent: mouse downs go to the view that -hitTest: finds (a left
//   down first makes it first responder when it accepts), drags and ups to the
//   view that took the down, wheels to the view under the mouse, keys and
//   modifier changes to the first responder (a key down with Command is first
//   offered to the content view's -performKeyEquivalent:); moves, entries and exits reach
//   the owners of the tracking areas (mouseEntered: mouseExited: mouseMoved:
//   cursorUpdate:), during a drag only areas enabled during drags. -keyDown:
//   (a key no responder took) offers a key without Command to the content
//   view's -performKeyEquivalent: (buttons' Return and Escape), then turns
//   Escape into -cancelOperation: sent to the first responder.
// Default button: -defaultButtonCell -setDefaultButtonCell: (retained; its
//   button gets the key equivalent Return, the previous one loses it).
// Drawing: -display -displayIfNeeded -viewsNeedDisplay; invalidated views are
//   redrawn on the next pass of the main run loop into the backing store
//   (pf::appkit::WindowBackingStore), then the backend shows it.
//   -backingScaleFactor (1 or 2: PF_SCALE=2 doubles it)
// NSPanel: -setFloatingPanel: -isFloatingPanel -setBecomesKeyOnlyIfNeeded:
//   -becomesKeyOnlyIfNeeded -setWorksWhenModal: -worksWhenModal (events reach
//   it during another window's modal run)
//
// Thread safety: main thread only.

#include <Platform/AppKit/NSEvent.h>
#include <Platform/CoreGraphics/CGContext.h>
#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Foundation/NSObject.h>

#include <vector>

typedef struct objc_object NSWindow;
typedef struct objc_object NSPanel;

typedef NSUInteger NSWindowStyleMask;
enum : NSWindowStyleMask {
  NSWindowStyleMaskBorderless = 0,
  NSWindowStyleMaskTitled = 1 << 0,
  NSWindowStyleMaskClosable = 1 << 1,
  NSWindowStyleMaskMiniaturizable = 1 << 2,
  NSWindowStyleMaskResizable = 1 << 3,
  NSWindowStyleMaskUtilityWindow = 1 << 4,
  NSWindowStyleMaskNonactivatingPanel = 1 << 7,
};

typedef NSUInteger NSWindowButton;
enum : NSWindowButton { NSWindowCloseButton = 0, NSWindowMiniaturizeButton = 1, NSWindowZoomButton = 2 };

typedef NSInteger NSWindowLevel;
enum : NSWindowLevel {
  NSNormalWindowLevel = 0,
  NSFloatingWindowLevel = 3,
  NSModalPanelWindowLevel = 8,
  NSPopUpMenuWindowLevel = 101,
};

namespace pf::appkit {

Class WindowClass();
Class PanelClass();
// The application's key window, nil when none.
id KeyWindow();
// The visible windows, front to back.
std::vector<id> OrderedWindows();
// The largest backing store a window gets, in pixels a side: a window
// larger than that (frame size x backing scale) is drawn only up to it, from
// its device origin, so that no window holds more than 1 GiB of pixels.
constexpr size_t kMaxBackingStoreSide = 16384;
// The window's backing store: 32-bit premultiplied ARGB (bitmap info 0x2002)
// of frame size x backing scale pixels (at most kMaxBackingStoreSide a side),
// device origin bottom left; null until the window was first displayed.
CGContextRef WindowBackingStore(id window);
// The window that `window` belongs to without being its child window: a
// window manager keeps it above that window and places it as a dialog of it
// (X11's transient-for hint), but it neither moves nor closes with it. Not
// retained: the owner's deallocation clears it. Nil clears it; a window is
// never its own owner. TransientOwner answers nil when none is set.
void SetTransientOwner(id window, id owner);
id TransientOwner(id window);
// Gives an input event to the application as the backend received it: the
// state of +modifierFlags and +pressedMouseButtons follows it, events for
// windows other than the modal window (its child windows and panels that work
// when modal) are dropped during a modal run, and the window gets -sendEvent:.
// Events without a window are dropped.
void DispatchEvent(const EventDescription& description);

}  // namespace pf::appkit
