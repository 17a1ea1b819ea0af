#pragma once
// Audio components: registration of a component's factory, look-up by
// description, instances and the plug-in interface through which every call
// reaches the component (open, close and a method look-up by selector).
//
// Stand-in decisions: no folder is scanned; a host loads a component's
// bundle itself and registers its factory function with
// AudioComponentRegister. An instance (AudioComponentInstance, a
// ComponentInstanceRecord) holds the plug-in interface the factory returned;
// every AudioUnit call looks its method up there and calls it with the
// interface as `self`.
//
// Threads: registration and instance creation from the host's main thread;
// the registry is guarded by its own lock.

#include <Platform/AudioToolbox/CoreAudioTypes.h>
#include <Platform/CoreFoundation/CFString.h>

struct AudioComponentDescription {
  OSType componentType;
  OSType componentSubType;
  OSType componentManufacturer;
  UInt32 componentFlags;
  UInt32 componentFlagsMask;
};

struct ComponentInstanceRecord {
  long data[1];
};
typedef ComponentInstanceRecord* AudioComponentInstance;
typedef ComponentInstanceRecord* ComponentInstance;
typedef struct OpaqueAudioComponent* AudioComponent;

typedef OSStatus (*AudioComponentMethod)(void* self, ...);

struct AudioComponentPlugInInterface {
  OSStatus (*Open)(void* self, AudioComponentInstance mInstance);
  OSStatus (*Close)(void* self);
  AudioComponentMethod (*Lookup)(SInt16 selector);
  void* reserved;
};

typedef AudioComponentPlugInInterface* (*AudioComponentFactoryFunction)(
    const AudioComponentDescription* inDesc);

enum : SInt16 {
  kAudioComponentOpenSelect = -1,
  kAudioComponentCloseSelect = -2,
};

// Component types and the like ('aufx', 'aumf', 'aumi', 'aumu').
enum : OSType {
  kAudioUnitType_Effect = 0x61756678,
  kAudioUnitType_MusicEffect = 0x61756D66,
  kAudioUnitType_MIDIProcessor = 0x61756D69,
  kAudioUnitType_MusicDevice = 0x61756D75,
};

extern "C" {

// The component, or NULL for a null description or factory.
AudioComponent AudioComponentRegister(const AudioComponentDescription* inDesc, CFStringRef inName,
                                      UInt32 inVersion, AudioComponentFactoryFunction inFactory);
// The next registered component after `inComponent` (NULL: the first) whose
// description matches: zero fields of the description match anything.
AudioComponent AudioComponentFindNext(AudioComponent inComponent, const AudioComponentDescription* inDesc);
OSStatus AudioComponentGetDescription(AudioComponent inComponent, AudioComponentDescription* outDesc);
OSStatus AudioComponentGetVersion(AudioComponent inComponent, UInt32* outVersion);
// A new reference the caller releases.
OSStatus AudioComponentCopyName(AudioComponent inComponent, CFStringRef* outName);
// Calls the factory, then the interface's Open; -1 when the factory gives no
// interface, Open's status when it fails (nothing is left behind).
OSStatus AudioComponentInstanceNew(AudioComponent inComponent, AudioComponentInstance* outInstance);
OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance);
AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance);
// The plug-in interface of an instance (stand-in only: what the SDK finds its
// object through); NULL for a null instance.
AudioComponentPlugInInterface* AudioComponentInstanceGetInterface(AudioComponentInstance inInstance);

// The Component Manager's instance storage, for components opened through
// their older entry point.
void SetComponentInstanceStorage(ComponentInstance inInstance, void* inStorage);
void* GetComponentInstanceStorage(ComponentInstance inInstance);
}
