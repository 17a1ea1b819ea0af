#pragma once
// CFrameWindow: a framework window created as a titled, closable top-level
// window, owned by the native window it is created with (none for a null
// one). The plug-in hosting's editor windows derive from it.
//
// Thread safety: the main thread only.

#include <Omber/GUI/Native/NativeWindow.h>

namespace Omber::GUI {

class CFrameWindow : public CWindow {
 public:
  bool CreateWithOSRef(objc_object* owner) override { return CreateFrameWindow(owner, 0, 0); }
};

}  // namespace Omber::GUI
