#pragma once
// An event provider shared between threads: AddListener, RemoveListener and
// Notify each hold the provider's own recursive lock for their whole run.
// Listeners therefore run with the lock held: a listener on the notifying
// thread may add or remove listeners (the lock is recursive), while other
// threads wait until the pass ends. The lock is released also when a
// listener throws.
//
// Thread safety: every operation may be called from any thread.
// Real-time safety: every operation may block on the lock; AddListener
// allocates.

#include <Omber/Core/EventProvider.h>
#include <Omber/System/CriticalSection.h>

namespace Omber::System {

class CMTEventProvider : public Core::CEventProvider {
 public:
  CMTEventProvider() = default;
  // A copy starts without listeners and with a lock of its own.
  CMTEventProvider(const CMTEventProvider& other);
  CMTEventProvider& operator=(const CMTEventProvider& other);
  ~CMTEventProvider() override = default;

  void AddListener(Core::ICommand* command) override;
  void AddListener(Core::ICommand& command) override;
  void RemoveListener(Core::ICommand*& command, bool deleteIt) override;
  void RemoveListener(Core::ICommand& command) override;
  void Notify() const override;

  // Read under the lock.
  bool HasListeners() const;

 private:
  mutable CCriticalSection lock_;
};

}  // namespace Omber::System
