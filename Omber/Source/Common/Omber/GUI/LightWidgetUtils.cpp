/*
 * Converts between the coordinates of a light widget, its native host and the screen by adding
 * positions on the way up.
 */
#include <Omber/GUI/LightWidgetUtils.h>

namespace Omber::GUI::LightWidgetUtils {

using Core::C2DPoint;
using Core::C2DRectangle;

C2DPoint GetScreenPosition(ILightWidget const& widget) {
  C2DPoint point(0, 0);
  ClientToScreen(widget, point);
  return point;
}

void ClientToScreen(ILightWidget const& widget, C2DPoint& point) {
  IWidget* native = widget.GetParentWidget();
  if (native == nullptr) return;
  point.Move(Core::C2DVector(widget.GetPositionInParentWidget()));
  native->ClientToScreen(point);
}

bool OpenWindow(ICreatableWidget& nativeWidget, ILightWidget& lightWidget) {
  IWidget* parent = lightWidget.GetParentWidget();
  if (parent == nullptr) return false;
  nativeWidget.Move(Core::C2DVector(lightWidget.GetPositionInParentWidget()));
  return nativeWidget.Create(*parent);
}

C2DRectangle GetVisibleRectangleInParentWidget(ILightWidget& widget) {
  if (!widget.GetShow()) return C2DRectangle(0, 0, 0, 0);
  C2DRectangle visible(widget.GetPosition(), widget.GetSize());
  for (ILightWidget* parent = widget.GetParent(); parent != nullptr; parent = parent->GetParent()) {
    if (!parent->GetShow()) return C2DRectangle(0, 0, 0, 0);
    const C2DRectangle area(parent->GetPosition(), parent->GetSize());
    // The rectangle is in the parent's coordinates until this move, so it must precede the
    // clipping. A 50x50 child at (10, 10) in a 40x40 parent at (100, 0) moves to (110, 10) and is
    // cut to 30x30.
    visible.Move(Core::C2DVector(area.GetOrigin()));
    visible = Core::IntersectRectangles(visible, area);
  }
  return visible;
}

}  // namespace Omber::GUI::LightWidgetUtils
