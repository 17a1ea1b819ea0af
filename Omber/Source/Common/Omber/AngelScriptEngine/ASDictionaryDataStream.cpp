/*
 * Carries serialised attributes between the framework's objects and script dictionaries, one entry
 * per attribute. The read side first asks the dictionary for the wanted type and, for numbers and
 * bool, falls back to parsing a string entry; the write side stores the few wide types that the
 * read side asks for, so that values survive the round trip. Nested objects recurse through a
 * temporary stream over a nested dictionary. Both sides build their metadata at the first request
 * and keep it until the stream is destroyed.
 */
#include <Omber/AngelScriptEngine/ASDictionaryDataStream.h>

#include <Omber/AngelScriptEngine/ScriptDictionary.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/CoreUtilities/TextDecode.h>
#include <Omber/CoreUtilities/TextEncode.h>

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>

#include <cstring>
#include <locale>
#include <sstream>
#include <string>

using namespace AngelScript;

namespace Omber::AngelScriptEngine {
namespace {

const char* const kMetadataKey = "[@METADATA]";

// Parses the start of a text as a number in the C locale.
template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  // A new stream starts with the global locale. Under one with a decimal comma, "0.5" would stop
  // at the point and give 0, hence the classic locale set before the extraction.
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  stream >> value;
  return !stream.fail() && !stream.bad();
}

// The attributes of the dictionary's "[@METADATA]" entry, or null.
Containers::IConstNamedAttributes* BuildMetadata(const CScriptDictionary& dictionary, int stringTypeId,
                                                 int dictionaryTypeId) {
  // Get hands out a counted reference to the nested dictionary and GetKeys a new array, so each
  // return path after them must release what it holds. An entry that exists but has no string
  // entries gives an empty attribute set, not null.
  CScriptDictionary* metadata = nullptr;
  if (!dictionary.Get(kMetadataKey, &metadata, dictionaryTypeId) || !metadata) return nullptr;
  CScriptArray* keys = metadata->GetKeys();
  if (!keys) {
    metadata->Release();
    return nullptr;
  }
  auto* attributes = new Containers::CNamedAttributes;
  for (asUINT i = 0; i < keys->GetSize(); ++i) {
    // The key refers to the string inside the array, so the array may be released only after the
    // loop.
    const std::string& key = *static_cast<const std::string*>(keys->At(i));
    std::string value;
    // A value that cannot be fetched as a string is skipped and the other entries are still
    // copied.
    if (metadata->Get(key, &value, stringTypeId)) attributes->SetAttribute(key.c_str(), value.c_str());
  }
  keys->Release();
  metadata->Release();
  return attributes;
}

}  // namespace

// Read stream ---------------------------------------------------------------

CASDictionaryReadDataStream::CASDictionaryReadDataStream(asIScriptEngine& engine,
                                                         const CScriptDictionary& dictionary,
                                                         const Serialization::IReadDataStream* root)
    : engine_(engine),
      dictionary_(dictionary),
      root_(root ? root : this),
      stringTypeId_(engine.GetTypeIdByDecl("string")),
      dictionaryTypeId_(engine.GetTypeIdByDecl("dictionary@")) {}

CASDictionaryReadDataStream::~CASDictionaryReadDataStream() {
  delete metadata_;
}

// Compares the stored type before fetching, so that only a true string entry counts as text. The
// text and byte readers rely on this to refuse numbers, and the numeric readers use it as their
// fallback.
bool CASDictionaryReadDataStream::ReadString(char const* name, std::string& text) const {
  return name && dictionary_.GetTypeId(name) == stringTypeId_ && dictionary_.Get(name, &text, stringTypeId_);
}

// The text fallback accepts digits, not words: "1" gives true and "0" gives false, while "true"
// and "2" make the extraction fail, so the method returns false.
bool CASDictionaryReadDataStream::ReadAttribute(char const* name, bool& value) const {
  if (!name || !dictionary_.Exists(name)) return false;
  if (dictionary_.Get(name, &value, asTYPEID_BOOL)) return true;
  std::string text;
  return ReadString(name, text) && ParseNumber(text, value);
}

bool CASDictionaryReadDataStream::ReadAttribute(char const* name, long long& value) const {
  if (!name || !dictionary_.Exists(name)) return false;
  asINT64 stored = 0;
  if (dictionary_.Get(name, stored)) {
    value = stored;
    return true;
  }
  std::string text;
  return ReadString(name, text) && ParseNumber(text, value);
}

// Goes through 64 bits because the dictionary stores integers that way. The text fallback parses
// straight into an int instead, so "3.7" gives 3 and a text beyond the int range returns false.
bool CASDictionaryReadDataStream::ReadAttribute(char const* name, int& value) const {
  if (!name || !dictionary_.Exists(name)) return false;
  asINT64 stored = 0;
  if (dictionary_.Get(name, stored)) {
    value = static_cast<int>(stored);
    return true;
  }
  std::string text;
  return ReadString(name, text) && ParseNumber(text, value);
}

bool CASDictionaryReadDataStream::ReadAttribute(char const* name, double& value) const {
  if (!name || !dictionary_.Exists(name)) return false;
  if (dictionary_.Get(name, value)) return true;
  std::string text;
  return ReadString(name, text) && ParseNumber(text, value);
}

bool CASDictionaryReadDataStream::ReadAttribute(char const* name, float& value) const {
  if (!name || !dictionary_.Exists(name)) return false;
  double stored = 0.0;
  if (dictionary_.Get(name, stored)) {
    value = static_cast<float>(stored);
    return true;
  }
  std::string text;
  return ReadString(name, text) && ParseNumber(text, value);
}

// The caller receives a new array and must free it with delete[]. The extra byte copies the
// terminating null, so an empty string still yields a valid one-byte array.
bool CASDictionaryReadDataStream::ReadAttribute(char const* name, char*& value) const {
  std::string text;
  if (!ReadString(name, text)) return false;
  value = new char[text.size() + 1];
  std::memcpy(value, text.c_str(), text.size() + 1);
  return true;
}

bool CASDictionaryReadDataStream::ReadAttribute(char const* name, unsigned char*& data,
                                                unsigned long& size) const {
  std::string text;
  if (!ReadString(name, text)) return false;
  unsigned long length = 0;
  unsigned char* decoded = CoreUtilities::TextDecode::Base64Decode(text.c_str(), length);
  // A text that is not Base64 holds no bytes: reading it is a failure, not
  // an empty block.
  if (!decoded) return false;
  // The outputs are set only after decoding succeeded, so a failed read leaves both the pointer
  // and the size as the caller had them. The decoded block passes to the caller.
  data = decoded;
  size = length;
  return true;
}

bool CASDictionaryReadDataStream::ReadAttribute(char const* name, unsigned char*& data, int& size) const {
  std::string text;
  if (!ReadString(name, text)) return false;
  int length = 0;
  unsigned char* decoded = CoreUtilities::TextDecode::Base64Decode(text.c_str(), length);
  if (!decoded) return false;
  data = decoded;
  size = length;
  return true;
}

// Works in two steps: a call with a null buffer reports the length, and a second call fills the
// buffer. With 10 decoded bytes and a size of 4, it returns false and sets size to 10, so that the
// caller can retry with enough room.
bool CASDictionaryReadDataStream::ReadBinaryAttribute(char const* name, unsigned char* buffer,
                                                      unsigned long& size) const {
  std::string text;
  if (!ReadString(name, text)) return false;
  unsigned long length = CoreUtilities::TextDecode::Base64DecodeGetLength(text.c_str(), text.size());
  // Zero bytes are a valid result only for an empty string; a non-empty text with no decoded
  // length is a failure, and size stays unchanged.
  if (length == 0 && !text.empty()) return false;
  if (!buffer) {
    size = length;
    return true;
  }
  if (length > size) {
    size = length;
    return false;
  }
  if (length == 0) {
    size = 0;
    return true;
  }
  // The decoder is given no capacity, so the comparison of length with size has to come before
  // this call.
  unsigned long written = CoreUtilities::TextDecode::Base64Decode(buffer, text.c_str());
  if (written == 0) return false;
  size = written;
  return true;
}

bool CASDictionaryReadDataStream::ReadAttribute(char const* name, Serialization::IDeSerialize& object) const {
  if (!name) return false;
  CScriptDictionary* nested = nullptr;
  if (!dictionary_.Get(name, &nested, dictionaryTypeId_) || !nested) return false;
  bool result;
  {
    // The inner block ends the stream before the dictionary it refers to is released. Passing
    // root_ on, not this, lets an object at any depth reach the top-level metadata.
    CASDictionaryReadDataStream stream(engine_, *nested, root_);
    result = object.DeSerializeFrom(stream);
  }
  nested->Release();
  return result;
}

Containers::IConstNamedAttributes const* CASDictionaryReadDataStream::GetReadMetadata() const {
  if (root_ != this) return root_->GetReadMetadata();
  // A separate flag is needed because null is also a valid outcome: without it, a dictionary with
  // no metadata would be searched again at each call. The result belongs to the stream and must
  // not be used after it.
  if (!metadataBuilt_) {
    metadataBuilt_ = true;
    metadata_ = BuildMetadata(dictionary_, stringTypeId_, dictionaryTypeId_);
  }
  return metadata_;
}

// Write stream --------------------------------------------------------------

CASDictionaryWriteDataStream::CASDictionaryWriteDataStream(asIScriptEngine& engine,
                                                           CScriptDictionary& dictionary,
                                                           const Serialization::IWriteDataStream* root)
    : engine_(engine),
      dictionary_(dictionary),
      root_(root ? root : this),
      stringTypeId_(engine.GetTypeIdByDecl("string")),
      dictionaryTypeId_(engine.GetTypeIdByDecl("dictionary@")) {}

CASDictionaryWriteDataStream::~CASDictionaryWriteDataStream() {
  delete metadata_;
}

bool CASDictionaryWriteDataStream::WriteAttribute(char const* name, bool const& value) {
  if (!name) return false;
  bool stored = value;
  return SetChargedEntry(dictionary_, name, &stored, asTYPEID_BOOL);
}

// Widened to match the reader, which fetches a 64-bit integer and narrows it again; each int value
// comes back unchanged.
bool CASDictionaryWriteDataStream::WriteAttribute(char const* name, int const& value) {
  if (!name) return false;
  return SetChargedEntry(dictionary_, name, static_cast<long long>(value));
}

bool CASDictionaryWriteDataStream::WriteAttribute(char const* name, long long const& value) {
  if (!name) return false;
  return SetChargedEntry(dictionary_, name, static_cast<long long>(value));
}

// Widening a float to double is exact, so narrowing it again in the reader gives the same float.
bool CASDictionaryWriteDataStream::WriteAttribute(char const* name, float const& value) {
  if (!name) return false;
  return SetChargedEntry(dictionary_, name, static_cast<double>(value));
}

bool CASDictionaryWriteDataStream::WriteAttribute(char const* name, double const& value) {
  if (!name) return false;
  return SetChargedEntry(dictionary_, name, value);
}

bool CASDictionaryWriteDataStream::WriteAttribute(char const* name, char const* value) {
  if (!name) return false;
  std::string text = value ? value : "";
  return SetChargedEntry(dictionary_, name, &text, stringTypeId_);
}

// Null data counts as zero bytes whatever size says. If the encoder returns null, the empty string
// is stored, which ReadBinaryAttribute reads back as a successful block of no bytes.
bool CASDictionaryWriteDataStream::WriteAttribute(char const* name, unsigned char const* data,
                                                  unsigned long size) {
  if (!name) return false;
  char* encoded = CoreUtilities::TextEncode::Base64Encode(data, data ? size : 0);
  std::string text = encoded ? encoded : "";
  delete[] encoded;
  return SetChargedEntry(dictionary_, name, &text, stringTypeId_);
}

bool CASDictionaryWriteDataStream::WriteAttribute(char const* name, Serialization::ISerialize const& object) {
  if (!name) return false;
  CScriptDictionary* nested = CreateChargedDictionary(&engine_);
  if (!nested) return false;
  bool result;
  {
    CASDictionaryWriteDataStream stream(engine_, *nested);
    result = object.SerializeTo(stream);
  }
  // The nested dictionary is attached only once the object has been written completely, so a
  // failed serialisation leaves an earlier entry of this name as it was. The entry is set through
  // the address of the handle, and the creator's own reference is released on both outcomes.
  if (result) result = SetChargedEntry(dictionary_, name, &nested, dictionaryTypeId_);
  nested->Release();
  return result;
}

Containers::IConstNamedAttributes const* CASDictionaryWriteDataStream::GetWriteMetadata() const {
  if (root_ != this) return root_->GetWriteMetadata();
  // The metadata is a snapshot taken at the first request: an entry that is added or changed in
  // the dictionary afterwards is not seen through this stream.
  if (!metadataBuilt_) {
    metadataBuilt_ = true;
    metadata_ = BuildMetadata(dictionary_, stringTypeId_, dictionaryTypeId_);
  }
  return metadata_;
}

}  // namespace Omber::AngelScriptEngine
