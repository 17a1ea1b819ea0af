#pragma once
// IButton: a native push button, as far as a window's default-button manager
// uses it.
//
// Thread safety: the main thread only.

#include <Omber/GUI/WidgetBase.h>

namespace Omber::GUI {

class IButton : public virtual IWidget {
 public:
  // Makes the button the default button of its window (the one that Return
  // activates), or not.
  virtual void SetDefault(bool isDefault) = 0;
};

}  // namespace Omber::GUI
