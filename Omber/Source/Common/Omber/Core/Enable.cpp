/*
 * Stores a changed state before notifying, so listeners read the new one.
 */
#include <Omber/Core/Enable.h>

namespace Omber::Core {

void CEnable::Enable(bool enable) {
  if (enable == enabled_) return;
  enabled_ = enable;
  enableChangedEvent_.Notify();
}

}  // namespace Omber::Core
