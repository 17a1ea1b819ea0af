#pragma once
// Implemented by objects that hold connections to others (listeners, links,
// viewers): Disconnect drops them, and owners call it before destroying the
// objects it is connected to.

namespace Omber::Core {

class IDisconnect {
 public:
  virtual void Disconnect() = 0;
  virtual ~IDisconnect() = default;
};

}  // namespace Omber::Core
