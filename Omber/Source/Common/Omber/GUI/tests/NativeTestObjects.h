#pragma once
// Cocoa objects for the root widget and window tests: views and windows of
// classes that carry the framework's attachment variables, as the native
// widget and window classes build them, and a test window root bound to such
// a window; a plain framework widget and a fixture whose window hosts one.

#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/Native/Widget.h>
#include <Omber/GUI/Native/WindowRoot.h>
#include <Omber/GUI/tests/GUITestDoubles.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>

#include <gtest/gtest.h>

namespace Omber::GUI::Testing {

inline SEL Sel(const char* name) {
  return sel_registerName(name);
}

// A subclass of `base` named `name` (unique to the module) with a pointer
// instance variable named `ivar` (and the null-window mark) that accepts the
// first responder, given its methods by `build` before it is registered.
inline objc_class* ClassWithAttachment(const char* name, const char* base, const char* ivar,
                                       void (*build)(objc_class*) = nullptr) {
  char* unique = System::ObjCRuntime::BuildUniqueClassName(name);
  objc_class* cls = System::ObjCRuntime::GetClassFromName(unique);
  if (!cls) {
    cls = System::ObjCRuntime::AllocateClass(unique, base);
    class_addIvar(cls, ivar, sizeof(void*), 3, "^v");
    class_addIvar(cls, Private::OSUtilsImpl::GetNullWindowAttributeName(), sizeof(void*), 3, "^v");
    // Framework views take the keyboard focus.
    System::ObjCRuntime::AddMethod(
        cls, Sel("acceptsFirstResponder"), +[](objc_object*, objc_selector*) -> BOOL { return YES; });
    if (build) build(cls);
    System::ObjCRuntime::RegisterClass(cls);
  }
  delete[] unique;
  return cls;
}

// A new view (retain count 1) of a class that can carry a framework widget.
inline objc_object* NewWidgetView(double x, double y, double width, double height) {
  static objc_class* cls =
      ClassWithAttachment("TestWidgetView", "NSView", Private::OSUtilsImpl::GetGUIWidgetAttributeName());
  return objc::Send<id, NSRect>(objc::Send<id>(cls, Sel("alloc")), Sel("initWithFrame:"),
                                NSMakeRect(x, y, width, height));
}

// A new plain NSView.
inline objc_object* NewBareView(double x, double y, double width, double height) {
  return objc::Send<id, NSRect>(objc::Send<id>(objc_getClass("NSView"), Sel("alloc")), Sel("initWithFrame:"),
                                NSMakeRect(x, y, width, height));
}

// A new titled window on screen (released when closed) of a class that can
// carry a framework window and the null-window mark.
inline objc_object* NewWindow(double x, double y, double width, double height) {
  static objc_class* cls =
      ClassWithAttachment("TestWindow", "NSWindow", Private::OSUtilsImpl::GetGUIWindowAttributeName());
  id window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
      objc::Send<id>(cls, Sel("alloc")), Sel("initWithContentRect:styleMask:backing:defer:"),
      NSMakeRect(x, y, width, height), 1, 2, NO);
  objc::Send<void, id>(window, Sel("orderFront:"), nullptr);
  return window;
}

// A window root with the native window's part left trivial; Attach binds it
// to a Cocoa window as a native window class does.
class CTestWindow : public CWindowRoot {
 public:
  ~CTestWindow() override { Attach(nullptr); }
  void Attach(objc_object* window) {
    Private::OSUtilsImpl::SetGUIWindowPtr(window_, nullptr);
    window_ = window;
    Private::OSUtilsImpl::SetGUIWindowPtr(window_, this);
  }
  IWidget* GetContentWidget() override { return contentWidget_.pointer; }
  void SetContentWidget(IWidget& widget, Core::EOwnership ownership) override {
    contentWidget_.Reset(&widget, ownership);
  }
  void SetOwner(objc_object* owner) override { Private::OSUtilsImpl::SetWindowOwner(window_, owner); }
  bool DoModal(bool) override { return false; }
  void StopModal() override {}
  void SetModalMode(bool) override {}
  System::ITimerProvider& GetTimer() override { return timer_; }
  System::IThreadInvoker& GetThreadInvoker() override { return invoker_; }
  void CallOldWindowProc(INativeEvent&) override {}

 private:
  CNoTimers timer_;
  CRunNow invoker_;
};

// A framework widget shown as a plain view of its own, drawing `graphics`
// (none: nothing).
class CPlainWidget : public CWidget {
 public:
  bool CreateWithWidget(IWidget& parent) override { return CreateOSWidget(parent); }
  Graphics::I2DGraphics* GetGraphics() override { return graphics; }
  Graphics::I2DGraphics* graphics = nullptr;
};

// A window at the origin whose content view hosts a plain widget of the
// window's size (host_), 200 x 200 unless the test says otherwise.
class CHostWindowTest : public ::testing::Test {
 protected:
  explicit CHostWindowTest(double width = 200, double height = 200) : width_(width), height_(height) {}
  void SetUp() override {
    window_ = NewWindow(0, 0, width_, height_);
    host_.SetSize(Core::C2DSize(width_, height_));
    ASSERT_TRUE(host_.CreateOSWidgetWithOSParent(objc::Send<id>(window_, Sel("contentView"))));
  }
  void TearDown() override {
    host_.Destroy();
    objc::Send<void>(window_, Sel("close"));
  }

  double width_, height_;
  id window_ = nullptr;
  CPlainWidget host_;
};

}  // namespace Omber::GUI::Testing
