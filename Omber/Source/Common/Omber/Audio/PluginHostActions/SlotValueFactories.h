#pragma once
// Registers, once per process, the runtime factories of the hosted plug-in
// slot values (VST 2 and VST3) under the value interfaces through which the
// slot commands rebuild them from a stored form: the impulse capture's clone
// and the slot clipboard's paste.
//
// Threads: any (registration happens once).

namespace Omber::Audio::PluginHost {

void RegisterSlotValueFactories();

}  // namespace Omber::Audio::PluginHost
