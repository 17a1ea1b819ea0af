/*
 * Implements scrolling with three cooperating view classes: a clip view whose bounds origin is the
 * scroll position, scrollers that hold a value from 0 to 1, and a scroll view that lays them out
 * and translates between the two. Wheel and scroller input goes through the scroll view to the
 * clip view's scrollToPoint:, which clamps the position and reports back through
 * reflectScrolledClipView: to update the scrollers. Size changes go through tile, which ends in
 * the same report. Setting a scroller's value from code does not scroll, and this keeps the cycle
 * from repeating.
 */
#include <Platform/AppKit/AppKitInternal.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSScrollView.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/Foundation/NSNotificationCenter.h>

#include <algorithm>
#include <string>

namespace {

using pf::appkit::internal::Sel;
using pf::foundation::Add;

constexpr double kScrollerWidth = 15;
// Keeps the knob big enough to grab when the document is very long.
constexpr double kMinKnob = 12;

// Type encodings of the geometry structs, joined into method signatures: kRect + "@:" + kRect
// describes a method that takes a rectangle and returns one.
const std::string kRect = "{CGRect={CGPoint=dd}{CGSize=dd}}";
const std::string kPoint = "{CGPoint=dd}";
const std::string kSize = "{CGSize=dd}";

// The ivar at this offset holds a pointer to T, null in a new instance and filled on first access.
// The offset must be the one read after the class was registered.
template <typename T>
T& DataAt(id self, ptrdiff_t offset) {
  auto*& data = *reinterpret_cast<T**>(reinterpret_cast<char*>(self) + offset);
  if (!data) data = new T;
  return *data;
}
template <typename T>
void FreeData(id self, ptrdiff_t offset) {
  auto*& data = *reinterpret_cast<T**>(reinterpret_cast<char*>(self) + offset);
  delete data;
  // Cleared so that a later DataAt on the same object builds fresh defaults and does not follow a
  // dangling pointer.
  data = nullptr;
}

NSRect BoundsOf(id view) {
  return objc::Send<NSRect>(view, Sel("bounds"));
}
NSRect FrameOf(id view) {
  return objc::Send<NSRect>(view, Sel("frame"));
}
// True for subclasses too, and false for null, so callers can pass a superview without checking
// it.
bool IsKind(id object, Class cls) {
  return object && objc::Send<BOOL, Class>(object, Sel("isKindOfClass:"), cls);
}
// Created once and kept for the life of the process; adding and removing the observer use the same
// name object.
CFStringRef FrameChangedName() {
  static CFStringRef name =
      CFStringCreateWithCString(nullptr, "NSViewFrameDidChangeNotification", kCFStringEncodingUTF8);
  return name;
}
id Center() {
  return objc::Send<id>(pf::foundation::NotificationCenterClass(), Sel("defaultCenter"));
}

// ---- NSClipView ---------------------------------------------------------------

struct ClipData {
  // Not retained by this pointer. ClipWillRemoveSubview clears it when the view leaves, so it does
  // not outlast the subview.
  id documentView = nullptr;  // a subview
  bool drawsBackground = true;
};
ptrdiff_t gClipOffset = 0;
ClipData& Clip(id self) {
  return DataAt<ClipData>(self, gClipOffset);
}

// Without a document this is a rectangle of the clip's own size at 0,0, which leaves no room to
// scroll and pulls the origin back to 0,0.
NSRect DocumentRect(id self, SEL) {
  id doc = Clip(self).documentView;
  const NSRect bounds = BoundsOf(self);
  if (!doc) return NSMakeRect(0, 0, bounds.size.width, bounds.size.height);
  return FrameOf(doc);
}
// The bounds kept inside the document (its frame in the clip view's coordinates).
NSRect ConstrainBoundsRect(id self, SEL, NSRect rect) {
  const NSRect doc = DocumentRect(self, nullptr);
  auto clamp = [](double value, double low, double size, double room) {
    // With a document 500 high at 0 and a clip 200 high, the origin may run from 0 to 300: 350
    // becomes 300 and -20 becomes 0. A document smaller than the clip gives a room of 0, so it is
    // pinned to its own origin.
    return std::max(low, std::min(value, low + std::max(0.0, size - room)));
  };
  rect.origin.x = clamp(rect.origin.x, doc.origin.x, doc.size.width, rect.size.width);
  rect.origin.y = clamp(rect.origin.y, doc.origin.y, doc.size.height, rect.size.height);
  return rect;
}
// Does nothing when the clip view stands outside a scroll view. The bounds must be up to date by
// now, since the scroll view reads them to place the knobs.
void TellScrollView(id clip) {
  id scroll = objc::Send<id>(clip, Sel("superview"));
  if (IsKind(scroll, pf::appkit::ScrollViewClass()))
    objc::Send<void, id>(scroll, Sel("reflectScrolledClipView:"), clip);
}
// The common end of wheel and scroller input. Callers may pass a point outside the document, as it
// is clamped here before it is applied.
void ScrollToPoint(id self, SEL, NSPoint point) {
  NSRect bounds = BoundsOf(self);
  bounds.origin = point;
  bounds = ConstrainBoundsRect(self, nullptr, bounds);
  objc::Send<void, NSPoint>(self, Sel("setBoundsOrigin:"), bounds.origin);
  TellScrollView(self);
}
// Sends setBoundsOrigin: only if the clamped origin differs. It leaves the scrollers alone;
// DocumentFrameChanged and Tile bring them up to date afterwards.
void Reconstrain(id self) {
  const NSRect bounds = BoundsOf(self);
  const NSRect kept = ConstrainBoundsRect(self, nullptr, bounds);
  if (kept.origin.x != bounds.origin.x || kept.origin.y != bounds.origin.y)
    objc::Send<void, NSPoint>(self, Sel("setBoundsOrigin:"), kept.origin);
}
NSRect DocumentVisibleRect(id self, SEL) {
  id doc = Clip(self).documentView;
  const NSRect bounds = BoundsOf(self);
  if (!doc) return bounds;
  // The same area, expressed in the document's own coordinates.
  return objc::Send<NSRect, NSRect, id>(self, Sel("convertRect:toView:"), bounds, doc);
}
id DocumentView(id self, SEL) {
  return Clip(self).documentView;
}
// Runs for the document's frame notification and directly from SetDocumentView. The origin is
// corrected first; then the scroll view tiles again, because a new document size can change which
// scrollers are needed. Tile also updates the knobs.
void DocumentFrameChanged(id self, SEL, id) {
  Reconstrain(self);
  id scroll = objc::Send<id>(self, Sel("superview"));
  if (IsKind(scroll, pf::appkit::ScrollViewClass()))
    objc::Send<void>(scroll, Sel("tile"));
  else
    TellScrollView(self);
}
void SetDocumentView(id self, SEL, id view) {
  ClipData& data = Clip(self);
  if (view == data.documentView) return;
  if (id old = data.documentView) {
    objc::Send<void, id, CFStringRef, id>(Center(), Sel("removeObserver:name:object:"), self,
                                          FrameChangedName(), old);
    // Forgotten before it is removed, so ClipWillRemoveSubview finds no match and does not take
    // the observer off a second time. The superview test covers an old document that has already
    // moved to another parent.
    data.documentView = nullptr;
    if (objc::Send<id>(old, Sel("superview")) == self) objc::Send<void>(old, Sel("removeFromSuperview"));
  }
  if (view) {
    objc::Send<void, id>(self, Sel("addSubview:"), view);
    Clip(self).documentView = view;
    // The observation is limited to this view, so frame changes of other views do not cause a
    // layout. The selector has to match the one registered in ClipViewClass.
    objc::Send<void, id, SEL, CFStringRef, id>(Center(), Sel("addObserver:selector:name:object:"), self,
                                               Sel("pfDocumentFrameChanged:"), FrameChangedName(), view);
  }
  // Starts at the document's origin: its top left when flipped, its bottom left when not, because
  // the clip view takes over the document's orientation.
  objc::Send<void, NSPoint>(self, Sel("setBoundsOrigin:"), DocumentRect(self, nullptr).origin);
  DocumentFrameChanged(self, nullptr, nullptr);
}
// A document view removed by someone else is forgotten.
void ClipWillRemoveSubview(id self, SEL, id view) {
  if (view == Clip(self).documentView) {
    objc::Send<void, id, CFStringRef, id>(Center(), Sel("removeObserver:name:object:"), self,
                                          FrameChangedName(), view);
    Clip(self).documentView = nullptr;
  }
}
// Follows the document, so that y runs the same way in both. ReflectScrolledClipView,
// ScrollerMovedMethod and ScrollWheel ask for this to know which end is the top.
BOOL ClipIsFlipped(id self, SEL) {
  id doc = Clip(self).documentView;
  return doc ? objc::Send<BOOL>(doc, Sel("isFlipped")) : NO;
}
BOOL ClipDrawsBackground(id self, SEL) {
  return Clip(self).drawsBackground ? YES : NO;
}
void ClipSetDrawsBackground(id self, SEL, BOOL flag) {
  Clip(self).drawsBackground = flag != NO;
}
void ClipSetFrame(id self, SEL cmd, NSRect frame) {
  objc_super super = {self, pf::appkit::ViewClass()};
  objc::SendSuper<void, NSRect>(&super, cmd, frame);
  // A larger clip leaves less room to scroll. With a document 500 high and the origin at 300,
  // growing the clip from 200 to 400 lowers the limit to 100, so the origin moves there.
  Reconstrain(self);
}
void ClipDrawRect(id self, SEL, NSRect) {
  if (!Clip(self).drawsBackground) return;
  cairo_t* cr = pf::appkit::internal::BeginCairo(self);
  // No context means nothing can be drawn now; EndCairo is for a context that was obtained.
  if (!cr) return;
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  pf::appkit::internal::EndCairo(cr);
}
void ClipDealloc(id self, SEL) {
  // Taken off the notification center before its data goes, so no later frame notification reaches
  // a dead object.
  objc::Send<void, id>(Center(), Sel("removeObserver:"), self);
  FreeData<ClipData>(self, gClipOffset);
  pf::foundation::DeallocSuper(self, pf::appkit::ClipViewClass());
}

// ---- NSScroller -----------------------------------------------------------------

struct ScrollerData {
  double value = 0;
  // Visible part of the document, from 0 to 1. At 1 everything fits: the scroller is disabled,
  // draws no knob and ignores mouse presses.
  double proportion = 1;
  bool dragging = false;
  double grab = 0;  // where the knob was taken, from its start
};
ptrdiff_t gScrollerOffset = 0;
ScrollerData& Scroller(id self) {
  return DataAt<ScrollerData>(self, gScrollerOffset);
}
// The direction is not stored but read from the shape; a square counts as vertical.
bool Vertical(id scroller) {
  const NSRect bounds = BoundsOf(scroller);
  return bounds.size.height >= bounds.size.width;
}
double TrackLength(id scroller) {
  const NSRect bounds = BoundsOf(scroller);
  return Vertical(scroller) ? bounds.size.height : bounds.size.width;
}
// The knob's start and length along the track.
std::pair<double, double> Knob(id scroller) {
  const ScrollerData& data = Scroller(scroller);
  const double track = TrackLength(scroller);
  // A track of 200 with proportion 0.25 gives a knob of 50, and value 0.5 puts its start at (200 -
  // 50) * 0.5 = 75. Proportion 0.01 would give 2 and is raised to 12; on a track shorter than 12
  // the knob fills the track and starts at 0.
  const double length = std::min(track, std::max(kMinKnob, track * data.proportion));
  return {(track - length) * data.value, length};
}
double ScrollerWidth(id, SEL) {
  return kScrollerWidth;
}
double DoubleValue(id self, SEL) {
  return Scroller(self).value;
}
// Clamps and redraws but does not tell the scroll view. The mouse handlers call ScrollerMoved
// themselves, so ReflectScrolledClipView can set values here without starting another scroll.
void SetDoubleValue(id self, SEL, double value) {
  Scroller(self).value = std::clamp(value, 0.0, 1.0);
  objc::Send<void, BOOL>(self, Sel("setNeedsDisplay:"), YES);
}
double KnobProportion(id self, SEL) {
  return Scroller(self).proportion;
}
void SetKnobProportion(id self, SEL, double proportion) {
  Scroller(self).proportion = std::clamp(proportion, 0.0, 1.0);
  objc::Send<void, BOOL>(self, Sel("setNeedsDisplay:"), YES);
}
BOOL ScrollerIsEnabled(id self, SEL) {
  return Scroller(self).proportion < 1 ? YES : NO;
}
BOOL Yes(id, SEL) {
  return YES;
}
// The null view stands for window coordinates. Scrollers are flipped, so a vertical position grows
// downwards from the top, as Knob measures it.
double Along(id scroller, id event) {
  const NSPoint point = objc::Send<NSPoint, NSPoint, id>(
      scroller, Sel("convertPoint:fromView:"), objc::Send<NSPoint>(event, Sel("locationInWindow")), nullptr);
  return Vertical(scroller) ? point.y : point.x;
}
void ScrollerMoved(id scroller) {
  id scroll = objc::Send<id>(scroller, Sel("superview"));
  if (IsKind(scroll, pf::appkit::ScrollViewClass()))
    objc::Send<void, id>(scroll, Sel("pfScrollerMoved:"), scroller);
}
void ScrollerMouseDown(id self, SEL, id event) {
  ScrollerData& data = Scroller(self);
  // Nothing to scroll, so neither a drag nor a page step starts.
  if (data.proportion >= 1) return;
  const auto [start, length] = Knob(self);
  const double at = Along(self, event);
  if (at >= start && at < start + length) {
    data.dragging = true;
    // Remembers where in the knob it was taken, so the knob does not jump to the pointer on the
    // first drag.
    data.grab = at - start;
    return;
  }
  // A click in the track moves one knob length (a page) towards it.
  const double room = TrackLength(self) - length;
  if (room <= 0) return;
  // Values run over the free part of the track. On a track of 200 with a knob of 50 the room is
  // 150, so a page is 1/3; for a document of 800 in a clip of 200 that is 1/3 of 600, one clip
  // height. SetDoubleValue cuts off steps past either end.
  const double page = length / room;
  SetDoubleValue(self, nullptr, data.value + (at < start ? -page : page));
  ScrollerMoved(self);
}
void ScrollerMouseDragged(id self, SEL, id event) {
  ScrollerData& data = Scroller(self);
  // Drags that began in the track or on a disabled scroller are ignored.
  if (!data.dragging) return;
  const double room = TrackLength(self) - Knob(self).second;
  if (room <= 0) return;
  // With a room of 150 and a knob taken 10 from its start, dragging to 130 gives (130 - 10) / 150
  // = 0.8. Positions beyond the track are clamped to 0 or 1.
  SetDoubleValue(self, nullptr, (Along(self, event) - data.grab) / room);
  ScrollerMoved(self);
}
void ScrollerMouseUp(id self, SEL, id) {
  Scroller(self).dragging = false;
}
void ScrollerDrawRect(id self, SEL, NSRect) {
  cairo_t* cr = pf::appkit::internal::BeginCairo(self);
  if (!cr) return;
  const NSRect bounds = BoundsOf(self);
  cairo_set_source_rgb(cr, 0.96, 0.96, 0.96);
  cairo_rectangle(cr, 0, 0, bounds.size.width, bounds.size.height);
  cairo_fill(cr);
  if (Scroller(self).proportion < 1) {
    const auto [start, length] = Knob(self);
    cairo_set_source_rgb(cr, 0.62, 0.62, 0.62);
    // The knob is inset by 3 at the sides and 1 at each end, so a scroller 15 wide shows a knob 9
    // wide.
    if (Vertical(self))
      cairo_rectangle(cr, 3, start + 1, bounds.size.width - 6, length - 2);
    else
      cairo_rectangle(cr, start + 1, 3, length - 2, bounds.size.height - 6);
    cairo_fill(cr);
  }
  pf::appkit::internal::EndCairo(cr);
}
void ScrollerDealloc(id self, SEL) {
  FreeData<ScrollerData>(self, gScrollerOffset);
  pf::foundation::DeallocSuper(self, pf::appkit::ScrollerClass());
}

// ---- NSScrollView ---------------------------------------------------------------

struct ScrollData {
  id clip = nullptr;        // a subview
  // Owning both scrollers lets Show take them out of the view tree and put them back later without
  // losing them.
  id vertical = nullptr;    // retained, a subview while shown
  id horizontal = nullptr;  // retained, a subview while shown
  bool hasVertical = false;
  bool hasHorizontal = false;
  bool autohides = false;
  bool drawsBackground = true;
  NSUInteger borderType = 0;
  double verticalLine = 10;
  double horizontalLine = 10;
};
ptrdiff_t gScrollOffset = 0;
// Per-instance state, created with its defaults on first access, which may be before InitScroll
// has filled in the views.
ScrollData& Scroll(id self) {
  return DataAt<ScrollData>(self, gScrollOffset);
}

id NewView(Class cls, NSRect frame) {
  return objc::Send<id, NSRect>(objc::Send<id>(cls, Sel("alloc")), Sel("initWithFrame:"), frame);
}

id InitScroll(id self, SEL, NSRect frame) {
  objc_super super = {self, pf::appkit::ViewClass()};
  // The superclass may return a different object or null, so self is replaced before its data is
  // touched.
  self = objc::SendSuper<id, NSRect>(&super, Sel("initWithFrame:"), frame);
  if (!self) return nullptr;
  ScrollData& data = Scroll(self);
  data.clip = NewView(pf::appkit::ClipViewClass(), NSMakeRect(0, 0, frame.size.width, frame.size.height));
  objc::Send<void, id>(self, Sel("addSubview:"), data.clip);
  // Gives up the reference from alloc; the clip view now lives as a subview. The scrollers below
  // keep theirs, since they may be out of the view tree.
  objc::Send<void>(data.clip, Sel("release"));
  // The length of 100 is a placeholder. Tile sets the real frame when a scroller is shown; only
  // the shape matters before that, as it decides the direction.
  data.vertical = NewView(pf::appkit::ScrollerClass(), NSMakeRect(0, 0, kScrollerWidth, 100));
  data.horizontal = NewView(pf::appkit::ScrollerClass(), NSMakeRect(0, 0, 100, kScrollerWidth));
  return self;
}
id ContentView(id self, SEL) {
  return Scroll(self).clip;
}
void SetContentView(id self, SEL, id clip) {
  ScrollData& data = Scroll(self);
  // Null is ignored, so the present clip view stays. Setting the same one again changes nothing.
  if (!clip || clip == data.clip) return;
  if (id old = data.clip) {
    // Cleared before the removal. While no clip is set, Tile returns at once, so a layout request
    // in between does not touch the view that is leaving.
    data.clip = nullptr;
    objc::Send<void>(old, Sel("removeFromSuperview"));
  }
  // Placed below its siblings, so that scrollers already shown stay in front of the new clip view.
  objc::Send<void, id, NSInteger, id>(self, Sel("addSubview:positioned:relativeTo:"), clip, NSWindowBelow,
                                      nullptr);
  Scroll(self).clip = clip;
  objc::Send<void>(self, Sel("tile"));
}
// Drops the pointer when the clip view is removed by other code. The scrollers need no such step,
// because they are retained.
void ScrollWillRemoveSubview(id self, SEL, id view) {
  if (view == Scroll(self).clip) Scroll(self).clip = nullptr;
}
id ScrollDocumentView(id self, SEL) {
  return objc::Send<id>(Scroll(self).clip, Sel("documentView"));
}
void ScrollSetDocumentView(id self, SEL, id view) {
  objc::Send<void, id>(Scroll(self).clip, Sel("setDocumentView:"), view);
  objc::Send<void>(self, Sel("tile"));
}

// Each setter lays the view out again, since all three flags decide which scrollers are shown and
// how much room the clip view gets.
#define PF_FLAG(Getter, Setter, member)    \
  BOOL Getter(id self, SEL) {              \
    return Scroll(self).member ? YES : NO; \
  }                                        \
  void Setter(id self, SEL, BOOL flag) {   \
    Scroll(self).member = flag != NO;      \
    objc::Send<void>(self, Sel("tile"));   \
  }
PF_FLAG(HasVertical, SetHasVertical, hasVertical)
PF_FLAG(HasHorizontal, SetHasHorizontal, hasHorizontal)
PF_FLAG(Autohides, SetAutohides, autohides)
#undef PF_FLAG

BOOL ScrollDrawsBackground(id self, SEL) {
  return Scroll(self).drawsBackground ? YES : NO;
}
void ScrollSetDrawsBackground(id self, SEL, BOOL flag) {
  Scroll(self).drawsBackground = flag != NO;
  // The clip view does the painting, so the flag is passed on to it.
  objc::Send<void, BOOL>(Scroll(self).clip, Sel("setDrawsBackground:"), flag);
}
NSUInteger BorderType(id self, SEL) {
  return Scroll(self).borderType;
}
void SetBorderType(id self, SEL, NSUInteger type) {
  Scroll(self).borderType = type;
}
id VerticalScroller(id self, SEL) {
  return Scroll(self).vertical;
}
id HorizontalScroller(id self, SEL) {
  return Scroll(self).horizontal;
}
double VerticalLine(id self, SEL) {
  return Scroll(self).verticalLine;
}
void SetVerticalLine(id self, SEL, double value) {
  Scroll(self).verticalLine = value;
}
double HorizontalLine(id self, SEL) {
  return Scroll(self).horizontalLine;
}
void SetHorizontalLine(id self, SEL, double value) {
  Scroll(self).horizontalLine = value;
}
// Reports the vertical distance, while the setter writes both; after the two were set apart, the
// horizontal one has to be read by its own getter.
double LineScroll(id self, SEL) {
  return Scroll(self).verticalLine;
}
void SetLineScroll(id self, SEL, double value) {
  Scroll(self).verticalLine = Scroll(self).horizontalLine = value;
}
NSSize ContentSize(id self, SEL) {
  id clip = Scroll(self).clip;
  // The clip's size leaves out the scrollers shown: a view of 300 by 200 with a vertical scroller
  // gives 285 by 200.
  return clip ? FrameOf(clip).size : BoundsOf(self).size;
}
NSRect ScrollDocumentVisibleRect(id self, SEL) {
  return objc::Send<NSRect>(Scroll(self).clip, Sel("documentVisibleRect"));
}

// Adds or removes a scroller only when its state changes, so repeated layouts do not disturb the
// subviews. A hidden scroller keeps its old frame until it is shown again.
void Show(id self, id scroller, bool shown, NSRect frame) {
  const bool isSubview = objc::Send<id>(scroller, Sel("superview")) == self;
  if (shown) {
    objc::Send<void, NSRect>(scroller, Sel("setFrame:"), frame);
    if (!isSubview) objc::Send<void, id>(self, Sel("addSubview:"), scroller);
  } else if (isSubview) {
    objc::Send<void>(scroller, Sel("removeFromSuperview"));
  }
}

void Tile(id self, SEL) {
  ScrollData& data = Scroll(self);
  // There is no clip view for a moment in SetContentView, or after it was removed by other code.
  if (!data.clip) return;
  const NSSize size = BoundsOf(self).size;
  id doc = objc::Send<id>(data.clip, Sel("documentView"));
  const NSSize docSize = doc ? FrameOf(doc).size : NSSize{0, 0};
  bool vertical = data.hasVertical, horizontal = data.hasHorizontal;
  if (data.autohides) {
    vertical = horizontal = false;
    // One scroller takes room that can make the other necessary, hence two passes. In a view of
    // 300 by 200 with a document of 400 by 190, the first pass finds 190 fits in 200 and shows
    // just the horizontal scroller. The second compares 190 with 185 and adds the vertical one.
    for (int pass = 0; pass < 2; ++pass) {
      vertical = data.hasVertical && docSize.height > size.height - (horizontal ? kScrollerWidth : 0);
      horizontal = data.hasHorizontal && docSize.width > size.width - (vertical ? kScrollerWidth : 0);
    }
  }
  const double clipWidth = std::max(0.0, size.width - (vertical ? kScrollerWidth : 0));
  const double clipHeight = std::max(0.0, size.height - (horizontal ? kScrollerWidth : 0));
  // The clip is resized first, which also clamps its origin, so the report at the end works on
  // final bounds. With both scrollers, 300 by 200 gives a clip of 285 by 185, a vertical scroller
  // at x 285 and a horizontal one at y 185. The scroll view is flipped, so that is the bottom
  // edge, and the corner between them stays free.
  objc::Send<void, NSRect>(data.clip, Sel("setFrame:"), NSMakeRect(0, 0, clipWidth, clipHeight));
  Show(self, data.vertical, vertical, NSMakeRect(clipWidth, 0, kScrollerWidth, clipHeight));
  Show(self, data.horizontal, horizontal, NSMakeRect(0, clipHeight, clipWidth, kScrollerWidth));
  objc::Send<void, id>(self, Sel("reflectScrolledClipView:"), data.clip);
}

// Scroller values: 0 shows the top (left) of the document, 1 its bottom (right).
void ReflectScrolledClipView(id self, SEL, id clip) {
  ScrollData& data = Scroll(self);
  // Reports from a clip view that is not the current one are ignored.
  if (!clip || clip != data.clip) return;
  const NSRect doc = objc::Send<NSRect>(clip, Sel("documentRect"));
  const NSRect bounds = BoundsOf(clip);
  const bool flipped = objc::Send<BOOL>(clip, Sel("isFlipped"));
  const double roomX = doc.size.width - bounds.size.width;
  const double roomY = doc.size.height - bounds.size.height;
  // With no room to scroll the value is 0, which also avoids dividing by zero.
  const double x = roomX > 0 ? (bounds.origin.x - doc.origin.x) / roomX : 0;
  double y = roomY > 0 ? (bounds.origin.y - doc.origin.y) / roomY : 0;
  // With a document 500 high, a clip of 200 and the origin at 75, the room is 300 and y is 0.25.
  // In an unflipped document the origin counts from the bottom, so the value becomes 0.75.
  if (!flipped && roomY > 0) y = 1 - y;
  // A document smaller than the clip gives a ratio above 1, which the setter cuts to 1, disabling
  // the scroller. An empty document counts as fully visible.
  SetKnobProportion(data.horizontal, nullptr, doc.size.width > 0 ? bounds.size.width / doc.size.width : 1);
  SetDoubleValue(data.horizontal, nullptr, x);
  SetKnobProportion(data.vertical, nullptr, doc.size.height > 0 ? bounds.size.height / doc.size.height : 1);
  SetDoubleValue(data.vertical, nullptr, y);
}
// The inverse of ReflectScrolledClipView, for one axis; the other keeps its present origin. The
// argument must be an NSScroller, since its value is read straight from its data.
void ScrollerMovedMethod(id self, SEL, id scroller) {
  id clip = Scroll(self).clip;
  if (!clip) return;
  const NSRect doc = objc::Send<NSRect>(clip, Sel("documentRect"));
  NSPoint origin = BoundsOf(clip).origin;
  const NSSize size = BoundsOf(clip).size;
  const double value = Scroller(scroller).value;
  if (scroller == Scroll(self).vertical) {
    const double room = std::max(0.0, doc.size.height - size.height);
    const bool flipped = objc::Send<BOOL>(clip, Sel("isFlipped"));
    // With a room of 300, value 0.25 gives 75 in a flipped document at 0 and 225 in an unflipped
    // one.
    origin.y = doc.origin.y + room * (flipped ? value : 1 - value);
  } else {
    origin.x = doc.origin.x + std::max(0.0, doc.size.width - size.width) * value;
  }
  // The clip view reports back from here, which sets the scroller's value again from the position
  // actually reached.
  objc::Send<void, NSPoint>(clip, Sel("scrollToPoint:"), origin);
}
// Wheel deltas count lines (points when precise); up and left are positive.
void ScrollWheel(id self, SEL, id event) {
  ScrollData& data = Scroll(self);
  id clip = data.clip;
  if (!clip) return;
  const bool precise = objc::Send<BOOL>(event, Sel("hasPreciseScrollingDeltas"));
  // A delta of 3 lines at the default distance of 10 moves 30 points; a precise delta of 3 moves
  // 3.
  const double dx = objc::Send<double>(event, Sel("deltaX")) * (precise ? 1 : data.horizontalLine);
  const double dy = objc::Send<double>(event, Sel("deltaY")) * (precise ? 1 : data.verticalLine);
  NSPoint origin = BoundsOf(clip).origin;
  origin.x -= dx;
  // Positive means up: towards smaller y in a flipped document, larger y otherwise. The result may
  // leave the document, as scrollToPoint: clamps it.
  origin.y += objc::Send<BOOL>(clip, Sel("isFlipped")) ? -dy : dy;
  objc::Send<void, NSPoint>(clip, Sel("scrollToPoint:"), origin);
}
void ScrollSetFrame(id self, SEL cmd, NSRect frame) {
  objc_super super = {self, pf::appkit::ViewClass()};
  objc::SendSuper<void, NSRect>(&super, cmd, frame);
  // After the superclass has stored the new frame, since Tile works from the resulting bounds.
  Tile(self, nullptr);
}
void ScrollDealloc(id self, SEL) {
  ScrollData* data = &Scroll(self);
  // Balances the references from InitScroll, shown or not. The clip view is not released here,
  // because its reference was already given up there.
  objc::Send<void>(data->vertical, Sel("release"));
  objc::Send<void>(data->horizontal, Sel("release"));
  FreeData<ScrollData>(self, gScrollOffset);
  pf::foundation::DeallocSuper(self, pf::appkit::ScrollViewClass());
}

}  // namespace

namespace pf::appkit {

// As for the other two classes, the ivar is added before registration, as the runtime requires,
// and its offset is read afterwards. The static initializer makes this happen once, on the first
// call.
Class ClipViewClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(ViewClass(), "NSClipView", 0);
    class_addIvar(c, "pf_clipViewData", sizeof(void*), 3, "^v");
    Add(c, "documentView", DocumentView, "@@:");
    Add(c, "setDocumentView:", SetDocumentView, "v@:@");
    Add(c, "scrollToPoint:", ScrollToPoint, ("v@:" + kPoint).c_str());
    Add(c, "constrainBoundsRect:", ConstrainBoundsRect, (kRect + "@:" + kRect).c_str());
    Add(c, "documentRect", DocumentRect, (kRect + "@:").c_str());
    Add(c, "documentVisibleRect", DocumentVisibleRect, (kRect + "@:").c_str());
    Add(c, "isFlipped", ClipIsFlipped, "c@:");
    Add(c, "drawsBackground", ClipDrawsBackground, "c@:");
    Add(c, "setDrawsBackground:", ClipSetDrawsBackground, "v@:c");
    Add(c, "setFrame:", ClipSetFrame, ("v@:" + kRect).c_str());
    Add(c, "drawRect:", ClipDrawRect, ("v@:" + kRect).c_str());
    Add(c, "willRemoveSubview:", ClipWillRemoveSubview, "v@:@");
    Add(c, "pfDocumentFrameChanged:", DocumentFrameChanged, "v@:@");
    Add(c, "dealloc", ClipDealloc, "v@:");
    objc_registerClassPair(c);
    gClipOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_clipViewData"));
    return c;
  }();
  return cls;
}

Class ScrollerClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(ViewClass(), "NSScroller", 0);
    class_addIvar(c, "pf_scrollerData", sizeof(void*), 3, "^v");
    // A class method, so it goes on the metaclass and can be asked without a scroller at hand.
    Add(object_getClass(reinterpret_cast<id>(c)), "scrollerWidth", ScrollerWidth, "d@:");
    Add(c, "doubleValue", DoubleValue, "d@:");
    Add(c, "setDoubleValue:", SetDoubleValue, "v@:d");
    Add(c, "knobProportion", KnobProportion, "d@:");
    Add(c, "setKnobProportion:", SetKnobProportion, "v@:d");
    Add(c, "isEnabled", ScrollerIsEnabled, "c@:");
    // Lets the knob position be measured from the top, which Along, Knob and the drawing code rely
    // on.
    Add(c, "isFlipped", Yes, "c@:");
    Add(c, "mouseDown:", ScrollerMouseDown, "v@:@");
    Add(c, "mouseDragged:", ScrollerMouseDragged, "v@:@");
    Add(c, "mouseUp:", ScrollerMouseUp, "v@:@");
    Add(c, "drawRect:", ScrollerDrawRect, ("v@:" + kRect).c_str());
    Add(c, "dealloc", ScrollerDealloc, "v@:");
    objc_registerClassPair(c);
    gScrollerOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_scrollerData"));
    return c;
  }();
  return cls;
}

Class ScrollViewClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(ViewClass(), "NSScrollView", 0);
    class_addIvar(c, "pf_scrollViewData", sizeof(void*), 3, "^v");
    Add(c, "initWithFrame:", InitScroll, ("@@:" + kRect).c_str());
    Add(c, "contentView", ContentView, "@@:");
    Add(c, "setContentView:", SetContentView, "v@:@");
    Add(c, "documentView", ScrollDocumentView, "@@:");
    Add(c, "setDocumentView:", ScrollSetDocumentView, "v@:@");
    Add(c, "hasVerticalScroller", HasVertical, "c@:");
    Add(c, "setHasVerticalScroller:", SetHasVertical, "v@:c");
    Add(c, "hasHorizontalScroller", HasHorizontal, "c@:");
    Add(c, "setHasHorizontalScroller:", SetHasHorizontal, "v@:c");
    Add(c, "autohidesScrollers", Autohides, "c@:");
    Add(c, "setAutohidesScrollers:", SetAutohides, "v@:c");
    Add(c, "drawsBackground", ScrollDrawsBackground, "c@:");
    Add(c, "setDrawsBackground:", ScrollSetDrawsBackground, "v@:c");
    Add(c, "borderType", BorderType, "Q@:");
    Add(c, "setBorderType:", SetBorderType, "v@:Q");
    Add(c, "verticalScroller", VerticalScroller, "@@:");
    Add(c, "horizontalScroller", HorizontalScroller, "@@:");
    Add(c, "verticalLineScroll", VerticalLine, "d@:");
    Add(c, "setVerticalLineScroll:", SetVerticalLine, "v@:d");
    Add(c, "horizontalLineScroll", HorizontalLine, "d@:");
    Add(c, "setHorizontalLineScroll:", SetHorizontalLine, "v@:d");
    Add(c, "lineScroll", LineScroll, "d@:");
    Add(c, "setLineScroll:", SetLineScroll, "v@:d");
    Add(c, "contentSize", ContentSize, (kSize + "@:").c_str());
    Add(c, "documentVisibleRect", ScrollDocumentVisibleRect, (kRect + "@:").c_str());
    Add(c, "tile", Tile, "v@:");
    Add(c, "reflectScrolledClipView:", ReflectScrolledClipView, "v@:@");
    // The private message ScrollerMoved sends; the name has to be the same in both places.
    Add(c, "pfScrollerMoved:", ScrollerMovedMethod, "v@:@");
    Add(c, "scrollWheel:", ScrollWheel, "v@:@");
    // Tile places the horizontal scroller at y = clipHeight, which is the bottom edge only while
    // this view is flipped.
    Add(c, "isFlipped", Yes, "c@:");
    Add(c, "willRemoveSubview:", ScrollWillRemoveSubview, "v@:@");
    Add(c, "setFrame:", ScrollSetFrame, ("v@:" + kRect).c_str());
    Add(c, "dealloc", ScrollDealloc, "v@:");
    objc_registerClassPair(c);
    gScrollOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_scrollViewData"));
    return c;
  }();
  return cls;
}

}  // namespace pf::appkit
