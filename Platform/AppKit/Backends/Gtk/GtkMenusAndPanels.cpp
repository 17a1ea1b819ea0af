#include <Platform/AppKit/Backends/Gtk/GtkMenusAndPanels.h>
#include <Platform/AppKit/NSApplication.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/Foundation/FoundationClasses.h>
#include <Platform/objc/message.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pf::appkit::gtk {

namespace {

using pf::foundation::Sel;

// ---- menus ------------------------------------------------------------------

struct ShownMenu {
  id menu = nullptr;
  GtkWidget* widget = nullptr;  // the top GtkMenu (a reference of ours)
  bool ended = false;           // the tracking was ended from here or from outside
};
std::vector<std::shared_ptr<ShownMenu>> gShownMenus;  // innermost last

std::shared_ptr<ShownMenu> Shown(const ShownMenu* raw) {
  for (const auto& shown : gShownMenus)
    if (shown.get() == raw) return shown;
  return nullptr;
}

void PerformInTracking(std::function<void()> work) {
  const CFStringRef modes[] = {NSEventTrackingRunLoopMode};
  CFArrayRef modeArray = CFArrayCreate(
      nullptr, reinterpret_cast<const void**>(const_cast<CFStringRef*>(modes)), 1, &kCFTypeArrayCallBacks);
  pf::cf::RunLoopPerform(CFRunLoopGetMain(), modeArray, std::move(work));
  CFRelease(modeArray);
}

void OnItemActivate(GtkMenuItem* widget, gpointer data) {
  auto* shown = static_cast<ShownMenu*>(data);
  if (shown->ended) return;
  shown->ended = true;
  EndMenuTracking(static_cast<id>(g_object_get_data(G_OBJECT(widget), "pf-item")));
}

void OnDeactivate(GtkMenuShell*, gpointer data) {
  // GTK deactivates the menu before it activates the chosen item, so a
  // dismissal is only known once this round of GTK's work is over.
  std::shared_ptr<ShownMenu> shown = Shown(static_cast<ShownMenu*>(data));
  if (!shown) return;
  PerformInTracking([shown] {
    if (shown->ended) return;
    shown->ended = true;
    EndMenuTracking(nullptr);
  });
}

// Shows a key equivalent as GTK's accelerator text: Command is Ctrl here, and
// an upper-case letter implies Shift.
void ShowKeyEquivalent(GtkWidget* widget, const std::string& key) {
  if (key.empty()) return;
  const gunichar c = g_utf8_get_char(key.c_str());
  GdkModifierType modifiers = GDK_CONTROL_MASK;
  if (g_unichar_isupper(c)) modifiers = static_cast<GdkModifierType>(modifiers | GDK_SHIFT_MASK);
  const guint keyval = gdk_unicode_to_keyval(g_unichar_tolower(c));
  if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget)); label && GTK_IS_ACCEL_LABEL(label))
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), keyval, modifiers);
}

GtkWidget* Build(id menu, const std::vector<MenuItemInfo>& items, ShownMenu* shown) {
  GtkWidget* gtkMenu = gtk_menu_new();
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItemInfo& info = items[i];
    id item =
        menu ? objc::Send<id, NSInteger>(menu, Sel("itemAtIndex:"), static_cast<NSInteger>(i)) : nullptr;
    GtkWidget* widget = nullptr;
    if (info.separator) {
      widget = gtk_separator_menu_item_new();
    } else {
      widget = info.checked ? gtk_check_menu_item_new_with_label(info.title.c_str())
                            : gtk_menu_item_new_with_label(info.title.c_str());
      if (info.checked) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), TRUE);
      gtk_widget_set_sensitive(widget, info.enabled);
      ShowKeyEquivalent(widget, info.keyEquivalent);
      if (info.hasSubmenu) {
        // GTK activates an item that holds a sub-menu as the sub-menu opens:
        // only leaves end the tracking.
        id submenu = item ? objc::Send<id>(item, Sel("submenu")) : nullptr;
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), Build(submenu, info.submenu, shown));
      } else {
        g_object_set_data(G_OBJECT(widget), "pf-item", item);
        g_signal_connect(widget, "activate", G_CALLBACK(OnItemActivate), shown);
      }
    }
    gtk_widget_show(widget);
    gtk_menu_shell_append(GTK_MENU_SHELL(gtkMenu), widget);
  }
  return gtkMenu;
}

// ---- panels -----------------------------------------------------------------

std::map<id, GtkWidget*> gDialogs;  // the dialog shown for each running panel

void OnPanelResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto panel = static_cast<id>(data);
  gDialogs.erase(panel);
  gchar* path =
      response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  EndPanel(panel, path);
  g_free(path);
}

// An open panel that does not browse file packages: a folder whose name ends
// with one of the allowed types ("X.vst3") is a file to it. GTK enters a
// folder that the user opens (a double click, "Open" on it, its path typed):
// entering such a folder chooses it.
struct PackageChoice {
  id panel = nullptr;
  std::vector<std::string> types;  // lower case, without the dot
  bool chosen = false;
};

bool IsPackage(const std::string& path, const std::vector<std::string>& types) {
  const std::string::size_type slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string::size_type dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  gchar* lower = g_ascii_strdown(name.c_str() + dot + 1, -1);
  const std::string extension = lower;
  g_free(lower);
  for (const std::string& type : types)
    if (type == extension) return true;
  return false;
}

// Ends the panel with the package entered, once GTK is done changing folder
// (destroying the dialog inside that change would leave GTK working on it).
struct ChosenPackage {
  id panel = nullptr;
  GtkWidget* dialog = nullptr;
  std::string path;
};

gboolean EndWithPackage(gpointer data) {
  std::unique_ptr<ChosenPackage> chosen(static_cast<ChosenPackage*>(data));
  auto found = gDialogs.find(chosen->panel);
  if (found == gDialogs.end() || found->second != chosen->dialog) return G_SOURCE_REMOVE;
  gDialogs.erase(found);
  gtk_widget_destroy(chosen->dialog);
  EndPanel(chosen->panel, chosen->path.c_str());
  return G_SOURCE_REMOVE;
}

void OnPanelFolderChanged(GtkFileChooser* chooser, gpointer data) {
  auto* choice = static_cast<PackageChoice*>(data);
  if (choice->chosen) return;
  gchar* folder = gtk_file_chooser_get_current_folder(chooser);
  if (!folder) return;
  std::string path = folder;
  g_free(folder);
  // The package entered, or the one that holds the folder: the location
  // entry's completion goes on into a package's only sub-folder
  // ("X.vst3/Contents") in one step when its path is typed.
  while (!IsPackage(path, choice->types)) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    path.resize(slash);
  }
  choice->chosen = true;
  g_idle_add(EndWithPackage, new ChosenPackage{choice->panel, GTK_WIDGET(chooser), path});
}

}  // namespace

void PresentGtkMenu(const MenuInfo& info) {
  auto shown = std::make_shared<ShownMenu>();
  shown->menu = info.menu;
  shown->widget = Build(info.menu, info.items, shown.get());
  g_object_ref_sink(shown->widget);
  g_signal_connect(shown->widget, "deactivate", G_CALLBACK(OnDeactivate), shown.get());
  gShownMenus.push_back(shown);

  // The menu's top-left corner goes to the top-left corner of the frame it
  // pops up over (the frame's origin is its bottom left in an unflipped
  // view), or to the point. Cocoa's screen origin is the bottom left of the
  // first monitor.
  NSPoint topLeft = info.screenPoint;
  id window = info.view ? objc::Send<id>(info.view, Sel("window")) : nullptr;
  if (window && info.frame.size.height > 0) {
    const NSRect inWindow =
        objc::Send<NSRect, NSRect, id>(info.view, Sel("convertRect:toView:"), info.frame, nullptr);
    const NSRect frame = objc::Send<NSRect>(window, Sel("frame"));
    topLeft = NSMakePoint(frame.origin.x + inWindow.origin.x,
                          frame.origin.y + inWindow.origin.y + inWindow.size.height);
  }
  const GdkRectangle screen = FirstMonitor();
  GdkRectangle at = {screen.x + static_cast<int>(std::lround(topLeft.x)),
                     screen.y + screen.height - static_cast<int>(std::lround(topLeft.y)), 1, 1};
  // Inside a click's handling, the click is the event that pops the menu up;
  // otherwise a release of no button on the root window stands for it.
  GdkEvent* trigger = gtk_get_current_event();
  if (!trigger) {
    trigger = gdk_event_new(GDK_BUTTON_RELEASE);
    trigger->button.window = GDK_WINDOW(g_object_ref(gdk_get_default_root_window()));
    trigger->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(trigger,
                         gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  }
  gtk_menu_popup_at_rect(GTK_MENU(shown->widget), gdk_get_default_root_window(), &at, GDK_GRAVITY_NORTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, trigger);
  gdk_event_free(trigger);
  // A menu that could not take the pointer is not shown: dismissed.
  if (!gtk_widget_get_visible(shown->widget)) OnDeactivate(nullptr, shown.get());
}

void EndGtkMenu(id menu) {
  for (auto it = gShownMenus.rbegin(); it != gShownMenus.rend(); ++it) {
    if ((*it)->menu != menu) continue;
    std::shared_ptr<ShownMenu> shown = *it;
    gShownMenus.erase(std::next(it).base());
    shown->ended = true;
    gtk_widget_destroy(shown->widget);
    g_object_unref(shown->widget);
    return;
  }
}

void PresentGtkPanel(const PanelInfo& info, GtkWindow* parent) {
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_SAVE;
  const char* accept = "_Save";
  if (info.open && info.canChooseDirectories && !info.canChooseFiles) {
    action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    accept = "_Select";
  } else if (info.open) {
    action = GTK_FILE_CHOOSER_ACTION_OPEN;
    accept = "_Open";
  }
  GtkWidget* dialog = gtk_file_chooser_dialog_new(info.title.c_str(), parent, action, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (!info.directory.empty()) gtk_file_chooser_set_current_folder(chooser, info.directory.c_str());
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!info.file.empty()) gtk_file_chooser_set_current_name(chooser, info.file.c_str());
  }
  if (action != GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER && !info.anyType && !info.allowedTypes.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    std::string name;
    for (const std::string& type : info.allowedTypes) {
      for (gchar* spelling : {g_ascii_strdown(type.c_str(), -1), g_ascii_strup(type.c_str(), -1)}) {
        gtk_file_filter_add_pattern(filter, (std::string("*.") + spelling).c_str());
        g_free(spelling);
      }
      name += (name.empty() ? "*." : ", *.") + type;
    }
    gtk_file_filter_set_name(filter, name.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the filter
    gtk_file_chooser_set_filter(chooser, filter);
  }
  g_signal_connect(dialog, "response", G_CALLBACK(OnPanelResponse), info.panel);
  if (action == GTK_FILE_CHOOSER_ACTION_OPEN && !info.treatsPackagesAsDirectories && !info.anyType &&
      !info.allowedTypes.empty()) {
    auto* choice = new PackageChoice;
    choice->panel = info.panel;
    for (const std::string& type : info.allowedTypes) {
      gchar* lower = g_ascii_strdown(type.c_str(), -1);
      choice->types.emplace_back(lower);
      g_free(lower);
    }
    g_signal_connect_data(
        dialog, "current-folder-changed", G_CALLBACK(OnPanelFolderChanged), choice,
        [](gpointer data, GClosure*) { delete static_cast<PackageChoice*>(data); }, GConnectFlags(0));
  }
  gDialogs[info.panel] = dialog;
  gtk_widget_show_all(dialog);
}

void EndGtkPanel(id panel) {
  auto found = gDialogs.find(panel);
  if (found == gDialogs.end()) return;
  GtkWidget* dialog = found->second;
  gDialogs.erase(found);
  gtk_widget_destroy(dialog);
}

}  // namespace pf::appkit::gtk
