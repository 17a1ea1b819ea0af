#include <Omber/GUI/WidgetLayoutCell.h>

namespace Omber::GUI {

using Core::C2DSize;
using Core::RoundDoubleToInt;

void CWidgetLayoutCell::ComputeSize() {
  const double scale = GetAbsoluteScaleFactor();
  // The extent is added once, to the size computed afresh.
  const bool dirty = sizeDirty_.IsDirty();
  TWidgetLayoutCell::ComputeSize();
  if (!dirty) return;
  if (!(scale > 0.0)) {
    SetSize(C2DSize(0, 0));
    sizeDirty_.UnDirty();
    return;
  }
  // The widget's frame and bars come on top of its content.
  const Core::C2DRectangle client = widget_.GetClientArea();
  const C2DSize widgetSize = widget_.GetSize();
  const C2DSize cell = GetSize();
  int width = RoundDoubleToInt(cell.width * scale);
  int height = RoundDoubleToInt(cell.height * scale);
  if (autoSizeX_) width += widgetSize.width - client.width - client.x;
  if (autoSizeY_) height += widgetSize.height - client.height - client.y;
  SetSize(C2DSize(RoundDoubleToInt(width / scale), RoundDoubleToInt(height / scale)));
  sizeDirty_.UnDirty();
}

}  // namespace Omber::GUI
