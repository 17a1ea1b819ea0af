/*
 * Stores each option and notifies the changed event after the new value is in place, so a listener
 * that reads the options back sees the current state. A call that changes nothing stays silent and
 * costs the group no layout.
 */
#include <Omber/Layout/LayoutOptions.h>

namespace Omber::Layout {

void CLayoutOptions::SetVAlign(Core::Align::EVAlign align) {
  if (align == vAlign_) return;
  vAlign_ = align;
  changed_.Notify();
}

void CLayoutOptions::SetHAlign(Core::Align::EHAlign align) {
  if (align == hAlign_) return;
  hAlign_ = align;
  changed_.Notify();
}

void CLayoutOptions::SetXPosition(int x) {
  if (x == xPosition_ && xPositionSet_) return;
  xPosition_ = x;
  xPositionSet_ = true;
  changed_.Notify();
}

void CLayoutOptions::SetYPosition(int y) {
  if (y == yPosition_ && yPositionSet_) return;
  yPosition_ = y;
  yPositionSet_ = true;
  changed_.Notify();
}

void CLayoutOptions::SetDouble(double& field, float value) {
  const double wide = value;
  // Both sides are widened floats, so setting 0.1f twice compares equal and the second call
  // returns here.
  if (!(wide < field) && !(field < wide)) return;
  field = wide;
  changed_.Notify();
}

void CLayoutOptions::SetRelSizeX(float size) {
  SetDouble(relSizeX_, size);
}
void CLayoutOptions::SetRelSizeY(float size) {
  SetDouble(relSizeY_, size);
}
void CLayoutOptions::SetFlexValue(float flex) {
  SetDouble(flex_, flex);
}

}  // namespace Omber::Layout
