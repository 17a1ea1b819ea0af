#pragma once
// CNullWindow: a hidden framework window in which an editor can be opened
// before a host gives it a place (to measure it, say). It is created hidden
// as a frame window of any parent (none allowed) and marks its Cocoa window
// as the null window, under an instance-variable name that is the same in
// every module, so that any plug-in built on the framework in the same host
// recognises it (OSUtilsImpl::IsNullWindow) and refuses to open windows in
// it.
//
// Thread safety: the main thread only.

#include <Omber/GUI/Native/NativeWindow.h>
#include <Omber/GUI/WidgetEventsTarget.h>

namespace Omber::GUI {

class CNullWindow : public CWindow, public CWidgetEventsTarget {
 public:
  // Hidden from the start: the Cocoa window is never shown by its creation.
  CNullWindow();

  bool CreateWithOSRef(objc_object* parent) override { return CreateFrameWindow(parent, 0, 0); }
  IWidgetEventsTarget& GetWindowEventsHandler() override { return *this; }
  // Marks the new Cocoa window as the null window; the window's default
  // handler decides the rest.
  bool OnWidgetCreate(IWindowCreateEvent const& event) override;
};

}  // namespace Omber::GUI
