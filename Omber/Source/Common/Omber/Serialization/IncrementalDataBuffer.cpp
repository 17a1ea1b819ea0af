/*
 * Holds one snapshot value, either as a byte block in data_ or as an owned nested snapshot in
 * object_, with type_ telling which. SetData and SetDataObject both start with CleanBuffer, so the
 * old content is gone before the new is taken. Writing an object creates a nested snapshot and
 * lets the object serialise itself into it; reading hands that snapshot back to the object.
 */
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
    : TTypedValueBuffer(size), metadata_(metadata) {}

CIncrementalDataBuffer::CIncrementalDataBuffer(CIncrementalDataBuffer const& other)
    : TTypedValueBuffer(), metadata_(other.metadata_) {
  // A copy of an Object buffer gets size 0 instead of the marker, so Equals finds it different
  // from a buffer that owns a nested snapshot.
  size_ = other.type_ == kObject ? 0 : other.size_;
  type_ = other.type_;
  if (type_ != kObject) data_ = CopyBlock(other.data_, other.size_);
}

CIncrementalDataBuffer::~CIncrementalDataBuffer() {
  CleanBuffer();
}

void CIncrementalDataBuffer::CleanBuffer() {
  delete[] data_;
  data_ = nullptr;
  delete object_;
  object_ = nullptr;
  size_ = 0;
  type_ = kNone;
}

// The block must not be the one already held, because CleanBuffer frees that first. A null block
// gives size 0 whatever size was passed.
void CIncrementalDataBuffer::SetData(unsigned char* data, unsigned int size, EType type) {
  CleanBuffer();
  data_ = data;
  size_ = data ? size : 0;
  type_ = type == kObject ? kNone : type;
}

void CIncrementalDataBuffer::SetDataObject(CIncrementalMemDataObject* object) {
  CleanBuffer();
  object_ = object;
  size_ = kObjectSizeMarker;
  type_ = kObject;
}

bool CIncrementalDataBuffer::GetValue(IDeSerialize& object) const {
  if (type_ != kObject || !object_) return false;
  return object.DeSerializeFrom(*object_);
}

bool CIncrementalDataBuffer::SetValue(ISerialize const& object, CIncrementalDataBuffer const* previous,
                                      bool& same) {
  CIncrementalMemDataObject* previousObject = previous ? previous->GetDataObject() : nullptr;
  auto* nested = new CIncrementalMemDataObject(previousObject, false, metadata_);
  // The buffer owns the nested snapshot before the object writes into it, so a failed SerializeTo
  // leaves nothing for the caller to free.
  SetDataObject(nested);
  bool const written = object.SerializeTo(*nested);
  same = nested->IsSameAsPrevious();
  return written;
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

bool CIncrementalDataBuffer::Equals(CIncrementalDataBuffer const& other) const {
  if (size_ != other.size_ || type_ != other.type_) return false;
  // Nested snapshots compare by identity: two with equal contents still differ here.
  if (type_ == kObject) return object_ == other.object_;
  if (!data_ || !other.data_) return !data_ && !other.data_;
  return std::memcmp(data_, other.data_, size_) == 0;
}

}  // namespace Omber::Serialization
