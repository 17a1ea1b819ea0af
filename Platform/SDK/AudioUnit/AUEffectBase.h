#pragma once
// AUEffectBase: an AUBase with one input and one output element, the bypass
// property (21) and the in-place property (29), and the sample rate of
// output element 0.
//
// Threads: as AUBase.

#include <Platform/SDK/AudioUnit/AUBase.h>

class AUEffectBase : public AUBase {
 public:
  AUEffectBase(AudioComponentInstance inInstance, bool inProcessesInPlace = true);

  OSStatus GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                           UInt32& outDataSize, Boolean& outWritable) override;
  OSStatus GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                       void* outData) override;
  // Bypass: values shorter than 4 bytes are refused with -10851; a value
  // equal to the current state does nothing; switching bypass off while
  // initialised resets the unit first; then SetBypassEffect.
  OSStatus SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                       const void* inData, UInt32 inDataSize) override;
  bool SupportsTail() override { return true; }

  bool IsBypassEffect() const { return mBypassEffect; }
  virtual void SetBypassEffect(bool inFlag) { mBypassEffect = inFlag; }
  bool ProcessesInPlace() const { return mProcessesInPlace; }
  void SetProcessesInPlace(bool inProcessesInPlace) { mProcessesInPlace = inProcessesInPlace; }
  // The sample rate of output element 0 (0 without that element).
  Float64 GetSampleRate();

 private:
  bool mBypassEffect = false;
  bool mProcessesInPlace;
};
