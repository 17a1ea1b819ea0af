#pragma once
// An enable state with a change event, notified after each change of the
// state and never when Enable repeats the current state.
//
// Thread safety: CEnable is used by one thread at a time. Real-time safety:
// no allocation of its own; listeners run on the calling thread.

#include <Omber/Core/EventProvider.h>

namespace Omber::Core {

class IConstEnable {
 public:
  virtual bool IsEnabled() const = 0;
  virtual IEventProvider& GetEnableChangedEvent() = 0;
  virtual ~IConstEnable() = default;
};

class IEnable : public virtual IConstEnable {
 public:
  virtual void Enable(bool enable) = 0;
};

// Enabled at construction.
class CEnable : public virtual IEnable {
 public:
  bool IsEnabled() const override { return enabled_; }
  IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }
  void Enable(bool enable) override;

 private:
  bool enabled_ = true;
  CEventProvider enableChangedEvent_;
};

}  // namespace Omber::Core
