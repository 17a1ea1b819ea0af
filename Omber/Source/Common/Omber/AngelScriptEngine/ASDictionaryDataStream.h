#pragma once

#include <Omber/AngelScriptEngine/AngelScriptForward.h>
#include <Omber/Serialization/DataStream.h>

#include <string>

namespace Omber::AngelScriptEngine {

// A script dictionary seen as the framework's persistence streams, so that
// any serialisable object can be written into a script dictionary and read
// back from one. One dictionary per object; the entry key is the attribute
// name:
//   bool -> bool; int, 64-bit int -> int64; float, double -> double;
//   text -> string; bytes -> string in Base64; nested object -> dictionary@.
// The entry "[@METADATA]", when it holds a dictionary, carries the stream's
// metadata: each of its string entries is one attribute. The streams never
// write it; a script that passes metadata to a serializer puts it there.
//
// A stream lives for one serialisation call and holds no reference of its own
// to the dictionary (the caller keeps it alive). Thread: the thread of the
// script that owns the dictionary. Not real-time safe.

// Reads: numbers and bool convert between the stored and the wanted type as
// the dictionary does, and a string entry is parsed as a number in the C
// locale (leading blanks skipped, trailing characters ignored) when that
// fails. A missing key gives false and leaves the target untouched.
class CASDictionaryReadDataStream : public virtual Serialization::IReadDataStream {
 public:
  // `root` answers the metadata questions; null makes the stream its own root.
  CASDictionaryReadDataStream(AngelScript::asIScriptEngine& engine,
                              const AngelScript::CScriptDictionary& dictionary,
                              const Serialization::IReadDataStream* root = nullptr);
  ~CASDictionaryReadDataStream() override;
  CASDictionaryReadDataStream(const CASDictionaryReadDataStream&) = delete;
  CASDictionaryReadDataStream& operator=(const CASDictionaryReadDataStream&) = delete;

  bool IsIncremental() const override { return false; }
  bool ReadAttribute(char const* name, bool& value) const override;
  bool ReadAttribute(char const* name, int& value) const override;
  bool ReadAttribute(char const* name, long long& value) const override;
  bool ReadAttribute(char const* name, float& value) const override;
  bool ReadAttribute(char const* name, double& value) const override;
  // Only a string entry; numbers are not converted to text.
  bool ReadAttribute(char const* name, char*& value) const override;
  // A string entry holding Base64; false when it is not valid Base64.
  bool ReadAttribute(char const* name, unsigned char*& data, int& size) const override;
  bool ReadAttribute(char const* name, unsigned char*& data, unsigned long& size) const override;
  // A non-null dictionary handle, read by a nested stream that shares this
  // stream's root.
  bool ReadAttribute(char const* name, Serialization::IDeSerialize& object) const override;
  bool ReadBinaryAttribute(char const* name, unsigned char* buffer, unsigned long& size) const override;
  // The root's metadata: the top-level dictionary's "[@METADATA]", or null.
  Containers::IConstNamedAttributes const* GetReadMetadata() const override;

 private:
  bool ReadString(char const* name, std::string& text) const;

  AngelScript::asIScriptEngine& engine_;
  const AngelScript::CScriptDictionary& dictionary_;
  mutable Containers::IConstNamedAttributes* metadata_ = nullptr;
  mutable bool metadataBuilt_ = false;
  const Serialization::IReadDataStream* root_;
  int stringTypeId_;
  int dictionaryTypeId_;
};

// Writes: every attribute sets the entry of its name (replacing any previous
// value) and succeeds, except a nested object whose dictionary cannot be
// created or whose serialisation fails: nothing is written under its name.
// A null text is written as the empty string.
class CASDictionaryWriteDataStream : public virtual Serialization::IWriteDataStream {
 public:
  CASDictionaryWriteDataStream(AngelScript::asIScriptEngine& engine,
                               AngelScript::CScriptDictionary& dictionary,
                               const Serialization::IWriteDataStream* root = nullptr);
  ~CASDictionaryWriteDataStream() override;
  CASDictionaryWriteDataStream(const CASDictionaryWriteDataStream&) = delete;
  CASDictionaryWriteDataStream& operator=(const CASDictionaryWriteDataStream&) = delete;

  bool WriteAttribute(char const* name, bool const& value) override;
  bool WriteAttribute(char const* name, int const& value) override;
  bool WriteAttribute(char const* name, long long const& value) override;
  bool WriteAttribute(char const* name, float const& value) override;
  bool WriteAttribute(char const* name, double const& value) override;
  bool WriteAttribute(char const* name, char const* value) override;
  bool WriteAttribute(char const* name, unsigned char const* data, unsigned long size) override;
  bool WriteAttribute(char const* name, Serialization::ISerialize const& object) override;
  // The root's metadata; a nested write stream is its own root, so it answers
  // with its own dictionary's "[@METADATA]" (normally none: null).
  Containers::IConstNamedAttributes const* GetWriteMetadata() const override;

 private:
  AngelScript::asIScriptEngine& engine_;
  AngelScript::CScriptDictionary& dictionary_;
  mutable Containers::IConstNamedAttributes* metadata_ = nullptr;
  mutable bool metadataBuilt_ = false;
  const Serialization::IWriteDataStream* root_;
  int stringTypeId_;
  int dictionaryTypeId_;
};

}  // namespace Omber::AngelScriptEngine
