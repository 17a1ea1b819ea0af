#pragma once
// MIDI connections between MIDI objects, each object named by a type and an
// index, kept as a custom property value: compared, cloned, saved and
// restored as typed named attributes, and rebuilt from its type id.
//
// Threads: a plain value without lock, one thread at a time; changes are
// made on a copy that then replaces the property's value. Not real-time
// safe: changes allocate.

#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/Serialization/DataStream.h>

#include <list>

namespace Omber::Audio::MIDI {

class CMIDIRoutingTable : public virtual DataModel::Objects::IDynamicPropertyValue {
 public:
  class MIDIConnection : public virtual Serialization::ISerializable {
   public:
    MIDIConnection() = default;
    MIDIConnection(int sourceType, int sourceIndex, int destinationType, int destinationIndex, int channel)
        : sourceType(sourceType),
          sourceIndex(sourceIndex),
          destinationType(destinationType),
          destinationIndex(destinationIndex),
          channel(channel) {}
    MIDIConnection(const MIDIConnection& other) = default;
    MIDIConnection& operator=(const MIDIConnection& other) = default;

    bool operator==(const MIDIConnection& other) const;
    bool operator<(const MIDIConnection& other) const;
    // As a pattern: -1 in a type or index field, 0 as channel, match anything.
    bool Matches(const MIDIConnection& stored) const;
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    int sourceType = -1;
    int sourceIndex = -1;
    int destinationType = -1;
    int destinationIndex = -1;
    int channel = 0;  // 1..16, 0 for all channels
  };

  CMIDIRoutingTable() = default;
  CMIDIRoutingTable(const CMIDIRoutingTable& other) = default;

  // False for negative fields or a connection already held; an all-channels
  // connection replaces the single-channel ones of its endpoints and the
  // other way round.
  bool AddConnection(const MIDIConnection& connection);
  // Removes every connection the pattern matches.
  bool RemoveConnection(const MIDIConnection& pattern);
  // Renumbers the object's ends (type -1: in every type); a new index of -1
  // removes its connections. Afterwards the table is sorted again, holds no
  // duplicates, and an all-channels connection absorbs the single-channel ones
  // that now share its endpoints. An old index of -1 (it names no object) or a
  // new index below -1: false, and nothing changes.
  bool MoveMIDIObject(int oldIndex, int newIndex, int type);
  const std::list<MIDIConnection>& GetConnections() const { return connections_; }

  void* CastTo(const char* id) override;
  const void* CastTo(const char* id) const override;
  DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CMIDIRoutingTable(*this); }
  bool Equals(const DataModel::Objects::IDynamicPropertyValue& other) const override;
  const char* GetType() const override;
  // False when any write failed.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Loads into a copy, then drops duplicates and sorts. A full stream whose
  // "connections" do not read whole, or a connection with a negative field,
  // is refused: the table stays as it was and the result is false.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

 private:
  std::list<MIDIConnection> connections_;
};

}  // namespace Omber::Audio::MIDI

OMBER_DECLARE_TYPE_INFO(Omber::Audio::MIDI::CMIDIRoutingTable);
