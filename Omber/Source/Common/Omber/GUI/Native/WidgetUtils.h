#pragma once
// Small helpers over native widgets and windows.
//
// Thread safety: the main thread only.

#include <Omber/Core/2DGeometry.h>

struct objc_object;

namespace Omber::GUI {

class IWidget;
class IWindow;

namespace WidgetUtils {

// Screen points to the widget's client coordinates and back (in place).
void ScreenToClient(IWidget const& widget, Core::C2DPoint& point);
void ClientToScreen(IWidget const& widget, Core::C2DPoint& point);
// Centres the window on its screen.
void CenterWindow(IWindow& window);
// Centres the window on its screen, unless it would then cover any of the
// owner window (a native window, may be null) or come closer to it than 16
// pixels: then it goes beside the owner, 16 pixels from it, on the first side
// where it lies whole on the screen:
// right of it (tops aligned), below it (left edges aligned), left of it, above
// it; slid along that side as far as the screen asks. Centred when no side
// has room.
void CenterWindowClearOf(IWindow& window, objc_object* owner);
// Whether the widget's window is the key window.
bool IsInActiveWindow(IWidget& widget);
// Whether the view carries a framework widget (its own or an adapter).
bool IsGUIWidget(objc_object* view);
// Null on this platform: views have no such parent.
objc_object* GetFirstNonChildParentHWND(IWidget const& widget);
// Does nothing on this platform: siblings are redrawn by AppKit.
void UpdateIntersectingSiblings(IWidget* widget, Core::C2DRectangle const& rectangle);

}  // namespace WidgetUtils

}  // namespace Omber::GUI
