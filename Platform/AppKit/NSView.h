#pragma once
// NSView: a rectangle of a window's content with its subviews, drawing,
// hit testing and the responder methods it inherits from NSResponder.
//
// Geometry (a frame in the superview's coordinates; bounds start at 0,0):
//   -init -initWithFrame: -frame -setFrame: -setFrameOrigin: -setFrameSize:
//   -bounds -visibleRect -isFlipped (NO; flipped subclasses answer YES)
//   -setBoundsOrigin: (the point of the view's own space at its frame's
//   corner; moves what the view and its subviews show, posts
//   "NSViewBoundsDidChangeNotification" when frame changes are posted)
//   -convertPoint:fromView: -convertPoint:toView: -convertRect:fromView:
//   -convertRect:toView:  (nil: the window's coordinates, origin bottom left;
//                          for a view outside a window, the coordinates of its
//                          top-most superview's superview space)
//   -setPostsFrameChangedNotifications: -postsFrameChangedNotifications (YES):
//   every frame change posts NSViewFrameDidChangeNotification ("NSViewFrameDidChangeNotification")
//   about the view to the default notification center.
// Tree (a superview retains its subviews; removal releases):
//   -superview -subviews (an autoreleased NSArray, back to front) -subviewCount
//   -subviewAtIndex:
//   -addSubview: -addSubview:positioned:relativeTo: (NSWindowAbove 1,
//   NSWindowBelow -1) -removeFromSuperview -window -isDescendantOf:
//   -didAddSubview: -willRemoveSubview: (sent to the superview)
//   -viewWillMoveToWindow: -viewDidMoveToWindow -viewWillMoveToSuperview:
//   -viewDidMoveToSuperview: sent to every view of a subtree whose window changes
//   -nextResponder: the explicit one, else the superview, else the window for
//   its content view
// Hiding and alpha:
//   -isHidden -setHidden: -isHiddenOrHasHiddenAncestor -alphaValue -setAlphaValue:
//   -viewDidHide -viewDidUnhide: sent to the view and to every descendant that
//   is not hidden itself when the view's effective visibility changes. Hiding
//   the first responder (or an ancestor) hands the first responder to the window.
// Hit testing:
//   -hitTest: (a point in the superview's coordinates) asks the subviews from
//   the front-most back; a subview that answers nil lets the search go on to
//   the views behind it, then to the receiver. Hidden views answer nil.
// Tracking areas: -addTrackingArea: (retained) -removeTrackingArea:
//   -updateTrackingAreas; NSTrackingInVisibleRect areas follow the visible rect.
// Tool tips: -addToolTipRect:owner:userData: (a rectangle in the view's
//   coordinates; the owner is retained until the rectangle goes) answers a
//   tag above 0; -removeToolTip: (the tag) -removeAllToolTips. When the
//   system wants the text it sends the owner
//   -view:stringForToolTip:point:userData: (the view, the tag, the point in
//   the view's coordinates, the user data) and shows the string it answers;
//   nil shows nothing.
// Layers: -setWantsLayer: -wantsLayer are kept; -layer is nil (no layers here).
// Key equivalents: -performKeyEquivalent: offers the event to the visible
//   subviews, front-most first; YES when one took it.
// Key views: -acceptsFirstMouse: (NO) -canBecomeKeyView -nextKeyView
//   -setNextKeyView: -previousKeyView -nextValidKeyView -previousValidKeyView
// Drawing, into the window's backing store (32-bit premultiplied ARGB at the
// window's scale) during the window's display pass:
//   -drawRect: -getRectsBeingDrawn:count: -needsDisplay -setNeedsDisplay:
//   -setNeedsDisplayInRect: -display -displayIfNeeded -displayRect:
//   -bitmapImageRepForCachingDisplayInRect: (autoreleased)
//   -cacheDisplayInRect:toBitmapImageRep: (draws the view and its subviews)
//   -lockFocus -unlockFocus (nothing here): sent around each -drawRect: of
//   the pass, with the current graphics context already set; subclasses that
//   draw by other means (OpenGL views) get ready in them.
//   A view whose alpha is below 1 is drawn with its subviews into a layer that
//   is then blended in with that alpha.
//
// Thread safety: main thread only.

#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Foundation/NSObject.h>

#include <optional>
#include <string>
#include <vector>

typedef struct objc_object NSView;

enum : NSInteger { NSWindowBelow = -1, NSWindowOut = 0, NSWindowAbove = 1 };

namespace pf::appkit {

// The NSView class, registered on first use.
Class ViewClass();
// The native window that a foreign editor (a hosted plug-in's own window)
// takes as its parent in place of the view: on X11 a child window of the
// view's window, made on the first call and the same on every later one. It
// covers the view's frame, shows while the view shows, follows the view into
// other windows and goes when the view goes. 0 for nil, or when the backend
// has no native windows.
unsigned long GetEmbedWindowID(id view);
// The subviews, back to front (not retained for the caller).
std::vector<id> Subviews(id view);
// The view's tracking areas (not retained for the caller).
std::vector<id> TrackingAreasOf(id view);

// What the system shows as the tool tip over a point of a window (Cocoa
// window coordinates): the view that -hitTest: finds there, or the nearest of
// its superviews that has a tool-tip rectangle holding the point, asks the
// owner of the latest such rectangle for the text. `area` is that rectangle
// in window coordinates (the tip stays while the pointer is inside it).
// Nothing when no rectangle holds the point or the owner answers nil. A
// windowing backend asks this when the pointer rests; tests ask it in place
// of hovering.
struct ToolTipAnswer {
  std::string text;
  NSRect area;
};
std::optional<ToolTipAnswer> ToolTipAt(id window, NSPoint locationInWindow);

}  // namespace pf::appkit
