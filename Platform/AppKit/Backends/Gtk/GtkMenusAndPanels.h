#pragma once
// Menus and open and save panels of the GTK backend.
//
// A menu is shown as a GtkMenu popped up at its screen point; choosing a leaf
// item ends the tracking with that item, a dismissal (Escape, a click
// outside) ends it with none. Panels are GtkFileChooserDialogs: a save panel
// saves, an open panel opens files, or selects folders when it can choose
// folders only; allowed types become a filter of "*.type" patterns (either
// case). The dialog's answer ends the panel's modal run.
//
// Thread safety: main thread only.

#include <Platform/AppKit/NSMenu.h>
#include <Platform/AppKit/NSSavePanel.h>

#include <gtk/gtk.h>

namespace pf::appkit::gtk {

// The geometry of the first monitor, in GDK's screen coordinates.
GdkRectangle FirstMonitor();

void PresentGtkMenu(const MenuInfo& menu);
void EndGtkMenu(id menu);
// `parent`: the GTK window the dialog stays above (may be null).
void PresentGtkPanel(const PanelInfo& panel, GtkWindow* parent);
// Takes the dialog of a panel whose modal run ended otherwise away.
void EndGtkPanel(id panel);

}  // namespace pf::appkit::gtk
