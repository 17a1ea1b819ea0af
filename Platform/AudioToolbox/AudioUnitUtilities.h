#pragma once
// Audio Unit event notifications: parameter value changes, begin and end of
// parameter gestures, and property changes, sent by a component or a host
// and delivered to the listeners that asked for them.
//
// Stand-in decision: listeners are called synchronously on the thread that
// sends the event (no run loop, no granularity or interval), so a listener
// must be quick and must not call back into the sender's locks. The
// registry is process-wide (pfsystem) and guarded by its own lock, held
// while listeners run; listeners must not add or remove listeners.

#include <Platform/AudioToolbox/AUComponent.h>

typedef UInt32 AudioUnitEventType;

enum : AudioUnitEventType {
  kAudioUnitEvent_ParameterValueChange = 0,
  kAudioUnitEvent_BeginParameterChangeGesture = 1,
  kAudioUnitEvent_EndParameterChangeGesture = 2,
  kAudioUnitEvent_PropertyChange = 3,
};

struct AudioUnitParameter {
  AudioUnit mAudioUnit;
  AudioUnitParameterID mParameterID;
  AudioUnitScope mScope;
  AudioUnitElement mElement;
};

struct AudioUnitProperty {
  AudioUnit mAudioUnit;
  AudioUnitPropertyID mPropertyID;
  AudioUnitScope mScope;
  AudioUnitElement mElement;
};

struct AudioUnitEvent {
  AudioUnitEventType mEventType;
  union {
    AudioUnitParameter mParameter;
    AudioUnitProperty mProperty;
  } mArgument;
};

typedef struct AUListenerBase* AUEventListenerRef;
typedef void (*AUEventListenerProc)(void* inUserData, void* inObject, const AudioUnitEvent* inEvent,
                                    UInt64 inEventHostTime, AudioUnitParameterValue inParameterValue);

extern "C" {

// A listener that receives every event of the units it is attached to.
// The run loop, mode, granularity and interval arguments are accepted and
// ignored (delivery is synchronous).
OSStatus AUEventListenerCreate(AUEventListenerProc inProc, void* inUserData, void* inRunLoop,
                               CFStringRef inRunLoopMode, Float32 inNotificationInterval,
                               Float32 inValueChangeGranularity, AUEventListenerRef* outListener);
// Events whose unit matches the given event's unit (events of every unit
// when that unit is null) reach the listener with `inObject`.
OSStatus AUEventListenerAddEventType(AUEventListenerRef inListener, void* inObject,
                                     const AudioUnitEvent* inEvent);
OSStatus AUListenerDispose(AUEventListenerRef inListener);
// Sends the event to every listener but the sending one. For parameter
// events the listeners get the unit's current parameter value
// (AudioUnitGetParameter), 0 when it cannot be read.
OSStatus AUEventListenerNotify(AUEventListenerRef inSendingListener, void* inSendingObject,
                               const AudioUnitEvent* inEvent);
}
