#include <Platform/AppKit/Backends/Gtk/GtkDragging.h>
#include <Platform/AppKit/Backends/Gtk/GtkInput.h>
#include <Platform/AppKit/Backends/Gtk/GtkTransfer.h>
#include <Platform/CoreGraphics/CGImage.h>
#include <Platform/Foundation/FoundationClasses.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using pf::foundation::Sel;

NSPasteboard* DragPasteboard() {
  return objc::Send<id, CFStringRef>(pf::appkit::PasteboardClass(), Sel("pasteboardWithName:"),
                                     NSPasteboardNameDrag);
}

// ---- operations and GTK actions

struct ActionPair {
  NSDragOperation operation;
  GdkDragAction action;
};
const ActionPair kActions[] = {
    {NSDragOperationCopy, GDK_ACTION_COPY},
    {NSDragOperationMove, GDK_ACTION_MOVE},
    {NSDragOperationLink, GDK_ACTION_LINK},
    {NSDragOperationPrivate, GDK_ACTION_PRIVATE},
};

GdkDragAction ActionsOf(NSDragOperation mask) {
  int actions = 0;
  for (const ActionPair& pair : kActions)
    if (mask & pair.operation) actions |= pair.action;
  return static_cast<GdkDragAction>(actions);
}

NSDragOperation OperationsOf(GdkDragAction actions) {
  NSDragOperation mask = NSDragOperationNone;
  for (const ActionPair& pair : kActions)
    if (actions & pair.action) mask |= pair.operation;
  // Asking the user is the destination's choice: Cocoa's generic operation.
  if (actions & GDK_ACTION_ASK) mask |= NSDragOperationGeneric;
  return mask;
}

// The one action that tells the source what the destination answered: the
// first operation of the answer that the source offers; for an answer the
// offered actions do not name (a generic operation, or a drag of this process
// whose operations within the application differ), the first offered action.
GdkDragAction AnswerAction(NSDragOperation answered, GdkDragAction offered) {
  if (answered == NSDragOperationNone) return static_cast<GdkDragAction>(0);
  for (const ActionPair& pair : kActions)
    if ((answered & pair.operation) && (offered & pair.action)) return pair.action;
  for (const ActionPair& pair : kActions)
    if (offered & pair.action) return pair.action;
  return GDK_ACTION_COPY;
}

// ---- the drag of this process

struct SourceDrag {
  NSInteger sequence = 0;
  GtkWidget* area = nullptr;
  GdkDragContext* context = nullptr;
  std::unique_ptr<pf::appkit::gtk::CTargetTable> targets;
  cairo_surface_t* icon = nullptr;
  bool failed = false;
  ~SourceDrag() {
    if (icon) cairo_surface_destroy(icon);
  }
};
std::unique_ptr<SourceDrag> gSource;

// Ends the session `sequence` with no operation, unless it ended already.
gboolean EndUnstarted(gpointer data) {
  const auto sequence = static_cast<NSInteger>(reinterpret_cast<intptr_t>(data));
  if (pf::appkit::IsDragging() && pf::appkit::DragSequence() == sequence && !pf::appkit::IsForeignDrag())
    pf::appkit::EndDragOutside(NSDragOperationNone);
  return G_SOURCE_REMOVE;
}

void EndLater(NSInteger sequence) {
  g_idle_add(EndUnstarted, reinterpret_cast<gpointer>(static_cast<intptr_t>(sequence)));
}

// The drag icon: the image drawn into its frame (GTK shows points as
// pixels; an image of another size, a backing scale's, is scaled to the
// frame), with the pointer's place in the frame as the hot spot. The image's
// pixels are 32-bit premultiplied, as cairo's ARGB32.
cairo_surface_t* IconOf(const pf::appkit::DragStartInfo& drag) {
  auto image = static_cast<CGImageRef>(const_cast<void*>(drag.image));
  if (!image || CGImageGetBitsPerPixel(image) != 32 || !CGImageGetDataPointer(image)) return nullptr;
  const int width = static_cast<int>(CGImageGetWidth(image));
  const int height = static_cast<int>(CGImageGetHeight(image));
  const int frameWidth = static_cast<int>(std::lround(drag.imageFrame.size.width));
  const int frameHeight = static_cast<int>(std::lround(drag.imageFrame.size.height));
  if (width <= 0 || height <= 0 || frameWidth <= 0 || frameHeight <= 0) return nullptr;
  cairo_surface_t* pixels = cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(const_cast<void*>(CGImageGetDataPointer(image))), CAIRO_FORMAT_ARGB32,
      width, height, static_cast<int>(CGImageGetBytesPerRow(image)));
  cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frameWidth, frameHeight);
  cairo_t* cr = cairo_create(icon);
  cairo_scale(cr, static_cast<double>(frameWidth) / width, static_cast<double>(frameHeight) / height);
  cairo_set_source_surface(cr, pixels, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(pixels);
  const double hotX = drag.start.x - drag.imageFrame.origin.x;
  const double hotY = drag.imageFrame.origin.y + drag.imageFrame.size.height - 1 - drag.start.y;
  cairo_surface_set_device_offset(icon, -std::round(hotX), -std::round(hotY));
  return icon;
}

// Whether GTK's signal is about the drag of this process; while
// gtk_drag_begin runs, its context is not known yet.
bool IsSourceContext(GdkDragContext* context) {
  return gSource && (!gSource->context || gSource->context == context);
}

void OnDragBegin(GtkWidget*, GdkDragContext* context, gpointer) {
  if (gSource && gSource->icon) gtk_drag_set_icon_surface(context, gSource->icon);
}

// Another application asks for a target of the drag.
void OnDragDataGet(GtkWidget*, GdkDragContext* context, GtkSelectionData* selection, guint info, guint,
                   gpointer) {
  if (!IsSourceContext(context)) return;
  const std::string* type = gSource->targets->TypeOfInfo(info);
  if (!type || !pf::appkit::IsDragging() || pf::appkit::DragSequence() != gSource->sequence) return;
  pf::appkit::gtk::AnswerSelection(selection, pf::appkit::gtk::ExportedData(DragPasteboard(), *type));
}

gboolean OnDragFailed(GtkWidget*, GdkDragContext* context, GtkDragResult, gpointer) {
  if (IsSourceContext(context)) gSource->failed = true;
  return TRUE;  // no animation of the icon flying back
}

// The drag took the button's release: it is up now.
void ReleaseLeftButton() {
  const auto buttons = objc::Send<NSUInteger>(objc_getClass("NSEvent"), Sel("pressedMouseButtons"));
  pf::appkit::SetPressedMouseButtons(buttons & ~NSUInteger{1});
}

void OnDragEnd(GtkWidget*, GdkDragContext* context, gpointer) {
  if (!IsSourceContext(context)) return;
  ReleaseLeftButton();
  const NSInteger sequence = gSource->sequence;
  const bool starting = !gSource->context;
  // A drop the other application reported as failed (it got no data) moved
  // and copied nothing.
  const bool dropped = !gSource->failed && gdk_drag_drop_succeeded(context);
  const GdkDragAction chosen =
      dropped ? gdk_drag_context_get_selected_action(context) : static_cast<GdkDragAction>(0);
  gSource.reset();
  // The view that began the session still waits for it.
  if (starting) {
    EndLater(sequence);
    return;
  }
  // A drop on a window of this process ended the session already.
  if (!pf::appkit::IsDragging() || pf::appkit::DragSequence() != sequence || pf::appkit::IsForeignDrag())
    return;
  NSDragOperation operation = NSDragOperationNone;
  for (const ActionPair& pair : kActions)
    if (chosen == pair.action) operation = pair.operation;
  pf::appkit::EndDragOutside(operation);
}

// ---- drags over the windows of this process

struct DestinationDrag {
  GdkDragContext* context = nullptr;  // another application's drag, referenced
  GtkWidget* area = nullptr;          // where it is
  guint32 time = 0;
  guint leave = 0;  // the idle source that acts on a leave
  NSInteger leaveSequence = 0;
  // A data request under way.
  bool waiting = false;
  bool received = false;  // the answer came: `bytes`, unless the other application failed
  bool failed = false;
  std::string bytes;
} gDestination;

void ForgetForeignContext() {
  if (gDestination.context) g_object_unref(gDestination.context);
  gDestination.context = nullptr;
  gDestination.area = nullptr;
}

void CancelLeave() {
  if (gDestination.leave) g_source_remove(gDestination.leave);
  gDestination.leave = 0;
}

gboolean LeaveNow(gpointer) {
  gDestination.leave = 0;
  if (!pf::appkit::IsDragging() || pf::appkit::DragSequence() != gDestination.leaveSequence)
    return G_SOURCE_REMOVE;
  if (pf::appkit::IsForeignDrag()) {
    pf::appkit::EndDrag(false);
    ForgetForeignContext();
  } else {
    pf::appkit::MoveDrag(nullptr, NSPoint{}, 0);
  }
  return G_SOURCE_REMOVE;
}

void OnDragLeave(GtkWidget*, GdkDragContext*, guint, gpointer) {
  if (gDestination.leave || !pf::appkit::IsDragging()) return;
  gDestination.leaveSequence = pf::appkit::DragSequence();
  gDestination.leave = g_idle_add(LeaveNow, nullptr);
}

// Reads a target of another application's drag for the drag pasteboard.
void ProvideData(id, SEL, id pasteboard, CFStringRef typeName) {
  if (!gDestination.context || !gDestination.area || gDestination.waiting) return;
  const char* type = CFStringGetCStringPtr(typeName, kCFStringEncodingUTF8);
  GdkAtom target = GDK_NONE;
  for (GList* entry = gdk_drag_context_list_targets(gDestination.context); entry && target == GDK_NONE;
       entry = entry->next) {
    gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(entry->data));
    if (type && pf::appkit::gtk::TypeOfTarget(name ? name : "") == type)
      target = GDK_POINTER_TO_ATOM(entry->data);
    g_free(name);
  }
  if (target == GDK_NONE) return;
  gDestination.waiting = true;
  gDestination.received = false;
  gDestination.bytes.clear();
  bool timedOut = false;
  const guint timeout = g_timeout_add(
      3000,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut);
  gtk_drag_get_data(gDestination.area, gDestination.context, target, gDestination.time);
  while (!gDestination.received && !timedOut) g_main_context_iteration(nullptr, TRUE);
  if (!timedOut) g_source_remove(timeout);
  gDestination.waiting = false;
  // A failed or late answer leaves the type without data: read as none, not
  // as empty data.
  if (gDestination.received && !gDestination.failed)
    pf::appkit::gtk::StoreImportedData(pasteboard, type, gDestination.bytes);
}

id DataProvider() {
  static id provider = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "PFGtkDragDataProvider", 0);
    pf::foundation::Add(c, "pasteboard:provideDataForType:", ProvideData, "v@:@@");
    objc_registerClassPair(c);
    return objc::Send<id>(c, Sel("new"));
  }();
  return provider;
}

void OnDragDataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
                        guint, gpointer) {
  if (!gDestination.waiting || context != gDestination.context) return;
  gint length = 0;
  const guchar* bytes = gtk_selection_data_get_data_with_length(selection, &length);
  if (bytes && length > 0) gDestination.bytes.assign(reinterpret_cast<const char*>(bytes), length);
  gDestination.failed = length < 0;
  gDestination.received = true;
}

// The pasteboard types that another application's targets carry.
CFArrayRef TypesOf(GdkDragContext* context) {
  std::vector<std::string> types;
  for (GList* entry = gdk_drag_context_list_targets(context); entry; entry = entry->next) {
    gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(entry->data));
    const std::string type = pf::appkit::gtk::TypeOfTarget(name ? name : "");
    g_free(name);
    bool seen = type.empty();
    for (const std::string& known : types) seen = seen || known == type;
    if (!seen) types.push_back(type);
  }
  std::vector<const void*> strings;
  for (const std::string& type : types)
    strings.push_back(CFStringCreateWithCString(nullptr, type.c_str(), kCFStringEncodingUTF8));
  CFArrayRef array =
      CFArrayCreate(nullptr, strings.data(), static_cast<CFIndex>(strings.size()), &kCFTypeArrayCallBacks);
  for (const void* string : strings) CFRelease(string);
  return array;
}

NSEventModifierFlags HeldModifiers(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkSeat* seat = window ? gdk_display_get_default_seat(gdk_window_get_display(window)) : nullptr;
  if (!seat) return 0;
  GdkModifierType state = static_cast<GdkModifierType>(0);
  gdk_window_get_device_position(window, gdk_seat_get_pointer(seat), nullptr, nullptr, &state);
  return pf::appkit::gtk::ModifierFlags(state);
}

gboolean OnDragMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  CancelLeave();
  id window = static_cast<id>(data);
  const GdkDragAction offered = gdk_drag_context_get_actions(context);
  NSEventModifierFlags modifiers = 0;
  if (gtk_drag_get_source_widget(context)) {
    // A drag of this process: its session runs already.
    if (!pf::appkit::IsDragging() || pf::appkit::IsForeignDrag()) {
      gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
      return TRUE;
    }
    modifiers = HeldModifiers(widget);
  } else {
    if (pf::appkit::IsForeignDrag() && context != gDestination.context) {
      // A drag whose leave was never reported.
      pf::appkit::EndDrag(false);
      ForgetForeignContext();
    }
    if (!pf::appkit::IsDragging()) {
      ForgetForeignContext();
      CFArrayRef types = TypesOf(context);
      pf::appkit::BeginForeignDrag(types, DataProvider(), OperationsOf(offered));
      CFRelease(types);
      gDestination.context = static_cast<GdkDragContext*>(g_object_ref(context));
    } else if (!pf::appkit::IsForeignDrag()) {
      gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
      return TRUE;
    }
    pf::appkit::SetForeignDragMask(OperationsOf(offered));
    gDestination.area = widget;
  }
  gDestination.time = time;
  const NSDragOperation answered =
      pf::appkit::MoveDrag(window, pf::appkit::gtk::WindowPoint(window, x, y), modifiers);
  gdk_drag_status(context, AnswerAction(answered, offered), time);
  return TRUE;
}

gboolean OnDragDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer) {
  CancelLeave();
  const bool ours = gtk_drag_get_source_widget(context) != nullptr;
  const bool running =
      pf::appkit::IsDragging() &&
      (ours ? !pf::appkit::IsForeignDrag() : pf::appkit::IsForeignDrag() && context == gDestination.context);
  NSDragOperation result = NSDragOperationNone;
  if (running) {
    gDestination.time = time;
    if (!ours) gDestination.area = widget;
    result = pf::appkit::EndDrag(true);
  }
  // Another application deletes its original after a move; a source of this
  // process heard the operation already.
  gtk_drag_finish(context, result != NSDragOperationNone, !ours && (result & NSDragOperationMove), time);
  if (!ours) ForgetForeignContext();
  return TRUE;
}

// A window that goes while its drag runs takes GTK's end-of-drag signal with
// it: the drag is cancelled and its session ends here, with no operation
// (else the session would run on and refuse every later drag).
void OnAreaDestroyed(GtkWidget* area, gpointer) {
  if (gDestination.area == area) {
    // Another application's drag over a window that goes: its leave will not
    // come, so its session ends here.
    gDestination.area = nullptr;
    if (pf::appkit::IsForeignDrag() && !gDestination.leave) {
      gDestination.leaveSequence = pf::appkit::DragSequence();
      gDestination.leave = g_idle_add(LeaveNow, nullptr);
    }
  }
  if (!gSource || gSource->area != area) return;
  const NSInteger sequence = gSource->sequence;
  GdkDragContext* context = gSource->context;
  gSource.reset();
  if (context) gtk_drag_cancel(context);
  ReleaseLeftButton();
  EndLater(sequence);
}

}  // namespace

namespace pf::appkit::gtk {

void AttachDragging(GtkWidget* area, id window) {
  gtk_drag_dest_set(area, static_cast<GtkDestDefaults>(0), nullptr, 0,
                    static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK |
                                               GDK_ACTION_PRIVATE | GDK_ACTION_ASK));
  g_signal_connect(area, "drag-motion", G_CALLBACK(OnDragMotion), window);
  g_signal_connect(area, "drag-leave", G_CALLBACK(OnDragLeave), window);
  g_signal_connect(area, "drag-drop", G_CALLBACK(OnDragDrop), window);
  g_signal_connect(area, "drag-data-received", G_CALLBACK(OnDragDataReceived), window);
  g_signal_connect(area, "drag-begin", G_CALLBACK(OnDragBegin), nullptr);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(OnDragDataGet), nullptr);
  g_signal_connect(area, "drag-failed", G_CALLBACK(OnDragFailed), nullptr);
  g_signal_connect(area, "drag-end", G_CALLBACK(OnDragEnd), nullptr);
  g_signal_connect(area, "destroy", G_CALLBACK(OnAreaDestroyed), nullptr);
}

void BeginGtkDrag(GtkWidget* area, const DragStartInfo& drag) {
  if (!area) {
    EndLater(drag.sequence);
    return;
  }
  auto source = std::make_unique<SourceDrag>();
  source->sequence = drag.sequence;
  source->area = area;
  source->targets = std::make_unique<CTargetTable>(PasteboardTypes(DragPasteboard()));
  source->icon = IconOf(drag);
  GtkTargetList* targets = gtk_target_list_new(source->targets->Entries(), source->targets->Count());
  GdkDragAction actions = ActionsOf(drag.outsideMask);
  // A source that allows nothing outside still drags inside the process.
  if (!actions) actions = GDK_ACTION_PRIVATE;
  gSource = std::move(source);
  GdkEvent* event = gtk_get_current_event();
  const double height = objc::Send<NSRect>(drag.window, Sel("frame")).size.height;
  GdkDragContext* context =
      gtk_drag_begin_with_coordinates(area, targets, actions, 1, event, static_cast<int>(drag.start.x),
                                      static_cast<int>(height - 1 - drag.start.y));
  if (event) gdk_event_free(event);
  gtk_target_list_unref(targets);
  if (!context) {
    gSource.reset();
    EndLater(drag.sequence);
    return;
  }
  if (gSource) gSource->context = context;
}

}  // namespace pf::appkit::gtk
