#pragma once
// AUMIDIBase: MIDI input of an Audio Unit. MIDIEvent splits a host message
// into status and channel and calls HandleMidiEvent, which (while the unit
// is initialised) dispatches it to the per-message operations; they do
// nothing here. System-exclusive messages are accepted and ignored.
// AUMIDIEffectBase combines it with AUEffectBase.
//
// Threads: the render thread (between render calls).

#include <Platform/SDK/AudioUnit/AUEffectBase.h>

class AUMIDIBase {
 public:
  explicit AUMIDIBase(AUBase& inBase) : mAUBaseInstance(inBase) {}
  virtual ~AUMIDIBase() = default;

  OSStatus MIDIEvent(UInt32 inStatus, UInt32 inData1, UInt32 inData2, UInt32 inOffsetSampleFrame);
  OSStatus SysEx(const UInt8* inData, UInt32 inLength);

  // kAudioUnitErr_Uninitialized before initialisation.
  virtual OSStatus HandleMidiEvent(UInt8 inStatus, UInt8 inChannel, UInt8 inData1, UInt8 inData2,
                                   UInt32 inStartFrame);
  virtual OSStatus HandleNoteOn(UInt8, UInt8, UInt8, UInt32) { return noErr; }
  virtual OSStatus HandleNoteOff(UInt8, UInt8, UInt8, UInt32) { return noErr; }
  virtual OSStatus HandleControlChange(UInt8, UInt8, UInt8, UInt32) { return noErr; }
  virtual OSStatus HandlePitchWheel(UInt8, UInt8, UInt8, UInt32) { return noErr; }
  virtual OSStatus HandleChannelPressure(UInt8, UInt8, UInt32) { return noErr; }
  virtual OSStatus HandleProgramChange(UInt8, UInt8) { return noErr; }
  virtual OSStatus HandlePolyPressure(UInt8, UInt8, UInt8, UInt32) { return noErr; }
  virtual OSStatus HandleSysEx(const UInt8*, UInt32) { return noErr; }

 private:
  AUBase& mAUBaseInstance;
};

class AUMIDIEffectBase : public AUEffectBase, public AUMIDIBase {
 public:
  AUMIDIEffectBase(AudioComponentInstance inInstance, bool inProcessesInPlace = false)
      : AUEffectBase(inInstance, inProcessesInPlace), AUMIDIBase(static_cast<AUBase&>(*this)) {}
};
