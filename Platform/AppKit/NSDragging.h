#pragma once
// Dragging sessions: a view begins a session with dragging items whose
// pasteboard writers go to the drag pasteboard, destination views register
// the types they accept, and the backend moves the drag over windows and ends
// it. The null backend has no pointer: tests and headless hosts move and end
// the drag themselves (MoveDrag, EndDrag). A backend that joins drags to the
// desktop's (IBackend::DragBegan) carries a drag of this process out to other
// applications (EndDragOutside reports what they did with it) and brings their
// drags in as sessions without a source (BeginForeignDrag), whose pasteboard
// data the backend provides when read.
//
// NSView additions:
//   -registerForDraggedTypes: (CF array of CF strings) -unregisterDraggedTypes
//   -registeredDraggedTypes (CF array) -beginDraggingSessionWithItems:event:source:
//   (NSArray of NSDraggingItem, NSEvent or nil, source) -> NSDraggingSession or
//   nil while another drag runs
// NSDraggingItem: -initWithPasteboardWriter: (NSPasteboardItem)
//   -setDraggingFrame:contents: (NSRect, a CF image or null, retained)
//   -draggingFrame -item
// NSDraggingSession: -draggingPasteboard -draggingSequenceNumber
// The dragging information given to destinations: -draggingLocation (window
//   coordinates) -draggingSourceOperationMask -draggingPasteboard
//   -draggingSource -draggingDestinationWindow -draggingSequenceNumber
//
// The source is asked draggingSession:sourceOperationMaskForDraggingContext:
// (within the application), told draggingSession:willBeginAtPoint:,
// draggingSession:movedToPoint: and draggingSession:endedAtPoint:operation:,
// and asked ignoreModifierKeysForDraggingSession:. Unless it ignores them,
// held modifiers narrow its mask as Cocoa does: Option to copy, Control to
// link, Command to generic. A destination is the deepest view under the point
// (hitTest: when views answer it, else the content view) or an ancestor of it
// registered for a type the pasteboard holds; it is sent draggingEntered:,
// draggingUpdated:, draggingExited:, prepareForDragOperation: and
// performDragOperation: as far as it implements them.
//
// A view that unregisters its types or goes away stops being the running
// drag's destination, without further messages. A drag from
// another application offers the operations its source allows (the other
// application applied the modifiers); the modifiers held then do not narrow
// them again.
// Thread safety: main thread only.

#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSPasteboard.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>

typedef NSUInteger NSDragOperation;
enum : NSDragOperation {
  NSDragOperationNone = 0,
  NSDragOperationCopy = 1,
  NSDragOperationLink = 2,
  NSDragOperationGeneric = 4,
  NSDragOperationPrivate = 8,
  NSDragOperationMove = 16,
  NSDragOperationDelete = 32,
  NSDragOperationEvery = ~0ul,
};

typedef NSInteger NSDraggingContext;
enum : NSDraggingContext {
  NSDraggingContextOutsideApplication = 0,
  NSDraggingContextWithinApplication = 1,
};

typedef struct objc_object NSDraggingItem;
typedef struct objc_object NSDraggingSession;

namespace pf::appkit {

Class DraggingItemClass();

// What a backend is told when a view begins a session (IBackend::DragBegan).
struct DragStartInfo {
  NSInteger sequence = 0;  // the session's draggingSequenceNumber
  id window = nullptr;     // the source view's window (nil: none)
  NSPoint start = {};      // where the drag began, window coordinates
  // The first dragging item's image (a CGImage, not retained for the
  // backend, null without one) and its frame in window coordinates.
  CFTypeRef image = nullptr;
  NSRect imageFrame = {};
  // What the source allows outside the application (its mask for that
  // context; its mask within the application when that one is none).
  NSDragOperation outsideMask = NSDragOperationNone;
};

// Whether a drag runs.
bool IsDragging();
// Moves the drag to a point of the window (window coordinates) with those
// modifiers held; returns the operation the destination answered (none
// without one). Nothing without a drag.
NSDragOperation MoveDrag(NSWindow* window, NSPoint point, NSEventModifierFlags modifiers);
// Ends the drag: with `drop`, over a destination that answered an operation,
// the destination is asked to prepare and perform it; otherwise it is told
// the drag left. Returns the operation reported to the source (none when
// nothing was dropped).
NSDragOperation EndDrag(bool drop);

// For backends that join drags to the desktop's.
// The running session's sequence number (0 without a drag).
NSInteger DragSequence();
// Whether the running session came from another application.
bool IsForeignDrag();
// A drag from another application entered a window of this process: a
// session without a source begins whose drag pasteboard declares `types`
// (CF strings), asking `provider` (pasteboard:provideDataForType:, retained
// by the pasteboard) for the data when it is read; `mask` is what the other
// application allows. False while a drag runs.
bool BeginForeignDrag(CFArrayRef types, id provider, NSDragOperation mask);
// What the other application allows now (its modifiers changed).
void SetForeignDragMask(NSDragOperation mask);
// The drag of this process ended outside its windows: any destination of
// this process is told the drag left, and the source hears `operation` (what
// the other application did; none when it was cancelled or refused).
NSDragOperation EndDragOutside(NSDragOperation operation);

}  // namespace pf::appkit
