/*
 * Keeps named values in a hash map that owns one CDataBuffer per name, and moves the whole set in
 * and out in two forms. The stream form writes the sorted names as "ids" and the values as "data";
 * the byte form is a header followed by each name and its buffer's bytes. Both readers build new
 * buffers aside and replace the contents only once everything has been read, so a failed read
 * leaves the object unchanged.
 */
#include <Omber/Serialization/MemDataObject.h>

#include <Omber/Serialization/DeSerializeProbe.h>
#include <Omber/Serialization/StdContainerSerializer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>

namespace Omber::Serialization {

namespace {

constexpr unsigned char kMagic[4] = {'O', 'm', 'M', 'm'};
// Four bytes of kMagic followed by the eight-byte attribute count.
constexpr unsigned long kHeaderSize = 12;

// The lowest byte comes first whatever the machine's byte order: 258 is stored as 2, 1 and six
// zeros.
void PutLE64(unsigned char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint64_t GetLE64(unsigned char const* p) {
  uint64_t v = 0;
  // Each byte is widened before the shift, because shifting an int by 32 or more is undefined.
  for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

using Entries = std::vector<std::pair<char const*, CDataBuffer*>>;

void DestroyEntries(Entries& entries) {
  for (auto& entry : entries) delete entry.second;
  entries.clear();
}

}  // namespace

// Writes each buffer's stream form as a nested attribute named after it.
class CMemDataObject::CMemDataSerializer : public virtual ISerialize {
 public:
  explicit CMemDataSerializer(CMemDataObject const& object) : object_(object) {}

  bool SerializeTo(IWriteDataStream& stream) const override {
    bool result = true;
    for (auto const& [name, buffer] : object_.attributes_)
      result = stream.WriteAttribute(name, static_cast<ISerialize const&>(*buffer)) && result;
    return result;
  }

 private:
  CMemDataObject const& object_;
};

// Reads the buffers of a list of names into new buffers, leaving the object
// itself alone; the caller adopts them when everything read.
class CMemDataObject::CMemDataDeSerializer : public virtual IDeSerialize {
 public:
  // Both the object and the list of names are held by reference and must outlive the reader. The
  // entries point at the same name strings.
  CMemDataDeSerializer(CMemDataObject const& object, std::vector<char const*> const& names)
      : object_(object), names_(names) {}
  ~CMemDataDeSerializer() override { DestroyEntries(entries_); }

  bool DeSerializeFrom(IReadDataStream const& stream) override {
    ran_ = true;
    return ReadAll(&stream);
  }

  // With no stream (an incremental "data" left out), every name must already
  // be present and keeps its value.
  bool ReadAll(IReadDataStream const* stream) {
    DestroyEntries(entries_);
    bool const incremental = !stream || stream->IsIncremental();
    for (char const* name : names_) {
      CDataBuffer const* existing = object_.Find(name);
      // The new buffer starts as a copy of the present value, so an incremental read that covers
      // only part of a nested value has the rest to build on.
      auto buffer =
          existing ? std::make_unique<CDataBuffer>(*existing) : std::make_unique<CDataBuffer>(0, nullptr);
      CDeSerializeProbe probe(*buffer);
      // The probe tells a value that was left out from one that was tried and failed. With an
      // incremental stream, a known name whose probe never ran keeps its copy; a probe that ran
      // without success fails the whole read, as does a left-out name that is new.
      bool const read = stream && stream->ReadAttribute(name, probe);
      // An incremental stream leaves out what did not change; a name that was
      // not there before must come with its value.
      if (!read && !(incremental && existing && !probe.HasRun())) return false;
      entries_.emplace_back(name, buffer.release());
    }
    return true;
  }

  bool HasRun() const { return ran_; }
  Entries& GetEntries() { return entries_; }

 private:
  CMemDataObject const& object_;
  std::vector<char const*> const& names_;
  Entries entries_;
  bool ran_ = false;
};

CMemDataObject::CMemDataObject(Containers::IConstNamedAttributes const* metadata) : metadata_(metadata) {}

CMemDataObject::CMemDataObject(CMemDataObject const& other) : metadata_(other.metadata_) {
  CopyFrom(other);
}

CMemDataObject& CMemDataObject::operator=(CMemDataObject const& other) {
  if (this == &other) return *this;
  Empty();
  // The metadata is set before CopyFrom, since the copied values go through this object's own
  // write methods, which give metadata_ to each new buffer.
  metadata_ = other.metadata_;
  CopyFrom(other);
  return *this;
}

CMemDataObject::~CMemDataObject() {
  Empty();
}

void CMemDataObject::CopyFrom(CMemDataObject const& other) {
  for (auto const& [name, buffer] : other.attributes_) buffer->WriteValueTo(*this, name);
}

CDataBuffer* CMemDataObject::Find(char const* name) const {
  if (!name) return nullptr;
  auto found = attributes_.find(name);
  return found == attributes_.end() ? nullptr : found->second;
}

CDataBuffer const* CMemDataObject::GetDataBuffer(char const* name) const {
  return Find(name);
}

bool CMemDataObject::CompareStrings(char const* a, char const* b) {
  // A null sorts before any string and two nulls count as equal, which keeps the strict order that
  // std::sort requires.
  if (!a || !b) return !a && b;
  return std::strcmp(a, b) < 0;
}

// The pointers are the map's own keys, so the list is good only until an attribute is removed or
// the object is emptied.
std::vector<char const*> CMemDataObject::GetSortedNames() const {
  std::vector<char const*> names;
  names.reserve(attributes_.size());
  for (auto const& entry : attributes_) names.push_back(entry.first);
  std::sort(names.begin(), names.end(), CompareStrings);
  return names;
}

bool CMemDataObject::IsIncremental() const {
  return incremental_;
}

Containers::IConstNamedAttributes const* CMemDataObject::GetReadMetadata() const {
  return metadata_;
}
Containers::IConstNamedAttributes const* CMemDataObject::GetWriteMetadata() const {
  return metadata_;
}

bool CMemDataObject::HasAttribute(char const* name) const {
  return Find(name) != nullptr;
}

// Takes ownership of the buffer in every case and deletes it when the name is null or empty. The
// old value is removed first because Insert does not replace an existing name.
bool CMemDataObject::Store(char const* name, CDataBuffer* buffer) {
  if (!name || !*name) {
    delete buffer;
    return false;
  }
  DeleteAttribute(name);
  attributes_.Insert(name, buffer);
  return true;
}

template <class T>
bool CMemDataObject::WriteValue(char const* name, T const& value) {
  auto* buffer = new CDataBuffer(0, metadata_);
  buffer->SetValue(value);
  return Store(name, buffer);
}

template bool CMemDataObject::WriteValue<bool>(char const*, bool const&);
template bool CMemDataObject::WriteValue<int>(char const*, int const&);
template bool CMemDataObject::WriteValue<long long>(char const*, long long const&);
template bool CMemDataObject::WriteValue<float>(char const*, float const&);
template bool CMemDataObject::WriteValue<double>(char const*, double const&);
template bool CMemDataObject::WriteValue<char const*>(char const*, char const* const&);

bool CMemDataObject::WriteAttribute(char const* name, unsigned char const* data, unsigned long size) {
  auto* buffer = new CDataBuffer(0, metadata_);
  buffer->SetValue(data, size);
  return Store(name, buffer);
}
bool CMemDataObject::WriteAttribute(char const* name, ISerialize const& object) {
  // The name is checked before the object is asked to serialise, so a bad name costs no work and
  // has no side effects.
  if (!name || !*name) return false;
  auto* buffer = new CDataBuffer(0, metadata_);
  bool const written = buffer->SetValue(object);
  // Store comes first so that the map owns the buffer even if the object reported a failure. What
  // was written by then stays stored under the name, and the result is false.
  return Store(name, buffer) && written;
}

bool CMemDataObject::DeleteAttribute(char const* name) {
  if (!name) return true;
  auto found = attributes_.find(name);
  if (found == attributes_.end()) return true;
  CDataBuffer* buffer = found->second;
  attributes_.Erase(found);
  delete buffer;
  return true;
}

void CMemDataObject::Empty() {
  for (auto& entry : attributes_) delete entry.second;
  attributes_.Clear();
}

// Takes over the buffers of the entries, so the caller must clear its list afterwards without
// deleting them. Of two entries with the same name the first is kept and the other's buffer is
// deleted.
void CMemDataObject::Adopt(Entries const& entries) {
  // The entries' names may point at this object's own keys, which Empty frees.
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (auto const& entry : entries) names.emplace_back(entry.first);
  Empty();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!attributes_.Insert(names[i].c_str(), entries[i].second).second) delete entries[i].second;
  }
}

bool CMemDataObject::SerializeTo(IWriteDataStream& stream) const {
  // Sorting gives each name a fixed position that does not depend on the hash map's order. An
  // incremental "ids" refers to names by these positions.
  std::vector<char const*> names = GetSortedNames();
  TStdContainerSerializer<std::vector<char const*>> ids(&names, "id");
  bool const idsWritten = stream.WriteAttribute("ids", ids);
  CMemDataSerializer data(*this);
  bool const dataWritten = stream.WriteAttribute("data", data);
  return idsWritten && dataWritten;
}

bool CMemDataObject::DeSerializeFrom(IReadDataStream const& stream) {
  bool const incremental = stream.IsIncremental();
  std::vector<char const*> const current = GetSortedNames();

  // The names: a full stream gives them all; an incremental one only those at
  // the positions (in sorted order) that changed.
  std::vector<char*> read(current.size(), nullptr);
  TStdContainerDeSerializer<char*, std::vector<char*>> idsReader(read, "id");
  bool const idsRead = stream.ReadAttribute("ids", idsReader);
  // Frees the name strings on every return. The names list borrows from them, so they must last
  // until Adopt has made its copies.
  struct FreeNames {
    std::vector<char*>& names;
    ~FreeNames() {
      for (char* name : names) delete[] name;
    }
  } freeNames{read};

  std::vector<char const*> names;
  // "ids" left out means the same names as before, which only an incremental stream can say. An
  // "ids" that was tried and failed is an error in either kind.
  if (!idsReader.HasRun()) {
    if (!incremental) return false;
    names = current;
  } else {
    if (!idsRead) return false;
    names.reserve(read.size());
    for (size_t i = 0; i < read.size(); ++i) {
      char const* name = read[i];
      // A null marks a position the stream did not give. With current names a and c and a stream
      // that gives only "d" at position 1, read is {null, "d"} and the result is a, d. A null
      // beyond the current names has nothing to fall back on and fails.
      if (!name && incremental && i < current.size()) name = current[i];
      if (!name || !*name) return false;
      names.push_back(name);
    }
  }

  CMemDataDeSerializer data(*this, names);
  bool const dataRead = stream.ReadAttribute("data", data);
  if (!data.HasRun()) {
    // An empty object still writes an (empty) "data"; only an incremental
    // stream may leave it out, and then nothing may be new.
    if (!incremental || !data.ReadAll(nullptr)) return false;
  } else if (!dataRead) {
    return false;
  }
  Adopt(data.GetEntries());
  // The object owns the buffers now; without this the reader's destructor would delete them a
  // second time.
  data.GetEntries().clear();
  return true;
}

bool CMemDataObject::WriteContentTo(IWriteDataStream& stream) const {
  bool result = true;
  for (auto const& [name, buffer] : attributes_) result = buffer->WriteValueTo(stream, name) && result;
  return result;
}

unsigned long CMemDataObject::ComputeContentSizeInBytes() const {
  unsigned long size = kHeaderSize;
  // The + 1 is for the zero that ends each name: a single attribute "ab" takes 12 + 3 bytes plus
  // its buffer's content.
  for (auto const& [name, buffer] : attributes_) size += std::strlen(name) + 1 + buffer->ComputeContentSize();
  return size;
}

// The caller provides the block, with room for at least ComputeContentSizeInBytes() bytes. On
// return size holds the bytes written, or after a failure the position where the failing buffer
// would have started.
bool CMemDataObject::WriteContentToBytes(unsigned char* bytes, unsigned long& size, int depth) const {
  std::memcpy(bytes, kMagic, 4);
  PutLE64(bytes + 4, attributes_.size());
  unsigned long position = kHeaderSize;
  for (auto const& [name, buffer] : attributes_) {
    size_t const length = std::strlen(name) + 1;
    std::memcpy(bytes + position, name, length);
    position += length;
    unsigned long written = 0;
    if (!buffer->WriteContentToBytes(bytes + position, written, depth)) {
      size = position;
      return false;
    }
    position += written;
  }
  size = position;
  return true;
}

// On entry size is the number of bytes available, on success the number consumed, and after a
// failure 0. Bytes after the last entry are left for the caller.
bool CMemDataObject::ReadContentFromBytes(unsigned char const* bytes, unsigned long& size, int depth) {
  unsigned long const available = size;
  size = 0;
  if (!bytes || available < kHeaderSize || std::memcmp(bytes, kMagic, 4) != 0) return false;
  uint64_t const count = GetLE64(bytes + 4);

  // Everything is read aside first, so that a damaged form leaves the object
  // as it was.
  std::vector<std::pair<std::string, std::unique_ptr<CDataBuffer>>> entries;
  std::unordered_set<std::string> seen;
  unsigned long position = kHeaderSize;
  // The count comes from the input, so nothing is reserved for it. A count larger than the data
  // ends at the first entry that finds no bytes left.
  for (uint64_t index = 0; index < count; ++index) {
    if (position >= available) return false;
    auto const* name = bytes + position;
    // The search for the closing zero stops at the end of the available bytes, so a name that is
    // not terminated is rejected rather than read past the end.
    auto const* end = static_cast<unsigned char const*>(std::memchr(name, 0, available - position));
    if (!end || end == name) return false;
    std::string key(reinterpret_cast<char const*>(name), static_cast<size_t>(end - name));
    position += key.size() + 1;
    if (position >= available) return false;
    auto buffer = std::make_unique<CDataBuffer>(0, nullptr);
    // Passes in the bytes that remain and gets back how many the buffer used. The check above
    // keeps this at 1 or more.
    unsigned long consumed = available - position;
    if (!buffer->ReadContentFromBytes(bytes + position, consumed, depth)) return false;
    position += consumed;
    // A repeated name keeps its first value.
    if (seen.insert(key).second) entries.emplace_back(std::move(key), std::move(buffer));
  }

  Empty();
  // The names are unique by now, so the map takes every released buffer.
  for (auto& [name, buffer] : entries) attributes_.Insert(name.c_str(), buffer.release());
  size = position;
  return true;
}

}  // namespace Omber::Serialization
