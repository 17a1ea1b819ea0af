#include <Omber/Serialization/IncrementalDataBuffer.h>

#include <Omber/Serialization/IncrementalMemDataObject.h>

#include <cstring>

namespace Omber::Serialization {

namespace {

// The size field of an Object buffer holds this marker instead of a byte count.
constexpr unsigned int kObjectSizeMarker = 0xFFFFFFFFu;

unsigned char* CopyBlock(unsigned char const* data, unsigned long size) {
  if (!data || size == 0) return nullptr;
  auto* copy = new unsigned char[size];
  std::memcpy(copy, data, size);
  return copy;
}

}  // namespace

CIncrementalDataBuffer::CIncrementalDataBuffer(unsigned int size,
                                               Containers::IConstNamedAttributes const* metadata)
    : m_size(size), m_metadata(metadata) {
  if (size != 0) m_data = new unsigned char[size];
}

CIncrementalDataBuffer::CIncrementalDataBuffer(CIncrementalDataBuffer const& other)
    : m_size(other.m_type == kObject ? 0 : other.m_size), m_type(other.m_type), m_metadata(other.m_metadata) {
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

bool CIncrementalDataBuffer::GetFixed(EType type, void* value, unsigned int size) const {
  if (m_type != type || m_size != size || !m_data) return false;
  std::memcpy(value, m_data, size);
  return true;
}

bool CIncrementalDataBuffer::GetValue(bool& value) const {
  unsigned char byte = 0;
  if (!GetFixed(kBool, &byte, 1)) return false;
  value = byte != 0;
  return true;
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
  if (m_type != kString) return false;
  value = reinterpret_cast<char*>(CopyBlock(m_data, m_size));
  return true;
}

bool CIncrementalDataBuffer::GetValue(unsigned char*& data, unsigned long& size) const {
  if (m_type != kBytes) return false;
  data = CopyBlock(m_data, m_size);
  size = data ? m_size : 0;
  return true;
}

bool CIncrementalDataBuffer::GetValue(unsigned char*& data, int& size) const {
  unsigned long length = 0;
  if (!GetValue(data, length)) return false;
  size = static_cast<int>(length);
  return true;
}

bool CIncrementalDataBuffer::GetBinaryValue(unsigned char* buffer, unsigned long& size) const {
  if (m_type != kBytes) return false;
  if (!m_data) {
    size = 0;
    return true;
  }
  if (!buffer) {
    size = m_size;
    return true;
  }
  if (m_size > size) {
    size = m_size;
    return false;
  }
  std::memcpy(buffer, m_data, m_size);
  size = m_size;
  return true;
}

bool CIncrementalDataBuffer::GetValue(IDeSerialize& object) const {
  if (m_type != kObject || !m_object) return false;
  return object.DeSerializeFrom(*m_object);
}

bool CIncrementalDataBuffer::SetFixed(EType type, void const* value, unsigned int size) {
  if (m_type != type || m_size != size || !m_data) {
    CleanBuffer();
    m_data = new unsigned char[size];
    m_size = size;
  }
  std::memcpy(m_data, value, size);
  m_type = type;
  return true;
}

bool CIncrementalDataBuffer::SetValue(bool const& value) {
  unsigned char byte = value ? 1 : 0;
  return SetFixed(kBool, &byte, 1);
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
  unsigned long const size = value ? std::strlen(value) + 1 : 0;
  unsigned char* copy = CopyBlock(reinterpret_cast<unsigned char const*>(value), size);
  CleanBuffer();
  m_data = copy;
  m_size = static_cast<unsigned int>(size);
  m_type = kString;
  return true;
}

bool CIncrementalDataBuffer::SetValue(unsigned char const* data, unsigned long size) {
  if (!data) size = 0;
  if (m_type == kBytes && m_size == size && m_data) {
    std::memmove(m_data, data, size);
  } else {
    unsigned char* copy = CopyBlock(data, size);
    CleanBuffer();
    m_data = copy;
    m_size = copy ? static_cast<unsigned int>(size) : 0;
  }
  m_type = kBytes;
  return true;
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
  bool stored = false;
  return GetValue(stored) && stored == value;
}
bool CIncrementalDataBuffer::Equals(int const& value) const {
  int stored = 0;
  return GetValue(stored) && stored == value;
}
bool CIncrementalDataBuffer::Equals(long long const& value) const {
  long long stored = 0;
  return GetValue(stored) && stored == value;
}
bool CIncrementalDataBuffer::Equals(float const& value) const {
  float stored = 0;
  return GetValue(stored) && !(stored < value) && !(value < stored);
}
bool CIncrementalDataBuffer::Equals(double const& value) const {
  double stored = 0;
  return GetValue(stored) && !(stored < value) && !(value < stored);
}

bool CIncrementalDataBuffer::Equals(char const* value) const {
  if (m_type != kString) return false;
  if (!value || !m_data) return !value && !m_data;
  return std::strcmp(reinterpret_cast<char const*>(m_data), value) == 0;
}

bool CIncrementalDataBuffer::Equals(unsigned char const* data, unsigned long size) const {
  if (m_type != kBytes) return false;
  if (!data || !m_data) return !data && !m_data;
  return m_size == size && std::memcmp(m_data, data, size) == 0;
}

bool CIncrementalDataBuffer::Equals(CIncrementalDataBuffer const& other) const {
  if (m_size != other.m_size || m_type != other.m_type) return false;
  if (m_type == kObject) return m_object == other.m_object;
  if (!m_data || !other.m_data) return !m_data && !other.m_data;
  return std::memcmp(m_data, other.m_data, m_size) == 0;
}

}  // namespace Omber::Serialization
