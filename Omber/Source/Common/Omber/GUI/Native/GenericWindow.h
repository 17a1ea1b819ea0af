#pragma once
// CGenericWindow: a plain framework window whose Cocoa window takes the
// style bits that the skin's window element sets before it opens (the bits
// of CWindow::EGenericStyle: close, minimize, maximize, borderless, system
// menu, title bar, floating panel, resizable).
//
// Thread safety: the main thread only.

#include <Omber/GUI/Native/NativeWindow.h>

namespace Omber::GUI {

class CGenericWindow : public CWindow {
 public:
  bool CreateWithOSRef(objc_object* parent) override { return CreateGeneric(parent, style); }

  // Read when the window is created.
  int style = 0;
};

}  // namespace Omber::GUI
