// Stores a named-attribute set (name-to-text pairs) as the nested attribute
// "namedValues": a list with item name "item" whose elements hold "name" and
// "value", sorted by name, so that two sets with the same pairs have the same
// stored form whatever their insertion order.
//
// The adapters refer to their set without owning it. One thread at a time;
// not real-time safe.
#pragma once

#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Serialization/DataStream.h>

namespace Omber::Serialization {

class CNamedAttributesSerializer : public virtual ISerialize {
 public:
  explicit CNamedAttributesSerializer(Containers::IConstNamedAttributes const& attributes)
      : attributes_(attributes) {}
  bool SerializeTo(IWriteDataStream& stream) const override;

 private:
  Containers::IConstNamedAttributes const& attributes_;
};

// Replaces the set's content by what the stream holds. An incremental stream
// keeps the pairs it leaves out; a full stream without "namedValues" leaves the
// set empty and gives false.
class CNamedAttributesDeSerializer : public virtual IDeSerialize {
 public:
  explicit CNamedAttributesDeSerializer(Containers::INamedAttributes& attributes) : attributes_(attributes) {}
  bool DeSerializeFrom(IReadDataStream const& stream) override;

 private:
  Containers::INamedAttributes& attributes_;
};

// An attribute set that serialises itself in that form.
class CSerializableNamedAttributes : public Containers::CNamedAttributes, public virtual ISerializable {
 public:
  CSerializableNamedAttributes() = default;
  CSerializableNamedAttributes(CSerializableNamedAttributes const& other)
      : Containers::CNamedAttributes(other) {}
  CSerializableNamedAttributes& operator=(CSerializableNamedAttributes const& other) {
    Containers::CNamedAttributes::operator=(other);
    return *this;
  }

  bool SerializeTo(IWriteDataStream& stream) const override;
  bool DeSerializeFrom(IReadDataStream const& stream) override;
};

}  // namespace Omber::Serialization
