// The MIDI routing table as a stored value: what loads equals its own saved
// and reloaded copy, also after every move of a MIDI object, and a move keeps
// the table sorted, without duplicates and without single channels beside an
// all-channels connection of the same endpoints.
//
// Input: the byte form of an in-memory object holding a stored table.

#include "FuzzSupport.h"

#include <Omber/Audio/MIDI/MIDIRoutingTable.h>

#include <iterator>
#include <vector>

using Omber::Audio::MIDI::CMIDIRoutingTable;
using Omber::Serialization::CMemDataObject;
using namespace OmberFuzz;

namespace {

using C = CMIDIRoutingTable::MIDIConnection;

void CheckSavesAndReloads(CMIDIRoutingTable const& table) {
  CMemDataObject stored;
  Check(table.SerializeTo(stored), "a table saves");
  CMIDIRoutingTable reloaded;
  Check(reloaded.DeSerializeFrom(stored), "a saved table reloads");
  Check(reloaded.Equals(table), "a reloaded table equals the saved one");
}

bool SameEndpoints(C const& a, C const& b) {
  return a.sourceType == b.sourceType && a.sourceIndex == b.sourceIndex &&
         a.destinationType == b.destinationType && a.destinationIndex == b.destinationIndex;
}

void CheckInvariants(CMIDIRoutingTable const& table) {
  auto const& list = table.GetConnections();
  for (auto it = list.begin(); it != list.end(); ++it) {
    Check(it->sourceType >= 0 && it->sourceIndex >= 0 && it->destinationType >= 0 &&
              it->destinationIndex >= 0 && it->channel >= 0,
          "no field is negative");
    auto next = std::next(it);
    if (next == list.end()) break;
    Check(*it < *next, "connections are sorted and distinct");
    Check(!(SameEndpoints(*it, *next) && it->channel == 0), "all channels are never beside one channel");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  CMemDataObject stored;
  if (!ReadByteForm(data, size, stored)) return 0;
  CMIDIRoutingTable table;
  if (!table.DeSerializeFrom(stored)) return 0;
  CheckSavesAndReloads(table);

  // Every connection's ends moved onto each other, then removed.
  std::vector<C> const connections(table.GetConnections().begin(), table.GetConnections().end());
  for (C const& c : connections) {
    CMIDIRoutingTable moved(table);
    if (moved.MoveMIDIObject(c.sourceIndex, c.destinationIndex, c.sourceType)) CheckInvariants(moved);
    CheckSavesAndReloads(moved);
    if (moved.MoveMIDIObject(c.destinationIndex, -1, -1)) CheckSavesAndReloads(moved);
    moved.AddConnection(c);
    CheckSavesAndReloads(moved);
  }
  return 0;
}
