// Entry points of the registry probe modules: each answers from its own module's registry.

#include "RegistryProbe.h"

#include <Omber/Runtime/ObjectFactory.h>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT void const* RegistryProbe_Registry() {
  return &Omber::Runtime::CObjectsFactory::GetInstance();
}

PROBE_EXPORT void const* RegistryProbe_FindFactory(char const* typeId, char const* interfaceId) {
  return Omber::Runtime::Utils::FindFactory(typeId, interfaceId);
}

// The value of a probe built through the registry, or -1 when it builds nothing.
PROBE_EXPORT int RegistryProbe_BuildValue(char const* typeId, char const* interfaceId) {
  auto* probe = static_cast<IRegistryProbe*>(Omber::Runtime::Utils::BuildObjectWithType(typeId, interfaceId));
  if (probe == nullptr) return -1;
  int const value = probe->GetValue();
  delete probe;
  return value;
}

PROBE_EXPORT void RegistryProbe_Unregister(char const* typeId, char const* interfaceId) {
  Omber::Runtime::Utils::UnregisterFactory(typeId, interfaceId);
}
