/*
 * Implements the property value that holds nothing: its type id is its whole content, so casting,
 * comparison and storage all rest on EmptyTypeInfo::id.
 */
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>

#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/Runtime/ObjectFactory.h>

OMBER_DEFINE_TYPE_INFO(Omber::DataModel::Objects::IDynamicPropertyValue, "IDynamicPropertyValue",
                       "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}");
OMBER_DEFINE_TYPE_INFO(Omber::DataModel::Objects::CEmptyDynamicPropertyValue, "CEmptyDynamicPropertyValue",
                       "{161949FE-1A10-44e5-80F6-0B946CA65F5B}");
OMBER_REGISTER_FACTORY(Omber::DataModel::Objects::CEmptyDynamicPropertyValue,
                       Omber::DataModel::Objects::IDynamicPropertyValue);

namespace Omber::DataModel::Objects {

using EmptyTypeInfo = Runtime::TTypeInfo<CEmptyDynamicPropertyValue>;

bool DynamicPropertyValueEquals::operator()(const IDynamicPropertyValue& stored,
                                            const IDynamicPropertyValue& value) const {
  return stored.Equals(value);
}

void* CEmptyDynamicPropertyValue::CastTo(const char* id) {
  return id != nullptr && CoreUtilities::CharUtils::Equals(id, EmptyTypeInfo::id) ? this : nullptr;
}

// Equals reaches this overload through its const reference, so it must accept the same ids as the
// non-const one.
const void* CEmptyDynamicPropertyValue::CastTo(const char* id) const {
  return id != nullptr && CoreUtilities::CharUtils::Equals(id, EmptyTypeInfo::id) ? this : nullptr;
}

// With no state to compare, the other value is equal when it answers to this type's id and unequal
// when its CastTo gives null.
bool CEmptyDynamicPropertyValue::Equals(const IDynamicPropertyValue& other) const {
  return other.CastTo(EmptyTypeInfo::id) != nullptr;
}

const char* CEmptyDynamicPropertyValue::GetType() const {
  return EmptyTypeInfo::id;
}

bool CEmptyDynamicPropertyValue::SerializeTo(Serialization::IWriteDataStream&) const {
  return true;
}

// Leaves the stream where it is, matching SerializeTo; if one of the two gained data, the other
// would have to follow or later reads would start at the wrong place.
bool CEmptyDynamicPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream&) {
  return true;
}

}  // namespace Omber::DataModel::Objects
