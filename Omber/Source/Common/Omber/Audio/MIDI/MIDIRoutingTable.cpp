/*
 * Keeps a sorted list of connections between numbered sources and destinations, where channel 0
 * stands for all channels. Stored fields are never negative, because -1 serves as a wildcard in
 * the patterns that removal and renumbering match against the list. Each operation that adds,
 * renumbers or loads connections sorts the list again, and equality relies on that order. Loading
 * works on a copy and swaps it in only once it has passed the checks.
 */
#include <Omber/Audio/MIDI/MIDIRoutingTable.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/StdContainerSerializer.h>

#include <tuple>

OMBER_DEFINE_TYPE_INFO(Omber::Audio::MIDI::CMIDIRoutingTable, "CMIDIRoutingTable",
                       "{8AEA2701-2745-4DF5-A676-A38410DC2723}");
OMBER_REGISTER_FACTORY(Omber::Audio::MIDI::CMIDIRoutingTable,
                       Omber::DataModel::Objects::IDynamicPropertyValue);

namespace Omber::Audio::MIDI {

namespace {
using TableTypeInfo = Runtime::TTypeInfo<CMIDIRoutingTable>;
using Connection = CMIDIRoutingTable::MIDIConnection;

// Fields compare from left to right. The channel comes last, so connections with the same
// endpoints are neighbours, channel 0 first. The tuple holds references and must not outlive the
// connection.
auto Key(const Connection& c) {
  return std::tie(c.sourceType, c.sourceIndex, c.destinationType, c.destinationIndex, c.channel);
}
// Only the pattern side can be a wildcard, so matching is not symmetric.
bool FieldMatches(int pattern, int stored) {
  return pattern == -1 || pattern == stored;
}
bool SameEndpoints(const Connection& a, const Connection& b) {
  return a.sourceType == b.sourceType && a.sourceIndex == b.sourceIndex &&
         a.destinationType == b.destinationType && a.destinationIndex == b.destinationIndex;
}
bool HasNegativeField(const Connection& c) {
  return c.sourceType < 0 || c.sourceIndex < 0 || c.destinationType < 0 || c.destinationIndex < 0 ||
         c.channel < 0;
}

// Restores what AddConnection keeps after connections were renumbered in
// place: the list sorted, without duplicates, and an all-channels connection
// never beside single-channel ones of the same endpoints (it carries their
// channels already).
void RestoreOrder(std::list<Connection>& connections) {
  connections.sort();
  // Removes only adjacent equals, so it depends on the sort before it.
  connections.unique();
  // Sorted, an all-channels connection comes first among its endpoints'.
  const Connection* allChannels = nullptr;
  for (auto it = connections.begin(); it != connections.end();) {
    if (it->channel == 0) {
      // List nodes stay put when others are erased, so this pointer remains valid through the
      // loop.
      allChannels = &*it;
    } else if (allChannels != nullptr && SameEndpoints(*allChannels, *it)) {
      // Channels 0, 3 and 5 on the same endpoints shrink to channel 0 alone. The erase already
      // yields the next element, hence the skipped increment.
      it = connections.erase(it);
      continue;
    }
    ++it;
  }
}
}  // namespace

bool Connection::operator==(const Connection& other) const {
  return Key(*this) == Key(other);
}
bool Connection::operator<(const Connection& other) const {
  return Key(*this) < Key(other);
}

// Channel 0 in the pattern matches every stored channel, but a pattern with channel 3 does not
// match a stored channel 0.
bool Connection::Matches(const Connection& stored) const {
  return FieldMatches(sourceType, stored.sourceType) && FieldMatches(sourceIndex, stored.sourceIndex) &&
         FieldMatches(destinationType, stored.destinationType) &&
         FieldMatches(destinationIndex, stored.destinationIndex) &&
         (channel == 0 || channel == stored.channel);
}

bool Connection::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool ok = stream.WriteAttribute("sourceType", sourceType);
  // The call stands before "&& ok" so that later attributes are still written after one fails.
  ok = stream.WriteAttribute("sourceIndex", sourceIndex) && ok;
  ok = stream.WriteAttribute("destinationType", destinationType) && ok;
  ok = stream.WriteAttribute("destinationIndex", destinationIndex) && ok;
  ok = stream.WriteAttribute("channel", channel) && ok;
  return ok;
}

bool Connection::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  bool ok = stream.ReadAttribute("sourceType", sourceType);
  ok = stream.ReadAttribute("sourceIndex", sourceIndex) && ok;
  ok = stream.ReadAttribute("destinationType", destinationType) && ok;
  ok = stream.ReadAttribute("destinationIndex", destinationIndex) && ok;
  ok = stream.ReadAttribute("channel", channel) && ok;
  // An incremental stream may leave attributes out, so failed reads are accepted there.
  return ok || stream.IsIncremental();
}

bool CMIDIRoutingTable::AddConnection(const Connection& c) {
  if (HasNegativeField(c)) return false;
  for (const Connection& stored : connections_)
    if (stored == c) return false;
  // The newest connection decides between all channels and single ones. Adding channel 3 replaces
  // a stored all-channels connection of the same endpoints; it does not keep the other channels.
  if (c.channel != 0) {
    for (auto it = connections_.begin(); it != connections_.end(); ++it)
      if (SameEndpoints(*it, c) && it->channel == 0) {
        connections_.erase(it);
        break;
      }
  } else {
    // With channel 0 the new connection is itself a pattern for every channel of its endpoints. It
    // holds no wildcard, since negative fields were refused above, so other endpoints are
    // untouched.
    RemoveConnection(c);
  }
  connections_.push_back(c);
  connections_.sort();
  return true;
}

bool CMIDIRoutingTable::RemoveConnection(const Connection& pattern) {
  const std::size_t before = connections_.size();
  connections_.remove_if([&](const Connection& stored) { return pattern.Matches(stored); });
  return connections_.size() != before;
}

// Works in two passes, first on connections where the object is the source, then where it is the
// destination. Moving index 2 to 5 renumbers both ends of a connection from the object to itself.
// A new index of -1 removes the connections instead.
bool CMIDIRoutingTable::MoveMIDIObject(int oldIndex, int newIndex, int type) {
  // -1 names no object; as a pattern it would renumber or remove the
  // connections of every object.
  // A new index below -1 would store a field that no load accepts.
  if (oldIndex == newIndex || oldIndex == -1 || newIndex < -1) return false;
  bool changed = false;
  const Connection sources(type, oldIndex, -1, -1, 0);
  if (newIndex == -1) {
    changed = RemoveConnection(sources);
  } else {
    for (Connection& c : connections_)
      if (sources.Matches(c)) {
        // This changes a sort key in place, so the list may be out of order until RestoreOrder
        // runs at the end.
        c.sourceIndex = newIndex;
        changed = true;
      }
  }
  const Connection destinations(-1, -1, type, oldIndex, 0);
  if (newIndex == -1) {
    // The removal comes first in the expression; after "changed ||" it would be skipped whenever
    // the first pass had removed something.
    changed = RemoveConnection(destinations) || changed;
  } else {
    for (Connection& c : connections_)
      if (destinations.Matches(c)) {
        c.destinationIndex = newIndex;
        changed = true;
      }
  }
  // Renumbered connections can coincide with ones already at the new index, so duplicates are
  // dropped as well. Removal alone cannot disturb the order and needs no repair.
  if (changed && newIndex != -1) RestoreOrder(connections_);
  return changed;
}

void* CMIDIRoutingTable::CastTo(const char* id) {
  return id != nullptr && CoreUtilities::CharUtils::Equals(id, TableTypeInfo::id) ? this : nullptr;
}

const void* CMIDIRoutingTable::CastTo(const char* id) const {
  return id != nullptr && CoreUtilities::CharUtils::Equals(id, TableTypeInfo::id) ? this : nullptr;
}

bool CMIDIRoutingTable::Equals(const DataModel::Objects::IDynamicPropertyValue& other) const {
  // The cast back from void* is valid because CastTo returns a pointer of exactly this class, or
  // null for a different id.
  const auto* table = static_cast<const CMIDIRoutingTable*>(other.CastTo(TableTypeInfo::id));
  // The lists compare element by element, so tables filled in a different order are still equal
  // thanks to the sorting.
  return table != nullptr && table->connections_ == connections_;
}

const char* CMIDIRoutingTable::GetType() const {
  return TableTypeInfo::id;
}

bool CMIDIRoutingTable::SerializeTo(Serialization::IWriteDataStream& stream) const {
  Serialization::TStdContainerSerializer<std::list<Connection>> serializer(&connections_, "c");
  return stream.WriteAttribute("connections", serializer);
}

bool CMIDIRoutingTable::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  // Starting from the current connections gives an incremental stream something to build on, and
  // every early return simply discards the copy.
  std::list<Connection> loaded = connections_;
  Serialization::TStdContainerDeSerializer<Connection, std::list<Connection>> deserializer(loaded, "c");
  const bool read = stream.ReadAttribute("connections", deserializer);
  // What did not read whole from a full stream, and any connection with a
  // negative field (a wildcard or a damaged value), leaves the table as it was.
  if (!read && !stream.IsIncremental()) return false;
  for (const Connection& c : loaded)
    if (HasNegativeField(c)) return false;
  loaded.sort();
  loaded.unique();
  connections_.swap(loaded);
  return true;
}

}  // namespace Omber::Audio::MIDI
