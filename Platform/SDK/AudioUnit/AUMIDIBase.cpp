/*
 * Takes raw MIDI messages apart and routes each to the virtual handler for its kind. MIDIEvent
 * does the splitting and HandleMidiEvent the choice of handler, so a subclass can override either
 * a single handler or the whole dispatch.
 */
#include <Platform/SDK/AudioUnit/AUMIDIBase.h>

OSStatus AUMIDIBase::MIDIEvent(UInt32 inStatus, UInt32 inData1, UInt32 inData2, UInt32 inOffsetSampleFrame) {
  // A status of 0x93 becomes message 0x90 on channel 3, with channels counted from 0.
  const UInt8 status = static_cast<UInt8>(inStatus & 0xF0);
  const UInt8 channel = static_cast<UInt8>(inStatus & 0x0F);
  return HandleMidiEvent(status, channel, static_cast<UInt8>(inData1), static_cast<UInt8>(inData2),
                         inOffsetSampleFrame);
}

OSStatus AUMIDIBase::SysEx(const UInt8* inData, UInt32 inLength) {
  if (!mAUBaseInstance.IsInitialized()) return kAudioUnitErr_Uninitialized;
  return HandleSysEx(inData, inLength);
}

OSStatus AUMIDIBase::HandleMidiEvent(UInt8 inStatus, UInt8 inChannel, UInt8 inData1, UInt8 inData2,
                                     UInt32 inStartFrame) {
  if (!mAUBaseInstance.IsInitialized()) return kAudioUnitErr_Uninitialized;
  switch (inStatus) {
    // By MIDI convention a note-on with velocity 0 is a note-off, so it reaches HandleNoteOff with
    // 0 as its velocity.
    case 0x90:
      return inData2 ? HandleNoteOn(inChannel, inData1, inData2, inStartFrame)
                     : HandleNoteOff(inChannel, inData1, inData2, inStartFrame);
    case 0x80:
      return HandleNoteOff(inChannel, inData1, inData2, inStartFrame);
    case 0xA0:
      return HandlePolyPressure(inChannel, inData1, inData2, inStartFrame);
    case 0xB0:
      return HandleControlChange(inChannel, inData1, inData2, inStartFrame);
    case 0xC0:
      return HandleProgramChange(inChannel, inData1);
    case 0xD0:
      return HandleChannelPressure(inChannel, inData1, inStartFrame);
    case 0xE0:
      return HandlePitchWheel(inChannel, inData1, inData2, inStartFrame);
    // Anything else, such as 0xF0, is dropped and still reported as success.
    default:
      return noErr;
  }
}
