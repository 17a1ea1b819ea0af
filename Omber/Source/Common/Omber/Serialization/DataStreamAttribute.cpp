#include <Omber/Serialization/DataStreamAttribute.h>

namespace Omber::Serialization {

CReadDataStreamAttribute::CReadDataStreamAttribute(IReadDataStream const& stream, char const* name)
    : m_name(name), m_stream(stream) {}

bool CReadDataStreamAttribute::IsIncremental() const {
  return m_stream.IsIncremental();
}
bool CReadDataStreamAttribute::GetValue(bool& value) const {
  return m_stream.ReadAttribute(m_name, value);
}
bool CReadDataStreamAttribute::GetValue(int& value) const {
  return m_stream.ReadAttribute(m_name, value);
}
bool CReadDataStreamAttribute::GetValue(long long& value) const {
  return m_stream.ReadAttribute(m_name, value);
}
bool CReadDataStreamAttribute::GetValue(float& value) const {
  return m_stream.ReadAttribute(m_name, value);
}
bool CReadDataStreamAttribute::GetValue(double& value) const {
  return m_stream.ReadAttribute(m_name, value);
}
bool CReadDataStreamAttribute::GetValue(char*& value) const {
  return m_stream.ReadAttribute(m_name, value);
}
bool CReadDataStreamAttribute::GetValue(unsigned char*& data, int& size) {
  return m_stream.ReadAttribute(m_name, data, size);
}
bool CReadDataStreamAttribute::GetValue(unsigned char*& data, unsigned long& size) {
  return m_stream.ReadAttribute(m_name, data, size);
}

bool CReadDataStreamAttribute::GetValue(IDeSerialize& object) const {
  if (m_name.GetLength() == 0) return object.DeSerializeFrom(m_stream);
  return m_stream.ReadAttribute(m_name, object);
}

Containers::IConstNamedAttributes const* CReadDataStreamAttribute::GetReadMetadata() const {
  return m_stream.GetReadMetadata();
}

CWriteDataStreamAttribute::CWriteDataStreamAttribute(IWriteDataStream& stream, char const* name)
    : m_name(name), m_stream(stream) {}

bool CWriteDataStreamAttribute::SetValue(bool const& value) {
  return m_stream.WriteAttribute(m_name, value);
}
bool CWriteDataStreamAttribute::SetValue(int const& value) {
  return m_stream.WriteAttribute(m_name, value);
}
bool CWriteDataStreamAttribute::SetValue(long long const& value) {
  return m_stream.WriteAttribute(m_name, value);
}
bool CWriteDataStreamAttribute::SetValue(float const& value) {
  return m_stream.WriteAttribute(m_name, value);
}
bool CWriteDataStreamAttribute::SetValue(double const& value) {
  return m_stream.WriteAttribute(m_name, value);
}
bool CWriteDataStreamAttribute::SetValue(char const* value) {
  return m_stream.WriteAttribute(m_name, value);
}
bool CWriteDataStreamAttribute::SetValue(unsigned char const* data, unsigned long size) {
  return m_stream.WriteAttribute(m_name, data, size);
}

bool CWriteDataStreamAttribute::SetValue(ISerialize const& object) {
  if (m_name.GetLength() == 0) return object.SerializeTo(m_stream);
  return m_stream.WriteAttribute(m_name, object);
}

}  // namespace Omber::Serialization
