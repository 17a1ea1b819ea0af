#pragma once
// Implemented by viewers and widget states that refresh themselves from their
// source.

namespace Omber::Core {

class IUpdate {
 public:
  virtual void Update() = 0;
  virtual ~IUpdate() = default;
};

}  // namespace Omber::Core
