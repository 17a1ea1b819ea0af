#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/CoreFoundation/CFString.h>
#include <Platform/Hosts/Common/EditorWindow.h>
#include <Platform/Hosts/Common/FileWrite.h>
#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace HostCommon {
namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

NSSize ViewSize(id view) {
  return objc::Send<NSRect>(view, Sel("frame")).size;
}

id MakeWindow(NSSize size, NSWindowStyleMask style) {
  id window = objc::Send<id>(reinterpret_cast<id>(pf::appkit::WindowClass()), Sel("alloc"));
  return objc::Send<id, NSRect, NSWindowStyleMask, NSUInteger, BOOL>(
      window, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(0, 0, size.width, size.height),
      style, 2, NO);
}

// In the middle of the screen (a window that asks for no place opens at the screen's bottom-left
// corner); one larger than the screen shows its top-left corner.
void CenterOnScreen(id window) {
  const NSRect screen = pf::appkit::Backend().ScreenFrame();
  const NSSize size = objc::Send<NSRect>(window, Sel("frame")).size;
  const double top = screen.origin.y + screen.size.height;
  const double x =
      std::max(screen.origin.x, screen.origin.x + std::floor((screen.size.width - size.width) / 2));
  const double y =
      std::min(top - size.height, screen.origin.y + std::ceil((screen.size.height - size.height) / 2));
  objc::Send<void, NSPoint>(window, Sel("setFrameOrigin:"), NSMakePoint(x, y));
}

void ServeRunLoop(double seconds) {
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, false);
}

// An editor is drawn whole into its window's backing store, which ends at the drawing limit:
// a larger editor is refused with its size rather than drawn in part.
bool CheckEditorSize(id window, NSSize size, const std::string& what, std::string& error) {
  const double limit = static_cast<double>(pf::appkit::kMaxBackingStoreSide);
  const double scale = objc::Send<double>(window, Sel("backingScaleFactor"));
  if (size.width * scale <= limit && size.height * scale <= limit) return true;
  error = what + "the editor (" + std::to_string(static_cast<long long>(size.width)) + " x " +
          std::to_string(static_cast<long long>(size.height)) + ") is larger than " +
          std::to_string(pf::appkit::kMaxBackingStoreSide) + " pixels a side";
  return false;
}

// GTK's accessibility bridge looks for a session bus as the GTK backend
// starts, and starts one (dbus-launch) when none is there: a stand-in host
// wants neither. Set as the host's process starts, before any thread
// exists: the backend starts while the host's threads run and read the
// environment, so it changes none itself. A value the user set stays.
__attribute__((constructor)) void KeepAccessibilityBridgeAway() {
  setenv("NO_AT_BRIDGE", "1", 0);
}

}  // namespace

void LetEditorSettle() {
  ServeRunLoop(0.1);
}

void UseOffscreenDrawing() {
  setenv("PF_BACKEND", "null", 1);
}

bool RunEditorWindow(id view, const std::string& title, std::string& error,
                     const std::function<void()>& idle) {
  if (view == nullptr) {
    error = "the plug-in gave no editor view";
    return false;
  }
  // Off-screen, nobody could close the window.
  if (dynamic_cast<pf::appkit::null::CNullBackend*>(&pf::appkit::Backend()) != nullptr) {
    error = "showing the editor needs a display (DISPLAY set and the GTK backend libpfgtk.so built)";
    return false;
  }
  LetEditorSettle();
  // A view that is still empty once the editor settled (its skin and the
  // factory skin failed) is no editor: an empty window would wait for a close.
  const NSSize settled = ViewSize(view);
  if (settled.width < 1 || settled.height < 1) {
    error = "the plug-in gave no editor view";
    return false;
  }
  // A fixed size (no resizing, no zoom), and it can be minimized as a program's main window can.
  id window = MakeWindow(
      settled, NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable);
  if (!CheckEditorSize(window, ViewSize(view), "", error)) {
    objc::Send<void>(window, Sel("release"));
    return false;
  }
  // Closing only hides it: the view is taken out and the window released here.
  objc::Send<void, BOOL>(window, Sel("setReleasedWhenClosed:"), NO);
  CFStringRef text = CFStringCreateWithCString(nullptr, title.c_str(), kCFStringEncodingUTF8);
  objc::Send<void, CFStringRef>(window, Sel("setTitle:"), text);
  CFRelease(text);
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), view);
  CenterOnScreen(window);
  objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);
  while (objc::Send<BOOL>(window, Sel("isVisible"))) {
    ServeRunLoop(0.02);
    if (idle) idle();
  }
  // What the editor was asked just before the close (a menu command it runs from the main loop,
  // such as Revert) is done before the host goes on.
  LetEditorSettle();
  if (idle) idle();
  objc::Send<void>(view, Sel("removeFromSuperview"));
  objc::Send<void>(window, Sel("release"));
  return true;
}

bool CheckSnapshotName(const std::string& path, std::string& error) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".png") return true;
  error = "--snapshot: " + path + ": the editor is drawn into a PNG picture only; give a name ending in .png";
  return false;
}

bool WriteEditorSnapshot(id view, const std::string& path, COutputFiles& outputs, std::string& error) {
  if (view != nullptr) LetEditorSettle();
  const NSSize size = view != nullptr ? ViewSize(view) : NSSize{0, 0};
  if (view == nullptr || size.width < 1 || size.height < 1) {
    error = path + ": the plug-in gave no editor view to draw";
    return false;
  }
  id window = MakeWindow(size, NSWindowStyleMaskBorderless);
  if (!CheckEditorSize(window, size, path + ": ", error)) {
    objc::Send<void>(window, Sel("release"));
    return false;
  }
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), view);
  objc::Send<void, id>(window, Sel("orderFront:"), nullptr);
  // Timers and deferred layout of the editor get their turn, then one display pass.
  ServeRunLoop(0.1);
  objc::Send<void>(window, Sel("display"));
  bool written = false;
  if (CGContextRef store = pf::appkit::WindowBackingStore(window)) {
    const int width = static_cast<int>(CGBitmapContextGetWidth(store));
    const int height = static_cast<int>(CGBitmapContextGetHeight(store));
    const auto stride = static_cast<int>(CGBitmapContextGetBytesPerRow(store));
    const auto* pixels = static_cast<const unsigned char*>(CGBitmapContextGetData(store));
    // The store's rows go top down, as PNG rows do.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS || pixels == nullptr) {
      error = path + ": the editor (" + std::to_string(width) + " x " + std::to_string(height) +
              " pixels) cannot be drawn into a PNG picture";
    } else {
      cairo_surface_flush(image);
      unsigned char* target = cairo_image_surface_get_data(image);
      const int targetStride = cairo_image_surface_get_stride(image);
      for (int row = 0; row < height; ++row)
        std::memcpy(target + row * targetStride, pixels + row * stride, static_cast<size_t>(width) * 4);
      cairo_surface_mark_dirty(image);
      std::string png;
      const cairo_write_func_t append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      };
      if (cairo_surface_write_to_png_stream(image, append, &png) != CAIRO_STATUS_SUCCESS)
        error = path + ": cannot encode the PNG picture";
      else
        written = outputs.Write(path, png.data(), png.size(), error);
    }
    cairo_surface_destroy(image);
  } else {
    error = path + ": the editor window was never drawn";
  }
  objc::Send<void>(view, Sel("removeFromSuperview"));
  objc::Send<void, id>(window, Sel("orderOut:"), nullptr);
  objc::Send<void>(window, Sel("release"));
  return written;
}

std::vector<std::string> TakeShownMessageBoxes() {
  std::vector<std::string> lines;
  // The editor shows the boxes of a failed load from the main loop; with a display they are
  // modal there, and this returns once the user has answered them.
  ServeRunLoop(0.1);
  for (const pf::appkit::AlertInfo& alert : pf::appkit::TakePresentedAlerts()) {
    std::string line = alert.messageText;
    if (!alert.informativeText.empty()) line += (line.empty() ? "" : ": ") + alert.informativeText;
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
    if (alert.times > 1) line += " (shown " + std::to_string(alert.times) + " times)";
    lines.push_back(line);
  }
  return lines;
}

}  // namespace HostCommon
