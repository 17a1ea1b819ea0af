/*
 * Implements the host side of the VST3 interface: streams, attribute lists and messages, event and
 * parameter lists, and preset reading and writing. Classes derived from FObject offer their own
 * interfaces first in queryInterface and then fall back to FObject, which also holds the reference
 * count. A new object starts with a count of one that belongs to whoever created it. PresetFile
 * joins the parts: saving lets the component and controller write straight into an IBStream and
 * then records where each chunk landed, while loading checks the whole chunk list before it hands
 * each state out through a ReadOnlyBStream window.
 */
#include <Platform/SDK/VST3/VST3HostClasses.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>

namespace Steinberg {

namespace {

template <class I, class O>
bool Answer(const TUID iid, void** obj, O* object) {
  if (!IidEqual(iid, I::iid.data())) return false;
  object->addRef();
  *obj = static_cast<I*>(object);
  return true;
}

// Moves `position` as IBStream::seek asks, within [0, size] when `bounded`
// (a memory stream may seek past its end and grows when written there).
tresult Seek(int64 pos, int32 mode, int64 size, bool bounded, int64& position, int64* result) {
  int64 target = 0;
  switch (mode) {
    case IBStream::kIBSeekSet:
      target = pos;
      break;
    case IBStream::kIBSeekCur:
      target = position + pos;
      break;
    case IBStream::kIBSeekEnd:
      target = size + pos;
      break;
    default:
      return kInvalidArgument;
  }
  // With size 10, kIBSeekEnd and -3 give 7. With +2 they give 12, which is refused when bounded
  // and accepted otherwise. A refused seek leaves both position and result unchanged.
  if (target < 0 || (bounded && target > size)) return kInvalidArgument;
  position = target;
  if (result) *result = position;
  return kResultOk;
}

}  // namespace

FUID::FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
  const TUIDBytes bytes = MakeTUID(l1, l2, l3, l4);
  std::memcpy(data_, bytes.data(), 16);
}

// A null tuid gives the all-zero id, for which isValid is false.
FUID FUID::fromTUID(const TUID tuid) {
  FUID id;
  if (tuid) std::memcpy(id.data_, tuid, 16);
  return id;
}

void FUID::toTUID(TUID result) const {
  std::memcpy(result, data_, 16);
}

bool FUID::isValid() const {
  return std::any_of(std::begin(data_), std::end(data_), [](char c) { return c != 0; });
}

// Reads the word most significant byte first, so bytes 12 34 56 78 give 0x12345678; word 2 starts
// at byte 8. The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended into
// the higher bits.
uint32 FUID::GetLong(int word) const {
  uint32 value = 0;
  for (int b = 0; b < 4; ++b) value = (value << 8) | static_cast<unsigned char>(data_[word * 4 + b]);
  return value;
}

void FUID::toString(char8* string) const {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < 16; ++i) {
    // As a signed char, a byte such as 0xAF would be negative and index before the digit table.
    // Unsigned, it gives 10 and 15, so 'A' and 'F'.
    const auto byte = static_cast<unsigned char>(data_[i]);
    string[2 * i] = kDigits[byte >> 4];
    string[2 * i + 1] = kDigits[byte & 0xF];
  }
  string[32] = 0;
}

std::string FUID::toString() const {
  char8 text[33];
  toString(text);
  return text;
}

// Looks at the first 32 characters only, so text may follow the digits; loadPreset passes a field
// of exactly 32.
bool FUID::fromString(const char8* string) {
  if (!string) return false;
  char parsed[16];
  for (int i = 0; i < 16; ++i) {
    // The first digit is tested before the second, so a text that ends early stops the loop at its
    // zero and nothing behind it is read.
    const char* pair = string + 2 * i;
    unsigned value = 0;
    // Exactly two hex digits per byte (a shorter text ends at its zero).
    if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
        !std::isxdigit(static_cast<unsigned char>(pair[1])) ||
        std::from_chars(pair, pair + 2, value, 16).ptr != pair + 2)
      return false;
    parsed[i] = static_cast<char>(value);
  }
  // Copied only once all 16 bytes have parsed, which is what keeps the old id on failure.
  std::memcpy(data_, parsed, 16);
  return true;
}

// FObject

tresult FObject::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  // Derived classes end here with the ids they don't know. FUnknown is answered here alone, so an
  // object gives the same FUnknown pointer whichever of its interfaces was asked.
  if (Answer<FUnknown>(iid, obj, this)) return kResultOk;
  *obj = nullptr;
  return kNoInterface;
}

uint32 FObject::addRef() {
  return ++refCount_;
}

uint32 FObject::release() {
  // The new count is kept in a local because the members are gone once the object deletes itself.
  // Objects must therefore come from new, and callers may not touch one after giving up their last
  // reference.
  const uint32 left = --refCount_;
  if (left == 0) delete this;
  return left;
}

// Matches this class's own name only; askBaseClass has no effect.
bool FObject::isTypeOf(const char* name, bool /*askBaseClass*/) const {
  return name && std::strcmp(name, "FObject") == 0;
}

// MemoryStream

MemoryStream::MemoryStream(const void* data, TSize size) {
  // Null data or a size of zero or less leaves the stream empty.
  if (data && size > 0) data_.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
}

tresult MemoryStream::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (Answer<IBStream>(iid, obj, this) || Answer<ISizeableStream>(iid, obj, this)) return kResultOk;
  return FObject::queryInterface(iid, obj);
}

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
  // Cleared first so that a refused call also reports zero bytes.
  if (numBytesRead) *numBytesRead = 0;
  if (numBytes < 0 || (numBytes > 0 && !buffer)) return kInvalidArgument;
  // The position can lie past the end: at 12 in a 10-byte stream the difference is -2, raised to
  // 0. A short or empty read still returns kResultOk, so callers must look at the count.
  const int64 available = std::max<int64>(0, getSize() - position_);
  const int64 count = std::min<int64>(numBytes, available);
  if (count > 0) std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(count));
  position_ += count;
  if (numBytesRead) *numBytesRead = static_cast<int32>(count);
  return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
  if (numBytesWritten) *numBytesWritten = 0;
  if (numBytes < 0 || (numBytes > 0 && !buffer)) return kInvalidArgument;
  const int64 end = position_ + numBytes;
  // Growing fills any gap with zeros. In a 10-byte stream at position 12, writing 4 bytes makes
  // the size 16 and leaves bytes 10 and 11 zero. Writing inside the existing data overwrites it
  // and keeps the size.
  if (end > getSize()) data_.resize(static_cast<std::size_t>(end));
  if (numBytes > 0) std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(numBytes));
  position_ = end;
  if (numBytesWritten) *numBytesWritten = numBytes;
  return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result) {
  return Seek(pos, mode, getSize(), false, position_, result);
}

tresult MemoryStream::tell(int64* pos) {
  if (!pos) return kInvalidArgument;
  *pos = position_;
  return kResultOk;
}

tresult MemoryStream::getStreamSize(int64& size) {
  size = getSize();
  return kResultOk;
}

tresult MemoryStream::setStreamSize(int64 size) {
  if (size < 0) return kInvalidArgument;
  // The position stays where it was, even past a reduced end. Reads there return nothing, and a
  // write fills the gap with zeros.
  data_.resize(static_cast<std::size_t>(size));
  return kResultOk;
}

// FileStream

FileStream* FileStream::open(const char* path, const char* mode) {
  // The caller owns the returned stream and closes the file by releasing it. Because the
  // constructor is private, a FileStream exists only with an open file, so the other methods don't
  // test file_.
  if (!path || !mode) return nullptr;
  std::FILE* file = std::fopen(path, mode);
  return file ? new FileStream(file) : nullptr;
}

FileStream::~FileStream() {
  std::fclose(file_);
}

tresult FileStream::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (Answer<IBStream>(iid, obj, this)) return kResultOk;
  return FObject::queryInterface(iid, obj);
}

tresult FileStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
  if (numBytesRead) *numBytesRead = 0;
  if (numBytes < 0 || (numBytes > 0 && !buffer)) return kInvalidArgument;
  const std::size_t count = std::fread(buffer, 1, static_cast<std::size_t>(numBytes), file_);
  if (numBytesRead) *numBytesRead = static_cast<int32>(count);
  // Reaching the end of the file is not an error: it gives kResultOk with a smaller count.
  return std::ferror(file_) ? kResultFalse : kResultOk;
}

tresult FileStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
  if (numBytesWritten) *numBytesWritten = 0;
  if (numBytes < 0 || (numBytes > 0 && !buffer)) return kInvalidArgument;
  const std::size_t count = std::fwrite(buffer, 1, static_cast<std::size_t>(numBytes), file_);
  if (numBytesWritten) *numBytesWritten = static_cast<int32>(count);
  // A partial write fails, but numBytesWritten still tells how much was accepted.
  return count == static_cast<std::size_t>(numBytes) ? kResultOk : kResultFalse;
}

tresult FileStream::seek(int64 pos, int32 mode, int64* result) {
  // Indexed by mode, so the order relies on kIBSeekSet, kIBSeekCur and kIBSeekEnd being 0, 1 and
  // 2. The range check below keeps the index inside the table.
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (mode < 0 || mode > 2) return kInvalidArgument;
  if (fseeko(file_, static_cast<off_t>(pos), kWhence[mode]) != 0) return kResultFalse;
  if (result) *result = ftello(file_);
  return kResultOk;
}

tresult FileStream::tell(int64* pos) {
  if (!pos) return kInvalidArgument;
  *pos = ftello(file_);
  return *pos < 0 ? kResultFalse : kResultOk;
}

// ReadOnlyBStream

ReadOnlyBStream::ReadOnlyBStream(IBStream* source, TSize offset, TSize size)
    : source_(source), offset_(offset), size_(size) {
  // The window holds its own reference, so the source outlives it even if its creator lets go
  // first.
  if (source_) source_->addRef();
}

ReadOnlyBStream::~ReadOnlyBStream() {
  if (source_) source_->release();
}

tresult ReadOnlyBStream::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (Answer<IBStream>(iid, obj, this)) return kResultOk;
  return FObject::queryInterface(iid, obj);
}

tresult ReadOnlyBStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
  if (numBytesRead) *numBytesRead = 0;
  if (!source_ || numBytes < 0) return kInvalidArgument;
  // Cuts the request at the window's end: with size 100 and position 90, a request for 32 bytes
  // becomes 10. At the end the count is 0 and the source isn't touched.
  const int64 count = std::min<int64>(numBytes, std::max<int64>(0, size_ - position_));
  if (count == 0) return kResultOk;
  // The source's position is shared with other windows and users, so it is set again before each
  // read. It is not restored afterwards; code that also reads the source directly must seek first.
  if (source_->seek(offset_ + position_, kIBSeekSet, nullptr) != kResultOk) return kResultFalse;
  int32 done = 0;
  const tresult result = source_->read(buffer, static_cast<int32>(count), &done);
  // Advances by what the source delivered, not by what was asked, so a short or failed read leaves
  // the position matching the data handed out.
  position_ += done;
  if (numBytesRead) *numBytesRead = done;
  return result;
}

tresult ReadOnlyBStream::write(void*, int32, int32* numBytesWritten) {
  if (numBytesWritten) *numBytesWritten = 0;
  return kNotImplemented;
}

tresult ReadOnlyBStream::seek(int64 pos, int32 mode, int64* result) {
  return Seek(pos, mode, size_, true, position_, result);
}

tresult ReadOnlyBStream::tell(int64* pos) {
  if (!pos) return kInvalidArgument;
  *pos = position_;
  return kResultOk;
}

namespace Vst {

// HostAttributeList

tresult HostAttributeList::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (Answer<IAttributeList>(iid, obj, this)) return kResultOk;
  return FObject::queryInterface(iid, obj);
}

tresult HostAttributeList::setInt(AttrID id, int64 value) {
  if (!id) return kInvalidArgument;
  // Each value type has its own map, so one id can hold an integer and a string at once. Setting
  // the same type again replaces the value.
  ints_[id] = value;
  return kResultOk;
}

tresult HostAttributeList::getInt(AttrID id, int64& value) {
  // A null id counts as not found; it can't be looked up because a std::string must not be built
  // from null.
  auto it = id ? ints_.find(id) : ints_.end();
  if (it == ints_.end()) return kResultFalse;
  value = it->second;
  return kResultOk;
}

tresult HostAttributeList::setFloat(AttrID id, double value) {
  if (!id) return kInvalidArgument;
  floats_[id] = value;
  return kResultOk;
}

tresult HostAttributeList::getFloat(AttrID id, double& value) {
  auto it = id ? floats_.find(id) : floats_.end();
  if (it == floats_.end()) return kResultFalse;
  value = it->second;
  return kResultOk;
}

tresult HostAttributeList::setString(AttrID id, const TChar* string) {
  if (!id || !string) return kInvalidArgument;
  strings_[id] = string;
  return kResultOk;
}

tresult HostAttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes) {
  auto it = id ? strings_.find(id) : strings_.end();
  if (it == strings_.end() || !string || sizeInBytes < sizeof(TChar)) return kResultFalse;
  // The size is in bytes, and one character is reserved for the terminating zero. With two-byte
  // characters, 8 bytes hold 3 characters plus the zero, so a string of 5 is cut to 3 and the call
  // still returns kResultOk.
  const std::size_t capacity = sizeInBytes / sizeof(TChar) - 1;
  const std::size_t count = std::min(capacity, it->second.size());
  std::memcpy(string, it->second.data(), count * sizeof(TChar));
  string[count] = 0;
  return kResultOk;
}

tresult HostAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes) {
  if (!id || (!data && sizeInBytes > 0)) return kInvalidArgument;
  const char* bytes = static_cast<const char*>(data);
  // Null data with size zero stores an empty blob, which getBinary then finds, unlike an id that
  // was never set.
  binaries_[id].assign(bytes, bytes + sizeInBytes);
  return kResultOk;
}

tresult HostAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes) {
  auto it = id ? binaries_.find(id) : binaries_.end();
  if (it == binaries_.end()) return kResultFalse;
  // Hands out a pointer into the stored blob, not a copy. It holds until the same id is set again
  // or the list is destroyed.
  data = it->second.data();
  sizeInBytes = static_cast<uint32>(it->second.size());
  return kResultOk;
}

// HostMessage

HostMessage::HostMessage() : attributes_(new HostAttributeList) {}
HostMessage::~HostMessage() {
  // Gives up the reference from the constructor. getAttributes adds none, so a caller that keeps
  // the list beyond the message needs its own addRef.
  attributes_->release();
}

tresult HostMessage::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (Answer<IMessage>(iid, obj, this)) return kResultOk;
  return FObject::queryInterface(iid, obj);
}

// HostApplication

tresult HostApplication::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  // No reference is added, since the count here is a constant and lifetime rests with the owner.
  if (IidEqual(iid, IHostApplication::iid.data()) || IidEqual(iid, FUnknown::iid.data())) {
    *obj = static_cast<IHostApplication*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

tresult HostApplication::getName(String128 name) {
  static const char kName[] = "VST3 host";
  // sizeof counts the terminating zero, so 10 characters are copied, the last being the
  // terminator. Widening one by one works because the name is plain ASCII.
  for (std::size_t i = 0; i < sizeof(kName); ++i) name[i] = static_cast<TChar>(kName[i]);
  return kResultOk;
}

tresult HostApplication::createInstance(TUID cid, TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  // Class and interface id must name the same interface. The new object's first reference passes
  // to the caller, so no addRef is needed.
  if (IidEqual(cid, IMessage::iid.data()) && IidEqual(iid, IMessage::iid.data())) {
    *obj = static_cast<IMessage*>(new HostMessage);
    return kResultOk;
  }
  if (IidEqual(cid, IAttributeList::iid.data()) && IidEqual(iid, IAttributeList::iid.data())) {
    *obj = static_cast<IAttributeList*>(new HostAttributeList);
    return kResultOk;
  }
  return kResultFalse;
}

// EventList

EventList::EventList(int32 maxSize) : events_(static_cast<std::size_t>(std::max(0, maxSize))) {}

tresult EventList::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (Answer<IEventList>(iid, obj, this)) return kResultOk;
  return FObject::queryInterface(iid, obj);
}

tresult EventList::getEvent(int32 index, Event& e) {
  // Slots from count_ on may hold events of an earlier call, because clear only resets the count;
  // they must not be handed out.
  if (index < 0 || index >= count_) return kInvalidArgument;
  e = events_[static_cast<std::size_t>(index)];
  return kResultOk;
}

tresult EventList::addEvent(Event& e) {
  // The capacity is the vector's size, fixed at construction. Refusing here rather than growing
  // keeps the call free of allocation.
  if (count_ >= static_cast<int32>(events_.size())) return kResultFalse;
  events_[static_cast<std::size_t>(count_++)] = e;
  return kResultOk;
}

// ParameterValueQueue

ParameterValueQueue::ParameterValueQueue(ParamID id) : id_(id) {}

tresult ParameterValueQueue::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (Answer<IParamValueQueue>(iid, obj, this)) return kResultOk;
  return FObject::queryInterface(iid, obj);
}

tresult ParameterValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
  if (index < 0 || index >= count_) return kResultFalse;
  sampleOffset = points_[index].offset;
  value = points_[index].value;
  return kResultOk;
}

tresult ParameterValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
  // Finds the first point that is not earlier than the new one. With offsets 0, 32 and 64, adding
  // 32 replaces the value at index 1, while adding 40 stops at index 2 and moves 64 to index 3.
  int32 at = 0;
  while (at < count_ && points_[at].offset < sampleOffset) ++at;
  if (at < count_ && points_[at].offset == sampleOffset) {
    points_[at].value = value;
    index = at;
    return kResultOk;
  }
  // Tested after the replacement case, so a full queue still takes new values for offsets it
  // holds.
  if (count_ >= kMaxPoints) return kResultFalse;
  // Runs from the back so that each point is copied before its slot is overwritten. Indices
  // returned earlier for later points go up by one.
  for (int32 i = count_; i > at; --i) points_[i] = points_[i - 1];
  points_[at] = {sampleOffset, value};
  ++count_;
  index = at;
  return kResultOk;
}

// ParameterChanges

ParameterChanges::ParameterChanges(int32 maxParameters) {
  setMaxParameters(maxParameters);
}

ParameterChanges::~ParameterChanges() {
  // Covers the whole pool, including queues not in use at the moment.
  for (ParameterValueQueue* queue : queues_) queue->release();
}

tresult ParameterChanges::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (Answer<IParameterChanges>(iid, obj, this)) return kResultOk;
  return FObject::queryInterface(iid, obj);
}

IParamValueQueue* ParameterChanges::getParameterData(int32 index) {
  // The queue is lent without a reference. After clearQueue the same object can be given to
  // another parameter.
  return index >= 0 && index < count_ ? queues_[static_cast<std::size_t>(index)] : nullptr;
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index) {
  // Searches the queues in use only; spare ones past count_ may still carry an old id.
  for (int32 i = 0; i < count_; ++i) {
    if (queues_[static_cast<std::size_t>(i)]->getParameterId() == id) {
      index = i;
      return queues_[static_cast<std::size_t>(i)];
    }
  }
  // When full, index is left unchanged, so callers must test the returned pointer first.
  if (count_ >= static_cast<int32>(queues_.size())) return nullptr;
  ParameterValueQueue* queue = queues_[static_cast<std::size_t>(count_)];
  // A spare queue can still hold the id and points of an earlier call, so both are reset before it
  // is used.
  queue->setParamID(id);
  queue->clear();
  index = count_++;
  return queue;
}

// Resizes the pool of queues, of which the first count_ are in use. Shrinking drops queues from
// the back together with their points: with 5 in use and a new maximum of 3, the first 3 remain. A
// negative maximum counts as 0.
void ParameterChanges::setMaxParameters(int32 maxParameters) {
  const auto wanted = static_cast<std::size_t>(std::max(0, maxParameters));
  while (queues_.size() > wanted) {
    queues_.back()->release();
    queues_.pop_back();
  }
  while (queues_.size() < wanted) queues_.push_back(new ParameterValueQueue);
  count_ = std::min(count_, static_cast<int32>(queues_.size()));
}

void ParameterChanges::clearQueue() {
  // Empties the queues but keeps them allocated for the next call.
  for (int32 i = 0; i < count_; ++i) queues_[static_cast<std::size_t>(i)]->clear();
  count_ = 0;
}

// PresetFile

namespace {

constexpr int32 kFormatVersion = 1;
// The four-byte mark, version, class id text and list offset make 48 bytes, so the list offset
// field starts at 40.
constexpr int64 kHeaderSize = 4 + 4 + 32 + 8;
constexpr int64 kListEntrySize = 4 + 8 + 8;

// Treats a short write as failure even when the stream reports success. The cast is needed because
// IBStream::write takes a non-const pointer.
bool WriteAll(IBStream* stream, const void* data, int32 size) {
  int32 written = 0;
  return stream->write(const_cast<void*>(data), size, &written) == kResultOk && written == size;
}

bool ReadAll(IBStream* stream, void* data, int32 size) {
  int32 read = 0;
  return stream->read(data, size, &read) == kResultOk && read == size;
}

// Shifts bytes out lowest first, so the result does not depend on the machine's byte order: an
// int32 of 0x0102 is written as 02 01 00 00.
template <class T>
bool WriteLE(IBStream* stream, T value) {
  unsigned char bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bytes[i] = static_cast<unsigned char>((static_cast<uint64>(value) >> (8 * i)) & 0xFF);
  return WriteAll(stream, bytes, sizeof(T));
}

// Rebuilds the number in the order WriteLE used; value is unchanged when the read falls short.
template <class T>
bool ReadLE(IBStream* stream, T& value) {
  unsigned char bytes[sizeof(T)];
  if (!ReadAll(stream, bytes, sizeof(T))) return false;
  uint64 result = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) result |= static_cast<uint64>(bytes[i]) << (8 * i);
  value = static_cast<T>(result);
  return true;
}

bool Tell(IBStream* stream, int64& position) {
  return stream->tell(&position) == kResultOk && position >= 0;
}

struct ChunkEntry {
  char id[4];
  int64 offset;
  int64 size;
};

// Writes one chunk through `write` and records where it landed.
template <class F>
bool WriteChunk(IBStream* stream, const char* id, std::vector<ChunkEntry>& entries, F write) {
  int64 start = 0;
  // The size is measured from the positions before and after, so the writer must leave the stream
  // at the end of its data. If it fails, no entry is recorded.
  if (!Tell(stream, start) || !write()) return false;
  int64 end = 0;
  if (!Tell(stream, end) || end < start) return false;
  ChunkEntry entry{};
  std::memcpy(entry.id, id, 4);
  entry.offset = start;
  entry.size = end - start;
  entries.push_back(entry);
  return true;
}

}  // namespace

// The stream must be seekable and stand at 0 on entry, because the list offset is patched at an
// absolute position. On failure the stream keeps whatever was written so far.
bool PresetFile::savePreset(IBStream* stream, const FUID& classID, IComponent* component,
                            IEditController* editController, const char* xmlBuffer, int32 xmlSize) {
  if (!stream || !component) return false;
  char8 classText[33];
  classID.toString(classText);
  // The last field is a zero placeholder; the list's position is known only after the chunks are
  // written.
  if (!WriteAll(stream, "VST3", 4) || !WriteLE<int32>(stream, kFormatVersion) ||
      !WriteAll(stream, classText, 32) || !WriteLE<int64>(stream, 0))
    return false;
  std::vector<ChunkEntry> entries;
  if (!WriteChunk(stream, "Comp", entries, [&] { return component->getState(stream) == kResultOk; }))
    return false;
  if (editController &&
      !WriteChunk(stream, "Cont", entries, [&] { return editController->getState(stream) == kResultOk; }))
    return false;
  if (xmlBuffer) {
    // A negative size means the text is zero-terminated and its length is measured.
    const auto size = xmlSize >= 0 ? xmlSize : static_cast<int32>(std::strlen(xmlBuffer));
    if (!WriteChunk(stream, "Info", entries, [&] { return WriteAll(stream, xmlBuffer, size); })) return false;
  }
  // Everything from here on follows the last chunk, so this position is what goes into the header.
  int64 listOffset = 0;
  if (!Tell(stream, listOffset) || !WriteAll(stream, "List", 4) ||
      !WriteLE<int32>(stream, static_cast<int32>(entries.size())))
    return false;
  for (const ChunkEntry& entry : entries)
    if (!WriteAll(stream, entry.id, 4) || !WriteLE<int64>(stream, entry.offset) ||
        !WriteLE<int64>(stream, entry.size))
      return false;
  int64 end = 0;
  // Goes back to byte 40 to fill in the list offset, then returns to the remembered end so the
  // caller can continue behind the preset.
  if (!Tell(stream, end) || stream->seek(kHeaderSize - 8, IBStream::kIBSeekSet, nullptr) != kResultOk ||
      !WriteLE<int64>(stream, listOffset))
    return false;
  return stream->seek(end, IBStream::kIBSeekSet, nullptr) == kResultOk;
}

// Checks header, class id and the entire chunk list before the component sees any data, so a
// malformed list can't leave it half restored. Offsets count from the stream's start, wherever it
// stood on entry.
bool PresetFile::loadPreset(IBStream* stream, const FUID& classID, IComponent* component,
                            IEditController* editController, std::vector<FUID>* /*programListIDs*/) {
  if (!stream || !component) return false;
  int64 length = 0;
  if (stream->seek(0, IBStream::kIBSeekEnd, &length) != kResultOk || length < kHeaderSize ||
      stream->seek(0, IBStream::kIBSeekSet, nullptr) != kResultOk)
    return false;
  char magic[4];
  int32 version = 0;
  char8 classText[33] = {};
  int64 listOffset = 0;
  // The text buffer has 33 zeroed bytes and 32 are read, so it stays terminated. Versions above
  // kFormatVersion are accepted and read with the same layout.
  if (!ReadAll(stream, magic, 4) || std::memcmp(magic, "VST3", 4) != 0 || !ReadLE(stream, version) ||
      version < kFormatVersion || !ReadAll(stream, classText, 32) || !ReadLE(stream, listOffset))
    return false;
  FUID fileClass;
  if (!fileClass.fromString(classText) || fileClass != classID) return false;
  // The list's mark and count take 8 bytes, which must fit before the end.
  if (listOffset < kHeaderSize || listOffset > length - 8 ||
      stream->seek(listOffset, IBStream::kIBSeekSet, nullptr) != kResultOk)
    return false;
  int32 count = 0;
  // The count is limited by the room left before it sizes the vector. With length 500 and the list
  // at 400, (500 - 400 - 8) / 20 allows at most 4 entries. Dividing the room also avoids a product
  // that could overflow.
  if (!ReadAll(stream, magic, 4) || std::memcmp(magic, "List", 4) != 0 || !ReadLE(stream, count) ||
      count < 0 || count > (length - listOffset - 8) / kListEntrySize)
    return false;
  std::vector<ChunkEntry> entries(static_cast<std::size_t>(count));
  for (ChunkEntry& entry : entries) {
    if (!ReadAll(stream, entry.id, 4) || !ReadLE(stream, entry.offset) || !ReadLE(stream, entry.size))
      return false;
    // Every chunk lies between the header and the end of the stream.
    if (entry.offset < kHeaderSize || entry.size < 0 || entry.offset > length ||
        entry.size > length - entry.offset)
      return false;
  }
  // The first entry with a matching id wins; chunks with other ids are ignored.
  auto find = [&](const char* id) -> const ChunkEntry* {
    for (const ChunkEntry& entry : entries)
      if (std::memcmp(entry.id, id, 4) == 0) return &entry;
    return nullptr;
  };
  const ChunkEntry* comp = find("Comp");
  if (!comp) return false;
  // The component sees its chunk as a stream starting at 0 and can't read into the next one. The
  // window is made with new because it is reference counted and the receiver may keep a reference.
  auto* compStream = new ReadOnlyBStream(stream, comp->offset, comp->size);
  bool ok = component->setState(compStream) == kResultOk;
  if (ok && editController) {
    // setState has usually moved the position, so the window is rewound for the controller to read
    // the same bytes from the start.
    compStream->seek(0, IBStream::kIBSeekSet, nullptr);
    // The controller's results don't affect the return value, which reflects the component alone.
    // Its own state comes second, so it is applied on top of the component's.
    editController->setComponentState(compStream);
    if (const ChunkEntry* cont = find("Cont")) {
      auto* contStream = new ReadOnlyBStream(stream, cont->offset, cont->size);
      editController->setState(contStream);
      contStream->release();
    }
  }
  // Runs on success and on refusal alike, and drops only the reference made here.
  compStream->release();
  return ok;
}

}  // namespace Vst
}  // namespace Steinberg
