#include <Platform/AppKit/Backends/Gtk/GtkBackend.h>
#include <Platform/AppKit/Backends/Gtk/GtkDragging.h>
#include <Platform/AppKit/Backends/Gtk/GtkInput.h>
#include <Platform/AppKit/Backends/Gtk/GtkMenusAndPanels.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/Foundation/FoundationClasses.h>
#include <Platform/LinuxSpecifics.h>
#include <Platform/objc/message.h>

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
// The memory settings backend, for the file chooser without a session bus.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace pf::appkit::gtk {

GdkRectangle FirstMonitor() {
  GdkRectangle area = {0, 0, 1920, 1080};
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_monitor(display, 0) : nullptr;
  if (monitor) gdk_monitor_get_geometry(monitor, &area);
  return area;
}

NSEventModifierFlags ModifierFlags(guint state) {
  NSEventModifierFlags flags = 0;
  if (state & GDK_SHIFT_MASK) flags |= NSEventModifierFlagShift;
  if (state & GDK_CONTROL_MASK) flags |= NSEventModifierFlagCommand;
  if (state & GDK_MOD1_MASK) flags |= NSEventModifierFlagOption;
  if (state & (GDK_SUPER_MASK | GDK_MOD4_MASK)) flags |= NSEventModifierFlagControl;
  if (state & GDK_LOCK_MASK) flags |= NSEventModifierFlagCapsLock;
  return flags;
}

NSPoint WindowPoint(id window, double x, double y) {
  const double height = objc::Send<NSRect>(window, pf::foundation::Sel("frame")).size.height;
  return NSMakePoint(std::floor(x), height - 1 - std::floor(y));
}

}  // namespace pf::appkit::gtk

namespace {

using pf::appkit::gtk::FirstMonitor;
using pf::foundation::Sel;

struct Entry {
  id window = nullptr;  // not retained: the window tells the backend when it goes
  GtkWidget* toplevel = nullptr;
  GtkWidget* area = nullptr;
  bool syncing = false;  // the backend itself is moving or resizing the GTK window
};

std::map<id, Entry*>& Windows() {
  static auto* windows = new std::map<id, Entry*>;
  return *windows;
}

Entry* Find(id window) {
  auto it = Windows().find(window);
  return it == Windows().end() ? nullptr : it->second;
}

NSRect FrameOf(id window) {
  return objc::Send<NSRect>(window, Sel("frame"));
}

// ---- input ------------------------------------------------------------------

NSEventModifierFlags Modifiers(guint state) {
  return pf::appkit::gtk::ModifierFlags(state);
}

NSPoint Location(Entry* entry, double x, double y) {
  return pf::appkit::gtk::WindowPoint(entry->window, x, y);
}

struct Click {
  guint button = 0;
  guint32 time = 0;
  double x = 0, y = 0;
  NSInteger count = 0;
} gLastClick;

NSInteger ClickCount(const GdkEventButton* event) {
  const bool again = gLastClick.button == event->button && event->time - gLastClick.time <= 400 &&
                     std::fabs(event->x_root - gLastClick.x) <= 4 &&
                     std::fabs(event->y_root - gLastClick.y) <= 4;
  gLastClick = {event->button, event->time, event->x_root, event->y_root, again ? gLastClick.count + 1 : 1};
  return gLastClick.count;
}

// The pointer's place on the screen in Cocoa's coordinates (origin at the
// bottom left of the first monitor), as +[NSEvent mouseLocation] gives it:
// menus and windows that open at the pointer read it there.
void NoteMouse(double xRoot, double yRoot) {
  const GdkRectangle screen = FirstMonitor();
  pf::appkit::SetMouseLocation(NSMakePoint(xRoot - screen.x, screen.y + screen.height - yRoot));
}

gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* entry = static_cast<Entry*>(data);
  NoteMouse(event->x_root, event->y_root);
  if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE)
    return TRUE;  // 2- and 3-button presses
  const bool down = event->type == GDK_BUTTON_PRESS;
  pf::appkit::EventDescription description;
  switch (event->button) {
    case 1:
      description.type = down ? NSEventTypeLeftMouseDown : NSEventTypeLeftMouseUp;
      break;
    case 3:
      description.type = down ? NSEventTypeRightMouseDown : NSEventTypeRightMouseUp;
      break;
    case 2:
      description.type = down ? NSEventTypeOtherMouseDown : NSEventTypeOtherMouseUp;
      break;
    default:
      return TRUE;  // old-style wheel buttons come as scroll events too
  }
  description.locationInWindow = Location(entry, event->x, event->y);
  description.modifierFlags = Modifiers(event->state);
  description.window = entry->window;
  description.clickCount = down ? ClickCount(event) : gLastClick.count;
  if (down) gtk_widget_grab_focus(entry->area);
  pf::appkit::DispatchEvent(description);
  return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* entry = static_cast<Entry*>(data);
  NoteMouse(event->x_root, event->y_root);
  // A press that became a drag is no click: the next press starts counting
  // again (as it would once the double-click time ran out).
  if ((event->state & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK)) &&
      (std::fabs(event->x_root - gLastClick.x) > 4 || std::fabs(event->y_root - gLastClick.y) > 4))
    gLastClick.button = 0;
  pf::appkit::EventDescription description;
  description.type = event->state & GDK_BUTTON1_MASK   ? NSEventTypeLeftMouseDragged
                     : event->state & GDK_BUTTON3_MASK ? NSEventTypeRightMouseDragged
                     : event->state & GDK_BUTTON2_MASK ? NSEventTypeOtherMouseDragged
                                                       : NSEventTypeMouseMoved;
  description.locationInWindow = Location(entry, event->x, event->y);
  description.modifierFlags = Modifiers(event->state);
  description.window = entry->window;
  pf::appkit::DispatchEvent(description);
  return TRUE;
}

gboolean OnCrossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  auto* entry = static_cast<Entry*>(data);
  NoteMouse(event->x_root, event->y_root);
  if (event->mode != GDK_CROSSING_NORMAL) return FALSE;
  pf::appkit::EventDescription description;
  description.type = event->type == GDK_ENTER_NOTIFY ? NSEventTypeMouseEntered : NSEventTypeMouseExited;
  description.locationInWindow = Location(entry, event->x, event->y);
  description.modifierFlags = Modifiers(event->state);
  description.window = entry->window;
  pf::appkit::DispatchEvent(description);
  return FALSE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto* entry = static_cast<Entry*>(data);
  NoteMouse(event->x_root, event->y_root);
  pf::appkit::EventDescription description;
  description.type = NSEventTypeScrollWheel;
  description.locationInWindow = Location(entry, event->x, event->y);
  description.modifierFlags = Modifiers(event->state);
  description.window = entry->window;
  switch (event->direction) {
    case GDK_SCROLL_UP:
      description.deltaY = 1;
      break;
    case GDK_SCROLL_DOWN:
      description.deltaY = -1;
      break;
    case GDK_SCROLL_LEFT:
      description.deltaX = 1;
      break;
    case GDK_SCROLL_RIGHT:
      description.deltaX = -1;
      break;
    case GDK_SCROLL_SMOOTH:
      description.deltaX = -event->delta_x;
      description.deltaY = -event->delta_y;
      description.hasPreciseScrollingDeltas = true;
      break;
  }
  pf::appkit::DispatchEvent(description);
  return TRUE;
}

// Cocoa's virtual key codes of the US layout, by lower-case character.
unsigned short KeyCodeOfCharacter(char32_t c) {
  static const char* const kLayout = "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\0lj'k;\\,/nm.\0 `";
  for (unsigned short i = 0; i < 51; ++i)
    if (kLayout[i] && static_cast<char32_t>(static_cast<unsigned char>(kLayout[i])) == c) return i;
  if (c == ' ') return 49;
  return 0xFFFF;
}

struct SpecialKey {
  guint keyval;
  char32_t character;
  unsigned short code;
};
const SpecialKey kSpecialKeys[] = {
    {GDK_KEY_Return, '\r', 36},       {GDK_KEY_KP_Enter, 3, 76},     {GDK_KEY_Tab, '\t', 48},
    {GDK_KEY_ISO_Left_Tab, 25, 48},   {GDK_KEY_BackSpace, 127, 51},  {GDK_KEY_Escape, 27, 53},
    {GDK_KEY_space, ' ', 49},         {GDK_KEY_Delete, 0xF728, 117}, {GDK_KEY_Left, 0xF702, 123},
    {GDK_KEY_Right, 0xF703, 124},     {GDK_KEY_Down, 0xF701, 125},   {GDK_KEY_Up, 0xF700, 126},
    {GDK_KEY_Home, 0xF729, 115},      {GDK_KEY_End, 0xF72B, 119},    {GDK_KEY_Page_Up, 0xF72C, 116},
    {GDK_KEY_Page_Down, 0xF72D, 121}, {GDK_KEY_Insert, 0xF727, 114}, {GDK_KEY_Menu, 0xF735, 110},
    {GDK_KEY_Help, 0xF746, 114},
};
const unsigned short kFunctionKeyCodes[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};

struct ModifierKey {
  guint keyval;
  NSEventModifierFlags flag;
  unsigned short code;
};
const ModifierKey kModifierKeys[] = {
    {GDK_KEY_Shift_L, NSEventModifierFlagShift, 56},      {GDK_KEY_Shift_R, NSEventModifierFlagShift, 60},
    {GDK_KEY_Control_L, NSEventModifierFlagCommand, 55},  {GDK_KEY_Control_R, NSEventModifierFlagCommand, 54},
    {GDK_KEY_Alt_L, NSEventModifierFlagOption, 58},       {GDK_KEY_Alt_R, NSEventModifierFlagOption, 61},
    {GDK_KEY_Super_L, NSEventModifierFlagControl, 59},    {GDK_KEY_Super_R, NSEventModifierFlagControl, 62},
    {GDK_KEY_Caps_Lock, NSEventModifierFlagCapsLock, 57},
};

std::string Utf8(char32_t c) {
  gchar buffer[8] = {};
  const gint length = g_unichar_to_utf8(static_cast<gunichar>(c), buffer);
  return std::string(buffer, static_cast<size_t>(length));
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* entry = static_cast<Entry*>(data);
  const bool down = event->type == GDK_KEY_PRESS;
  pf::appkit::EventDescription description;
  description.window = entry->window;
  description.modifierFlags = Modifiers(event->state);
  for (const ModifierKey& key : kModifierKeys) {
    if (key.keyval != event->keyval) continue;
    // GDK gives the state before the key; Cocoa the flags after it.
    description.type = NSEventTypeFlagsChanged;
    if (key.flag == NSEventModifierFlagCapsLock)
      description.modifierFlags ^= key.flag;
    else if (down)
      description.modifierFlags |= key.flag;
    else
      description.modifierFlags &= ~key.flag;
    description.keyCode = key.code;
    pf::appkit::DispatchEvent(description);
    return TRUE;
  }
  description.type = down ? NSEventTypeKeyDown : NSEventTypeKeyUp;
  char32_t character = 0;
  unsigned short code = 0xFFFF;
  for (const SpecialKey& key : kSpecialKeys)
    if (key.keyval == event->keyval) {
      character = key.character;
      code = key.code;
    }
  if (event->keyval >= GDK_KEY_F1 && event->keyval <= GDK_KEY_F35) {
    const guint index = event->keyval - GDK_KEY_F1;
    character = 0xF704 + index;
    code = index < 12 ? kFunctionKeyCodes[index] : 0xFFFF;
  }
  if (character >= 0xF700) description.modifierFlags |= NSEventModifierFlagFunction;
  if (!character) {
    character = gdk_keyval_to_unicode(event->keyval);
    code = KeyCodeOfCharacter(gdk_keyval_to_unicode(gdk_keyval_to_lower(event->keyval)));
  }
  if (!character) return FALSE;
  description.characters = description.charactersIgnoringModifiers = Utf8(character);
  description.keyCode = code == 0xFFFF ? 0 : code;
  pf::appkit::DispatchEvent(description);
  return TRUE;
}

// The tool tip of the view rectangle under the pointer; GTK asks again once
// the pointer leaves that rectangle.
gboolean OnQueryToolTip(GtkWidget*, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip, gpointer data) {
  auto* entry = static_cast<Entry*>(data);
  if (keyboard) return FALSE;
  const auto answer = pf::appkit::ToolTipAt(entry->window, Location(entry, x, y));
  if (!answer || answer->text.empty()) return FALSE;
  gtk_tooltip_set_text(tooltip, answer->text.c_str());
  const double height = FrameOf(entry->window).size.height;
  const NSRect& r = answer->area;
  GdkRectangle area = {static_cast<int>(std::floor(r.origin.x)),
                       static_cast<int>(std::floor(height - r.origin.y - r.size.height)),
                       static_cast<int>(std::ceil(r.size.width)), static_cast<int>(std::ceil(r.size.height))};
  gtk_tooltip_set_tip_area(tooltip, &area);
  return TRUE;
}

// ---- showing ----------------------------------------------------------------

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* entry = static_cast<Entry*>(data);
  CGContextRef store = pf::appkit::WindowBackingStore(entry->window);
  if (!store) {
    cairo_set_source_rgb(cr, 0.925, 0.925, 0.925);
    cairo_paint(cr);
    return TRUE;
  }
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(CGBitmapContextGetData(store)), CAIRO_FORMAT_ARGB32,
      static_cast<int>(CGBitmapContextGetWidth(store)), static_cast<int>(CGBitmapContextGetHeight(store)),
      static_cast<int>(CGBitmapContextGetBytesPerRow(store)));
  const double scale = objc::Send<double>(entry->window, Sel("backingScaleFactor"));
  cairo_save(cr);
  cairo_scale(cr, 1 / scale, 1 / scale);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
  return TRUE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* entry = static_cast<Entry*>(data);
  objc::Send<void, id>(entry->window, Sel("performClose:"), nullptr);
  return TRUE;  // the NSWindow decides; GTK never destroys the window itself
}

// Close requests that came while a grab outside their window (an open menu's)
// was held: GTK drops those, so they wait here until the grab has gone.
std::vector<id>& PendingCloses() {
  static std::vector<id> closes;
  return closes;
}

// The grab that GTK would drop a close request of `toplevel` for, or null.
GtkWidget* GrabOutside(GtkWidget* toplevel) {
  GtkWidget* grab = gtk_window_group_get_current_grab(gtk_window_get_group(GTK_WINDOW(toplevel)));
  return grab != nullptr && gtk_widget_get_toplevel(grab) != toplevel ? grab : nullptr;
}

gboolean ServePendingCloses(gpointer) {
  std::vector<id> closes;
  closes.swap(PendingCloses());
  for (id window : closes) {
    Entry* entry = Find(window);
    if (entry == nullptr) continue;  // gone meanwhile
    if (GrabOutside(entry->toplevel) != nullptr)
      PendingCloses().push_back(window);
    else
      objc::Send<void, id>(window, Sel("performClose:"), nullptr);
  }
  return PendingCloses().empty() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// Every GDK event passes here on its way to GTK: a close request for one of
// our windows while a menu holds the grab is kept and served once the menu
// has closed, instead of being dropped.
void HandleGdkEvent(GdkEvent* event, gpointer) {
  if (event->type == GDK_DELETE) {
    for (const auto& [window, entry] : Windows()) {
      if (entry->toplevel == nullptr || gtk_widget_get_window(entry->toplevel) != event->any.window) continue;
      if (GrabOutside(entry->toplevel) == nullptr) break;
      const bool waiting = !PendingCloses().empty();
      if (std::find(PendingCloses().begin(), PendingCloses().end(), window) == PendingCloses().end())
        PendingCloses().push_back(window);
      if (!waiting) g_timeout_add(20, ServePendingCloses, nullptr);
      return;
    }
  }
  gtk_main_do_event(event);
}

void Focus(Entry* entry) {
  GdkWindow* window = gtk_widget_get_window(entry->toplevel);
  if (!window || !gtk_widget_get_mapped(entry->toplevel)) return;
  // Without a window manager nobody else gives the focus.
  gdk_window_focus(window, GDK_CURRENT_TIME);
  gtk_widget_grab_focus(entry->area);
}

gboolean OnMap(GtkWidget*, GdkEvent*, gpointer data) {
  auto* entry = static_cast<Entry*>(data);
  if (pf::appkit::KeyWindow() == entry->window) Focus(entry);
  return FALSE;
}

gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* entry = static_cast<Entry*>(data);
  if (entry->syncing) return FALSE;
  // The window manager (or the user) moved or resized the window.
  const NSRect frame = FrameOf(entry->window);
  const GdkRectangle screen = FirstMonitor();
  const NSRect now = NSMakeRect(event->x - screen.x, screen.height - (event->y - screen.y) - event->height,
                                event->width, event->height);
  if (now.size.width != frame.size.width || now.size.height != frame.size.height ||
      now.origin.x != frame.origin.x || now.origin.y != frame.origin.y) {
    entry->syncing = true;
    objc::Send<void, NSRect, BOOL>(entry->window, Sel("setFrame:display:"), now, YES);
    entry->syncing = false;
  }
  return FALSE;
}

void Place(Entry* entry) {
  const NSRect frame = FrameOf(entry->window);
  const GdkRectangle screen = FirstMonitor();
  const int width = std::max(1, static_cast<int>(std::lround(frame.size.width)));
  const int height = std::max(1, static_cast<int>(std::lround(frame.size.height)));
  entry->syncing = true;
  gtk_widget_set_size_request(entry->area, width, height);
  gtk_window_resize(GTK_WINDOW(entry->toplevel), width, height);
  gtk_window_move(
      GTK_WINDOW(entry->toplevel), screen.x + static_cast<int>(std::lround(frame.origin.x)),
      screen.y + screen.height - static_cast<int>(std::lround(frame.origin.y + frame.size.height)));
  entry->syncing = false;
}

// ---- embedded windows -------------------------------------------------------
//
// A foreign editor's parent: a plain X child of the GTK top-level of the
// view's window (of the root window, unmapped, while the view is in none),
// covering the view's frame and mapped while the view shows. Plug-ins talk to
// it over their own X connections, so every change is synced before the call
// returns: the plug-in may use the id at once.

struct Embed {
  Window xid = 0;
  Window parent = 0;
  id window = nullptr;  // the NSWindow whose top-level holds it, or nil
  bool mapped = false;
};

std::map<id, Embed>& Embeds() {
  static auto* embeds = new std::map<id, Embed>;
  return *embeds;
}

Display* XDisplayOfGdk() {
  GdkDisplay* display = gdk_display_get_default();
  return display ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

Window ToplevelXID(id window) {
  Entry* entry = window ? Find(window) : nullptr;
  GdkWindow* gdk = entry ? gtk_widget_get_window(entry->toplevel) : nullptr;
  return gdk ? gdk_x11_window_get_xid(gdk) : 0;
}

// Errors of the backend's own requests on an embedded window (which a plug-in
// may have destroyed under it) are trapped and ignored, not fatal.
class CXErrorTrap {
 public:
  CXErrorTrap() { gdk_x11_display_error_trap_push(gdk_display_get_default()); }
  ~CXErrorTrap() { gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default()); }
  CXErrorTrap(const CXErrorTrap&) = delete;
  CXErrorTrap& operator=(const CXErrorTrap&) = delete;
};

void PlaceEmbed(Display* display, Embed& embed, const pf::appkit::EmbedWindowPlace& place) {
  CXErrorTrap trap;
  Window parent = ToplevelXID(place.window);
  const bool inWindow = parent != 0;
  if (!inWindow) parent = DefaultRootWindow(display);
  if (parent != embed.parent) {
    if (embed.mapped) XUnmapWindow(display, embed.xid);
    embed.mapped = false;
    XReparentWindow(display, embed.xid, parent, 0, 0);
    embed.parent = parent;
  }
  embed.window = inWindow ? place.window : nullptr;
  const double windowHeight = inWindow ? FrameOf(place.window).size.height : 0;
  const int x = static_cast<int>(std::lround(place.frame.origin.x));
  const int y =
      static_cast<int>(std::lround(windowHeight - (place.frame.origin.y + place.frame.size.height)));
  const auto width = static_cast<unsigned>(std::max(1L, std::lround(place.frame.size.width)));
  const auto height = static_cast<unsigned>(std::max(1L, std::lround(place.frame.size.height)));
  XMoveResizeWindow(display, embed.xid, x, y, width, height);
  const bool show = inWindow && place.visible;
  if (show && !embed.mapped) XMapWindow(display, embed.xid);
  if (!show && embed.mapped) XUnmapWindow(display, embed.xid);
  embed.mapped = show;
  XSync(display, False);
}

// The window's height places its embedded windows: after it changes, they
// are placed again.
void PlaceEmbedsOf(id window) {
  Display* display = XDisplayOfGdk();
  if (!display) return;
  for (auto& [view, embed] : Embeds()) {
    if (embed.window != window) continue;
    pf::appkit::EmbedWindowPlace place;
    place.view = view;
    place.window = window;
    place.frame = objc::Send<NSRect, NSRect, id>(view, Sel("convertRect:toView:"),
                                                 objc::Send<NSRect>(view, Sel("bounds")), nullptr);
    place.visible = objc::Send<BOOL>(view, Sel("isHiddenOrHasHiddenAncestor")) == NO;
    place.windowID = embed.xid;
    PlaceEmbed(display, embed, place);
  }
}

// X errors: GDK's own display keeps GDK's handler (its error traps); an error
// on any other connection (a plug-in's own) is logged and ignored, where
// Xlib's default handler would end the host.
XErrorHandler gGdkErrorHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (display == XDisplayOfGdk() && gGdkErrorHandler) return gGdkErrorHandler(display, error);
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error on a foreign connection ignored: %s (request %d.%d, resource 0x%lx)\n", text,
               error->request_code, error->minor_code, error->resourceid);
  return 0;
}

void ApplyStyle(Entry* entry) {
  const auto style = objc::Send<NSUInteger>(entry->window, Sel("styleMask"));
  gtk_window_set_decorated(GTK_WINDOW(entry->toplevel), (style & NSWindowStyleMaskTitled) != 0);
  gtk_window_set_resizable(GTK_WINDOW(entry->toplevel), (style & NSWindowStyleMaskResizable) != 0);
  gtk_window_set_deletable(GTK_WINDOW(entry->toplevel), (style & NSWindowStyleMaskClosable) != 0);
  gtk_window_set_type_hint(GTK_WINDOW(entry->toplevel), style & NSWindowStyleMaskUtilityWindow
                                                            ? GDK_WINDOW_TYPE_HINT_UTILITY
                                                            : GDK_WINDOW_TYPE_HINT_NORMAL);
  // A non-resizable window already has equal minimum and maximum sizes in its size hints; its
  // functions say the same to a window manager that reads those instead (no maximize, no resize),
  // and a window without a minimize button offers no minimize either.
  if (GdkWindow* gdk = gtk_widget_get_window(entry->toplevel)) {
    unsigned functions = GDK_FUNC_MOVE;
    if (style & NSWindowStyleMaskResizable) functions |= GDK_FUNC_RESIZE | GDK_FUNC_MAXIMIZE;
    if (style & NSWindowStyleMaskMiniaturizable) functions |= GDK_FUNC_MINIMIZE;
    if (style & NSWindowStyleMaskClosable) functions |= GDK_FUNC_CLOSE;
    gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(functions));
  }
}

// A window manager keeps a window above the one it belongs to: its parent window, else its
// transient owner (a window owned by another without being its child).
void ApplyOwner(Entry* entry) {
  id owner = objc::Send<id>(entry->window, Sel("parentWindow"));
  if (!owner) owner = pf::appkit::TransientOwner(entry->window);
  Entry* ownerEntry = owner ? Find(owner) : nullptr;
  gtk_window_set_transient_for(GTK_WINDOW(entry->toplevel),
                               ownerEntry ? GTK_WINDOW(ownerEntry->toplevel) : nullptr);
}

void OnAlertResponse(GtkDialog* dialog, gint response, gpointer) {
  gtk_widget_destroy(GTK_WIDGET(dialog));
  // Closing the dialog answers as its default (first) button.
  const NSInteger code = 1000 + (response >= 0 ? response : 0);
  id app = objc::Send<id>(objc_getClass("NSApplication"), Sel("sharedApplication"));
  objc::Send<void, NSInteger>(app, Sel("stopModalWithCode:"), code);
}

void PumpGLib(CFRunLoopTimerRef, void*) {
  for (int i = 0; i < 100 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
}

class CGtkBackend : public pf::appkit::IBackend {
 public:
  CGtkBackend() {
    gdk_event_handler_set(HandleGdkEvent, nullptr, nullptr);
    CFRunLoopTimerRef timer =
        CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent(), 0.005, 0, 0, PumpGLib, nullptr);
    CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopCommonModes);
    CFRelease(timer);
  }

  void PresentAlert(const pf::appkit::AlertInfo& alert) override {
    static const GtkMessageType kTypes[] = {GTK_MESSAGE_WARNING, GTK_MESSAGE_INFO, GTK_MESSAGE_ERROR};
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, kTypes[alert.style <= 2 ? alert.style : 0],
                               GTK_BUTTONS_NONE, "%s", alert.messageText.c_str());
    if (!alert.informativeText.empty())
      gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                               alert.informativeText.c_str());
    if (alert.buttons.empty()) gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", 0);
    for (size_t i = 0; i < alert.buttons.size(); ++i)
      gtk_dialog_add_button(GTK_DIALOG(dialog), alert.buttons[i].c_str(), static_cast<gint>(i));
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
    // The window's title bar (and the window list) names the box as its text does.
    gtk_window_set_title(GTK_WINDOW(dialog), alert.messageText.c_str());
    // Centred on the screen: without a window manager, a window that asks for no place shows at
    // the screen's top-left corner.
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    g_signal_connect(dialog, "response", G_CALLBACK(OnAlertResponse), nullptr);
    gtk_widget_show_all(dialog);
  }

  void PresentMenu(const pf::appkit::MenuInfo& menu) override {
    // The presses that reach the menu are not the window's: the next press on the window starts a
    // new click, however soon it comes. Counted on, a right click right after the menu went would
    // be a double click, which opens no menu.
    gLastClick = {};
    pf::appkit::gtk::PresentGtkMenu(menu);
  }

  void MenuTrackingEnded(id menu) override { pf::appkit::gtk::EndGtkMenu(menu); }

  void PresentPanel(const pf::appkit::PanelInfo& panel) override {
    Entry* owner = Find(pf::appkit::KeyWindow());
    pf::appkit::gtk::PresentGtkPanel(panel, owner ? GTK_WINDOW(owner->toplevel) : nullptr);
  }

  void PanelEnded(id panel) override { pf::appkit::gtk::EndGtkPanel(panel); }

  bool DragBegan(const pf::appkit::DragStartInfo& drag) override {
    Entry* entry = Find(drag.window);
    pf::appkit::gtk::BeginGtkDrag(entry ? entry->area : nullptr, drag);
    return true;
  }

  void WindowCreated(id window) override {
    if (Find(window)) return;
    auto* entry = new Entry;
    entry->window = window;
    entry->toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    entry->area = gtk_drawing_area_new();
    gtk_widget_set_can_focus(entry->area, TRUE);
    gtk_widget_add_events(entry->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                           GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK |
                                           GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
    gtk_container_add(GTK_CONTAINER(entry->toplevel), entry->area);
    g_signal_connect(entry->area, "draw", G_CALLBACK(OnDraw), entry);
    g_signal_connect(entry->area, "button-press-event", G_CALLBACK(OnButton), entry);
    g_signal_connect(entry->area, "button-release-event", G_CALLBACK(OnButton), entry);
    g_signal_connect(entry->area, "motion-notify-event", G_CALLBACK(OnMotion), entry);
    g_signal_connect(entry->area, "enter-notify-event", G_CALLBACK(OnCrossing), entry);
    g_signal_connect(entry->area, "leave-notify-event", G_CALLBACK(OnCrossing), entry);
    g_signal_connect(entry->area, "scroll-event", G_CALLBACK(OnScroll), entry);
    gtk_widget_set_has_tooltip(entry->area, TRUE);
    g_signal_connect(entry->area, "query-tooltip", G_CALLBACK(OnQueryToolTip), entry);
    g_signal_connect(entry->toplevel, "key-press-event", G_CALLBACK(OnKey), entry);
    g_signal_connect(entry->toplevel, "key-release-event", G_CALLBACK(OnKey), entry);
    g_signal_connect(entry->toplevel, "delete-event", G_CALLBACK(OnDelete), entry);
    g_signal_connect(entry->toplevel, "map-event", G_CALLBACK(OnMap), entry);
    g_signal_connect(entry->toplevel, "configure-event", G_CALLBACK(OnConfigure), entry);
    // The window's frame is the client's place (what configure events report), also under a
    // window manager: a move places the client there, not the manager's frame around it, so that
    // a window shown again at the place it reported comes back where it was.
    gtk_window_set_gravity(GTK_WINDOW(entry->toplevel), GDK_GRAVITY_STATIC);
    pf::appkit::gtk::AttachDragging(entry->area, window);
    Windows()[window] = entry;
    ApplyStyle(entry);
    Place(entry);
    gtk_widget_realize(entry->toplevel);
    // Realized, the window takes the functions that go with its style.
    ApplyStyle(entry);
  }

  void WindowDestroyed(id window) override {
    Entry* entry = Find(window);
    if (!entry) return;
    // Embedded windows outlive the top-level only as unmapped children of the root.
    if (Display* display = XDisplayOfGdk()) {
      CXErrorTrap trap;
      for (auto& [view, embed] : Embeds()) {
        if (embed.window != window) continue;
        if (embed.mapped) XUnmapWindow(display, embed.xid);
        XReparentWindow(display, embed.xid, DefaultRootWindow(display), 0, 0);
        embed = {embed.xid, DefaultRootWindow(display), nullptr, false};
      }
      XSync(display, False);
    }
    Windows().erase(window);
    gtk_widget_destroy(entry->toplevel);
    delete entry;
  }

  void WindowOrdered(id window, bool visible) override {
    Entry* entry = Find(window);
    if (!entry) return;
    if (!visible) {
      gtk_widget_hide(entry->toplevel);
      return;
    }
    ApplyOwner(entry);
    gtk_window_set_keep_above(GTK_WINDOW(entry->toplevel), objc::Send<NSInteger>(window, Sel("level")) > 0);
    Place(entry);
    gtk_widget_show_all(entry->toplevel);
    if (GdkWindow* gdk = gtk_widget_get_window(entry->toplevel)) gdk_window_raise(gdk);
  }

  void WindowFrameChanged(id window) override {
    if (Entry* entry = Find(window); entry && !entry->syncing) Place(entry);
    PlaceEmbedsOf(window);
  }

  void WindowTitleChanged(id window) override {
    Entry* entry = Find(window);
    if (!entry) return;
    CFStringRef title = objc::Send<CFStringRef>(window, Sel("title"));
    const char* text = title ? CFStringGetCStringPtr(title, kCFStringEncodingUTF8) : nullptr;
    gtk_window_set_title(GTK_WINDOW(entry->toplevel), text ? text : "");
  }

  void WindowStyleChanged(id window) override {
    if (Entry* entry = Find(window)) ApplyStyle(entry);
  }

  void WindowOwnerChanged(id window) override {
    if (Entry* entry = Find(window)) ApplyOwner(entry);
  }

  void WindowAlphaChanged(id window) override {
    if (Entry* entry = Find(window))
      gtk_widget_set_opacity(entry->toplevel, objc::Send<double>(window, Sel("alphaValue")));
  }

  void WindowMadeKey(id window) override {
    if (Entry* entry = Find(window)) Focus(entry);
  }

  void WindowDisplayed(id window) override {
    if (Entry* entry = Find(window)) gtk_widget_queue_draw(entry->area);
  }

  unsigned long EmbedWindowCreated(const pf::appkit::EmbedWindowPlace& place) override {
    Display* display = XDisplayOfGdk();
    if (!display || Embeds().count(place.view)) return 0;
    Embed embed;
    embed.parent = DefaultRootWindow(display);
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    attributes.event_mask = StructureNotifyMask;
    embed.xid = XCreateWindow(display, embed.parent, 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                              CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    if (!embed.xid) return 0;
    PlaceEmbed(display, embed, place);
    Embeds()[place.view] = embed;
    return embed.xid;
  }

  void EmbedWindowChanged(const pf::appkit::EmbedWindowPlace& place) override {
    auto it = Embeds().find(place.view);
    Display* display = XDisplayOfGdk();
    if (it != Embeds().end() && display) PlaceEmbed(display, it->second, place);
  }

  void EmbedWindowDestroyed(const pf::appkit::EmbedWindowPlace& place) override {
    auto it = Embeds().find(place.view);
    if (it == Embeds().end()) return;
    if (Display* display = XDisplayOfGdk()) {
      CXErrorTrap trap;
      XDestroyWindow(display, it->second.xid);
      XSync(display, False);
    }
    Embeds().erase(it);
  }

  // The first monitor, where windows are placed: screen coordinates that
  // callers convert with NSScreen's height then land where they were meant.
  NSRect ScreenFrame() const override {
    const GdkRectangle monitor = FirstMonitor();
    return NSMakeRect(0, 0, monitor.width, monitor.height);
  }
};

// Without a session bus, the file chooser's settings would go to dconf,
// which cannot reach its daemon (it tries to start a bus for each write and
// warns when that fails): they are kept in memory for this process instead.
// GTK keeps the file chooser's settings on the screen's GtkSettings under
// "-gtk-file-chooser-settings" and makes them only when none are there, so
// settings of our own, on a memory backend, take their place. The
// environment is left alone: the host's threads already run and read it
// (GSETTINGS_BACKEND would also reach every program the host starts).
void KeepFileChooserSettingsInMemory() {
  GtkSettings* screen = gtk_settings_get_default();
  if (screen == nullptr) return;
  const GQuark key = g_quark_from_static_string("-gtk-file-chooser-settings");
  if (g_object_get_qdata(G_OBJECT(screen), key) != nullptr) return;
  GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      schemas != nullptr ? g_settings_schema_source_lookup(schemas, "org.gtk.Settings.FileChooser", TRUE)
                         : nullptr;
  if (schema == nullptr) return;
  g_settings_schema_unref(schema);
  GSettingsBackend* memory = g_memory_settings_backend_new();
  GSettings* settings = g_settings_new_with_backend("org.gtk.Settings.FileChooser", memory);
  g_object_unref(memory);
  // As GTK's own: changes are applied when the chooser saves them.
  g_settings_delay(settings);
  g_object_set_qdata_full(G_OBJECT(screen), key, settings, g_object_unref);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) pf::appkit::IBackend* PfCreateGtkBackend() {
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) return nullptr;
  if (!LinuxSpecifics::IsSessionBusReachable()) KeepFileChooserSettingsInMemory();
  gGdkErrorHandler = XSetErrorHandler(OnXError);
  return new CGtkBackend;
}

extern "C" __attribute__((visibility("default"))) unsigned long PfGtkXWindowOf(id window) {
  Entry* entry = Find(window);
  if (!entry) return 0;
  GdkWindow* gdk = gtk_widget_get_window(entry->toplevel);
  return gdk ? gdk_x11_window_get_xid(gdk) : 0;
}

extern "C" __attribute__((visibility("default"))) void PfGtkPump() {
  PumpGLib(nullptr, nullptr);
}

extern "C" __attribute__((visibility("default"))) void PfGtkSync() {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
}
