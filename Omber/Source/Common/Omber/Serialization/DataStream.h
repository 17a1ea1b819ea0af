// Typed named-attribute streams: the one way objects of the framework persist.
//
// An object writes itself as typed, named attributes into an IWriteDataStream
// and reads itself back from an IReadDataStream. An object kept by another one
// is written as a nested attribute, which is a stream of its own. The in-memory,
// incremental and XML data objects implement these interfaces, so one object's
// writing and reading code serves every stored form.
//
// Ownership: a string or byte block returned by a read is a new[] copy that the
// caller frees with delete[]. Names and values passed to writes stay the
// caller's; the stream copies what it keeps.
//
// Threads: a stream is used by one thread at a time; nothing here is real-time
// safe (reads and writes allocate).
#pragma once

namespace Omber::Containers {
class IConstNamedAttributes;
}

namespace Omber::Serialization {

class IDeSerialize;
class ISerialize;

// The deepest nesting of objects below a stored form's top level that the
// XML data objects and the in-memory object's byte form write and read. A
// deeper write fails instead of producing a form its reader refuses, and a
// deeper stored form fails to read instead of exhausting the stack.
constexpr int kMaxNestedObjectsDepth = 64;

// The deepest nesting one stored value (a curve, a surface) may take, so that
// the state, preset or model file around it keeps 16 levels for itself and
// the whole reads back (StoredDepth.h measures a value).
constexpr int kMaxStoredValueDepth = kMaxNestedObjectsDepth - 16;

// A stream that attributes are read from.
//
// Every ReadAttribute returns true when the attribute exists and was read into
// the output; on false the output is left as each implementation documents
// (the framework's streams leave it untouched).
class IReadDataStream {
 public:
  // True when the stream holds only what changed since an earlier snapshot:
  // readers then treat a missing attribute as unchanged, never as an error.
  virtual bool IsIncremental() const = 0;
  virtual bool ReadAttribute(char const* name, bool& value) const = 0;
  virtual bool ReadAttribute(char const* name, int& value) const = 0;
  virtual bool ReadAttribute(char const* name, long long& value) const = 0;
  virtual bool ReadAttribute(char const* name, float& value) const = 0;
  virtual bool ReadAttribute(char const* name, double& value) const = 0;
  // A new[] copy for the caller; a stored empty value may come back as null.
  virtual bool ReadAttribute(char const* name, char*& value) const = 0;
  // A new[] copy of the block and its length (null and 0 for an empty block).
  virtual bool ReadAttribute(char const* name, unsigned char*& data, int& size) const = 0;
  virtual bool ReadAttribute(char const* name, unsigned char*& data, unsigned long& size) const = 0;
  // Finds the nested attribute and lets the object read itself from it; the
  // result is the object's result (false when the attribute is absent).
  virtual bool ReadAttribute(char const* name, IDeSerialize& object) const = 0;
  // Copies a byte block into the caller's buffer. On entry size is the
  // buffer's capacity, on return the stored length. A null buffer only asks
  // for the length. A block longer than the capacity is not copied: false,
  // with size set to the length needed.
  virtual bool ReadBinaryAttribute(char const* name, unsigned char* buffer, unsigned long& size) const = 0;
  // What the stream is for (key "ApplicativeContext": "Undo", "Preset"), or null.
  virtual Containers::IConstNamedAttributes const* GetReadMetadata() const = 0;
  virtual ~IReadDataStream() = default;
};

// A stream that attributes are written to. Every WriteAttribute adds the
// attribute or replaces the value of the attribute of the same name, and
// returns true on success.
class IWriteDataStream {
 public:
  virtual bool WriteAttribute(char const* name, bool const& value) = 0;
  virtual bool WriteAttribute(char const* name, int const& value) = 0;
  virtual bool WriteAttribute(char const* name, long long const& value) = 0;
  virtual bool WriteAttribute(char const* name, float const& value) = 0;
  virtual bool WriteAttribute(char const* name, double const& value) = 0;
  virtual bool WriteAttribute(char const* name, char const* value) = 0;
  virtual bool WriteAttribute(char const* name, unsigned char const* data, unsigned long size) = 0;
  // Opens a nested attribute and lets the object write itself into it.
  virtual bool WriteAttribute(char const* name, ISerialize const& object) = 0;
  virtual Containers::IConstNamedAttributes const* GetWriteMetadata() const = 0;
  virtual ~IWriteDataStream() = default;
};

class IReadWriteDataStream : public virtual IReadDataStream, public virtual IWriteDataStream {};

// An object that writes itself into a stream; true on success.
class ISerialize {
 public:
  virtual bool SerializeTo(IWriteDataStream& stream) const = 0;
  virtual ~ISerialize() = default;
};

// An object that reads itself from a stream; true on success.
class IDeSerialize {
 public:
  virtual bool DeSerializeFrom(IReadDataStream const& stream) = 0;
  virtual ~IDeSerialize() = default;
};

class ISerializable : public virtual ISerialize, public virtual IDeSerialize {};

// A serialisable object of a registered class: GetType is the type id under
// which the object factory registry builds it, so that a stored typed object
// can be rebuilt from it.
class ITypeSerializable : public virtual ISerializable {
 public:
  virtual char const* GetType() const = 0;
};

}  // namespace Omber::Serialization
