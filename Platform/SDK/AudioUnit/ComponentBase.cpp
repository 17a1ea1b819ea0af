#include <Platform/SDK/AudioUnit/ComponentBase.h>

ComponentBase::ComponentBase(AudioComponentInstance inInstance) : mComponentInstance(inInstance) {}

ComponentBase::~ComponentBase() = default;

AudioComponentDescription ComponentBase::GetComponentDescription() const {
  AudioComponentDescription description{};
  AudioComponentGetDescription(AudioComponentInstanceGetComponent(mComponentInstance), &description);
  return description;
}

std::recursive_mutex& ComponentBase::GetOpenLock() {
  // Built on first use (a one-time initialisation), never destroyed, so that
  // a module unloading during static destruction finds it still there.
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}
