#pragma once
// The value of a custom property: any object that can be found by interface
// type id (CastTo), written and read with its type id, cloned and compared.
// Other areas define such values (hosted plug-ins, mapping tables, DSP
// state); CEmptyDynamicPropertyValue, the value that holds nothing, is the
// default of every custom property.
//
// Each value class registers its type record and a factory under the
// IDynamicPropertyValue id, so that a stored value is rebuilt from its type
// id.
//
// Thread safety: values have no lock; one thread at a time per value.

#include <Omber/Runtime/DynamicObject.h>
#include <Omber/Runtime/TypeInfo.h>
#include <Omber/Serialization/DataStream.h>

namespace Omber::DataModel::Objects {

class IDynamicPropertyValue : public virtual Runtime::IDynamicObject,
                              public virtual Serialization::ITypeSerializable {
 public:
  // A new value owned by the caller.
  virtual IDynamicPropertyValue* Clone() const = 0;
  virtual bool Equals(const IDynamicPropertyValue& other) const = 0;
};

class CEmptyDynamicPropertyValue : public virtual IDynamicPropertyValue {
 public:
  // Itself for its own type id; null for every other id (also null and the
  // IDynamicPropertyValue id).
  void* CastTo(const char* id) override;
  const void* CastTo(const char* id) const override;
  IDynamicPropertyValue* Clone() const override { return new CEmptyDynamicPropertyValue(); }
  // True exactly when the other value is an empty value too.
  bool Equals(const IDynamicPropertyValue& other) const override;
  const char* GetType() const override;
  // Writes nothing and reads nothing; both succeed.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
};

}  // namespace Omber::DataModel::Objects

OMBER_DECLARE_TYPE_INFO(Omber::DataModel::Objects::IDynamicPropertyValue);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::Objects::CEmptyDynamicPropertyValue);
