// TTypedValueBuffer: the typed value store shared by CDataBuffer and
// CIncrementalDataBuffer: a type, a size and a new[] block holding the value's
// bytes (a fixed-size number as it is in memory, a string with its
// terminating zero, a byte block as given). An Object value keeps no block;
// TDerived owns its nested object.
//
// TDerived provides ReleaseContent(), which frees the block and the nested
// object and leaves the type None and the size 0; a write of another type or
// size calls it before storing the new value.
//
// The operations are those of the buffers' GetValue, SetValue, Equals and
// GetBinaryValue, which call them; see DataBuffer.h for their rules. One
// thread at a time; not real-time safe (values are allocated).
#pragma once

#include <cstring>

namespace Omber::Serialization {

template <class TDerived>
class TTypedValueBuffer {
 public:
  // Value types; the numbers are those of CDataBuffer's byte form.
  enum EType {
    kNone = 0,
    kObject = 1,
    kBool = 2,
    kInt32 = 3,
    kFloat32 = 4,
    kFloat64 = 5,
    kString = 6,
    kBytes = 7,
    kInt64 = 8,
  };

 protected:
  // Type None; a non-zero size allocates a block of that many bytes.
  explicit TTypedValueBuffer(unsigned int size = 0) : m_size(size) {
    if (size != 0) m_data = new unsigned char[size];
  }
  TTypedValueBuffer(TTypedValueBuffer const&) = delete;
  TTypedValueBuffer& operator=(TTypedValueBuffer const&) = delete;
  ~TTypedValueBuffer() = default;

  // A new[] copy of a block; null for a null or empty block.
  static unsigned char* CopyBlock(unsigned char const* data, unsigned long size) {
    if (!data || size == 0) return nullptr;
    auto* copy = new unsigned char[size];
    std::memcpy(copy, data, size);
    return copy;
  }

  bool GetFixed(EType type, void* value, unsigned int size) const {
    if (m_type != type || m_size != size || !m_data) return false;
    std::memcpy(value, m_data, size);
    return true;
  }

  bool SetFixed(EType type, void const* value, unsigned int size) {
    if (m_type != type || m_size != size || !m_data) {
      Self().ReleaseContent();
      m_data = new unsigned char[size];
      m_size = size;
    }
    std::memcpy(m_data, value, size);
    m_type = type;
    return true;
  }

  bool EqualsFixed(EType type, void const* value, unsigned int size) const {
    return m_type == type && m_size == size && m_data && std::memcmp(m_data, value, size) == 0;
  }

  // A bool is stored as one byte, 1 or 0.
  bool GetBool(bool& value) const {
    unsigned char byte = 0;
    if (!GetFixed(kBool, &byte, 1)) return false;
    value = byte != 0;
    return true;
  }
  bool SetBool(bool value) {
    unsigned char const byte = value ? 1 : 0;
    return SetFixed(kBool, &byte, 1);
  }
  bool EqualsBool(bool value) const {
    bool stored = false;
    return GetBool(stored) && stored == value;
  }

  // Floats are equal when neither is less than the other.
  template <class TReal>
  bool EqualsReal(EType type, TReal value) const {
    TReal stored = 0;
    return GetFixed(type, &stored, sizeof(TReal)) && !(stored < value) && !(value < stored);
  }

  bool GetText(char*& value) const {
    if (m_type != kString) return false;
    // A String block always ends with its terminating zero (the byte-form
    // reader refuses one that does not), so the copy is a valid C string.
    value = reinterpret_cast<char*>(CopyBlock(m_data, m_size));
    return true;
  }
  bool SetText(char const* value) {
    // The new text is copied before the old content goes, so a value that
    // points into this buffer's own string stays valid.
    unsigned long const size = value ? std::strlen(value) + 1 : 0;
    unsigned char* copy = CopyBlock(reinterpret_cast<unsigned char const*>(value), size);
    Self().ReleaseContent();
    m_data = copy;
    m_size = static_cast<unsigned int>(size);
    m_type = kString;
    return true;
  }
  // A null text equals a String buffer without data.
  bool EqualsText(char const* value) const {
    if (m_type != kString) return false;
    if (!value || !m_data) return !value && !m_data;
    return std::strcmp(reinterpret_cast<char const*>(m_data), value) == 0;
  }

  bool GetBytes(unsigned char*& data, unsigned long& size) const {
    if (m_type != kBytes) return false;
    data = CopyBlock(m_data, m_size);
    size = data ? m_size : 0;
    return true;
  }
  bool GetBytes(unsigned char*& data, int& size) const {
    unsigned long length = 0;
    if (!GetBytes(data, length)) return false;
    size = static_cast<int>(length);
    return true;
  }
  // Copies a Bytes value into the caller's buffer (see
  // IReadDataStream::ReadBinaryAttribute for the size rules).
  bool GetBinary(unsigned char* buffer, unsigned long& size) const {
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
  bool SetBytes(unsigned char const* data, unsigned long size) {
    if (!data) size = 0;
    if (m_type == kBytes && m_size == size && m_data) {
      std::memmove(m_data, data, size);
    } else {
      unsigned char* copy = CopyBlock(data, size);
      Self().ReleaseContent();
      m_data = copy;
      m_size = copy ? static_cast<unsigned int>(size) : 0;
    }
    m_type = kBytes;
    return true;
  }
  // A null block equals a Bytes buffer without data.
  bool EqualsBytes(unsigned char const* data, unsigned long size) const {
    if (m_type != kBytes) return false;
    if (!data || !m_data) return !data && !m_data;
    return m_size == size && std::memcmp(m_data, data, size) == 0;
  }

  unsigned int m_size = 0;
  EType m_type = kNone;
  unsigned char* m_data = nullptr;

 private:
  TDerived& Self() { return static_cast<TDerived&>(*this); }
};

}  // namespace Omber::Serialization
