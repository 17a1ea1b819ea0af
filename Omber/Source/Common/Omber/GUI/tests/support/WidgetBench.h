#pragma once
// A bench for light widgets: a framework window of the null backend whose
// content hosts a light widget adapter over a plain root, the widgets under
// test placed on the root. Input is injected as the system delivers it
// (null::InjectEvent: modifier flags, pressed buttons and the mouse location
// follow each event; a held key's auto-repeat is further key-downs). The
// picture is the window's backing store, painted through the same drawing
// path the GTK backend shows, read as native 0xAARRGGBB words or written to
// a PNG file for a person to look at. A gesture counter follows each
// parameter a test registers.
//
// Coordinates are the window content's, from its top-left corner.
//
// Thread safety: the main thread only.

#include <Omber/DataModel/tests/support/GestureCounter.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/GUI/Native/LightWidgetAdapter.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/CairoUtils.h>
#include <Omber/Graphics/SimpleDrawers.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreFoundation/CFRunLoop.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Omber::GUI::Testing {

// A root that fills its area with one colour and lets the mouse through.
class CBenchRoot : public CLightWidget {
 public:
  CBenchRoot(Core::C2DSize const& size, Core::CColor const& colour) : fill_(colour, false) {
    fill_.SetSize(size);
    SetMouseSensitive(false);
    SetAcceptsFocus(false);
  }
  Graphics::I2DGraphics& GetGraphics() override { return fill_; }

 private:
  Graphics::CColorDrawer fill_;
};

// The texts of the function keys as the system types them.
namespace BenchKeys {
inline const char* const kArrowUp = "\xEF\x9C\x80";     // U+F700
inline const char* const kArrowDown = "\xEF\x9C\x81";   // U+F701
inline const char* const kArrowLeft = "\xEF\x9C\x82";   // U+F702
inline const char* const kArrowRight = "\xEF\x9C\x83";  // U+F703
inline const char* const kPageUp = "\xEF\x9C\xAC";      // U+F72C
inline const char* const kPageDown = "\xEF\x9C\xAD";    // U+F72D
inline const char* const kReturn = "\r";
}  // namespace BenchKeys

class CWidgetBench {
 public:
  explicit CWidgetBench(int width = 200, int height = 200, Core::CColor const& background = {32, 32, 32})
      : width_(width),
        height_(height),
        root_(Core::C2DSize(width, height), background),
        adapter_(root_, Core::kNotOwned) {
    window_.SetTitle("Widget bench");
    created_ = window_.Create(static_cast<objc_object*>(nullptr));
    if (!created_) return;
    id window = Window();
    objc::Send<void, NSSize>(window, sel_registerName("setContentSize:"), NSMakeSize(width, height));
    IWidget* content = window_.GetContentWidget();
    if (content == nullptr) {
      created_ = false;
      return;
    }
    adapter_.SetSize(Core::C2DSize(width, height));
    created_ = adapter_.CreateWithWidget(*content);
    adapter_.MoveTo(Core::C2DPoint(0, 0));
    objc::Send<void, id>(window, sel_registerName("makeKeyAndOrderFront:"), nullptr);
  }
  CWidgetBench(const CWidgetBench&) = delete;
  CWidgetBench& operator=(const CWidgetBench&) = delete;
  ~CWidgetBench() {
    pf::appkit::SetPressedMouseButtons(0);
    pf::appkit::SetModifierFlags(0);
    for (ILightWidget* widget : widgets_) root_.DetachWidget(*widget);
    adapter_.Destroy();
    window_.Destroy();
  }

  // Whether the window and the adapter were created.
  bool IsReady() const { return created_; }
  id Window() const { return window_.GetOSRef(); }
  CFrameWindow& GetFrameWindow() { return window_; }
  CLightWidgetAdapter& GetAdapter() { return adapter_; }
  // The window's content widget, where native controls under test go.
  IWidget& GetContent() { return *window_.GetContentWidget(); }
  ILightWidget& GetRoot() { return root_; }

  // Places a widget (not owned; it must leave before it dies, through
  // Remove, or outlive the bench) with its top-left corner at `at`.
  void Add(ILightWidget& widget, Core::C2DPoint const& at) {
    widget.MoveTo(at);
    root_.AddWidget(widget, Core::kNotOwned, nullptr);
    widgets_.push_back(&widget);
  }
  void Remove(ILightWidget& widget) {
    root_.DetachWidget(widget);
    std::erase(widgets_, &widget);
  }
  // Gives the widget the keyboard focus, its window's first responder being
  // the adapter's view.
  void Focus(ILightWidget& widget) {
    objc::Send<BOOL, id>(Window(), sel_registerName("makeFirstResponder:"), adapter_.GetOSRef());
    widget.SetFocus(true);
  }

  // --- mouse (modifier flags: NSEventModifierFlagShift, ...Option, ...Control)
  void MouseMove(int x, int y, NSEventModifierFlags flags = 0) { Mouse(NSEventTypeMouseMoved, x, y, flags); }
  void Press(int x, int y, NSEventModifierFlags flags = 0, int clicks = 1) {
    MouseMove(x, y, flags);
    Mouse(NSEventTypeLeftMouseDown, x, y, flags, clicks);
  }
  void DragTo(int x, int y, NSEventModifierFlags flags = 0) {
    Mouse(NSEventTypeLeftMouseDragged, x, y, flags);
  }
  void Release(int x, int y, NSEventModifierFlags flags = 0, int clicks = 1) {
    Mouse(NSEventTypeLeftMouseUp, x, y, flags, clicks);
  }
  void Click(int x, int y, NSEventModifierFlags flags = 0) {
    Press(x, y, flags);
    Release(x, y, flags);
  }
  // Two clicks, the second with a click count of 2.
  void DoubleClick(int x, int y) {
    Click(x, y);
    Mouse(NSEventTypeLeftMouseDown, x, y, 0, 2);
    Mouse(NSEventTypeLeftMouseUp, x, y, 0, 2);
  }
  void RightPress(int x, int y) {
    MouseMove(x, y);
    Mouse(NSEventTypeRightMouseDown, x, y, 0);
  }
  void RightRelease(int x, int y) { Mouse(NSEventTypeRightMouseUp, x, y, 0); }
  // Whole notches: positive turns up.
  void Wheel(int x, int y, int notches, NSEventModifierFlags flags = 0) {
    pf::appkit::EventDescription event = Describe(NSEventTypeScrollWheel, x, y, flags);
    event.deltaY = notches;
    pf::appkit::null::InjectEvent(event);
  }

  // --- keys: `text` is what the key types (a BenchKeys text for the
  // function keys). A held key repeats as further key-downs. Keys go to the
  // bench's window, or to `window` (a pop-up the widgets opened).
  void KeyDown(const char* text, NSEventModifierFlags flags = 0, int repeats = 0, id window = nullptr) {
    for (int i = 0; i <= repeats; ++i) Key(NSEventTypeKeyDown, text, flags, window);
  }
  void KeyUp(const char* text, NSEventModifierFlags flags = 0, id window = nullptr) {
    Key(NSEventTypeKeyUp, text, flags, window);
  }
  void Type(const char* text, NSEventModifierFlags flags = 0, id window = nullptr) {
    KeyDown(text, flags, 0, window);
    KeyUp(text, flags, window);
  }
  // Each character of `text` typed in turn.
  void TypeText(const char* text, id window = nullptr) {
    for (const char* c = text; *c != 0; ++c) {
      const char one[2] = {*c, 0};
      Type(one, 0, window);
    }
  }
  // Runs what the main run loop has ready now (commands posted for later).
  static void Serve() {
    while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
    }
  }

  // --- pixels: what is pending is painted first.
  std::uint32_t PixelAt(int x, int y) {
    CGContextRef store = Store();
    if (store == nullptr || x < 0 || y < 0 || x >= static_cast<int>(CGBitmapContextGetWidth(store)) ||
        y >= static_cast<int>(CGBitmapContextGetHeight(store)))
      return 0;
    const auto* bytes = static_cast<const unsigned char*>(CGBitmapContextGetData(store));
    return reinterpret_cast<const std::uint32_t*>(bytes + y * CGBitmapContextGetBytesPerRow(store))[x];
  }
  // The window's picture as a PNG file.
  bool WritePNG(std::string const& path) {
    CGContextRef store = Store();
    if (store == nullptr) return false;
    Graphics::CBitmapAdapter bitmap(store);
    bitmap.KeepOSBitmapAlive();
    return Graphics::CairoUtils::WritePNG(bitmap, path.c_str());
  }

  // --- gestures: one counter per registered object.
  template <class TObject>
  DataModel::Testing::CGestureCounter& Follow(TObject& object) {
    counters_.push_back(std::make_unique<DataModel::Testing::CGestureCounter>(object));
    return *counters_.back();
  }
  // Every gesture of every followed object ended.
  bool AllGesturesBalanced() const {
    for (auto const& counter : counters_) {
      if (!counter->IsBalanced()) return false;
    }
    return true;
  }

 private:
  CGContextRef Store() {
    objc::Send<void>(Window(), sel_registerName("displayIfNeeded"));
    return pf::appkit::WindowBackingStore(Window());
  }
  pf::appkit::EventDescription Describe(NSEventType type, int x, int y, NSEventModifierFlags flags) const {
    pf::appkit::EventDescription event;
    event.type = type;
    event.window = Window();
    event.locationInWindow = NSMakePoint(x, height_ - 1 - y);
    event.modifierFlags = flags;
    return event;
  }
  void Mouse(NSEventType type, int x, int y, NSEventModifierFlags flags, int clicks = 1) {
    pf::appkit::EventDescription event = Describe(type, x, y, flags);
    event.clickCount = clicks;
    pf::appkit::null::InjectEvent(event);
  }
  void Key(NSEventType type, const char* text, NSEventModifierFlags flags, id window) {
    pf::appkit::EventDescription event = Describe(type, 0, 0, flags);
    if (window != nullptr) event.window = window;
    event.characters = event.charactersIgnoringModifiers = text;
    pf::appkit::null::InjectEvent(event);
  }

  int width_, height_;
  CBenchRoot root_;
  CLightWidgetAdapter adapter_;
  CFrameWindow window_;
  bool created_ = false;
  std::vector<ILightWidget*> widgets_;
  std::vector<std::unique_ptr<DataModel::Testing::CGestureCounter>> counters_;
};

}  // namespace Omber::GUI::Testing
