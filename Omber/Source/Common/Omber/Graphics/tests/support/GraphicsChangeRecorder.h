#pragma once
// Test helper: listens to a drawable's graphics changed and size changed
// events while it lives and records the rectangles and the number of size
// notifications.

#include <Omber/Core/ArgEventProvider.h>
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/Graphics/2DGraphics.h>

#include <vector>

namespace Omber::Graphics::Testing {

class CGraphicsChangeRecorder : public Core::TIArgCommand<Core::C2DRectangle const&> {
 public:
  explicit CGraphicsChangeRecorder(I2DGraphics& drawable) : drawable_(drawable) {
    drawable_.GetGraphicsChangedEvent().AddListener(*this);
    sizes_.Listen(drawable_.GetSizeChangedEvent(), "size");
  }
  ~CGraphicsChangeRecorder() override { drawable_.GetGraphicsChangedEvent().RemoveListener(*this); }
  CGraphicsChangeRecorder(CGraphicsChangeRecorder const&) = delete;
  CGraphicsChangeRecorder& operator=(CGraphicsChangeRecorder const&) = delete;

  void Execute(Core::C2DRectangle const& rectangle) override { changes.push_back(rectangle); }
  int SizeNotifications() const { return sizes_.Count("size"); }
  void Clear() {
    changes.clear();
    sizes_.log.clear();
  }

  std::vector<Core::C2DRectangle> changes;

 private:
  I2DGraphics& drawable_;
  Core::Testing::CEventRecorder sizes_;
};

}  // namespace Omber::Graphics::Testing
