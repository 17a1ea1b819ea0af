#pragma once
// Free functions over light widgets: their place in their native widget and
// on the screen, and the part of them that their ancestors leave visible.
//
// Thread safety: the thread that runs the native widgets only.

#include <Omber/GUI/Events.h>
#include <Omber/GUI/LightWidget.h>

namespace Omber::GUI::LightWidgetUtils {

// The widget's top-left corner on the screen; (0, 0) outside a native widget.
Core::C2DPoint GetScreenPosition(ILightWidget const& widget);
// A point of the widget's coordinates converted in place to the screen;
// unchanged outside a native widget.
void ClientToScreen(ILightWidget const& widget, Core::C2DPoint& point);
// Creates `nativeWidget` in the native widget that hosts `lightWidget`,
// moved by the light widget's position there; false, with nothing moved,
// when the light widget is in no native widget.
bool OpenWindow(ICreatableWidget& nativeWidget, ILightWidget& lightWidget);
// The part of the widget that its ancestors leave visible, in the
// coordinates of the native widget that hosts the tree; empty when the
// widget or an ancestor is hidden.
Core::C2DRectangle GetVisibleRectangleInParentWidget(ILightWidget& widget);

// A mouse event seen in the coordinates of a light widget whose parent has
// the event's coordinates. The source event must outlive it.
class CEventInWidget : public Private::CTranslatedMouseEvent {
 public:
  CEventInWidget(IMouseEvent const& event, ILightWidget const& widget) : CTranslatedMouseEvent(event) {
    offset = Core::C2DVector(widget.GetPositionInParentWidget());
    offset.Reverse();
  }
};

}  // namespace Omber::GUI::LightWidgetUtils
