/*
 * Builds the NSView class at run time and implements its methods as plain functions over a
 * ViewData record reached through one pointer ivar. ViewClass has to run before a view is used,
 * because it finds the offset that Data needs to get at the record. Geometry conversions go
 * through ViewToSuperview and ViewToWindow, so frame, bounds origin and flipping are combined in
 * one place. Changes to a view reach the screen by marking rectangles in its window. Drawing comes
 * back in through DrawView, which walks the tree from back to front. Adding, removing and hiding
 * views also keep window pointers, callbacks and embedded native windows in step.
 */
#include <Platform/AppKit/AppKitInternal.h>
#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSResponder.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/Foundation/FoundationClasses.h>
#include <Platform/Foundation/NSArray.h>
#include <Platform/Foundation/NSNotificationCenter.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

using pf::appkit::internal::Sel;
using pf::foundation::Add;

// Data makes this record on first use and Dealloc deletes it. Ownership runs down the tree: a
// parent retains its subviews, while the links upwards and sideways are plain pointers that have
// to be cleared when their target goes away.
struct ViewData {
  NSRect frame = {{0, 0}, {0, 0}};
  NSPoint boundsOrigin = {0, 0};  // the point of the view's own space at its frame's corner
  id superview = nullptr;         // not retained
  std::vector<id> subviews;       // retained
  id window = nullptr;            // not retained
  bool hidden = false;
  double alpha = 1;
  // Also decides whether a change of the bounds origin is announced; see SetBoundsOrigin.
  bool postsFrameChanged = true;
  bool wantsLayer = false;
  bool needsDisplay = false;
  std::vector<id> trackingAreas;  // retained
  id nextKeyView = nullptr;       // not retained
  id previousKeyView = nullptr;   // not retained
  struct ToolTip {
    NSInteger tag;
    NSRect rect;  // view coordinates
    id owner;     // retained
    void* userData;
  };
  std::vector<ToolTip> toolTips;  // in the order they were added
  unsigned long embedWindow = 0;  // the backend's native window for a foreign editor, or 0
};

// Byte offset of the pf_viewData ivar inside a view, set by ViewClass. While it is still 0, Data
// would take the first word of the object for its ViewData pointer.
ptrdiff_t gDataOffset = 0;
// How many views hold an embedded native window: while none does, frame and
// visibility changes skip the walk that keeps such windows in place.
int gEmbedCount = 0;

// The rectangles being drawn (view coordinates) of the view inside -drawRect:.
struct DrawingFrame {
  id view;
  std::vector<NSRect> rects;
};
// A stack, because a -drawRect: may itself cause another view, or the same one, to be drawn, for
// example through -cacheDisplayInRect:toBitmapImageRep:. The innermost drawing is at the back.
std::vector<DrawingFrame> gDrawing;

// `self` must be a non-null view. The record lives on the heap, so a reference to it stays good
// while the view's tree changes and ends only with Dealloc.
ViewData& Data(id self) {
  auto*& data = *reinterpret_cast<ViewData**>(reinterpret_cast<char*>(self) + gDataOffset);
  if (!data) data = new ViewData;
  return *data;
}

// Asks by message rather than reading a field, so a subclass changes its coordinate system just by
// overriding -isFlipped.
bool Flipped(id view) {
  return objc::Send<BOOL>(view, Sel("isFlipped")) != NO;
}

bool Empty(CGRect rect) {
  return CGRectIsNull(rect) || CGRectIsEmpty(rect);
}

// The size is not stored apart from the frame's, so a view never scales its contents. A frame of
// {10, 20, 100, 50} with a bounds origin of {0, 30} gives bounds of {0, 30, 100, 50}.
NSRect Bounds(id self, SEL) {
  return {Data(self).boundsOrigin, Data(self).frame.size};
}

// `rect` is in the view's own coordinates and is handed on in window coordinates. A view outside a
// window has nothing to repaint, so callers need not check for one.
void Invalidate(id view, NSRect rect) {
  id window = Data(view).window;
  if (!window) return;
  pf::appkit::internal::InvalidateWindow(
      window, CGRectApplyAffineTransform(rect, pf::appkit::internal::ViewToWindow(view)));
}

// Describes the view to the backend in window coordinates. It is also used before a native window
// exists, when windowID is still 0, and reads the view's record, so it must run before Dealloc
// deletes that.
pf::appkit::EmbedWindowPlace EmbedPlace(id view) {
  pf::appkit::EmbedWindowPlace place;
  place.view = view;
  place.window = Data(view).window;
  place.frame = CGRectApplyAffineTransform(Bounds(view, nullptr), pf::appkit::internal::ViewToWindow(view));
  place.visible = place.window && !pf::appkit::internal::IsHiddenOrHasHiddenAncestor(view);
  place.windowID = Data(view).embedWindow;
  return place;
}

// Tells the backend where the embedded windows of `root` and its subviews
// now are.
void FollowEmbeds(id root) {
  if (gEmbedCount == 0) return;
  pf::appkit::internal::ForEachView(root, [](id view) {
    if (Data(view).embedWindow) pf::appkit::Backend().EmbedWindowChanged(EmbedPlace(view));
  });
}

id InitWithFrame(id self, SEL, NSRect frame) {
  Data(self).frame = frame;
  return self;
}
id Init(id self, SEL) {
  return InitWithFrame(self, nullptr, NSMakeRect(0, 0, 0, 0));
}
NSRect Frame(id self, SEL) {
  return Data(self).frame;
}
void SetFrame(id self, SEL, NSRect frame) {
  ViewData& data = Data(self);
  const NSRect old = data.frame;
  if (old.origin.x == frame.origin.x && old.origin.y == frame.origin.y &&
      old.size.width == frame.size.width && old.size.height == frame.size.height)
    return;
  // The old and the new rectangle are both marked in the superview, since both are in its
  // coordinates. Moving from {0, 0, 10, 10} to {50, 0, 10, 10} thus repaints the place laid bare
  // as well as the new one.
  if (data.superview) Invalidate(data.superview, old);
  data.frame = frame;
  if (data.superview)
    Invalidate(data.superview, frame);
  else
    Invalidate(self, Bounds(self, nullptr));
  // Embedded windows are moved before the notification goes out, so observers find them in their
  // new place.
  FollowEmbeds(self);
  if (data.postsFrameChanged) pf::foundation::PostNotification("NSViewFrameDidChangeNotification", self);
}
void SetFrameOrigin(id self, SEL, NSPoint origin) {
  NSRect frame = Data(self).frame;
  frame.origin = origin;
  // Sent as a message, so that a subclass overriding -setFrame: also sees changes of origin alone.
  // SetFrameSize does the same.
  objc::Send<void, NSRect>(self, Sel("setFrame:"), frame);
}
// Scrolling: the view's contents move, its frame stays.
void SetBoundsOrigin(id self, SEL, NSPoint origin) {
  ViewData& data = Data(self);
  if (data.boundsOrigin.x == origin.x && data.boundsOrigin.y == origin.y) return;
  data.boundsOrigin = origin;
  Invalidate(self, Bounds(self, nullptr));
  // Only the subviews' embedded windows move. The view's own bounds still cover the same window
  // area: with a frame x of 10 and a bounds x of 30, the corner at 30 maps to 30 + (10 - 30) = 10.
  for (id sub : data.subviews) FollowEmbeds(sub);
  if (data.postsFrameChanged) pf::foundation::PostNotification("NSViewBoundsDidChangeNotification", self);
}
void SetFrameSize(id self, SEL, NSSize size) {
  NSRect frame = Data(self).frame;
  frame.size = size;
  objc::Send<void, NSRect>(self, Sel("setFrame:"), frame);
}
BOOL No(id, SEL) {
  return NO;
}
BOOL NoWithArgument(id, SEL, id) {
  return NO;
}
void Nothing(id, SEL) {}
void NothingWithArgument(id, SEL, id) {}

void SetPostsFrameChanged(id self, SEL, BOOL posts) {
  Data(self).postsFrameChanged = posts != NO;
}
BOOL PostsFrameChanged(id self, SEL) {
  return Data(self).postsFrameChanged ? YES : NO;
}

id Superview(id self, SEL) {
  return Data(self).superview;
}
NSUInteger SubviewCount(id self, SEL) {
  return Data(self).subviews.size();
}
id SubviewAtIndex(id self, SEL, NSUInteger index) {
  const auto& subviews = Data(self).subviews;
  // An index past the end gives nil instead of raising.
  return index < subviews.size() ? subviews[index] : nullptr;
}
id SubviewsArray(id self, SEL) {
  const auto& subviews = Data(self).subviews;
  return objc_autorelease(pf::foundation::NewArray(subviews.data(), subviews.size()));
}
id Window(id self, SEL) {
  return Data(self).window;
}
BOOL IsDescendantOfMethod(id self, SEL, id other) {
  return pf::appkit::internal::IsDescendantOf(self, other) ? YES : NO;
}

id NextResponder(id self, SEL) {
  // The lookup starts at the responder class, so a next responder set explicitly wins. Otherwise
  // the chain climbs the superviews, and only the window's content view passes on to the window
  // itself.
  objc_super super = {self, pf::appkit::ResponderClass()};
  if (id next = objc::SendSuper<id>(&super, Sel("nextResponder"))) return next;
  ViewData& data = Data(self);
  if (data.superview) return data.superview;
  if (data.window && objc::Send<id>(data.window, Sel("contentView")) == self) return data.window;
  return nullptr;
}

void RemoveFromSuperview(id self, SEL) {
  id parent = Data(self).superview;
  if (!parent) return;
  Invalidate(parent, Data(self).frame);
  // The callbacks run while the view is still linked to its parent, and the window is cleared
  // before the superview link, so overrides can still look at the old surroundings.
  objc::Send<void, id>(parent, Sel("willRemoveSubview:"), self);
  objc::Send<void, id>(self, Sel("viewWillMoveToSuperview:"), nullptr);
  pf::appkit::internal::SetViewWindow(self, nullptr);
  auto& siblings = Data(parent).subviews;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  Data(self).superview = nullptr;
  objc::Send<void>(self, Sel("viewDidMoveToSuperview"));
  // Gives up the reference that the parent's list held. It may be the last one, so nothing may
  // touch `self` after this.
  objc::Send<void>(self, Sel("release"));
}
void AddSubviewPositioned(id self, SEL, id view, NSInteger place, id relativeTo) {
  // Besides nil and the view itself, an ancestor of `self` is refused, since adding it would close
  // the tree into a loop and the walks up the superviews would never end.
  if (!view || view == self || pf::appkit::internal::IsDescendantOf(self, view)) return;
  // Has to come before the removal, which releases the old parent's reference and could otherwise
  // free the view. This retain then serves as the new list's reference.
  objc::Send<id>(view, Sel("retain"));
  if (Data(view).superview) objc::Send<void>(view, Sel("removeFromSuperview"));
  objc::Send<void, id>(view, Sel("viewWillMoveToSuperview:"), self);
  auto& subviews = Data(self).subviews;
  // Looked up only after the removal, because the view may have been in this same list. With [A,
  // B], placing C below B or above A both give [A, C, B]. If `relativeTo` is not in the list,
  // below means the start, the back-most place, and above means the end, the front-most.
  auto at = std::find(subviews.begin(), subviews.end(), relativeTo);
  if (place == NSWindowBelow)
    subviews.insert(at == subviews.end() ? subviews.begin() : at, view);
  else
    subviews.insert(at == subviews.end() ? subviews.end() : at + 1, view);
  // Set before the window, because SetViewWindow reports embedded windows to the backend and their
  // position is worked out through the superviews.
  Data(view).superview = self;
  pf::appkit::internal::SetViewWindow(view, Data(self).window);
  objc::Send<void>(view, Sel("viewDidMoveToSuperview"));
  objc::Send<void, id>(self, Sel("didAddSubview:"), view);
  Invalidate(self, Data(view).frame);
}
void AddSubview(id self, SEL, id view) {
  AddSubviewPositioned(self, nullptr, view, NSWindowAbove, nullptr);
}

// The clip view above the view scrolls so that `point` (the view's
// coordinates) is at its bounds origin; its scroll view follows.
void ScrollPoint(id self, SEL, NSPoint point) {
  // The search begins at the superview, so a clip view never scrolls itself through this call.
  // Without an ancestor that answers to scrollToPoint: nothing happens.
  for (id clip = Data(self).superview; clip; clip = Data(clip).superview) {
    if (!objc::Send<BOOL, SEL>(clip, Sel("respondsToSelector:"), Sel("scrollToPoint:"))) continue;
    const NSPoint inClip = CGPointApplyAffineTransform(
        CGPointApplyAffineTransform(point, pf::appkit::internal::ViewToWindow(self)),
        CGAffineTransformInvert(pf::appkit::internal::ViewToWindow(clip)));
    objc::Send<void, NSPoint>(clip, Sel("scrollToPoint:"), inClip);
    return;
  }
}
id EnclosingScrollView(id self, SEL) {
  for (id view = Data(self).superview; view; view = Data(view).superview)
    if (objc::Send<BOOL, SEL>(view, Sel("respondsToSelector:"), Sel("reflectScrolledClipView:"))) return view;
  return nullptr;
}

// ---- hiding ---------------------------------------------------------------

void SendHideCallbacks(id view, bool hidden) {
  objc::Send<void>(view, Sel(hidden ? "viewDidHide" : "viewDidUnhide"));
  // Works on a copy, as a callback may add or remove subviews. A subview with its own hidden flag
  // is passed over with all below it: it was invisible before and stays so.
  for (id sub : std::vector<id>(Data(view).subviews))
    if (!Data(sub).hidden) SendHideCallbacks(sub, hidden);
}

BOOL IsHidden(id self, SEL) {
  return Data(self).hidden ? YES : NO;
}
BOOL IsHiddenOrAncestor(id self, SEL) {
  return pf::appkit::internal::IsHiddenOrHasHiddenAncestor(self) ? YES : NO;
}
void SetHidden(id self, SEL, BOOL hidden) {
  ViewData& data = Data(self);
  if (data.hidden == (hidden != NO)) return;
  // What counts is whether the view can be seen, not its flag alone. Under a hidden ancestor both
  // values are true, so the flag changes but no callbacks are sent and the first responder stays.
  const bool before = pf::appkit::internal::IsHiddenOrHasHiddenAncestor(self);
  data.hidden = hidden != NO;
  const bool after = pf::appkit::internal::IsHiddenOrHasHiddenAncestor(self);
  if (data.superview) Invalidate(data.superview, data.frame);
  if (before == after) return;
  if (after && data.window) {
    id first = objc::Send<id>(data.window, Sel("firstResponder"));
    // IsDescendantOf reads view records, so the window, which may be its own first responder, has
    // to be ruled out first. The test also holds when the first responder is the hidden view
    // itself.
    if (first && first != data.window && pf::appkit::internal::IsDescendantOf(first, self))
      objc::Send<BOOL, id>(data.window, Sel("makeFirstResponder:"), nullptr);
  }
  // A callback may drop the last reference to the view while its subviews are still being told.
  objc::Send<id>(self, Sel("retain"));
  FollowEmbeds(self);
  SendHideCallbacks(self, after);
  objc::Send<void>(self, Sel("release"));
}
double AlphaValue(id self, SEL) {
  return Data(self).alpha;
}
void SetAlphaValue(id self, SEL, double alpha) {
  Data(self).alpha = std::clamp(alpha, 0.0, 1.0);
  Invalidate(self, Bounds(self, nullptr));
}

// ---- coordinates ----------------------------------------------------------

CGAffineTransform FromWindow(id view) {
  return CGAffineTransformInvert(pf::appkit::internal::ViewToWindow(view));
}
CGAffineTransform WindowOf(id other) {
  // Nil stands for the window's own coordinates, so the transform is the identity.
  return other ? pf::appkit::internal::ViewToWindow(other) : CGAffineTransformMake(1, 0, 0, 1, 0, 0);
}
NSPoint ConvertPointFromView(id self, SEL, NSPoint point, id other) {
  // Goes by way of window coordinates. For an unflipped view whose frame starts at {10, 20}
  // directly in the window, the window point {15, 25} becomes {5, 5}.
  return CGPointApplyAffineTransform(CGPointApplyAffineTransform(point, WindowOf(other)), FromWindow(self));
}
NSPoint ConvertPointToView(id self, SEL, NSPoint point, id other) {
  const NSPoint inWindow = CGPointApplyAffineTransform(point, pf::appkit::internal::ViewToWindow(self));
  return other ? CGPointApplyAffineTransform(inWindow, FromWindow(other)) : inWindow;
}
NSRect ConvertRectFromView(id self, SEL, NSRect rect, id other) {
  // A flip turns a rectangle's corners around, but applying a transform to a CGRect yields the
  // upright rectangle enclosing the result, so width and height stay positive.
  return CGRectApplyAffineTransform(CGRectApplyAffineTransform(rect, WindowOf(other)), FromWindow(self));
}
NSRect ConvertRectToView(id self, SEL, NSRect rect, id other) {
  const NSRect inWindow = CGRectApplyAffineTransform(rect, pf::appkit::internal::ViewToWindow(self));
  return other ? CGRectApplyAffineTransform(inWindow, FromWindow(other)) : inWindow;
}
NSRect VisibleRect(id self, SEL) {
  // The bounds, clipped by every ancestor's bounds.
  CGRect visible =
      CGRectApplyAffineTransform(Bounds(self, nullptr), pf::appkit::internal::ViewToWindow(self));
  for (id view = Data(self).superview; view; view = Data(view).superview)
    visible = CGRectIntersection(
        visible, CGRectApplyAffineTransform(Bounds(view, nullptr), pf::appkit::internal::ViewToWindow(view)));
  // With nothing left to see the result is the zero rectangle, not the null rectangle that an
  // intersection can return.
  if (Empty(visible)) return NSMakeRect(0, 0, 0, 0);
  return CGRectApplyAffineTransform(visible, FromWindow(self));
}

bool Inside(NSPoint point, NSRect rect) {
  // The far edges do not belong to the rectangle: of two views side by side at x 0 to 10 and 10 to
  // 20, only the second holds x = 10.
  return point.x >= rect.origin.x && point.x < rect.origin.x + rect.size.width && point.y >= rect.origin.y &&
         point.y < rect.origin.y + rect.size.height;
}

id HitTest(id self, SEL, NSPoint point) {
  ViewData& data = Data(self);
  // `point` is in the superview's coordinates, or the window's for the content view. Subviews are
  // asked only if it lies inside this frame, so a part of a subview that sticks out is never hit.
  if (data.hidden || !Inside(point, data.frame)) return nullptr;
  const NSPoint local = CGPointApplyAffineTransform(
      point, CGAffineTransformInvert(pf::appkit::internal::ViewToSuperview(self)));
  const std::vector<id> subviews = data.subviews;
  // The last subview is drawn last and lies in front, so it is asked first. Each is asked by
  // message, which lets a subclass refuse or redirect hits.
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
    if (id hit = objc::Send<id, NSPoint>(*it, Sel("hitTest:"), local)) return hit;
  return self;
}

// ---- layers and key equivalents -------------------------------------------

void SetWantsLayer(id self, SEL, BOOL wants) {
  Data(self).wantsLayer = wants != NO;
}
BOOL WantsLayer(id self, SEL) {
  return Data(self).wantsLayer ? YES : NO;
}
id NoLayer(id, SEL) {
  return nullptr;
}
// The subviews are offered the key equivalent in turn, front-most first.
BOOL PerformKeyEquivalent(id self, SEL cmd, id event) {
  const std::vector<id> subviews = Data(self).subviews;
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
    if (!Data(*it).hidden && objc::Send<BOOL, id>(*it, cmd, event)) return YES;
  return NO;
}

// ---- tracking areas -------------------------------------------------------

void AddTrackingArea(id self, SEL, id area) {
  if (!area) return;
  auto& areas = Data(self).trackingAreas;
  // An area is held once, however often it is added, so that a single removal balances its retain.
  if (std::find(areas.begin(), areas.end(), area) != areas.end()) return;
  areas.push_back(objc::Send<id>(area, Sel("retain")));
}
void RemoveTrackingArea(id self, SEL, id area) {
  auto& areas = Data(self).trackingAreas;
  auto it = std::find(areas.begin(), areas.end(), area);
  if (it == areas.end()) return;
  // Taken out of the list before the release, which may free the area, so the list never holds a
  // dead pointer.
  areas.erase(it);
  objc::Send<void>(area, Sel("release"));
}

// ---- key views ------------------------------------------------------------

BOOL CanBecomeKeyView(id self, SEL) {
  return objc::Send<BOOL>(self, Sel("acceptsFirstResponder")) && Data(self).window &&
                 !pf::appkit::internal::IsHiddenOrHasHiddenAncestor(self)
             ? YES
             : NO;
}
id NextKeyView(id self, SEL) {
  return Data(self).nextKeyView;
}
id PreviousKeyView(id self, SEL) {
  return Data(self).previousKeyView;
}
void SetNextKeyView(id self, SEL, id next) {
  ViewData& data = Data(self);
  // The link back is cleared only if it still names this view; another view may have taken the
  // same one as its next view in the meantime.
  if (data.nextKeyView && Data(data.nextKeyView).previousKeyView == self)
    Data(data.nextKeyView).previousKeyView = nullptr;
  data.nextKeyView = next;
  if (next) Data(next).previousKeyView = self;
}
id ValidKeyView(id self, bool forwards) {
  id view = forwards ? Data(self).nextKeyView : Data(self).previousKeyView;
  // Each view once: a loop of key views that none accepts ends at its start.
  std::vector<id> seen;
  // `self` is not in `seen` at the start, so it can be the answer. In the loop A, B, C, A where
  // only A accepts, a search from A tries B and C and then returns A; if none accepts, it meets B
  // again and gives nil.
  while (view && std::find(seen.begin(), seen.end(), view) == seen.end()) {
    if (objc::Send<BOOL>(view, Sel("canBecomeKeyView"))) return view;
    seen.push_back(view);
    view = forwards ? Data(view).nextKeyView : Data(view).previousKeyView;
  }
  return nullptr;
}
id NextValidKeyView(id self, SEL) {
  return ValidKeyView(self, true);
}
id PreviousValidKeyView(id self, SEL) {
  return ValidKeyView(self, false);
}

// ---- drawing --------------------------------------------------------------

BOOL NeedsDisplay(id self, SEL) {
  return Data(self).needsDisplay ? YES : NO;
}
void SetNeedsDisplayInRect(id self, SEL, NSRect rect) {
  // The flag only answers -needsDisplay. The area to repaint is passed to the window, and DrawTree
  // clears the flag when it draws the view.
  Data(self).needsDisplay = true;
  Invalidate(self, rect);
}
void SetNeedsDisplay(id self, SEL, BOOL needs) {
  if (needs)
    SetNeedsDisplayInRect(self, nullptr, Bounds(self, nullptr));
  else
    Data(self).needsDisplay = false;
}
void DisplayIfNeeded(id self, SEL) {
  if (id window = Data(self).window) objc::Send<void>(window, Sel("displayIfNeeded"));
}
void DisplayRect(id self, SEL, NSRect rect) {
  SetNeedsDisplayInRect(self, nullptr, rect);
  DisplayIfNeeded(self, nullptr);
}
void Display(id self, SEL) {
  DisplayRect(self, nullptr, Bounds(self, nullptr));
}
void DrawRect(id, SEL, NSRect) {}
void GetRectsBeingDrawn(id self, SEL, const NSRect** rects, NSInteger* count) {
  // Searches from the innermost drawing outwards, so nested drawings of one view each see their
  // own rectangles. The pointer handed out belongs to that entry and is good only until its
  // -drawRect: returns. Outside drawing the answer is null and 0, and either out pointer may be
  // null.
  for (auto it = gDrawing.rbegin(); it != gDrawing.rend(); ++it) {
    if (it->view != self) continue;
    if (rects) *rects = it->rects.data();
    if (count) *count = static_cast<NSInteger>(it->rects.size());
    return;
  }
  if (rects) *rects = nullptr;
  if (count) *count = 0;
}

double ScaleOf(id view) {
  id window = Data(view).window;
  return window ? pf::appkit::internal::WindowScale(window) : 1.0;
}
id BitmapForCaching(id self, SEL, NSRect rect) {
  const double scale = ScaleOf(self);
  // Rounded up so that a partly covered pixel is kept: 33.5 points make 34 pixels at scale 1 and
  // 67 at scale 2. The size in points goes along unrounded.
  const auto wide = static_cast<size_t>(std::ceil(rect.size.width * scale));
  const auto high = static_cast<size_t>(std::ceil(rect.size.height * scale));
  return objc_autorelease(pf::appkit::CreateBitmapImageRep(wide, high, rect.size));
}
void CacheDisplayInRect(id self, SEL, NSRect rect, id rep) {
  if (!rep || rect.size.width <= 0 || rect.size.height <= 0) return;
  CGContextRef context = objc::Send<CGContextRef>(rep, Sel("pfContext"));
  if (!context) return;
  // The scale comes from the bitmap's real pixel size, so a bitmap made for another scale is
  // filled as well.
  const double sx = static_cast<double>(CGBitmapContextGetWidth(context)) / rect.size.width;
  const double sy = static_cast<double>(CGBitmapContextGetHeight(context)) / rect.size.height;
  // Maps `rect` onto the whole bitmap, whose y grows upwards. For a flipped view, {0, 0, 100, 50}
  // into 200 by 100 pixels gives y' = 100 - 2y: the view's top, y = 0, lands at 100 and its
  // bottom, y = 50, at 0.
  const CGAffineTransform toDevice =
      Flipped(self)
          ? CGAffineTransformMake(sx, 0, 0, -sy, -rect.origin.x * sx, (rect.origin.y + rect.size.height) * sy)
          : CGAffineTransformMake(sx, 0, 0, sy, -rect.origin.x * sx, -rect.origin.y * sy);
  const CGRect all = CGRectMake(0, 0, static_cast<double>(CGBitmapContextGetWidth(context)),
                                static_cast<double>(CGBitmapContextGetHeight(context)));
  // The cached view itself is drawn even when it is hidden; hidden subviews are not.
  const bool hidden = Data(self).hidden;
  // Set directly and put back afterwards, because -setHidden: would send callbacks, mark areas for
  // repainting and could move the first responder.
  Data(self).hidden = false;
  pf::appkit::internal::DrawView(self, context, toDevice, all, {all}, sx);
  Data(self).hidden = hidden;
}

// ---- tool tips ---------------------------------------------------------------

NSInteger gLastToolTipTag = 0;

NSInteger AddToolTipRect(id self, SEL, NSRect rect, id owner, void* userData) {
  if (owner) objc::Send<id>(owner, Sel("retain"));
  // The counter is shared by all views and is raised before use, so the first tag is 1. The owner
  // is retained, while `userData` is only kept and handed back.
  const NSInteger tag = ++gLastToolTipTag;
  Data(self).toolTips.push_back({tag, rect, owner, userData});
  return tag;
}

void RemoveToolTip(id self, SEL, NSInteger tag) {
  auto& tips = Data(self).toolTips;
  auto found = std::find_if(tips.begin(), tips.end(), [tag](const auto& tip) { return tip.tag == tag; });
  if (found == tips.end()) return;
  // The entry leaves the list before its owner is released, since that release may free the owner
  // and run code that comes back to this list.
  id owner = found->owner;
  tips.erase(found);
  if (owner) objc::Send<void>(owner, Sel("release"));
}

void RemoveAllToolTips(id self, SEL) {
  std::vector<ViewData::ToolTip> tips;
  // The list is emptied first, so an owner freed by these releases finds no tool tips if it calls
  // back into the view.
  tips.swap(Data(self).toolTips);
  for (const auto& tip : tips)
    if (tip.owner) objc::Send<void>(tip.owner, Sel("release"));
}

void Dealloc(id self, SEL) {
  RemoveAllToolTips(self, nullptr);
  pf::appkit::internal::ViewForgetDragging(self);
  ViewData* data = &Data(self);
  // Subviews may outlive this view through other references, so their pointer to it is cleared
  // before they are released.
  for (id view : data->subviews) {
    Data(view).superview = nullptr;
    objc::Send<void>(view, Sel("release"));
  }
  for (id area : data->trackingAreas) objc::Send<void>(area, Sel("release"));
  // Key view links are not retained, so both neighbours have to let go of this view, each only if
  // it still points here.
  if (data->nextKeyView && Data(data->nextKeyView).previousKeyView == self)
    Data(data->nextKeyView).previousKeyView = nullptr;
  if (data->previousKeyView && Data(data->previousKeyView).nextKeyView == self)
    Data(data->previousKeyView).nextKeyView = nullptr;
  if (data->window) pf::appkit::internal::WindowForgetView(data->window, self);
  if (data->embedWindow) {
    // Must come before the record is deleted, as EmbedPlace reads it. Lowering the count balances
    // the raise in GetEmbedWindowID.
    pf::appkit::Backend().EmbedWindowDestroyed(EmbedPlace(self));
    data->embedWindow = 0;
    --gEmbedCount;
  }
  delete data;
  *reinterpret_cast<ViewData**>(reinterpret_cast<char*>(self) + gDataOffset) = nullptr;
  pf::foundation::DeallocSuper(self, pf::appkit::ViewClass());
}

// Blends `layer` into `target` with `alpha` inside `area` (device rectangle);
// both are 32-bit premultiplied contexts of the same size.
void BlendLayer(CGContextRef target, CGContextRef layer, CGRect area, double alpha) {
  const auto width = static_cast<long>(CGBitmapContextGetWidth(target));
  const auto height = static_cast<long>(CGBitmapContextGetHeight(target));
  // The area is widened to whole pixels and cut to the bitmap, so a rectangle reaching past an
  // edge cannot address memory outside it.
  const long x0 = std::max(0L, static_cast<long>(std::floor(area.origin.x)));
  const long x1 = std::min(width, static_cast<long>(std::ceil(area.origin.x + area.size.width)));
  const long y0 = std::max(0L, static_cast<long>(std::floor(area.origin.y)));
  const long y1 = std::min(height, static_cast<long>(std::ceil(area.origin.y + area.size.height)));
  const size_t stride = CGBitmapContextGetBytesPerRow(target);
  auto* dst = static_cast<unsigned char*>(CGBitmapContextGetData(target));
  auto* src = static_cast<unsigned char*>(CGBitmapContextGetData(layer));
  const auto a = static_cast<uint32_t>(std::lround(alpha * 255));
  for (long y = y0; y < y1; ++y) {
    const long row = height - 1 - y;  // device y grows upwards; memory rows go down
    auto* d = reinterpret_cast<uint32_t*>(dst + row * stride);
    auto* s = reinterpret_cast<uint32_t*>(src + row * stride);
    for (long x = x0; x < x1; ++x) {
      const uint32_t sp = s[x];
      // With premultiplied colours a pixel of all zeros adds nothing and hides nothing, so the
      // target stays as it is.
      if (!sp) continue;
      uint32_t out = 0;
      // The layer pixel is scaled by the view's alpha and laid over the target; adding 127 rounds
      // to the nearest value. With alpha 0.5, `a` is 128. An opaque pixel then has `sa` 128, so a
      // channel of 200 over 100 gives 100 + 50 = 150.
      const uint32_t sa = ((sp >> 24) * a + 127) / 255;
      for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sc = (((sp >> shift) & 0xFF) * a + 127) / 255;
        const uint32_t dc = (d[x] >> shift) & 0xFF;
        // The cap keeps rounding from carrying a channel over into its neighbour in the packed
        // pixel.
        out |= std::min(255u, sc + (dc * (255 - sa) + 127) / 255) << shift;
      }
      d[x] = out;
    }
  }
}

void DrawViewItself(id view, CGContextRef context, CGAffineTransform toDevice,
                    const std::vector<CGRect>& rects) {
  CGContextSaveGState(context);
  // The rectangles are in device space, so the clip has to be set before the view's transform is
  // added.
  CGContextClipToRects(context, rects.data(), rects.size());
  CGContextConcatCTM(context, toDevice);
  DrawingFrame frame{view, {}};
  const CGAffineTransform fromDevice = CGAffineTransformInvert(toDevice);
  // The null rectangle is the neutral start for a union. `all` ends up as the box around every
  // piece: {0, 0, 10, 10} and {50, 50, 10, 10} give {0, 0, 60, 60}, while
  // -getRectsBeingDrawn:count: still tells the two apart.
  CGRect all = CGRectNull;
  for (const CGRect& rect : rects) {
    frame.rects.push_back(CGRectApplyAffineTransform(rect, fromDevice));
    all = CGRectUnion(all, frame.rects.back());
  }
  gDrawing.push_back(std::move(frame));
  id graphics = pf::appkit::CreateGraphicsContext(context, Flipped(view));
  Class contextClass = pf::appkit::GraphicsContextClass();
  // Saved and restored around the drawing, so that a view drawn from inside another -drawRect:
  // leaves the outer one its current context.
  objc::Send<void>(contextClass, Sel("saveGraphicsState"));
  objc::Send<void, id>(contextClass, Sel("setCurrentContext:"), graphics);
  objc::Send<void>(view, Sel("lockFocus"));
  objc::Send<void, NSRect>(view, Sel("drawRect:"), all);
  objc::Send<void>(view, Sel("unlockFocus"));
  objc::Send<void>(contextClass, Sel("restoreGraphicsState"));
  objc::Send<void>(graphics, Sel("release"));
  gDrawing.pop_back();
  CGContextRestoreGState(context);
}

// `clip` and `dirty` are in device space. A hidden or fully transparent view ends the walk for its
// whole subtree, and so does one that none of the dirty rectangles touch.
void DrawTree(id view, CGContextRef context, CGAffineTransform toDevice, CGRect clip,
              const std::vector<CGRect>& dirty, double scale, bool ignoreAlpha) {
  ViewData& data = Data(view);
  if (data.hidden || data.alpha <= 0) return;
  // Passed on as the clip of the subviews, so nothing below a view draws outside its bounds.
  const CGRect area = CGRectIntersection(CGRectApplyAffineTransform(Bounds(view, nullptr), toDevice), clip);
  if (Empty(area)) return;
  std::vector<CGRect> rects;
  for (const CGRect& rect : dirty) {
    const CGRect part = CGRectIntersection(rect, area);
    if (!Empty(part)) rects.push_back(part);
  }
  if (rects.empty()) return;
  // A translucent view is drawn with its subviews at full strength into a layer that is then
  // blended once, so subviews that overlap do not show through one another. `ignoreAlpha` stops
  // the inner call from making a layer again without end.
  if (data.alpha < 1 && !ignoreAlpha) {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    const size_t width = CGBitmapContextGetWidth(context);
    // As large as the whole target, so the same transform and rectangles fit both.
    CGContextRef layer =
        CGBitmapContextCreate(nullptr, width, CGBitmapContextGetHeight(context), 8, width * 4, space, 0x2002);
    CGColorSpaceRelease(space);
    if (layer) {
      DrawTree(view, layer, toDevice, clip, rects, scale, true);
      for (const CGRect& rect : rects) BlendLayer(context, layer, rect, data.alpha);
      CGContextRelease(layer);
    }
    return;
  }
  // Keeps the view alive even if its own -drawRect: removes it from the tree.
  objc::Send<id>(view, Sel("retain"));
  // Cleared before drawing, so a request for display made during -drawRect: is not lost.
  data.needsDisplay = false;
  DrawViewItself(view, context, toDevice, rects);
  // The list is read after the view has drawn itself, which may have changed it, and copied
  // because drawing a subview may change it again. First to last is back to front, the reverse of
  // HitTest.
  for (id sub : std::vector<id>(Data(view).subviews))
    DrawTree(sub, context, CGAffineTransformConcat(pf::appkit::internal::ViewToSuperview(sub), toDevice),
             area, rects, scale, false);
  objc::Send<void>(view, Sel("release"));
}

}  // namespace

namespace pf::appkit::internal {

CGAffineTransform ViewToSuperview(id view) {
  // A view whose flipping differs from its superview's (the window counts as
  // unflipped) turns upside down within its frame.
  // The bounds origin is the view's own point at the frame's corner.
  const NSRect frame = Data(view).frame;
  const NSPoint b = Data(view).boundsOrigin;
  id parent = Data(view).superview;
  // A flipped view with frame {10, 20, 100, 50} in an unflipped parent gets y' = 70 - y: its top,
  // y = 0, lies at 70 and its bottom, y = 50, at 20. Scrolled to a bounds y of 30, the point y =
  // 30 is the one at 70.
  if (Flipped(view) != (parent && Flipped(parent)))
    return CGAffineTransformMake(1, 0, 0, -1, frame.origin.x - b.x, frame.origin.y + frame.size.height + b.y);
  return CGAffineTransformMake(1, 0, 0, 1, frame.origin.x - b.x, frame.origin.y - b.y);
}

CGAffineTransform ViewToWindow(id view) {
  CGAffineTransform transform = ViewToSuperview(view);
  // In a concatenation the left transform applies first, so each step adds the next parent on the
  // right. The topmost view's frame is taken to be in window coordinates.
  for (id parent = Data(view).superview; parent; parent = Data(parent).superview)
    transform = CGAffineTransformConcat(transform, ViewToSuperview(parent));
  return transform;
}

void SetViewWindow(id view, id window) {
  // Only the top view is compared, which relies on a whole subtree always sharing one window.
  if (Data(view).window == window) return;
  std::vector<id> views;
  // The views are gathered once and gone through in separate passes: all hear of the move while
  // their old window is still set, then all are switched, then all hear that it is done. No
  // callback thus sees a subtree split between two windows.
  ForEachView(view, [&](id v) { views.push_back(v); });
  for (id v : views) objc::Send<void, id>(v, Sel("viewWillMoveToWindow:"), window);
  for (id v : views) {
    if (Data(v).window) WindowForgetView(Data(v).window, v);
    Data(v).window = window;
  }
  // Runs once the window pointers are new, so that an embedded window is reported under its new
  // window, or as not visible when there is none.
  FollowEmbeds(view);
  for (id v : views) objc::Send<void>(v, Sel("viewDidMoveToWindow"));
}

void DrawView(id view, CGContextRef context, CGAffineTransform toDevice, CGRect clip,
              const std::vector<CGRect>& dirty, double scale) {
  DrawTree(view, context, toDevice, clip, dirty, scale, false);
}

bool IsHiddenOrHasHiddenAncestor(id view) {
  for (; view; view = Data(view).superview)
    if (Data(view).hidden) return true;
  return false;
}

bool IsDescendantOf(id view, id ancestor) {
  // A view counts as its own descendant, and a nil view is nobody's.
  for (; view; view = Data(view).superview)
    if (view == ancestor) return true;
  return false;
}

void ForEachView(id view, const std::function<void(id)>& visit) {
  visit(view);
  // A view is visited before its subviews. Each level is copied, so `visit` may change the list
  // being walked.
  for (id sub : std::vector<id>(Data(view).subviews)) ForEachView(sub, visit);
}

const std::vector<id>& TrackingAreas(id view) {
  // This is the live list, which changes as areas come and go; TrackingAreasOf gives a copy
  // instead.
  return Data(view).trackingAreas;
}

}  // namespace pf::appkit::internal

namespace pf::appkit {

unsigned long GetEmbedWindowID(id view) {
  if (!view) return 0;
  ViewData& data = Data(view);
  if (data.embedWindow == 0) {
    // The native window is made on the first request and its number kept. If the backend answers
    // 0, nothing is counted and the next call tries again.
    data.embedWindow = Backend().EmbedWindowCreated(EmbedPlace(view));
    if (data.embedWindow != 0) ++gEmbedCount;
  }
  return data.embedWindow;
}

std::vector<id> Subviews(id view) {
  return view ? Data(view).subviews : std::vector<id>{};
}

std::vector<id> TrackingAreasOf(id view) {
  return view ? Data(view).trackingAreas : std::vector<id>{};
}

std::optional<ToolTipAnswer> ToolTipAt(id window, NSPoint locationInWindow) {
  id content = window ? objc::Send<id>(window, Sel("contentView")) : nullptr;
  id view = content ? objc::Send<id, NSPoint>(content, Sel("hitTest:"), locationInWindow) : nullptr;
  // Climbs from the view under the point towards the content view until one has a tool tip
  // rectangle there, so a parent's tip shows through a subview that has none.
  for (; view; view = Data(view).superview) {
    const NSPoint point =
        objc::Send<NSPoint, NSPoint, id>(view, Sel("convertPoint:fromView:"), locationInWindow, nullptr);
    // The latest rectangle that holds the point is the front-most one.
    const auto tips = Data(view).toolTips;
    for (auto tip = tips.rbegin(); tip != tips.rend(); ++tip) {
      const NSRect& r = tip->rect;
      if (point.x < r.origin.x || point.y < r.origin.y || point.x >= r.origin.x + r.size.width ||
          point.y >= r.origin.y + r.size.height)
        continue;
      const SEL ask = Sel("view:stringForToolTip:point:userData:");
      // The search ends here rather than trying the next rectangle: the one in front covers those
      // behind it even when its owner cannot answer. The same holds for a nil text below.
      if (!tip->owner || !objc::Send<BOOL, SEL>(tip->owner, Sel("respondsToSelector:"), ask))
        return std::nullopt;
      // The owner may remove the rectangle while it answers.
      objc::Send<id>(tip->owner, Sel("retain"));
      auto text = objc::Send<CFStringRef, id, NSInteger, NSPoint, void*>(tip->owner, ask, view, tip->tag,
                                                                         point, tip->userData);
      objc::Send<void>(tip->owner, Sel("release"));
      if (!text) return std::nullopt;
      const NSRect area =
          objc::Send<NSRect, NSRect, id>(view, Sel("convertRect:toView:"), tip->rect, nullptr);
      return ToolTipAnswer{pf::foundation::Text(text), area};
    }
  }
  return std::nullopt;
}

Class ViewClass() {
  // The static's initialiser runs once, on the first call; later calls return the same class.
  static Class cls = [] {
    Class c = objc_allocateClassPair(ResponderClass(), "NSView", 0);
    // The alignment is given as a power of two, so 3 means 8 bytes. The runtime clears the ivars
    // of a new object, which is how Data knows that no record exists yet. Ivars can be added only
    // before the class is registered.
    class_addIvar(c, "pf_viewData", sizeof(void*), 3, "^v");
    const std::string rect = "{CGRect={CGPoint=dd}{CGSize=dd}}";
    const std::string point = "{CGPoint=dd}";
    const std::string size = "{CGSize=dd}";
    // The last argument is the type encoding: the return type first, then @ for self and : for the
    // selector, then the arguments. It has to match the function's signature, for code that calls
    // through the runtime's type information.
    Add(c, "init", Init, "@@:");
    Add(c, "initWithFrame:", InitWithFrame, ("@@:" + rect).c_str());
    Add(c, "frame", Frame, (rect + "@:").c_str());
    Add(c, "bounds", Bounds, (rect + "@:").c_str());
    Add(c, "visibleRect", VisibleRect, (rect + "@:").c_str());
    Add(c, "setFrame:", SetFrame, ("v@:" + rect).c_str());
    Add(c, "setFrameOrigin:", SetFrameOrigin, ("v@:" + point).c_str());
    Add(c, "setFrameSize:", SetFrameSize, ("v@:" + size).c_str());
    Add(c, "setBoundsOrigin:", SetBoundsOrigin, ("v@:" + point).c_str());
    Add(c, "isFlipped", No, "c@:");
    Add(c, "isOpaque", No, "c@:");
    Add(c, "setPostsFrameChangedNotifications:", SetPostsFrameChanged, "v@:c");
    Add(c, "postsFrameChangedNotifications", PostsFrameChanged, "c@:");
    Add(c, "superview", Superview, "@@:");
    Add(c, "subviewCount", SubviewCount, "Q@:");
    Add(c, "subviewAtIndex:", SubviewAtIndex, "@@:Q");
    Add(c, "subviews", SubviewsArray, "@@:");
    Add(c, "addSubview:", AddSubview, "v@:@");
    Add(c, "addSubview:positioned:relativeTo:", AddSubviewPositioned, "v@:@q@");
    Add(c, "removeFromSuperview", RemoveFromSuperview, "v@:");
    Add(c, "window", Window, "@@:");
    Add(c, "isDescendantOf:", IsDescendantOfMethod, "c@:@");
    Add(c, "nextResponder", NextResponder, "@@:");
    // The empty methods here are hooks for subclasses. Because they exist, the code above can send
    // these messages without first asking whether the view responds.
    Add(c, "viewWillMoveToWindow:", NothingWithArgument, "v@:@");
    Add(c, "viewDidMoveToWindow", Nothing, "v@:");
    Add(c, "viewWillMoveToSuperview:", NothingWithArgument, "v@:@");
    Add(c, "viewDidMoveToSuperview", Nothing, "v@:");
    Add(c, "willRemoveSubview:", NothingWithArgument, "v@:@");
    Add(c, "didAddSubview:", NothingWithArgument, "v@:@");
    Add(c, "scrollPoint:", ScrollPoint, ("v@:" + point).c_str());
    Add(c, "enclosingScrollView", EnclosingScrollView, "@@:");
    Add(c, "isHidden", IsHidden, "c@:");
    Add(c, "setHidden:", SetHidden, "v@:c");
    Add(c, "isHiddenOrHasHiddenAncestor", IsHiddenOrAncestor, "c@:");
    Add(c, "viewDidHide", Nothing, "v@:");
    Add(c, "viewDidUnhide", Nothing, "v@:");
    Add(c, "alphaValue", AlphaValue, "d@:");
    Add(c, "setAlphaValue:", SetAlphaValue, "v@:d");
    Add(c, "convertPoint:fromView:", ConvertPointFromView, (point + "@:" + point + "@").c_str());
    Add(c, "convertPoint:toView:", ConvertPointToView, (point + "@:" + point + "@").c_str());
    Add(c, "convertRect:fromView:", ConvertRectFromView, (rect + "@:" + rect + "@").c_str());
    Add(c, "convertRect:toView:", ConvertRectToView, (rect + "@:" + rect + "@").c_str());
    Add(c, "hitTest:", HitTest, ("@@:" + point).c_str());
    Add(c, "setWantsLayer:", SetWantsLayer, "v@:c");
    Add(c, "wantsLayer", WantsLayer, "c@:");
    Add(c, "layer", NoLayer, "@@:");
    Add(c, "performKeyEquivalent:", PerformKeyEquivalent, "c@:@");
    Add(c, "addTrackingArea:", AddTrackingArea, "v@:@");
    Add(c, "removeTrackingArea:", RemoveTrackingArea, "v@:@");
    Add(c, "updateTrackingAreas", Nothing, "v@:");
    Add(c, "acceptsFirstMouse:", NoWithArgument, "c@:@");
    Add(c, "canBecomeKeyView", CanBecomeKeyView, "c@:");
    Add(c, "nextKeyView", NextKeyView, "@@:");
    Add(c, "previousKeyView", PreviousKeyView, "@@:");
    Add(c, "setNextKeyView:", SetNextKeyView, "v@:@");
    Add(c, "nextValidKeyView", NextValidKeyView, "@@:");
    Add(c, "previousValidKeyView", PreviousValidKeyView, "@@:");
    Add(c, "needsDisplay", NeedsDisplay, "c@:");
    Add(c, "setNeedsDisplay:", SetNeedsDisplay, "v@:c");
    Add(c, "setNeedsDisplayInRect:", SetNeedsDisplayInRect, ("v@:" + rect).c_str());
    Add(c, "display", Display, "v@:");
    Add(c, "displayIfNeeded", DisplayIfNeeded, "v@:");
    Add(c, "displayRect:", DisplayRect, ("v@:" + rect).c_str());
    Add(c, "drawRect:", DrawRect, ("v@:" + rect).c_str());
    Add(c, "lockFocus", Nothing, "v@:");
    Add(c, "unlockFocus", Nothing, "v@:");
    Add(c, "getRectsBeingDrawn:count:", GetRectsBeingDrawn, "v@:^^{CGRect}^q");
    Add(c, "bitmapImageRepForCachingDisplayInRect:", BitmapForCaching, ("@@:" + rect).c_str());
    Add(c, "cacheDisplayInRect:toBitmapImageRep:", CacheDisplayInRect, ("v@:" + rect + "@").c_str());
    Add(c, "addToolTipRect:owner:userData:", AddToolTipRect, ("q@:" + rect + "@^v").c_str());
    Add(c, "removeToolTip:", RemoveToolTip, "v@:q");
    Add(c, "removeAllToolTips", RemoveAllToolTips, "v@:");
    Add(c, "dealloc", Dealloc, "v@:");
    objc_registerClassPair(c);
    // Has to be in place before the first view is initialised, since -initWithFrame: already goes
    // through Data.
    gDataOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_viewData"));
    return c;
  }();
  return cls;
}

}  // namespace pf::appkit
