// The general pasteboard joined to the X clipboard (CLIPBOARD selection)
// through GtkClipboard: what this process puts on the general pasteboard is
// offered to other X clients, and what another client owns is read into the
// general pasteboard before it is read. Text travels as UTF8_STRING (and
// text/plain;charset=utf-8), file URLs as text/uri-list, every other type as
// the X atom named by its pasteboard type.
//
// Only the main thread talks to GTK: calls on other threads leave the
// pasteboard as it is in memory.

#include <Platform/AppKit/NSPasteboard.h>

#include <gtk/gtk.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

std::string Text(CFStringRef string) {
  const char* text = string ? CFStringGetCStringPtr(string, kCFStringEncodingUTF8) : nullptr;
  return text ? text : "";
}

constexpr char kText[] = "public.utf8-plain-text";
constexpr char kFileURL[] = "public.file-url";

bool OnMainThread() {
  return static_cast<pid_t>(syscall(SYS_gettid)) == getpid() && gdk_display_get_default() != nullptr;
}

std::vector<std::string> PasteboardTypes(NSPasteboard* pasteboard) {
  CFArrayRef types = objc::Send<CFArrayRef>(pasteboard, Sel("types"));
  std::vector<std::string> names;
  for (CFIndex i = 0; i < CFArrayGetCount(types); ++i)
    names.push_back(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(types, i))));
  return names;
}

// The pasteboard's bytes for a type, without the terminating zeros that the
// framework stores after texts.
std::string PasteboardText(NSPasteboard* pasteboard, const std::string& type) {
  CFStringRef name = CFStringCreateWithCString(nullptr, type.c_str(), kCFStringEncodingUTF8);
  CFDataRef data = objc::Send<CFDataRef, CFStringRef>(pasteboard, Sel("dataForType:"), name);
  CFRelease(name);
  if (!data) return {};
  std::string bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                    static_cast<size_t>(CFDataGetLength(data)));
  return bytes;
}

void StoreInPasteboard(NSPasteboard* pasteboard, const std::string& type, const std::string& bytes) {
  CFStringRef name = CFStringCreateWithCString(nullptr, type.c_str(), kCFStringEncodingUTF8);
  CFDataRef data =
      CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
  objc::Send<BOOL, CFDataRef, CFStringRef>(pasteboard, Sel("setData:forType:"), data, name);
  CFRelease(data);
  CFRelease(name);
}

std::string WithoutTrailingZeros(std::string text) {
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

class CGtkPasteboardBridge : public pf::appkit::IPasteboardBridge {
 public:
  void Published(NSPasteboard* pasteboard) override {
    if (!OnMainThread()) return;
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    offered_ = PasteboardTypes(pasteboard);
    std::vector<GtkTargetEntry> targets;
    std::vector<std::string> names;
    for (size_t i = 0; i < offered_.size(); ++i) {
      const std::string& type = offered_[i];
      if (type == kText) {
        names.push_back("UTF8_STRING");
        names.push_back("text/plain;charset=utf-8");
      } else if (type == kFileURL) {
        names.push_back("text/uri-list");
      } else {
        names.push_back(type);
      }
      while (targets.size() < names.size()) targets.push_back({nullptr, 0, static_cast<guint>(i)});
    }
    for (size_t i = 0; i < targets.size(); ++i) targets[i].target = const_cast<gchar*>(names[i].c_str());
    pasteboard_ = pasteboard;
    if (targets.empty()) {
      if (owned_) gtk_clipboard_clear(clipboard);
      return;
    }
    owned_ = gtk_clipboard_set_with_data(clipboard, targets.data(), static_cast<guint>(targets.size()), Get,
                                         Cleared, this) != FALSE;
    if (!watching_) {
      g_signal_connect(clipboard, "owner-change", G_CALLBACK(OwnerChanged), this);
      watching_ = true;
    }
  }

  void WillRead(NSPasteboard* pasteboard) override {
    if (owned_ || !OnMainThread()) return;
    if (!watching_) {
      g_signal_connect(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "owner-change", G_CALLBACK(OwnerChanged),
                       this);
      watching_ = true;
      stale_ = true;
    }
    if (!stale_) return;
    stale_ = false;
    Import(pasteboard);
  }

 private:
  static void Get(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
    auto* self = static_cast<CGtkPasteboardBridge*>(data);
    if (info >= self->offered_.size() || !self->pasteboard_) return;
    const std::string& type = self->offered_[info];
    std::string bytes = PasteboardText(self->pasteboard_, type);
    if (type == kText) bytes = WithoutTrailingZeros(bytes);
    if (type == kFileURL) bytes = WithoutTrailingZeros(bytes) + "\r\n";
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           reinterpret_cast<const guchar*>(bytes.data()), static_cast<gint>(bytes.size()));
  }

  // Another owner took the clipboard: its contents are read at the next read.
  static void Cleared(GtkClipboard*, gpointer data) {
    auto* self = static_cast<CGtkPasteboardBridge*>(data);
    self->owned_ = false;
    self->stale_ = true;
  }

  static void OwnerChanged(GtkClipboard*, GdkEvent*, gpointer data) {
    static_cast<CGtkPasteboardBridge*>(data)->stale_ = true;
  }

  // Replaces the pasteboard's contents with what the X clipboard's owner
  // offers under the targets the pasteboard knows.
  void Import(NSPasteboard* pasteboard) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    GdkAtom* atoms = nullptr;
    gint count = 0;
    if (!gtk_clipboard_wait_for_targets(clipboard, &atoms, &count)) return;
    std::vector<std::pair<std::string, std::string>> entries;  // type, bytes
    bool text = false;
    for (gint i = 0; i < count; ++i) {
      gchar* name = gdk_atom_name(atoms[i]);
      const std::string target = name ? name : "";
      g_free(name);
      std::string type;
      if ((target == "UTF8_STRING" || target == "text/plain;charset=utf-8") && !text) {
        type = kText;
        text = true;
      } else if (target == "text/uri-list") {
        type = kFileURL;
      } else if (target.compare(0, 4, "dyn.") == 0) {
        type = target;
      } else {
        continue;
      }
      GtkSelectionData* selection = gtk_clipboard_wait_for_contents(clipboard, atoms[i]);
      if (!selection) continue;
      gint length = 0;
      const guchar* bytes = gtk_selection_data_get_data_with_length(selection, &length);
      std::string value(reinterpret_cast<const char*>(bytes), length > 0 ? static_cast<size_t>(length) : 0);
      gtk_selection_data_free(selection);
      if (type == kFileURL) value = value.substr(0, value.find_first_of("\r\n")) + '\0';
      if (type == kText) value = WithoutTrailingZeros(value) + '\0';
      entries.emplace_back(type, value);
    }
    g_free(atoms);
    objc::Send<NSInteger>(pasteboard, Sel("clearContents"));
    for (const auto& entry : entries) StoreInPasteboard(pasteboard, entry.first, entry.second);
  }

  std::vector<std::string> offered_;
  NSPasteboard* pasteboard_ = nullptr;
  bool owned_ = false;
  bool watching_ = false;
  bool stale_ = true;
};

// Installed when the backend module loads; it acts only once GTK has a display.
const bool gInstalled = [] {
  static CGtkPasteboardBridge bridge;
  pf::appkit::SetPasteboardBridge(&bridge);
  return true;
}();

}  // namespace
