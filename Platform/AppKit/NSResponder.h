#pragma once
// NSResponder: the base of views and windows, and the responder chain.
//
//   -nextResponder -setNextResponder: (not retained)
//   -acceptsFirstResponder (NO) -becomeFirstResponder (YES)
//   -resignFirstResponder (YES)
//   -mouseDown: -mouseDragged: -mouseUp: -rightMouseDown: -rightMouseDragged:
//   -rightMouseUp: -otherMouseDown: -otherMouseDragged: -otherMouseUp:
//   -mouseMoved: -mouseEntered: -mouseExited: -scrollWheel: -keyDown: -keyUp:
//   -flagsChanged: -cancelOperation: -cursorUpdate:
//                  each passes the event on to the next responder; at the end
//                  of the chain the event is dropped
//   -tryToPerform:with: sends the action to the first responder in the chain
//                  from the receiver on that answers it; NO when none does
//
// Thread safety: main thread only.

#include <Platform/Foundation/NSObject.h>

typedef struct objc_object NSResponder;

namespace pf::appkit {

Class ResponderClass();

}  // namespace pf::appkit
