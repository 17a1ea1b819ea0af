/*
 * Registers the runtime factories of the VST 2 and VST3 slot values, each under two interfaces, so
 * four pairs in all. Concurrent callers wait in call_once until the first has finished all four.
 */
#include <Omber/Audio/PluginHost/AudioPluginPropertyValue.h>
#include <Omber/Audio/PluginHostActions/SlotValueFactories.h>
#include <Omber/Audio/VST3Host/VST3PluginPropertyValue.h>
#include <Omber/Audio/VSTHost/VSTPluginPropertyValue.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/Runtime/ObjectFactory.h>

#include <mutex>

namespace Omber::Audio::PluginHost {

namespace {

template <class T, class I>
void RegisterOne() {
  // Static, so each type and interface pair has its own factory object that outlives this call.
  static const Runtime::TObjectFactory<T, I> factory;
  const char* const typeId = Runtime::TTypeInfo<T>::id;
  const char* const interfaceId = Runtime::TTypeInfo<I>::id;
  // A pair that can be built already keeps the factory it has.
  if (!Runtime::Utils::CanBuildObjectWithType(typeId, interfaceId))
    Runtime::Utils::RegisterFactory(typeId, interfaceId, factory);
}

}  // namespace

void RegisterSlotValueFactories() {
  static std::once_flag once;
  std::call_once(once, [] {
    using DataModel::Objects::IDynamicPropertyValue;
    RegisterOne<VSTHost::CVSTPluginPropertyValue, IDynamicPropertyValue>();
    RegisterOne<VSTHost::CVSTPluginPropertyValue, IAudioPluginPropertyValue>();
    RegisterOne<VST3Host::CVST3PluginPropertyValue, IDynamicPropertyValue>();
    RegisterOne<VST3Host::CVST3PluginPropertyValue, IAudioPluginPropertyValue>();
  });
}

}  // namespace Omber::Audio::PluginHost
