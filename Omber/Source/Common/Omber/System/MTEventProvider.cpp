/*
 * Wraps the base provider's operations in one lock per object, so a listener change and a pass
 * from different threads never overlap.
 */
#include <Omber/System/MTEventProvider.h>

namespace Omber::System {

// `lock_` is not named here, so it is default-constructed, not copied.
CMTEventProvider::CMTEventProvider(const CMTEventProvider& other)
    : Core::IEventProvider(), Core::INotify(), Core::CEventProvider(other) {}

CMTEventProvider& CMTEventProvider::operator=(const CMTEventProvider& other) {
  Core::CLockGuard guard(lock_);
  Core::CEventProvider::operator=(other);
  return *this;
}

void CMTEventProvider::AddListener(Core::ICommand* command) {
  Core::CLockGuard guard(lock_);
  Core::CEventProvider::AddListener(command);
}

void CMTEventProvider::AddListener(Core::ICommand& command) {
  Core::CLockGuard guard(lock_);
  Core::CEventProvider::AddListener(command);
}

void CMTEventProvider::RemoveListener(Core::ICommand*& command, bool deleteIt) {
  // Taken before the base may delete the command, so a pass on another thread has ended by then.
  Core::CLockGuard guard(lock_);
  Core::CEventProvider::RemoveListener(command, deleteIt);
}

void CMTEventProvider::RemoveListener(Core::ICommand& command) {
  Core::CLockGuard guard(lock_);
  Core::CEventProvider::RemoveListener(command);
}

void CMTEventProvider::Notify() const {
  Core::CLockGuard guard(lock_);
  Core::CEventProvider::Notify();
}

bool CMTEventProvider::HasListeners() const {
  // The answer can be outdated as soon as the guard is released.
  Core::CLockGuard guard(lock_);
  return Core::CEventProvider::HasListeners();
}

}  // namespace Omber::System
