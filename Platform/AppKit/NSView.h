#pragma once
// NSView, as far as the toolkit's native widgets use it: a frame in the
// superview's coordinates, flipping, subviews, hiding and point conversion.
//
//   -initWithFrame: -frame -setFrame: -bounds -isFlipped (NO; flipped
//   subclasses answer YES) -superview -subviewCount
//   -addSubview: -removeFromSuperview -isHidden -setHidden:
//   -convertPoint:fromView: (nil: from the coordinates of the view's window,
//   that is of the top-most superview's superview space, origin bottom left)
//
// A superview retains its subviews. Main thread only.

#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Foundation/NSObject.h>

typedef struct objc_object NSView;

namespace pf::appkit {

// The NSView class, registered on first use.
Class ViewClass();

}  // namespace pf::appkit
