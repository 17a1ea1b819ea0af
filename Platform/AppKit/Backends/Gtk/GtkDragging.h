#pragma once
// Drags between this process and other X clients over GTK's drag and drop
// (the XDND protocol).
//
// Out: a session that a view begins becomes a GTK drag from its window's
// drawing area, offering the drag pasteboard's types as X targets
// (GtkTransfer.h) and the source's operations outside the application as GTK
// actions (copy, move, link, private); the first dragging item's image,
// drawn into its frame, is the drag icon. Another application's request for
// a target reads the drag pasteboard (its data provider answers; no data is
// answered as a failure, never as empty data); when the drag ends elsewhere
// the source hears the action the other application chose, none when the
// drag failed, was cancelled (Escape) or the other application reports the
// drop as failed.
//
// In: every window's drawing area is a drop site. Over a window of this
// process, a drag of this process moves the running session (MoveDrag, with
// the modifiers held narrowing the source's mask) and drops it there
// (EndDrag); a drag from another application begins a session without a
// source whose pasteboard declares the types its targets carry, and whose
// data is fetched from that application when a destination reads it
// (a nested GLib loop of at most 3 seconds; a refused or late answer leaves
// the type without data). The destination's answer goes
// back as the one GTK action that matches it; after a drop of another
// application's drag, a move asks that application to delete its original.
// GTK reports leaving a window before a drop on it: the leave is acted on
// once the current events are handled, so a drop that follows cancels it.
// A window that closes during a drag ends what depended on it: its own drag
// is cancelled (the source hears no operation), another application's drag
// over it ends its session.
//
// Thread safety: main thread only.

#include <Platform/AppKit/NSDragging.h>

#include <gtk/gtk.h>

namespace pf::appkit::gtk {

// Makes the drawing area of `window` a drop site and the source of the
// drags its views begin.
void AttachDragging(GtkWidget* area, id window);
// Runs the drag a view began in the window of `area` as a GTK drag; without
// an area (a window the backend does not show) the drag ends at once, with
// no operation, once the current events are handled.
void BeginGtkDrag(GtkWidget* area, const DragStartInfo& drag);

}  // namespace pf::appkit::gtk
