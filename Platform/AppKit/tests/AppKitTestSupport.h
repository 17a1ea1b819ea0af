#pragma once
// Helpers of the AppKit tests: run-time subclasses, windows, solid images and
// pixels of a backing store.

#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSGraphics.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/objc/message.h>
#include <Platform/tests/support/NullBackendRecords.h>

#include <cstdint>
#include <string>

namespace pf::appkit::test {

inline SEL Sel(const char* name) {
  return sel_registerName(name);
}

// A registered subclass of `base` named `name` (one per name per process).
template <typename Build>
Class Subclass(Class base, const char* name, Build build) {
  if (Class existing = objc_getClass(name)) return existing;
  Class cls = objc_allocateClassPair(base, name, 0);
  build(cls);
  objc_registerClassPair(cls);
  return cls;
}

template <typename F>
void AddMethod(Class cls, const char* name, F function, const char* types) {
  class_addMethod(cls, sel_registerName(name), reinterpret_cast<IMP>(function), types);
}

inline id NewView(Class cls, NSRect frame) {
  return objc::Send<id, NSRect>(objc::Send<id>(cls, Sel("alloc")), Sel("initWithFrame:"), frame);
}

inline id NewWindow(NSRect content, NSUInteger style, Class cls = nullptr) {
  id window = objc::Send<id>(cls ? cls : WindowClass(), Sel("alloc"));
  return objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
      window, Sel("initWithContentRect:styleMask:backing:defer:"), content, style, 2, NO);
}

// Runs everything queued on the main run loop (display passes included).
inline void Drain() {
  while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
  }
}

// A new image of one colour (0xAARRGGBB, premultiplied), 16 x 16 pixels.
inline CGImageRef SolidImage(uint32_t pixel) {
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef context = CGBitmapContextCreate(nullptr, 16, 16, 8, 64, space, 0x2002);
  CGColorSpaceRelease(space);
  auto* data = static_cast<uint32_t*>(CGBitmapContextGetData(context));
  for (int i = 0; i < 256; ++i) data[i] = pixel;
  CGImageRef image = CGBitmapContextCreateImage(context);
  CGContextRelease(context);
  return image;
}

// Fills `rect` (the current view's coordinates) of the current graphics context.
inline void Fill(NSRect rect, uint32_t pixel) {
  id context = objc::Send<id>(GraphicsContextClass(), Sel("currentContext"));
  CGImageRef image = SolidImage(pixel);
  CGContextDrawImage(objc::Send<CGContextRef>(context, Sel("graphicsPort")), rect, image);
  CGImageRelease(image);
}

// The pixel at column x, row y (row 0 at the top) of a 32-bit context.
inline uint32_t Pixel(CGContextRef context, int x, int y) {
  const auto* bytes = static_cast<const unsigned char*>(CGBitmapContextGetData(context));
  return reinterpret_cast<const uint32_t*>(bytes + y * CGBitmapContextGetBytesPerRow(context))[x];
}

inline void Post(id window, NSEventType type, NSPoint point, NSInteger clicks = 1) {
  EventDescription event;
  event.type = type;
  event.locationInWindow = point;
  event.window = window;
  event.clickCount = clicks;
  DispatchEvent(event);
}

inline void Release(id object) {
  objc::Send<void>(object, Sel("release"));
}

}  // namespace pf::appkit::test
