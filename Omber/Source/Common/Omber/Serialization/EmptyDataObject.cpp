#include <Omber/Serialization/EmptyDataObject.h>

namespace Omber::Serialization {

CEmptyDataObject::CEmptyDataObject(bool incremental, Containers::IConstNamedAttributes const* metadata)
    : incremental_(incremental), metadata_(metadata) {}

bool CEmptyDataObject::IsIncremental() const {
  return incremental_;
}
bool CEmptyDataObject::ReadAttribute(char const*, bool&) const {
  return false;
}
bool CEmptyDataObject::ReadAttribute(char const*, int&) const {
  return false;
}
bool CEmptyDataObject::ReadAttribute(char const*, long long&) const {
  return false;
}
bool CEmptyDataObject::ReadAttribute(char const*, float&) const {
  return false;
}
bool CEmptyDataObject::ReadAttribute(char const*, double&) const {
  return false;
}
bool CEmptyDataObject::ReadAttribute(char const*, char*&) const {
  return false;
}
bool CEmptyDataObject::ReadAttribute(char const*, unsigned char*&, int&) const {
  return false;
}
bool CEmptyDataObject::ReadAttribute(char const*, unsigned char*&, unsigned long&) const {
  return false;
}
bool CEmptyDataObject::ReadAttribute(char const*, IDeSerialize&) const {
  return false;
}
bool CEmptyDataObject::ReadBinaryAttribute(char const*, unsigned char*, unsigned long&) const {
  return false;
}
Containers::IConstNamedAttributes const* CEmptyDataObject::GetReadMetadata() const {
  return metadata_;
}

bool CEmptyDataObject::WriteAttribute(char const*, unsigned char const*, unsigned long) {
  return false;
}
bool CEmptyDataObject::WriteAttribute(char const*, ISerialize const&) {
  return false;
}
Containers::IConstNamedAttributes const* CEmptyDataObject::GetWriteMetadata() const {
  return metadata_;
}

}  // namespace Omber::Serialization
