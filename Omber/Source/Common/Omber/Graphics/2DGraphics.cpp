/*
 * Keeps a drawable's size and notifies its listeners; a resize announces only the size, so a
 * drawable whose picture depends on it must report the graphics change itself.
 */
#include <Omber/Graphics/2DGraphics.h>

#include <algorithm>

namespace Omber::Graphics {

bool C2DGraphicsBase::HandleOpacity(double) {
  return false;
}

Core::TIArgEventProvider<Core::C2DRectangle const&>& C2DGraphicsBase::GetGraphicsChangedEvent() {
  return graphicsChanged_;
}

void C2DGraphicsBase::SetSize(Core::C2DSize const& size) {
  if (size == size_) return;
  // Setting 10 by -5 stores 10 by 0; setting it again still differs from the stored size and
  // notifies again.
  size_ = Core::C2DSize(std::max(size.width, 0), std::max(size.height, 0));
  sizeChanged_.Notify();
}

Core::C2DSize C2DGraphicsBase::GetSize() const {
  return size_;
}

Core::IEventProvider& C2DGraphicsBase::GetSizeChangedEvent() {
  return sizeChanged_;
}

void C2DGraphicsBase::NotifyGraphicsChanged(Core::C2DRectangle const& rectangle) const {
  graphicsChanged_.Notify(rectangle);
}

void C2DGraphicsBase::NotifyGraphicsChanged() const {
  graphicsChanged_.Notify(Core::C2DRectangle(Core::C2DPoint(0, 0), size_));
}

}  // namespace Omber::Graphics
