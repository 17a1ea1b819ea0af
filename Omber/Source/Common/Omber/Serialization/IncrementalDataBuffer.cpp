#include <Omber/Serialization/IncrementalDataBuffer.h>

#include <Omber/Serialization/IncrementalMemDataObject.h>

#include <cstring>

namespace Omber::Serialization {

namespace {

// The size field of an Object buffer holds this marker instead of a byte count.
constexpr unsigned int kObjectSizeMarker = 0xFFFFFFFFu;

}  // namespace

CIncrementalDataBuffer::CIncrementalDataBuffer(unsigned int size,
                                               Containers::IConstNamedAttributes const* metadata)
    : TTypedValueBuffer(size), m_metadata(metadata) {}

CIncrementalDataBuffer::CIncrementalDataBuffer(CIncrementalDataBuffer const& other)
    : TTypedValueBuffer(), m_metadata(other.m_metadata) {
  m_size = other.m_type == kObject ? 0 : other.m_size;
  m_type = other.m_type;
  if (m_type != kObject) m_data = CopyBlock(other.m_data, other.m_size);
}

CIncrementalDataBuffer::~CIncrementalDataBuffer() {
  CleanBuffer();
}

void CIncrementalDataBuffer::CleanBuffer() {
  delete[] m_data;
  m_data = nullptr;
  delete m_object;
  m_object = nullptr;
  m_size = 0;
  m_type = kNone;
}

void CIncrementalDataBuffer::SetData(unsigned char* data, unsigned int size, EType type) {
  CleanBuffer();
  m_data = data;
  m_size = data ? size : 0;
  m_type = type == kObject ? kNone : type;
}

void CIncrementalDataBuffer::SetDataObject(CIncrementalMemDataObject* object) {
  CleanBuffer();
  m_object = object;
  m_size = kObjectSizeMarker;
  m_type = kObject;
}

bool CIncrementalDataBuffer::GetValue(bool& value) const {
  return GetBool(value);
}
bool CIncrementalDataBuffer::GetValue(int& value) const {
  return GetFixed(kInt32, &value, 4);
}
bool CIncrementalDataBuffer::GetValue(long long& value) const {
  return GetFixed(kInt64, &value, 8);
}
bool CIncrementalDataBuffer::GetValue(float& value) const {
  return GetFixed(kFloat32, &value, 4);
}
bool CIncrementalDataBuffer::GetValue(double& value) const {
  return GetFixed(kFloat64, &value, 8);
}
bool CIncrementalDataBuffer::GetValue(char*& value) const {
  return GetText(value);
}
bool CIncrementalDataBuffer::GetValue(unsigned char*& data, unsigned long& size) const {
  return GetBytes(data, size);
}
bool CIncrementalDataBuffer::GetValue(unsigned char*& data, int& size) const {
  return GetBytes(data, size);
}
bool CIncrementalDataBuffer::GetBinaryValue(unsigned char* buffer, unsigned long& size) const {
  return GetBinary(buffer, size);
}

bool CIncrementalDataBuffer::GetValue(IDeSerialize& object) const {
  if (m_type != kObject || !m_object) return false;
  return object.DeSerializeFrom(*m_object);
}

bool CIncrementalDataBuffer::SetValue(bool const& value) {
  return SetBool(value);
}
bool CIncrementalDataBuffer::SetValue(int const& value) {
  return SetFixed(kInt32, &value, 4);
}
bool CIncrementalDataBuffer::SetValue(long long const& value) {
  return SetFixed(kInt64, &value, 8);
}
bool CIncrementalDataBuffer::SetValue(float const& value) {
  return SetFixed(kFloat32, &value, 4);
}
bool CIncrementalDataBuffer::SetValue(double const& value) {
  return SetFixed(kFloat64, &value, 8);
}
bool CIncrementalDataBuffer::SetValue(char const* value) {
  return SetText(value);
}
bool CIncrementalDataBuffer::SetValue(unsigned char const* data, unsigned long size) {
  return SetBytes(data, size);
}

bool CIncrementalDataBuffer::SetValue(ISerialize const& object, CIncrementalDataBuffer const* previous,
                                      bool& same) {
  CIncrementalMemDataObject* previousObject = previous ? previous->GetDataObject() : nullptr;
  auto* nested = new CIncrementalMemDataObject(previousObject, false, m_metadata);
  SetDataObject(nested);
  bool const written = object.SerializeTo(*nested);
  same = nested->IsSameAsPrevious();
  return written;
}

bool CIncrementalDataBuffer::Equals(bool const& value) const {
  return EqualsBool(value);
}
bool CIncrementalDataBuffer::Equals(int const& value) const {
  return EqualsFixed(kInt32, &value, 4);
}
bool CIncrementalDataBuffer::Equals(long long const& value) const {
  return EqualsFixed(kInt64, &value, 8);
}
// Snapshots share a value only when it is the same value: reals compare by
// their bits, so that a change to or from NaN, or between 0.0 and -0.0, is a
// change.
bool CIncrementalDataBuffer::Equals(float const& value) const {
  return EqualsFixed(kFloat32, &value, 4);
}
bool CIncrementalDataBuffer::Equals(double const& value) const {
  return EqualsFixed(kFloat64, &value, 8);
}
bool CIncrementalDataBuffer::Equals(char const* value) const {
  return EqualsText(value);
}
bool CIncrementalDataBuffer::Equals(unsigned char const* data, unsigned long size) const {
  return EqualsBytes(data, size);
}

bool CIncrementalDataBuffer::Equals(CIncrementalDataBuffer const& other) const {
  if (m_size != other.m_size || m_type != other.m_type) return false;
  if (m_type == kObject) return m_object == other.m_object;
  if (!m_data || !other.m_data) return !m_data && !other.m_data;
  return std::memcmp(m_data, other.m_data, m_size) == 0;
}

}  // namespace Omber::Serialization
