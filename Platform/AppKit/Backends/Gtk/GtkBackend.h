#pragma once
// The GTK 3 backend, in its own module (libpfgtk.so) that AppKit loads only
// when it is chosen (PF_BACKEND=gtk, or PF_BACKEND unset and DISPLAY set).
//
// One GtkWindow per NSWindow, created with it and shown while it is ordered
// in; its drawing area shows the window's backing store (scaled down by the
// backing scale). X input on the drawing area becomes NSEvents handed to
// pf::appkit::DispatchEvent: the same dispatch the null backend's tests use.
// Positions follow Cocoa's screen coordinates (origin bottom left of the first
// monitor). The key window gets the X input focus explicitly, since a
// display may run without a window manager (Xvfb). Alerts are GTK message
// dialogs whose answer ends the alert's modal run. Menus, open and save
// panels are GTK menus and file choosers (GtkMenusAndPanels.h); a view's
// tool-tip rectangles show through GTK's query-tooltip; drags run through
// GTK's drag and drop, to and from other applications (GtkDragging.h). GLib's main context is
// served from the main run loop by a timer every 5 ms in the common modes.
//
// Keys: Ctrl stands for Command, Super for Control, Alt for Option; function
// and cursor keys arrive as Cocoa's function-key characters.
//
// Thread safety: main thread only.

#include <Platform/AppKit/NSApplication.h>

// The module's entry point: a new backend, or null when GTK cannot open the
// display.
extern "C" pf::appkit::IBackend* PfCreateGtkBackend();

namespace pf::appkit::gtk {

// For tests, through dlsym of the loaded module: the X window id of the
// NSWindow's GTK top-level (0 when none; its drawing area fills it from the
// top-left corner), one round of GLib's pending work, and a round trip to the
// X server once every request the backend made is sent (after it, input a
// test sends meets the grabs, answers and windows the backend asked for).
extern "C" unsigned long PfGtkXWindowOf(id window);
extern "C" void PfGtkPump();
extern "C" void PfGtkSync();

}  // namespace pf::appkit::gtk
