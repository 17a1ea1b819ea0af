// CDataBuffer keeps one typed value by itself: a bool, a 32- or 64-bit integer,
// a 32- or 64-bit float, a string, a byte block or a nested attribute set (an
// in-memory data object). It is the value of every attribute of CMemDataObject,
// the framework's read-write value holder, and a typed object registered in the
// object factory registry under its type id.
//
// Three stored forms: the stream form ("type" plus "value"), the bare-value
// form written under a caller's name (WriteValueTo), and the byte form
// (ComputeContentSize, WriteContentToBytes, ReadContentFromBytes).
//
// Threads: one thread at a time; not real-time safe (values are allocated).
#pragma once

#include <Omber/Runtime/TypeInfo.h>
#include <Omber/Serialization/DataHolder.h>
#include <Omber/Serialization/TypedValueBuffer.h>

namespace Omber::Serialization {

class CMemDataObject;

class CDataBuffer : public virtual IReadWriteDataHolder,
                    public virtual ITypeSerializable,
                    public TTypedValueBuffer<CDataBuffer> {
 public:
  // The value types (EType, kNone ... kInt64) are TTypedValueBuffer's; their
  // numbers are those of the byte form.

  // Type None. A non-zero size allocates a block of that many bytes, which the
  // caller then fills through GetBuffer. The metadata is not owned; nested
  // objects made by the buffer get it too.
  explicit CDataBuffer(unsigned int size = 0, Containers::IConstNamedAttributes const* metadata = nullptr);
  // Source and copy never share a block or a nested object.
  CDataBuffer(CDataBuffer const& other);
  CDataBuffer& operator=(CDataBuffer const&) = delete;
  ~CDataBuffer() override;

  // IReadDataHolder. Fixed-size kinds succeed only when type and size match
  // exactly and a value exists; strings and blocks come back as new[] copies.
  bool IsIncremental() const override;
  // Plain values: TTypedValueBuffer's.
  bool GetValue(bool& value) const override { return TTypedValueBuffer::GetValue(value); }
  bool GetValue(int& value) const override { return TTypedValueBuffer::GetValue(value); }
  bool GetValue(long long& value) const override { return TTypedValueBuffer::GetValue(value); }
  bool GetValue(float& value) const override { return TTypedValueBuffer::GetValue(value); }
  bool GetValue(double& value) const override { return TTypedValueBuffer::GetValue(value); }
  bool GetValue(char*& value) const override { return TTypedValueBuffer::GetValue(value); }
  bool GetValue(unsigned char*& data, int& size) override { return TTypedValueBuffer::GetValue(data, size); }
  bool GetValue(unsigned char*& data, unsigned long& size) override {
    return TTypedValueBuffer::GetValue(data, size);
  }
  // The object reads itself from the nested in-memory object.
  bool GetValue(IDeSerialize& object) const override;
  Containers::IConstNamedAttributes const* GetReadMetadata() const override;

  // GetBinaryValue: TTypedValueBuffer's.

  // IWriteDataHolder. A nested object is written into a freshly emptied
  // in-memory object, so no attribute of an earlier value survives; the result
  // is the object's own SerializeTo result.
  // Plain values: TTypedValueBuffer's.
  bool SetValue(bool const& value) override { return TTypedValueBuffer::SetValue(value); }
  bool SetValue(int const& value) override { return TTypedValueBuffer::SetValue(value); }
  bool SetValue(long long const& value) override { return TTypedValueBuffer::SetValue(value); }
  bool SetValue(float const& value) override { return TTypedValueBuffer::SetValue(value); }
  bool SetValue(double const& value) override { return TTypedValueBuffer::SetValue(value); }
  bool SetValue(char const* value) override { return TTypedValueBuffer::SetValue(value); }
  bool SetValue(unsigned char const* data, unsigned long size) override {
    return TTypedValueBuffer::SetValue(data, size);
  }
  bool SetValue(ISerialize const& object) override;

  // False unless the type (and, for fixed sizes, the size) matches; a null
  // string or block equals a buffer without data (TTypedValueBuffer's).
  using TTypedValueBuffer::Equals;
  // Floats are equal when neither is less than the other.
  virtual bool Equals(float const& value) const;
  virtual bool Equals(double const& value) const;

  // Stream form: "type" (the type's name) and "value" (an Object without
  // nested object writes an empty one, so that it reads back).
  bool SerializeTo(IWriteDataStream& stream) const override;
  // Reads the stream form. On failure the buffer keeps its previous value. In
  // an incremental stream a missing "type" keeps the current type and a
  // missing "value" keeps the current value.
  bool DeSerializeFrom(IReadDataStream const& stream) override;
  char const* GetType() const override;

  // Bare-value form: the value under the caller's name with the stream's own
  // typed write, without "type". False for None and for a buffer without a
  // value (a Bytes buffer without data writes an empty block).
  virtual bool WriteValueTo(IWriteDataStream& stream, char const* name) const;

  // Byte form (little-endian): the type byte; then, for every type but Object,
  // the length N (4 bytes), 4 zero bytes and the N value bytes; for Object the
  // nested object's byte form (an empty object's when there is none, so that
  // the form reads back wherever it stands).
  unsigned long ComputeContentSize() const;
  // Writes ComputeContentSize() bytes at bytes; size receives the count written.
  // `depth` counts the objects that hold this buffer's object; nested objects
  // below kMaxNestedObjectsDepth fail, as the reader would refuse them.
  bool WriteContentToBytes(unsigned char* bytes, unsigned long& size, int depth = 0) const;
  // size: in, the bytes available; out, the bytes consumed (0 on failure).
  // Never reads past the available bytes; a failed read leaves the buffer as
  // it was. Nesting below kMaxNestedObjectsDepth fails (depth as above). A
  // lone Object type byte at the very end reads as an Object without nested
  // object.
  bool ReadContentFromBytes(unsigned char const* bytes, unsigned long& size, int depth = 0);

  EType GetValueType() const { return type_; }
  unsigned int GetSize() const { return size_; }
  unsigned char* GetBuffer() { return data_; }
  unsigned char const* GetBuffer() const { return data_; }
  CMemDataObject* GetDataObject() const { return object_; }

  // The stream-form name of a type ("None" ... "Int64"), null when out of range.
  static char const* GetTypeName(int type);
  // The type of a stream-form name, or -1.
  static int FindTypeName(char const* name);

 private:
  friend class TTypedValueBuffer<CDataBuffer>;

  void ReleaseContent();

  bool incremental_ = false;
  CMemDataObject* object_ = nullptr;
  Containers::IConstNamedAttributes const* metadata_ = nullptr;
};

// Writes the content of an in-memory object (not owned) into a stream; false
// when it holds no object.
class CMemDataObjectWriter : public virtual ISerialize {
 public:
  explicit CMemDataObjectWriter(CMemDataObject const* object) : object_(object) {}
  bool SerializeTo(IWriteDataStream& stream) const override;

 private:
  CMemDataObject const* object_;
};

}  // namespace Omber::Serialization

// Name "Serialization::CDataBuffer", id "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}"; the
// buffer's factory is registered under that id as type and interface id.
OMBER_DECLARE_TYPE_INFO(Omber::Serialization::CDataBuffer);
