// Another X client for the drag tests: a plain GTK program with one window at
// a given place of the screen that either accepts dropped text or drags a
// text of its own.
//
//   XdndPeer target X Y        accepts UTF-8 text, copied or moved
//   XdndPeer source X Y TEXT   drags TEXT (copy or move) when pressed and moved
//   XdndPeer source X Y TEXT --refuse   the same, but gives no data when asked
//
// It prints "ready XID" once its window is mapped, then a line per event:
// "over" (a drag moved over the target, answered) and "drop ACTION TEXT"
// (target; nothing when the source gave no data); "begin" (the drag holds the pointer), "delete",
// "failed" and "end ACTION" (source); ACTION being none, copy, move, link, private or ask. "over" and "begin"
// are printed once the X server has what they answer, so a test may act on them at once. It ends when its
// standard input closes.

#include <gtk/gtk.h>

#include <gdk/gdkx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

const char* gText = "";
bool gRefuse = false;

const char* ActionName(GdkDragAction action) {
  switch (action) {
    case GDK_ACTION_COPY:
      return "copy";
    case GDK_ACTION_MOVE:
      return "move";
    case GDK_ACTION_LINK:
      return "link";
    case GDK_ACTION_PRIVATE:
      return "private";
    case GDK_ACTION_ASK:
      return "ask";
    default:
      return "none";
  }
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

gboolean OnMap(GtkWidget* window, GdkEvent*, gpointer) {
  Say("ready " + std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(window))));
  return FALSE;
}

void OnReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint,
                gpointer) {
  gint length = 0;
  const guchar* bytes = gtk_selection_data_get_data_with_length(selection, &length);
  const std::string text(bytes ? reinterpret_cast<const char*>(bytes) : "", length > 0 ? length : 0);
  Say(std::string("drop ") + ActionName(gdk_drag_context_get_selected_action(context)) + " " + text);
}

gboolean OnMotion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer) {
  gdk_display_sync(gdk_display_get_default());
  Say("over");
  return FALSE;
}

void OnBegin(GtkWidget*, GdkDragContext*, gpointer) {
  gdk_display_sync(gdk_display_get_default());
  Say("begin");
}

void OnGet(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer) {
  if (!gRefuse) gtk_selection_data_set_text(selection, gText, -1);
}

void OnDelete(GtkWidget*, GdkDragContext*, gpointer) {
  Say("delete");
}

gboolean OnFailed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) {
  Say("failed");
  return TRUE;
}

void OnEnd(GtkWidget*, GdkDragContext* context, gpointer) {
  Say(std::string("end ") + ActionName(gdk_drag_context_get_selected_action(context)));
}

gboolean OnInput(GIOChannel*, GIOCondition, gpointer) {
  char buffer[64];
  if (read(0, buffer, sizeof buffer) <= 0) {
    gtk_main_quit();
    return FALSE;
  }
  return TRUE;
}

constexpr char kUsage[] = "usage: XdndPeer target X Y | XdndPeer source X Y TEXT [--refuse]\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  gRefuse = argc == 6 && std::strcmp(argv[5], "--refuse") == 0;
  const bool source = (argc == 5 || gRefuse) && std::strcmp(argv[1], "source") == 0;
  const bool target = argc == 4 && std::strcmp(argv[1], "target") == 0;
  if (!source && !target) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "XdndPeer: cannot open the display\n");
    return 1;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_move(GTK_WINDOW(window), std::atoi(argv[2]), std::atoi(argv[3]));
  gtk_window_set_default_size(GTK_WINDOW(window), 160, 120);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_container_add(GTK_CONTAINER(window), area);
  GtkTargetEntry targets[] = {{const_cast<gchar*>("UTF8_STRING"), 0, 0},
                              {const_cast<gchar*>("text/plain;charset=utf-8"), 0, 0}};
  const auto actions = static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE);
  if (target) {
    gtk_drag_dest_set(area, GTK_DEST_DEFAULT_ALL, targets, 2, actions);
    g_signal_connect(area, "drag-data-received", G_CALLBACK(OnReceived), nullptr);
    g_signal_connect(area, "drag-motion", G_CALLBACK(OnMotion), nullptr);
  } else {
    gText = argv[4];
    gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, targets, 2, actions);
    g_signal_connect(area, "drag-data-get", G_CALLBACK(OnGet), nullptr);
    g_signal_connect_after(area, "drag-begin", G_CALLBACK(OnBegin), nullptr);
    g_signal_connect(area, "drag-data-delete", G_CALLBACK(OnDelete), nullptr);
    g_signal_connect(area, "drag-failed", G_CALLBACK(OnFailed), nullptr);
    g_signal_connect(area, "drag-end", G_CALLBACK(OnEnd), nullptr);
  }
  g_signal_connect(window, "map-event", G_CALLBACK(OnMap), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnInput, nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  g_io_channel_unref(input);
  return 0;
}
