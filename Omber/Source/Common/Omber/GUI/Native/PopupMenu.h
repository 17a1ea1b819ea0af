#pragma once
// The toolkit's context menu: a menu shown at a point of the screen over a
// native view; the user's choice runs modally and Popup returns the index of
// the chosen item of this menu (-1 when the menu was dismissed or the choice
// was made in a sub-menu). The chosen action item's command runs inside
// Popup, before the index is recorded and before the item-selected event.
//
// Thread safety: main thread only.

#include <Omber/Core/2DGeometry.h>
#include <Omber/GUI/Native/Menu.h>
#include <Omber/GUI/WidgetBase.h>

namespace Omber::GUI {

class CPopupMenu : public CMenuBase {
 public:
  CPopupMenu();

  // Shows the menu over the widget's native view (see below).
  virtual int Popup(IWidget& widget, Core::C2DPoint const& screenPoint);
  // Shows the menu over `view` at a point in screen coordinates (the
  // framework's: origin top left, y downwards) and returns when it closed.
  virtual int Popup(objc_object* view, Core::C2DPoint const& screenPoint);

 protected:
  void OnItemSelected(int index) override;

 private:
  int selectedIndex_ = -1;
};

}  // namespace Omber::GUI
