/*
 * Builds a packet list in a buffer the caller owns: Init gives the first position, and each Add
 * returns the packet to pass to the next Add.
 */
#include <Platform/AudioToolbox/MIDIServices.h>

#include <cstddef>
#include <cstring>

namespace {

// Bytes a packet of `length` data bytes takes, up to the next 4-byte boundary.
size_t PacketSize(size_t length) {
  // The data starts at offset 10, so 3 bytes make 13, rounded up to 16.
  const size_t size = offsetof(MIDIPacket, data) + length;
  return (size + 3) & ~static_cast<size_t>(3);
}

}  // namespace

extern "C" {

MIDIPacket* MIDIPacketListInit(MIDIPacketList* pktlist) {
  if (!pktlist) return nullptr;
  pktlist->numPackets = 0;
  return &pktlist->packet[0];
}

MIDIPacket* MIDIPacketListAdd(MIDIPacketList* pktlist, size_t listSize, MIDIPacket* curPacket,
                              MIDITimeStamp time, size_t nData, const Byte* data) {
  if (!pktlist || !curPacket || !data || nData == 0 || nData > 65535) return nullptr;
  // In an empty list curPacket has no length yet, so it is filled itself rather than stepped over.
  MIDIPacket* packet = pktlist->numPackets == 0 ? curPacket : MIDIPacketNext(curPacket);
  const size_t end = static_cast<size_t>(reinterpret_cast<Byte*>(packet) - reinterpret_cast<Byte*>(pktlist)) +
                     offsetof(MIDIPacket, data) + nData;
  // Checked before anything is written, so a refused packet leaves the list unchanged.
  if (end > listSize) return nullptr;
  packet->timeStamp = time;
  packet->length = static_cast<UInt16>(nData);
  std::memcpy(packet->data, data, nData);
  ++pktlist->numPackets;
  return packet;
}

MIDIPacket* MIDIPacketNext(const MIDIPacket* pkt) {
  return reinterpret_cast<MIDIPacket*>(const_cast<Byte*>(reinterpret_cast<const Byte*>(pkt)) +
                                       PacketSize(pkt->length));
}
}
