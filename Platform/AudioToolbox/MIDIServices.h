#pragma once
// CoreMIDI packet lists, as the Audio Unit MIDI output callback carries them:
// a count, then packets of a 64-bit time stamp, a 16-bit length and the
// bytes, each packet starting on a 4-byte boundary.

#include <Platform/AudioToolbox/CoreAudioTypes.h>

#include <cstddef>

typedef UInt64 MIDITimeStamp;

#pragma pack(push, 4)
struct MIDIPacket {
  MIDITimeStamp timeStamp;
  UInt16 length;
  Byte data[256];
};

struct MIDIPacketList {
  UInt32 numPackets;
  MIDIPacket packet[1];
};
#pragma pack(pop)

extern "C" {

// Empties the list; the first packet to add.
MIDIPacket* MIDIPacketListInit(MIDIPacketList* pktlist);
// Adds the bytes as a new packet after `curPacket` (a packet with the same
// time stamp is not merged); NULL when the list of `listSize` bytes has no
// room, or nData is 0 or above 65535.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* pktlist, size_t listSize, MIDIPacket* curPacket,
                              MIDITimeStamp time, size_t nData, const Byte* data);
// The packet after `pkt`.
MIDIPacket* MIDIPacketNext(const MIDIPacket* pkt);
}
