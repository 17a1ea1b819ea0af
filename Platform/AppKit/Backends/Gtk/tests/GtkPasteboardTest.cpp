#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSPasteboard.h>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

// The caller owns the returned string and must release it, as Store and Read do.
CFStringRef Str(const char* text) {
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

void Store(id pasteboard, const char* type, const std::string& bytes) {
  CFStringRef name = Str(type);
  CFDataRef data =
      CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
  objc::Send<BOOL, CFDataRef, CFStringRef>(pasteboard, Sel("setData:forType:"), data, name);
  CFRelease(data);
  CFRelease(name);
}

std::string Read(id pasteboard, const char* type) {
  CFStringRef name = Str(type);
  CFDataRef data = objc::Send<CFDataRef, CFStringRef>(pasteboard, Sel("dataForType:"), name);
  CFRelease(name);
  if (!data) return "<none>";
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                     static_cast<size_t>(CFDataGetLength(data)));
}

// Waiting for the contents runs the GLib main loop, so other events may be handled before this
// returns. The bytes are copied out before the selection that holds them is freed.
std::string ContentsOfX(const char* target) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  GtkSelectionData* selection = gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern(target, FALSE));
  if (!selection) return "<none>";
  gint length = 0;
  const guchar* bytes = gtk_selection_data_get_data_with_length(selection, &length);
  std::string text(reinterpret_cast<const char*>(bytes), length > 0 ? static_cast<size_t>(length) : 0);
  gtk_selection_data_free(selection);
  return text;
}

TEST(GtkPasteboard, TheGeneralPasteboardTravelsThroughTheXClipboard) {
  pf::appkit::Backend();  // loads the GTK backend, which joins the pasteboard to the X clipboard
  // This check must follow the backend load, since GDK has no default display until it is
  // initialised.
  if (!gdk_display_get_default()) GTEST_SKIP() << "no display";
  id general = objc::Send<id>(objc_getClass("NSPasteboard"), Sel("generalPasteboard"));
  objc::Send<NSInteger>(general, Sel("clearContents"));
  // The count of 6 takes in the terminating NUL after the five letters; the URL's 22 likewise is
  // 21 characters plus NUL.
  Store(general, "public.utf8-plain-text", std::string("hello", 6));
  Store(general, "public.file-url", std::string("file:///tmp/a%20b.wav", 22));
  Store(general, "dyn.pmjqxw", "<object/>");

  // The X side must see the text without its NUL, and the URL with CRLF in its place.
  EXPECT_EQ(ContentsOfX("UTF8_STRING"), "hello");
  EXPECT_EQ(ContentsOfX("text/uri-list"), "file:///tmp/a%20b.wav\r\n");
  EXPECT_EQ(ContentsOfX("dyn.pmjqxw"), "<object/>");

  // Another client takes the clipboard: the pasteboard reads what it offers.
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "from X", -1);
  // Reading X text back adds the NUL again: six characters become seven bytes.
  EXPECT_EQ(Read(general, "public.utf8-plain-text"), std::string("from X", 7));
  EXPECT_EQ(Read(general, "dyn.pmjqxw"), "<none>");
}

}  // namespace
