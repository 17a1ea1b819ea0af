/*
 * Keeps a process-wide list of listeners and calls them directly from AUEventListenerNotify. A
 * listener is created without interests and hears nothing until AUEventListenerAddEventType
 * attaches it to a unit. Create, add, dispose and delivery all take the one registry lock, so a
 * listener cannot be deleted on another thread while events are being delivered.
 */
#include <Platform/AudioToolbox/AudioUnitUtilities.h>

#include <algorithm>
#include <mutex>
#include <vector>

struct AUListenerBase {
  AUEventListenerProc proc;
  void* userData;
  struct Interest {
    void* object;
    AudioUnit unit;
  };
  std::vector<Interest> interests;
};

namespace {

// The lock is recursive, so a listener's callback may itself send an event on the same thread.
struct Listeners {
  std::recursive_mutex lock;
  std::vector<AUListenerBase*> all;
};

Listeners& GetListeners() {
  static Listeners* listeners = new Listeners;  // process-wide, never destroyed
  return *listeners;
}

// The event type decides which union member is read; every type except a property change is taken
// as a parameter event.
AudioUnit UnitOf(const AudioUnitEvent& event) {
  return event.mEventType == kAudioUnitEvent_PropertyChange ? event.mArgument.mProperty.mAudioUnit
                                                            : event.mArgument.mParameter.mAudioUnit;
}

}  // namespace

extern "C" {

OSStatus AUEventListenerCreate(AUEventListenerProc inProc, void* inUserData, void*, CFStringRef, Float32,
                               Float32, AUEventListenerRef* outListener) {
  if (!inProc || !outListener) return paramErr;
  auto* listener = new AUListenerBase{inProc, inUserData, {}};
  Listeners& listeners = GetListeners();
  std::lock_guard<std::recursive_mutex> guard(listeners.lock);
  listeners.all.push_back(listener);
  *outListener = listener;
  return noErr;
}

OSStatus AUEventListenerAddEventType(AUEventListenerRef inListener, void* inObject,
                                     const AudioUnitEvent* inEvent) {
  if (!inListener || !inEvent) return paramErr;
  Listeners& listeners = GetListeners();
  std::lock_guard<std::recursive_mutex> guard(listeners.lock);
  // Only the unit is kept from the event: its type, parameter ID, scope and element do not narrow
  // what arrives.
  inListener->interests.push_back({inObject, UnitOf(*inEvent)});
  return noErr;
}

OSStatus AUListenerDispose(AUEventListenerRef inListener) {
  if (!inListener) return paramErr;
  Listeners& listeners = GetListeners();
  std::lock_guard<std::recursive_mutex> guard(listeners.lock);
  listeners.all.erase(std::remove(listeners.all.begin(), listeners.all.end(), inListener),
                      listeners.all.end());
  delete inListener;
  return noErr;
}

OSStatus AUEventListenerNotify(AUEventListenerRef inSendingListener, void*, const AudioUnitEvent* inEvent) {
  if (!inEvent) return paramErr;
  const AudioUnit unit = UnitOf(*inEvent);
  AudioUnitParameterValue value = 0;
  if (inEvent->mEventType != kAudioUnitEvent_PropertyChange) {
    const AudioUnitParameter& p = inEvent->mArgument.mParameter;
    // Read before the registry lock is taken, so the unit's code does not run under it here.
    if (AudioUnitGetParameter(p.mAudioUnit, p.mParameterID, p.mScope, p.mElement, &value) != noErr) value = 0;
  }
  Listeners& listeners = GetListeners();
  std::lock_guard<std::recursive_mutex> guard(listeners.lock);
  for (AUListenerBase* listener : listeners.all) {
    if (listener == inSendingListener) continue;
    for (const AUListenerBase::Interest& interest : listener->interests) {
      if (interest.unit != nullptr && interest.unit != unit) continue;
      listener->proc(listener->userData, interest.object, inEvent, 0, value);
      // One call per listener, for its first match: with interests {A, unit 1} and {B, null}, an
      // event of unit 1 arrives once, with A, and one of unit 2 with B.
      break;
    }
  }
  return noErr;
}
}
