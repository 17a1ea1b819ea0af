// The general pasteboard joined to the X clipboard (CLIPBOARD selection)
// through GtkClipboard: what this process puts on the general pasteboard is
// offered to other X clients, and what another client owns is read into the
// general pasteboard before it is read. Text travels as UTF8_STRING (and
// text/plain;charset=utf-8), file URLs as text/uri-list, every other type as
// the X atom named by its pasteboard type (GtkTransfer.h).
//
// Only the main thread talks to GTK: calls on other threads leave the
// pasteboard as it is in memory.

#include <Platform/AppKit/Backends/Gtk/GtkTransfer.h>
#include <Platform/AppKit/NSPasteboard.h>

#include <gtk/gtk.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using pf::appkit::gtk::CTargetTable;
using pf::appkit::gtk::ExportedData;
using pf::appkit::gtk::kTextType;
using pf::appkit::gtk::PasteboardTypes;
using pf::appkit::gtk::StoreImportedData;
using pf::appkit::gtk::TypeOfTarget;

SEL Sel(const char* name) {
  return sel_registerName(name);
}

bool OnMainThread() {
  return static_cast<pid_t>(syscall(SYS_gettid)) == getpid() && gdk_display_get_default() != nullptr;
}

class CGtkPasteboardBridge : public pf::appkit::IPasteboardBridge {
 public:
  void Published(NSPasteboard* pasteboard) override {
    if (!OnMainThread()) return;
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    offered_ = std::make_unique<CTargetTable>(PasteboardTypes(pasteboard));
    pasteboard_ = pasteboard;
    if (offered_->Count() == 0) {
      if (owned_) gtk_clipboard_clear(clipboard);
      return;
    }
    owned_ = gtk_clipboard_set_with_data(clipboard, offered_->Entries(), offered_->Count(), Get, Cleared,
                                         this) != FALSE;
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
    const std::string* type = self->offered_ ? self->offered_->TypeOfInfo(info) : nullptr;
    if (!type || !self->pasteboard_) return;
    pf::appkit::gtk::AnswerSelection(selection, ExportedData(self->pasteboard_, *type));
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
      const std::string type = TypeOfTarget(target);
      if (type.empty() || (type == kTextType && text)) continue;
      text = text || type == kTextType;
      GtkSelectionData* selection = gtk_clipboard_wait_for_contents(clipboard, atoms[i]);
      if (!selection) continue;
      gint length = 0;
      const guchar* bytes = gtk_selection_data_get_data_with_length(selection, &length);
      std::string value(reinterpret_cast<const char*>(bytes), length > 0 ? static_cast<size_t>(length) : 0);
      gtk_selection_data_free(selection);
      entries.emplace_back(type, value);
    }
    g_free(atoms);
    objc::Send<NSInteger>(pasteboard, Sel("clearContents"));
    for (const auto& entry : entries) StoreImportedData(pasteboard, entry.first, entry.second);
  }

  std::unique_ptr<CTargetTable> offered_;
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
