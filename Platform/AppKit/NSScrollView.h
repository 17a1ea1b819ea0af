#pragma once
// NSScrollView, NSClipView and NSScroller: a document view seen through a
// clip view, with scrollers.
//
// NSClipView: -initWithFrame: -documentView -setDocumentView: (a subview; nil
//   removes it) -scrollToPoint: (sets the bounds origin, kept inside the
//   document) -constrainBoundsRect: -documentRect -documentVisibleRect
//   -isFlipped (the document view's, NO without one; subclasses may answer
//   otherwise) -drawsBackground -setDrawsBackground: (YES: white)
//   The document is scrolled by moving the clip view's bounds origin; the
//   clip view follows the document's frame changes (the scroll position is
//   kept inside it and the scroll view tiles again).
// NSScroller (flipped): +scrollerWidth (15) -doubleValue -setDoubleValue:
//   (0 at the top or left, 1 at the bottom or right) -knobProportion
//   -setKnobProportion: -isEnabled; a drag of the knob or a click in the
//   track (a page) scrolls its scroll view.
// NSScrollView (flipped): -initWithFrame: (makes its clip view)
//   -contentView -setContentView: (the new clip view takes the old one's
//   place; its document view stays with it) -documentView -setDocumentView:
//   -hasVerticalScroller -setHasVerticalScroller: -hasHorizontalScroller
//   -setHasHorizontalScroller: (NO) -autohidesScrollers -setAutohidesScrollers:
//   (NO: a scroller that is asked for shows; YES: only while the document
//   overflows that way) -verticalScroller -horizontalScroller
//   -verticalLineScroll -setVerticalLineScroll: -horizontalLineScroll
//   -setHorizontalLineScroll: -lineScroll -setLineScroll: (points per line,
//   10) -contentSize -documentVisibleRect -tile -reflectScrolledClipView:
//   -scrollWheel: (deltas in lines, or in points when precise) -drawsBackground
//   -setDrawsBackground: -borderType -setBorderType: (kept)
//   The clip view fills the scroll view less the scrollers shown: the
//   vertical one on the right, the horizontal one along the bottom.
// NSView (also): -scrollPoint: scrolls the clip view above the receiver so
//   that the point (receiver's coordinates) is at its origin;
//   -enclosingScrollView.
//
// Thread safety: main thread only.

#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Foundation/NSObject.h>

typedef struct objc_object NSScrollView;
typedef struct objc_object NSClipView;
typedef struct objc_object NSScroller;

namespace pf::appkit {

Class ClipViewClass();
Class ScrollerClass();
Class ScrollViewClass();

}  // namespace pf::appkit
