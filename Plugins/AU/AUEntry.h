#pragma once
// The two entry points of the Audio Unit component, as functions the module
// exports under their C names (AUEntryPoints.h declares the exports):
//   AudioUnitPlugFactoryEntry(description) -> BuildAUPlugInterface
//   CAUPlugEntry(parameters, object)       -> DispatchAUPlugEntry
//
// Threads: the host's main thread.

#include <Platform/AudioToolbox/AudioComponent.h>

struct ComponentParameters;

namespace OmberExt::AUPlugin {

class CAUPlug;

// The plug-in interface record for a new instance (the method look-up by
// the description's component type), or null for a null description or
// when the factory refuses the instance.
AudioComponentPlugInInterface* BuildAUPlugInterface(const AudioComponentDescription* inDesc);
// The Component Manager call; open returns -1 when the factory refuses.
OSStatus DispatchAUPlugEntry(ComponentParameters* params, CAUPlug* obj);

}  // namespace OmberExt::AUPlugin

// Defines the exported C entry points in the module that includes it (once).
#define OMBER_AU_DEFINE_ENTRY_POINTS                                                                        \
  extern "C" __attribute__((visibility("default"))) AudioComponentPlugInInterface*                          \
  AudioUnitPlugFactoryEntry(const AudioComponentDescription* inDesc) {                                      \
    return OmberExt::AUPlugin::BuildAUPlugInterface(inDesc);                                                \
  }                                                                                                         \
  extern "C" __attribute__((visibility("default"))) OSStatus CAUPlugEntry(ComponentParameters* params,      \
                                                                          void* obj) {                      \
    return OmberExt::AUPlugin::DispatchAUPlugEntry(params, static_cast<OmberExt::AUPlugin::CAUPlug*>(obj)); \
  }
