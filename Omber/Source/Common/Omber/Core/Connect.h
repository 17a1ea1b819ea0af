#pragma once
// Implemented by objects that attach to a model object (an action, a capture
// object) given after construction.

namespace Omber::Core {

template <class T>
class TIConnect {
 public:
  virtual void ConnectTo(T& object) = 0;
  virtual ~TIConnect() = default;
};

}  // namespace Omber::Core
