// CMemDataObject: a read-write data stream kept in memory, a set of named
// attributes each held by a typed value buffer (CDataBuffer), nested objects
// included.
//
// It takes snapshots of objects, copies itself into any other stream with its
// value types kept (WriteContentTo), stores itself in any stream as a plain
// object ("ids" and "data", SerializeTo/DeSerializeFrom) and turns itself into
// a compact byte form (magic "OmMm", an internal form that nothing stores).
//
// Attribute names are unique, non-empty and compared bytewise; iteration
// follows the hash map, neither insertion order nor sorted.
//
// Threads: one thread at a time. Not real-time safe: every write allocates.
#pragma once

#include <Omber/CoreUtilities/CharHashMap.h>
#include <Omber/Serialization/BufferReadDataStream.h>
#include <Omber/Serialization/DataBuffer.h>
#include <Omber/Serialization/ValueWriteDataStream.h>

#include <vector>

namespace Omber::Serialization {

class CMemDataObject : public virtual IReadWriteDataStream,
                       public TBufferReadDataStream<CMemDataObject>,
                       public TValueWriteDataStream<CMemDataObject>,
                       public virtual ISerializable {
 public:
  // Empty. The metadata is not owned; the buffers made by writes get it.
  explicit CMemDataObject(Containers::IConstNamedAttributes const* metadata = nullptr);
  // Copies every attribute that holds a value (nested objects deeply); the
  // copied buffers get this object's metadata.
  CMemDataObject(CMemDataObject const& other);
  // Empties this object, then copies as the copy constructor does.
  CMemDataObject& operator=(CMemDataObject const& other);
  ~CMemDataObject() override;

  // IReadDataStream: each read finds the attribute's buffer and returns its
  // GetValue of the same kind (TBufferReadDataStream); a missing attribute or
  // another type gives false and leaves the output untouched.
  bool IsIncremental() const override;
  Containers::IConstNamedAttributes const* GetReadMetadata() const override;

  virtual bool HasAttribute(char const* name) const;

  // IWriteDataStream: replaces the attribute of that name by a new buffer
  // holding the value. A null or empty name stores nothing and gives false. A
  // nested object writes itself into the new buffer's own in-memory object;
  // the result is its SerializeTo result.
  using TValueWriteDataStream::WriteAttribute;
  bool WriteAttribute(char const* name, unsigned char const* data, unsigned long size) override;
  bool WriteAttribute(char const* name, ISerialize const& object) override;
  Containers::IConstNamedAttributes const* GetWriteMetadata() const override;

  // Removes the attribute and destroys its buffer; always true.
  virtual bool DeleteAttribute(char const* name);
  // Destroys every buffer and frees every name.
  virtual void Empty();

  // Stream form: "ids" (the sorted names as a list with item name "id") and
  // "data" (each buffer's stream form under its name).
  bool SerializeTo(IWriteDataStream& stream) const override;
  // Reads the stream form. A full stream replaces the whole content; an
  // incremental one changes only the names and values it holds. On any
  // failure (a missing "ids" in a full stream, a value that does not read)
  // the object keeps its previous content and the result is false.
  bool DeSerializeFrom(IReadDataStream const& stream) override;

  // Writes every attribute into another stream with its own typed write
  // (no "type"); the AND of the writes (an attribute without a value is left
  // out and makes it false).
  bool WriteContentTo(IWriteDataStream& stream) const;

  // Byte form (little-endian): "OmMm", the attribute count (8 bytes), then per
  // attribute its name with a terminating zero and the buffer's byte form.
  unsigned long ComputeContentSizeInBytes() const;
  // Writes ComputeContentSizeInBytes() bytes; size receives the count written.
  // Stops at the first value that fails to write and returns false. `depth`
  // counts the objects that hold this one; an object nested below
  // kMaxNestedObjectsDepth fails to write, as it would fail to read.
  bool WriteContentToBytes(unsigned char* bytes, unsigned long& size, int depth = 0) const;
  // size: in, the bytes available; out, the bytes consumed (0 on failure).
  // Never reads past the available bytes. A wrong magic, an empty or
  // unterminated name, a value that does not read, fewer entries than the
  // header counts or objects nested below kMaxNestedObjectsDepth (depth as
  // above) give false and leave the object as it was.
  bool ReadContentFromBytes(unsigned char const* bytes, unsigned long& size, int depth = 0);

  int GetCount() const { return static_cast<int>(attributes_.size()); }
  // The buffer of an attribute, or null; owned by the object.
  CDataBuffer const* GetDataBuffer(char const* name) const;
  // Every name, sorted with CompareStrings; the pointers stay valid until the
  // object changes.
  std::vector<char const*> GetSortedNames() const;

  // Orders names by strcmp, a null name before any other.
  static bool CompareStrings(char const* a, char const* b);

  class CMemDataSerializer;
  class CMemDataDeSerializer;

 private:
  friend class TBufferReadDataStream<CMemDataObject>;
  friend class TValueWriteDataStream<CMemDataObject>;
  using Map = CoreUtilities::CharHashMap<CDataBuffer*>;

  CDataBuffer* Find(char const* name) const;
  CDataBuffer* FindValueBuffer(char const* name) const { return Find(name); }
  // Stores a new buffer under name (replacing any), or destroys it when the
  // name is null or empty; false in that case.
  bool Store(char const* name, CDataBuffer* buffer);
  // Stores a plain value in a new buffer under name.
  template <class T>
  bool WriteValue(char const* name, T const& value);
  void CopyFrom(CMemDataObject const& other);
  // Replaces the whole content by the given entries (the buffers are taken over).
  void Adopt(std::vector<std::pair<char const*, CDataBuffer*>> const& entries);

  bool incremental_ = false;
  Map attributes_;
  Containers::IConstNamedAttributes const* metadata_;
};

}  // namespace Omber::Serialization
