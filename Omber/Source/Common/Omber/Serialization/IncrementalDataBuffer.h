// CIncrementalDataBuffer: one typed value of an undo snapshot, like CDataBuffer
// but without streams; a nested object is itself a snapshot
// (CIncrementalMemDataObject) that shares its unchanged values with the nested
// snapshot of the previous state.
//
// The reads, plain writes and comparisons follow CDataBuffer exactly. Buffers
// are shared between snapshots through reference-counted holders; a buffer
// itself holds no count. One thread at a time; not real-time safe.
#pragma once

#include <Omber/Serialization/DataStream.h>
#include <Omber/Serialization/TypedValueBuffer.h>

namespace Omber::Serialization {

class CIncrementalMemDataObject;

class CIncrementalDataBuffer : public TTypedValueBuffer<CIncrementalDataBuffer> {
 public:
  // The value types (EType, kNone ... kInt64) are TTypedValueBuffer's.

  explicit CIncrementalDataBuffer(unsigned int size = 0,
                                  Containers::IConstNamedAttributes const* metadata = nullptr);
  // Copies the value; a copy of an Object buffer holds no nested snapshot (each
  // nested snapshot has exactly one owning buffer).
  CIncrementalDataBuffer(CIncrementalDataBuffer const& other);
  CIncrementalDataBuffer& operator=(CIncrementalDataBuffer const&) = delete;
  virtual ~CIncrementalDataBuffer();

  // Plain values: TTypedValueBuffer's (GetBinaryValue too).
  using TTypedValueBuffer::GetValue;
  // The object reads itself from the nested snapshot.
  virtual bool GetValue(IDeSerialize& object) const;

  // Plain values: TTypedValueBuffer's.
  using TTypedValueBuffer::SetValue;
  // Writes the object into a new nested snapshot whose previous is the nested
  // snapshot of `previous` (when that is an Object buffer with one); `same`
  // receives whether the nested snapshot equals its previous. The result is the
  // object's SerializeTo result.
  virtual bool SetValue(ISerialize const& object, CIncrementalDataBuffer const* previous, bool& same);

  // Plain values other than reals: TTypedValueBuffer's.
  using TTypedValueBuffer::Equals;
  // Reals compare by their bits (NaN equals only the same NaN, -0.0 differs
  // from 0.0): equality here decides whether a snapshot records a change.
  virtual bool Equals(float const& value) const;
  virtual bool Equals(double const& value) const;
  // Equal size, type and bytes (two buffers without data are equal).
  virtual bool Equals(CIncrementalDataBuffer const& other) const;

  unsigned int GetSize() const { return size_; }
  unsigned char const* GetBuffer() const { return data_; }
  EType GetType() const { return type_; }
  // Adopts a new[] block as it is (not for Object).
  void SetData(unsigned char* data, unsigned int size, EType type);
  // Adopts a nested snapshot; the buffer becomes an Object owning it.
  void SetDataObject(CIncrementalMemDataObject* object);
  // The nested snapshot of an Object buffer, else null.
  CIncrementalMemDataObject* GetDataObject() const { return type_ == kObject ? object_ : nullptr; }
  // Releases the content (type None, size 0).
  void CleanBuffer();

 private:
  friend class TTypedValueBuffer<CIncrementalDataBuffer>;

  void ReleaseContent() { CleanBuffer(); }

  CIncrementalMemDataObject* object_ = nullptr;
  Containers::IConstNamedAttributes const* metadata_;
};

}  // namespace Omber::Serialization
