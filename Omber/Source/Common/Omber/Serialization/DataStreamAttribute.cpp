#include <Omber/Serialization/DataStreamAttribute.h>

namespace Omber::Serialization {

CReadDataStreamAttribute::CReadDataStreamAttribute(IReadDataStream const& stream, char const* name)
    : name_(name), stream_(stream) {}

bool CReadDataStreamAttribute::IsIncremental() const {
  return stream_.IsIncremental();
}
bool CReadDataStreamAttribute::GetValue(bool& value) const {
  return stream_.ReadAttribute(name_, value);
}
bool CReadDataStreamAttribute::GetValue(int& value) const {
  return stream_.ReadAttribute(name_, value);
}
bool CReadDataStreamAttribute::GetValue(long long& value) const {
  return stream_.ReadAttribute(name_, value);
}
bool CReadDataStreamAttribute::GetValue(float& value) const {
  return stream_.ReadAttribute(name_, value);
}
bool CReadDataStreamAttribute::GetValue(double& value) const {
  return stream_.ReadAttribute(name_, value);
}
bool CReadDataStreamAttribute::GetValue(char*& value) const {
  return stream_.ReadAttribute(name_, value);
}
bool CReadDataStreamAttribute::GetValue(unsigned char*& data, int& size) {
  return stream_.ReadAttribute(name_, data, size);
}
bool CReadDataStreamAttribute::GetValue(unsigned char*& data, unsigned long& size) {
  return stream_.ReadAttribute(name_, data, size);
}

bool CReadDataStreamAttribute::GetValue(IDeSerialize& object) const {
  if (name_.GetLength() == 0) return object.DeSerializeFrom(stream_);
  return stream_.ReadAttribute(name_, object);
}

Containers::IConstNamedAttributes const* CReadDataStreamAttribute::GetReadMetadata() const {
  return stream_.GetReadMetadata();
}

CWriteDataStreamAttribute::CWriteDataStreamAttribute(IWriteDataStream& stream, char const* name)
    : name_(name), stream_(stream) {}

bool CWriteDataStreamAttribute::SetValue(bool const& value) {
  return stream_.WriteAttribute(name_, value);
}
bool CWriteDataStreamAttribute::SetValue(int const& value) {
  return stream_.WriteAttribute(name_, value);
}
bool CWriteDataStreamAttribute::SetValue(long long const& value) {
  return stream_.WriteAttribute(name_, value);
}
bool CWriteDataStreamAttribute::SetValue(float const& value) {
  return stream_.WriteAttribute(name_, value);
}
bool CWriteDataStreamAttribute::SetValue(double const& value) {
  return stream_.WriteAttribute(name_, value);
}
bool CWriteDataStreamAttribute::SetValue(char const* value) {
  return stream_.WriteAttribute(name_, value);
}
bool CWriteDataStreamAttribute::SetValue(unsigned char const* data, unsigned long size) {
  return stream_.WriteAttribute(name_, data, size);
}

bool CWriteDataStreamAttribute::SetValue(ISerialize const& object) {
  if (name_.GetLength() == 0) return object.SerializeTo(stream_);
  return stream_.WriteAttribute(name_, object);
}

}  // namespace Omber::Serialization
