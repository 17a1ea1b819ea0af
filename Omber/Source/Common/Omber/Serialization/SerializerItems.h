// The element reads and writes shared by the container serializers: each
// element kind goes through the stream operation of its kind, and the list
// keys are built here.
#pragma once

#include <Omber/Serialization/DataStream.h>
#include <Omber/Serialization/DeSerializeProbe.h>

#include <cstdio>
#include <string>
#include <type_traits>

namespace Omber::Serialization::Detail {

// Item keys of a stored list: item name + "Count", and item name + decimal
// index from 0 without leading zeros.
inline std::string CountKey(char const* itemName) {
  return std::string(itemName ? itemName : "") + "Count";
}

inline std::string ItemKey(char const* itemName, int index) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", index);
  return std::string(itemName ? itemName : "") + digits;
}

inline bool WriteItem(IWriteDataStream& stream, char const* key, bool value) {
  return stream.WriteAttribute(key, value);
}
inline bool WriteItem(IWriteDataStream& stream, char const* key, int value) {
  return stream.WriteAttribute(key, value);
}
inline bool WriteItem(IWriteDataStream& stream, char const* key, long long value) {
  return stream.WriteAttribute(key, value);
}
inline bool WriteItem(IWriteDataStream& stream, char const* key, float value) {
  return stream.WriteAttribute(key, value);
}
inline bool WriteItem(IWriteDataStream& stream, char const* key, double value) {
  return stream.WriteAttribute(key, value);
}
inline bool WriteItem(IWriteDataStream& stream, char const* key, char const* value) {
  return stream.WriteAttribute(key, value);
}
template <class T>
requires std::is_base_of_v<ISerialize, T>
bool WriteItem(IWriteDataStream& stream, char const* key, T const& value) {
  return stream.WriteAttribute(key, static_cast<ISerialize const&>(value));
}

template <class T>
requires(std::is_arithmetic_v<T>) bool ReadItem(IReadDataStream const& stream, char const* key, T& value) {
  return stream.ReadAttribute(key, value);
}
// A string element owns a new[] text: a successful read replaces (and frees)
// the previous one.
inline bool ReadItem(IReadDataStream const& stream, char const* key, char*& value) {
  char* read = nullptr;
  if (!stream.ReadAttribute(key, read)) return false;
  delete[] value;
  value = read;
  return true;
}
template <class T>
requires std::is_base_of_v<IDeSerialize, T>
bool ReadItem(IReadDataStream const& stream, char const* key, T& value) {
  return stream.ReadAttribute(key, static_cast<IDeSerialize&>(value));
}

// Reads an element that is new to its container and sets `held` to whether
// the stream holds it at all (a nested object that is there but does not
// read whole counts as held). Returns the read's result.
template <class T>
bool ReadNewItem(IReadDataStream const& stream, char const* key, T& value, bool& held) {
  if constexpr (std::is_base_of_v<IDeSerialize, T>) {
    CDeSerializeProbe probe(value);
    bool const read = stream.ReadAttribute(key, probe);
    held = probe.HasRun();
    return read;
  } else {
    held = ReadItem(stream, key, value);
    return held;
  }
}

// Releases what an element owns before it is dropped from its container.
template <class T>
void ReleaseItem(T&) {}
inline void ReleaseItem(char*& value) {
  delete[] value;
  value = nullptr;
}

}  // namespace Omber::Serialization::Detail
