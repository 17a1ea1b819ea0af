#pragma once
// What the GTK backend's parts share about X input: modifier keys as Cocoa's
// flags (Ctrl stands for Command, Super for Control, Alt for Option) and
// points of a window's drawing area (origin top left, in pixels at scale 1)
// as Cocoa's window coordinates (origin bottom left).
//
// Thread safety: main thread only.

#include <Platform/AppKit/NSEvent.h>

#include <gdk/gdk.h>

namespace pf::appkit::gtk {

NSEventModifierFlags ModifierFlags(guint state);
NSPoint WindowPoint(id window, double x, double y);

}  // namespace pf::appkit::gtk
