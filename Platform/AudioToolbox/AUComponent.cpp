/*
 * Forwards the Audio Unit C calls to the component behind a unit. Each call goes through one
 * macro, which gets the instance's interface record, asks its Lookup for the function that answers
 * a selector, and calls that function with the interface as first argument. No result of a look-up
 * is kept, and the component's status is returned unchanged.
 */
#include <Platform/AudioToolbox/AUComponent.h>

namespace {

// The method of the unit for `selector`, cast to its type; null when the
// component has none.
template <class Proc>
Proc Method(AudioUnit unit, SInt16 selector, void*& self) {
  AudioComponentPlugInInterface* plugin = AudioComponentInstanceGetInterface(unit);
  // A missing interface or a missing Lookup counts as a selector the component does not know, so
  // the host sees badComponentSelector.
  if (!plugin || !plugin->Lookup) return nullptr;
  self = plugin;
  // The cast is unchecked: Proc must be the exact signature the component uses for this selector.
  return reinterpret_cast<Proc>(plugin->Lookup(selector));
}

}  // namespace

// Expands to the whole body of a call, returns included, and takes the unit from a parameter that
// must be named inUnit. The ## drops the comma when no further arguments follow, so
// AudioUnitInitialize ends in proc(self).
#define PF_AU_CALL(ProcType, selector, ...)                 \
  if (!inUnit) return badComponentInstance;                 \
  void* self = nullptr;                                     \
  ProcType proc = Method<ProcType>(inUnit, selector, self); \
  if (!proc) return badComponentSelector;                   \
  return proc(self, ##__VA_ARGS__)

extern "C" {

OSStatus AudioUnitInitialize(AudioUnit inUnit) {
  PF_AU_CALL(AudioUnitInitializeProc, kAudioUnitInitializeSelect);
}

OSStatus AudioUnitUninitialize(AudioUnit inUnit) {
  PF_AU_CALL(AudioUnitUninitializeProc, kAudioUnitUninitializeSelect);
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, UInt32* outDataSize, Boolean* outWritable) {
  PF_AU_CALL(AudioUnitGetPropertyInfoProc, kAudioUnitGetPropertyInfoSelect, inID, inScope, inElement,
             outDataSize, outWritable);
}

// The size goes on as a pointer, so the component can report back through it; the setter below
// passes its size by value.
OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize) {
  PF_AU_CALL(AudioUnitGetPropertyProc, kAudioUnitGetPropertySelect, inID, inScope, inElement, outData,
             ioDataSize);
}

OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize) {
  PF_AU_CALL(AudioUnitSetPropertyProc, kAudioUnitSetPropertySelect, inID, inScope, inElement, inData,
             inDataSize);
}

OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue) {
  PF_AU_CALL(AudioUnitGetParameterProc, kAudioUnitGetParameterSelect, inID, inScope, inElement, outValue);
}

OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames) {
  PF_AU_CALL(AudioUnitSetParameterProc, kAudioUnitSetParameterSelect, inID, inScope, inElement, inValue,
             inBufferOffsetInFrames);
}

OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement) {
  PF_AU_CALL(AudioUnitResetProc, kAudioUnitResetSelect, inScope, inElement);
}

OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                      AudioUnitPropertyListenerProc inProc, void* inProcUserData) {
  PF_AU_CALL(AudioUnitAddPropertyListenerProc, kAudioUnitAddPropertyListenerSelect, inID, inProc,
             inProcUserData);
}

// Sends selector 0x0012, whose function also receives the user data, and not the older-style
// 0x000B.
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc,
                                                     void* inProcUserData) {
  PF_AU_CALL(AudioUnitRemovePropertyListenerWithUserDataProc,
             kAudioUnitRemovePropertyListenerWithUserDataSelect, inID, inProc, inProcUserData);
}

// The look-up runs again for every slice, so a component's Lookup has to be quick enough for the
// render thread. Getting the interface takes no registry lock, so rendering does not wait for
// other threads there.
OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber, UInt32 inNumberFrames,
                         AudioBufferList* ioData) {
  PF_AU_CALL(AudioUnitRenderProc, kAudioUnitRenderSelect, ioActionFlags, inTimeStamp, inOutputBusNumber,
             inNumberFrames, ioData);
}

// Selectors from 0x0100 up take the same path. When a component's Lookup returns null for this
// one, the host gets badComponentSelector and no event is delivered.
OSStatus MusicDeviceMIDIEvent(AudioUnit inUnit, UInt32 inStatus, UInt32 inData1, UInt32 inData2,
                              UInt32 inOffsetSampleFrame) {
  PF_AU_CALL(MusicDeviceMIDIEventProc, kMusicDeviceMIDIEventSelect, inStatus, inData1, inData2,
             inOffsetSampleFrame);
}

OSStatus MusicDeviceSysEx(AudioUnit inUnit, const UInt8* inData, UInt32 inLength) {
  PF_AU_CALL(MusicDeviceSysExProc, kMusicDeviceSysExSelect, inData, inLength);
}
}
