/*
 * Adds two global-scope UInt32 switches, bypass and in-place processing, to the properties that
 * AUBase answers. Each override tests for these IDs first and hands the rest, including the same
 * IDs on another scope, to the base class. The three overrides have to agree on IDs, scope and
 * value size, since a caller sizes its buffer by one and has it filled by another.
 */
#include <Platform/SDK/AudioUnit/AUEffectBase.h>

AUEffectBase::AUEffectBase(AudioComponentInstance inInstance, bool inProcessesInPlace)
    : AUBase(inInstance, 1, 1), mProcessesInPlace(inProcessesInPlace) {}

OSStatus AUEffectBase::GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                       AudioUnitElement inElement, UInt32& outDataSize,
                                       Boolean& outWritable) {
  if (inScope == kAudioUnitScope_Global &&
      (inID == kAudioUnitProperty_BypassEffect || inID == kAudioUnitProperty_InPlaceProcessing)) {
    // Must equal what GetProperty writes, because GetProperty is given no buffer size and cannot
    // check it.
    outDataSize = sizeof(UInt32);
    outWritable = true;
    return noErr;
  }
  return AUBase::GetPropertyInfo(inID, inScope, inElement, outDataSize, outWritable);
}

OSStatus AUEffectBase::GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                   AudioUnitElement inElement, void* outData) {
  if (inScope == kAudioUnitScope_Global && inID == kAudioUnitProperty_BypassEffect) {
    *static_cast<UInt32*>(outData) = IsBypassEffect() ? 1 : 0;
    return noErr;
  }
  if (inScope == kAudioUnitScope_Global && inID == kAudioUnitProperty_InPlaceProcessing) {
    *static_cast<UInt32*>(outData) = mProcessesInPlace ? 1 : 0;
    return noErr;
  }
  return AUBase::GetProperty(inID, inScope, inElement, outData);
}

OSStatus AUEffectBase::SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                   AudioUnitElement inElement, const void* inData, UInt32 inDataSize) {
  if (inScope == kAudioUnitScope_Global && inID == kAudioUnitProperty_BypassEffect) {
    // A longer value is accepted, but only its first four bytes are read.
    if (inDataSize < sizeof(UInt32)) return kAudioUnitErr_InvalidPropertyValue;
    const bool bypass = *static_cast<const UInt32*>(inData) != 0;
    // Any nonzero value means on: writing 5 while bypass is on compares true with true and changes
    // nothing.
    if (bypass != IsBypassEffect()) {
      // The reset comes before the switch, so IsBypassEffect still returns true while Reset runs.
      if (!bypass && IsInitialized()) Reset(kAudioUnitScope_Global, 0);
      SetBypassEffect(bypass);
    }
    return noErr;
  }
  if (inScope == kAudioUnitScope_Global && inID == kAudioUnitProperty_InPlaceProcessing) {
    if (inDataSize < sizeof(UInt32)) return kAudioUnitErr_InvalidPropertyValue;
    mProcessesInPlace = *static_cast<const UInt32*>(inData) != 0;
    return noErr;
  }
  return AUBase::SetProperty(inID, inScope, inElement, inData, inDataSize);
}

Float64 AUEffectBase::GetSampleRate() {
  AUOutputElement* output = GetOutput(0);
  return output ? output->GetStreamFormat().mSampleRate : 0.0;
}
