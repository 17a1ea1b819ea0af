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

  // The reads of a plain value that both buffers offer as their GetValue:
  // each succeeds only when the type (and for fixed sizes the size) matches
  // and a value exists; texts and blocks come back as new[] copies.
  bool GetValue(bool& value) const { return GetBool(value); }
  bool GetValue(int& value) const { return GetFixed(kInt32, &value, 4); }
  bool GetValue(long long& value) const { return GetFixed(kInt64, &value, 8); }
  bool GetValue(float& value) const { return GetFixed(kFloat32, &value, 4); }
  bool GetValue(double& value) const { return GetFixed(kFloat64, &value, 8); }
  bool GetValue(char*& value) const { return GetText(value); }
  bool GetValue(unsigned char*& data, int& size) const { return GetBytes(data, size); }
  bool GetValue(unsigned char*& data, unsigned long& size) const { return GetBytes(data, size); }
  // Copies a Bytes value into the caller's buffer (see
  // IReadDataStream::ReadBinaryAttribute for the size rules).
  bool GetBinaryValue(unsigned char* buffer, unsigned long& size) const { return GetBinary(buffer, size); }

  // The comparisons both buffers share (reals are each buffer's own): false
  // unless the type (and for fixed sizes the size) matches; a null text or
  // block equals a buffer without data.
  bool Equals(bool const& value) const { return EqualsBool(value); }
  bool Equals(int const& value) const { return EqualsFixed(kInt32, &value, 4); }
  bool Equals(long long const& value) const { return EqualsFixed(kInt64, &value, 8); }
  bool Equals(char const* value) const { return EqualsText(value); }
  bool Equals(unsigned char const* data, unsigned long size) const { return EqualsBytes(data, size); }

  // The writes of a plain value that both buffers offer as their SetValue:
  // each stores the value with its type (see DataBuffer.h for the rules).
  bool SetValue(bool const& value) { return SetBool(value); }
  bool SetValue(int const& value) { return SetFixed(kInt32, &value, 4); }
  bool SetValue(long long const& value) { return SetFixed(kInt64, &value, 8); }
  bool SetValue(float const& value) { return SetFixed(kFloat32, &value, 4); }
  bool SetValue(double const& value) { return SetFixed(kFloat64, &value, 8); }
  bool SetValue(char const* value) { return SetText(value); }
  bool SetValue(unsigned char const* data, unsigned long size) { return SetBytes(data, size); }

 protected:
  // Type None; a non-zero size allocates a block of that many bytes.
  explicit TTypedValueBuffer(unsigned int size = 0) : size_(size) {
    if (size != 0) data_ = new unsigned char[size];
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
    if (type_ != type || size_ != size || !data_) return false;
    std::memcpy(value, data_, size);
    return true;
  }

  bool SetFixed(EType type, void const* value, unsigned int size) {
    if (type_ != type || size_ != size || !data_) {
      Self().ReleaseContent();
      data_ = new unsigned char[size];
      size_ = size;
    }
    std::memcpy(data_, value, size);
    type_ = type;
    return true;
  }

  bool EqualsFixed(EType type, void const* value, unsigned int size) const {
    return type_ == type && size_ == size && data_ && std::memcmp(data_, value, size) == 0;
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
    if (type_ != kString) return false;
    // A String block always ends with its terminating zero (the byte-form
    // reader refuses one that does not), so the copy is a valid C string.
    value = reinterpret_cast<char*>(CopyBlock(data_, size_));
    return true;
  }
  bool SetText(char const* value) {
    // The new text is copied before the old content goes, so a value that
    // points into this buffer's own string stays valid.
    unsigned long const size = value ? std::strlen(value) + 1 : 0;
    unsigned char* copy = CopyBlock(reinterpret_cast<unsigned char const*>(value), size);
    Self().ReleaseContent();
    data_ = copy;
    size_ = static_cast<unsigned int>(size);
    type_ = kString;
    return true;
  }
  // A null text equals a String buffer without data.
  bool EqualsText(char const* value) const {
    if (type_ != kString) return false;
    if (!value || !data_) return !value && !data_;
    return std::strcmp(reinterpret_cast<char const*>(data_), value) == 0;
  }

  bool GetBytes(unsigned char*& data, unsigned long& size) const {
    if (type_ != kBytes) return false;
    data = CopyBlock(data_, size_);
    size = data ? size_ : 0;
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
    if (type_ != kBytes) return false;
    if (!data_) {
      size = 0;
      return true;
    }
    if (!buffer) {
      size = size_;
      return true;
    }
    if (size_ > size) {
      size = size_;
      return false;
    }
    std::memcpy(buffer, data_, size_);
    size = size_;
    return true;
  }
  bool SetBytes(unsigned char const* data, unsigned long size) {
    if (!data) size = 0;
    if (type_ == kBytes && size_ == size && data_) {
      std::memmove(data_, data, size);
    } else {
      unsigned char* copy = CopyBlock(data, size);
      Self().ReleaseContent();
      data_ = copy;
      size_ = copy ? static_cast<unsigned int>(size) : 0;
    }
    type_ = kBytes;
    return true;
  }
  // A null block equals a Bytes buffer without data.
  bool EqualsBytes(unsigned char const* data, unsigned long size) const {
    if (type_ != kBytes) return false;
    if (!data || !data_) return !data && !data_;
    return size_ == size && std::memcmp(data_, data, size) == 0;
  }

  unsigned int size_ = 0;
  EType type_ = kNone;
  unsigned char* data_ = nullptr;

 private:
  TDerived& Self() { return static_cast<TDerived&>(*this); }
};

}  // namespace Omber::Serialization
