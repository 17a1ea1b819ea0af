#pragma once
// Implemented by objects driven by a timer: the period, in milliseconds.

namespace Omber::Core {

class IRefreshTime {
 public:
  virtual void SetRefreshTime(int milliseconds) = 0;
  virtual int GetRefreshTime() const = 0;
  virtual ~IRefreshTime() = default;
};

}  // namespace Omber::Core
