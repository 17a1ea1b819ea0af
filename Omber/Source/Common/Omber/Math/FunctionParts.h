#pragma once
// Writing and reading the function-valued attributes of function objects made of other function
// objects (compositions, combinations, proxies, conditionals, swept curves). A part is stored as a
// typed object: "isNull", "type" (its type id) and its content, and is rebuilt from its type id
// through the factory registry.
//
// A function object never evaluates a null part. A stored part whose null flag is set is refused:
// the reading counts as failed, so that a full stream gives the part its class's default and an
// incremental stream keeps the part it had.
//
// Parts that the object does not own (the shared library functions, a caller's objects) are never
// changed in place and never deleted: a reading that would keep such a part in an object that owns
// its parts afterwards keeps a clone of it instead.
//
// Threads: one thread at a time; allocates; not real-time safe.

#include <Omber/Core/Ownership.h>
#include <Omber/Serialization/DataStream.h>
#include <Omber/Serialization/TypeDeSerializerTester.h>
#include <Omber/Serialization/TypeSerializer.h>

#include <cstdio>

namespace Omber::Math::FunctionParts {

// Reads the double "value" of the constant classes: true when read; otherwise the value becomes 0.0
// on a full stream, and the result is the stream's IsIncremental.
inline bool ReadValue(Serialization::IReadDataStream const& stream, double& value) {
  if (stream.ReadAttribute("value", value)) return true;
  if (!stream.IsIncremental()) value = 0.0;
  return stream.IsIncremental();
}

// Records whether a nested attribute exists, forwarding to a reader when given one.
class CPresence : public virtual Serialization::IDeSerialize {
 public:
  explicit CPresence(Serialization::IDeSerialize* reader = nullptr) : reader_(reader) {}
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override {
    present = true;
    return reader_ == nullptr || reader_->DeSerializeFrom(stream);
  }
  bool present = false;

 private:
  Serialization::IDeSerialize* reader_;
};

// Reads the count of a stored list of parts (`countName`, items named `itemPrefix` and their
// index) that holds `current` items now. False for a negative count, for a full stream without a
// count, and for a grown list without its last item: a new item is always written, also in an
// incremental snapshot, so a damaged count fails here instead of allocating a huge list. An
// incremental stream without a count keeps `current`.
inline bool ReadListCount(Serialization::IReadDataStream const& stream, char const* countName,
                          char const* itemPrefix, int current, int& count) {
  if (!stream.ReadAttribute(countName, count)) {
    if (!stream.IsIncremental()) return false;
    count = current;
    return true;
  }
  if (count < 0) return false;
  if (count > current) {
    char key[40];
    std::snprintf(key, sizeof key, "%s%d", itemPrefix, count - 1);
    CPresence presence;
    stream.ReadAttribute(key, presence);
    if (!presence.present) return false;
  }
  return true;
}

// Writes `part` (may be null) under `name` as a typed object; the write's result.
inline bool WritePart(Serialization::IWriteDataStream& stream, char const* name,
                      Serialization::ITypeSerializable const* part) {
  Serialization::CTypeSerializer serializer(part);
  return stream.WriteAttribute(name, serializer);
}

// True when `name` holds a typed object whose null flag is set. Only an incremental stream is
// probed: on a full stream a stored null is caught after the reading.
inline bool IsStoredNull(Serialization::IReadDataStream const& stream, char const* name) {
  if (!stream.IsIncremental()) return false;
  Serialization::CTypeDeSerializerTester probe;
  stream.ReadAttribute(name, probe);
  return probe.HasIsNull() && probe.GetIsNull();
}

// Reads `name` into an ownership holder: the same type id as an owned target reads in place,
// another builds a new object; a target that is not owned is never changed in place (an
// incremental update works on a clone). On success the holder owns the result. When the attribute
// cannot be read (or holds a null) and the stream is full, or whenever the holder would be left
// null, `setDefault(holder)` installs the default part. Returns whether the attribute was read.
template <class T, class SetDefault>
bool ReadHolder(Serialization::IReadDataStream const& stream, char const* name,
                Core::TOwnershipWithClone<T>& holder, SetDefault setDefault) {
  bool read = false;
  if (!IsStoredNull(stream, name)) {
    Serialization::TOwnershipWithCloneTypeDeSerializer<T> reader(holder);
    read = stream.ReadAttribute(name, reader) && holder.pointer != nullptr;
  }
  if ((!read && !stream.IsIncremental()) || holder.pointer == nullptr) setDefault(holder);
  return read;
}

// Reads `name` into one part of an object that keeps all its parts under one ownership flag
// (`owned`): an owned part is the candidate that a stored object of the same type is read into;
// otherwise a new part is built from the stored type id. When the attribute cannot be read (or
// holds a null) and the stream is full, the part becomes `makeDefault()` (a new object). A part
// that was not owned and is kept becomes a clone. The object owns the part afterwards in every
// case: the caller sets its ownership flag once all parts are read. Returns whether it was read.
template <class T, class MakeDefault>
bool ReadOwnedPart(Serialization::IReadDataStream const& stream, char const* name, T*& part, bool owned,
                   MakeDefault makeDefault) {
  T* candidate = owned ? part : nullptr;
  Serialization::TRuntimeDeSerializer<T> reader(&candidate);
  bool const read = stream.ReadAttribute(name, reader) && candidate != nullptr;
  if (!read && !stream.IsIncremental()) {
    // A candidate left by a failed reading is the part itself (content read in place): replaced.
    if (candidate != nullptr && candidate != part) delete candidate;
    candidate = makeDefault();
  }
  if (candidate == nullptr) {
    if (!owned && part != nullptr) part = part->Clone();
    return read;
  }
  if (owned && part != candidate) delete part;
  part = candidate;
  return read;
}

}  // namespace Omber::Math::FunctionParts
