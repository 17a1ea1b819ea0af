#include <Omber/Audio/MIDI/MIDIEvent.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

namespace Omber::Audio::MIDI {

namespace {
int ClampSize(int size) {
  return std::clamp(size, 0, CMIDIEvent::kMaxSize);
}
}  // namespace

CMIDIEvent::CMIDIEvent(const IConstMIDIEvent& other) : IConstMIDIEvent(), IMIDIEvent() {
  size_ = ClampSize(other.GetSize());
  timeStamp_ = other.GetTimeStamp();
  const std::uint8_t* source = other.GetData();
  if (source != nullptr) {
    // Another implementation may hold fewer than four bytes: read only what
    // its size vouches for. Our own events always carry all four.
    const int readable = dynamic_cast<const CMIDIEvent*>(&other) != nullptr ? kMaxSize : size_;
    std::memcpy(data_, source, static_cast<std::size_t>(readable));
  }
}

CMIDIEvent::CMIDIEvent(const CMIDIEvent& other)
    : IConstMIDIEvent(), IMIDIEvent(), size_(other.size_), timeStamp_(other.timeStamp_) {
  std::memcpy(data_, other.data_, sizeof data_);
}

CMIDIEvent& CMIDIEvent::operator=(const CMIDIEvent& other) {
  std::memcpy(data_, other.data_, sizeof data_);
  size_ = other.size_;
  timeStamp_ = other.timeStamp_;
  return *this;
}

void CMIDIEvent::SetSize(int newSize) {
  size_ = ClampSize(newSize);
}

namespace MIDIEventServices {

namespace {
const std::uint8_t kStatusNibbles[7] = {0x80, 0x90, 0xB0, 0xC0, 0xE0, 0xA0, 0xD0};

// Bytes readable for the index: data present and size above it.
const std::uint8_t* Readable(const IConstMIDIEvent& event, int minimumSize) {
  const std::uint8_t* data = event.GetData();
  if (data == nullptr || event.GetSize() < minimumSize) return nullptr;
  return data;
}

std::uint8_t* Writable(IMIDIEvent& event, int minimumSize) {
  if (event.GetSize() < minimumSize) return nullptr;
  return event.GetData();
}

int GetByte(const IConstMIDIEvent& event, int index) {
  const std::uint8_t* data = Readable(event, index + 1);
  return data != nullptr ? (data[index] & 0x7F) : -1;
}

void SetByte(IMIDIEvent& event, int index, int value) {
  std::uint8_t* data = Writable(event, index + 1);
  if (data != nullptr) data[index] = static_cast<std::uint8_t>(value & 0x7F);
}
}  // namespace

MIDIEvent::EType GetType(const IConstMIDIEvent& event) {
  const std::uint8_t* data = event.GetData();
  if (data == nullptr) return MIDIEvent::kUnknown;
  const std::uint8_t nibble = data[0] & 0xF0;
  for (int type = 0; type < 7; ++type)
    if (kStatusNibbles[type] == nibble) return static_cast<MIDIEvent::EType>(type);
  return MIDIEvent::kUnknown;
}

void SetType(IMIDIEvent& event, MIDIEvent::EType type) {
  if (static_cast<unsigned>(type) > 6u) return;
  std::uint8_t* data = event.GetData();
  if (data != nullptr) data[0] = static_cast<std::uint8_t>((data[0] & 0x0F) | kStatusNibbles[type]);
}

int GetChannel(const IConstMIDIEvent& event) {
  const std::uint8_t* data = event.GetData();
  return data != nullptr ? (data[0] & 0x0F) + 1 : 0;
}

void SetChannel(IMIDIEvent& event, int channel) {
  if (channel < 1) return;
  std::uint8_t* data = event.GetData();
  if (data != nullptr) data[0] = static_cast<std::uint8_t>((data[0] & 0xF0) | ((channel + 15) & 0x0F));
}

int GetNote(const IConstMIDIEvent& event) {
  return GetByte(event, 1);
}
int GetCCNumber(const IConstMIDIEvent& event) {
  return GetByte(event, 1);
}
int GetProgramNumber(const IConstMIDIEvent& event) {
  return GetByte(event, 1);
}
int GetChannelAfterTouchValue(const IConstMIDIEvent& event) {
  return GetByte(event, 1);
}
int GetNoteVelocity(const IConstMIDIEvent& event) {
  return GetByte(event, 2);
}
int GetCCValue(const IConstMIDIEvent& event) {
  return GetByte(event, 2);
}
void SetNote(IMIDIEvent& event, int value) {
  SetByte(event, 1, value);
}
void SetCCNumber(IMIDIEvent& event, int value) {
  SetByte(event, 1, value);
}
void SetProgramNumber(IMIDIEvent& event, int value) {
  SetByte(event, 1, value);
}
void SetChannelAfterTouchValue(IMIDIEvent& event, int value) {
  SetByte(event, 1, value);
}
void SetNoteVelocity(IMIDIEvent& event, int value) {
  SetByte(event, 2, value);
}
void SetCCValue(IMIDIEvent& event, int value) {
  SetByte(event, 2, value);
}

int GetPitchWheelValue(const IConstMIDIEvent& event) {
  const std::uint8_t* data = Readable(event, 3);
  if (data == nullptr) return 0;
  return (data[2] & 0x7F) * 128 + (data[1] & 0x7F) - 8192;
}

void SetPitchWheelValue(IMIDIEvent& event, int value) {
  std::uint8_t* data = Writable(event, 3);
  if (data == nullptr) return;
  const int raw = value + 8192;
  data[1] = static_cast<std::uint8_t>(raw & 0x7F);
  data[2] = static_cast<std::uint8_t>((raw / 128) & 0x7F);
}

}  // namespace MIDIEventServices

namespace {

// A stable merge sort whose merges run in place with a fixed cache: runs of up
// to eight events are sorted by insertion, neighbouring runs are merged
// through the cache when the shorter side fits in it, and otherwise by the
// rotation-based symmetric merge, which splits the pair into two smaller
// merges around one rotation. Every step keeps equal time stamps in order and
// nothing touches the heap.
inline bool Before(const CMIDIEvent& a, const CMIDIEvent& b) {
  return a.GetTimeStamp() < b.GetTimeStamp();
}

void Reverse(CMIDIEvent* first, CMIDIEvent* last) {
  while (first < --last) {
    CMIDIEvent held(*first);
    *first = *last;
    *last = held;
    ++first;
  }
}

// Exchanges the neighbouring ranges [first, middle) and [middle, last).
void Rotate(CMIDIEvent* first, CMIDIEvent* middle, CMIDIEvent* last) {
  if (first == middle || middle == last) return;
  Reverse(first, middle);
  Reverse(middle, last);
  Reverse(first, last);
}

void InsertionSort(CMIDIEvent* events, int count) {
  for (int i = 1; i < count; ++i) {
    if (!Before(events[i], events[i - 1])) continue;
    CMIDIEvent held(events[i]);
    int j = i;
    for (; j > 0 && Before(held, events[j - 1]); --j) events[j] = events[j - 1];
    events[j] = held;
  }
}

// First position in [first, last) whose event is not before `key` (lower
// bound) or after it (upper bound).
CMIDIEvent* LowerBound(CMIDIEvent* first, CMIDIEvent* last, const CMIDIEvent& key) {
  return std::lower_bound(first, last, key, Before);
}
CMIDIEvent* UpperBound(CMIDIEvent* first, CMIDIEvent* last, const CMIDIEvent& key) {
  return std::upper_bound(first, last, key, Before);
}

class CMerger {
 public:
  CMerger(CMIDIEvent* cache, int capacity) : cache_(cache), capacity_(capacity) {}

  // Merges the sorted neighbours [first, middle) and [middle, last).
  void Merge(CMIDIEvent* first, CMIDIEvent* middle, CMIDIEvent* last) const {
    if (first == middle || middle == last) return;
    if (!Before(*middle, *(middle - 1))) return;  // already in order
    if (Before(*(last - 1), *first)) {            // every B event before every A event
      Rotate(first, middle, last);
      return;
    }
    const long long lengthA = middle - first;
    const long long lengthB = last - middle;
    if (lengthA <= capacity_) {
      MergeForward(first, middle, last);
    } else if (lengthB <= capacity_) {
      MergeBackward(first, middle, last);
    } else {
      // Split the longer side in half, find where its middle event belongs in
      // the other side, rotate the two inner parts past each other and merge
      // the two halves that result. Ties go to A, which keeps the order.
      CMIDIEvent* cutA;
      CMIDIEvent* cutB;
      if (lengthA >= lengthB) {
        cutA = first + lengthA / 2;
        cutB = LowerBound(middle, last, *cutA);
      } else {
        cutB = middle + lengthB / 2;
        cutA = UpperBound(first, middle, *cutB);
      }
      Rotate(cutA, middle, cutB);
      CMIDIEvent* newMiddle = cutA + (cutB - middle);
      Merge(first, cutA, newMiddle);
      Merge(newMiddle, cutB, last);
    }
  }

 private:
  // A goes to the cache and is merged with B from the front.
  void MergeForward(CMIDIEvent* first, CMIDIEvent* middle, CMIDIEvent* last) const {
    const int lengthA = static_cast<int>(middle - first);
    for (int i = 0; i < lengthA; ++i) cache_[i] = first[i];
    const CMIDIEvent* a = cache_;
    const CMIDIEvent* aEnd = cache_ + lengthA;
    CMIDIEvent* b = middle;
    CMIDIEvent* out = first;
    while (a < aEnd && b < last) *out++ = Before(*b, *a) ? *b++ : *a++;
    while (a < aEnd) *out++ = *a++;
  }

  // B goes to the cache and is merged with A from the back.
  void MergeBackward(CMIDIEvent* first, CMIDIEvent* middle, CMIDIEvent* last) const {
    const int lengthB = static_cast<int>(last - middle);
    for (int i = 0; i < lengthB; ++i) cache_[i] = middle[i];
    const CMIDIEvent* b = cache_ + lengthB;
    CMIDIEvent* a = middle;
    CMIDIEvent* out = last;
    while (a > first && b > cache_) *--out = Before(*(b - 1), *(a - 1)) ? *--a : *--b;
    while (b > cache_) *--out = *--b;
  }

  CMIDIEvent* cache_;
  int capacity_;
};

template <int kCapacity>
void SortWithCache(CMIDIEvent* events, int count) {
  CMIDIEvent cache[kCapacity];
  const CMerger merger(cache, kCapacity);
  constexpr int kRun = 8;
  for (int start = 0; start < count; start += kRun)
    InsertionSort(events + start, std::min(kRun, count - start));
  for (long long width = kRun; width < count; width *= 2) {
    for (long long start = 0; start + width < count; start += 2 * width) {
      const long long end = std::min<long long>(start + 2 * width, count);
      merger.Merge(events + start, events + start + width, events + end);
    }
  }
}

}  // namespace

void SortEventsByTimeStamp(CMIDIEvent* events, int count) {
  if (events == nullptr || count <= 1) return;
  if (count < 64)
    SortWithCache<64>(events, count);
  else if (count < 256)
    SortWithCache<256>(events, count);
  else
    SortWithCache<512>(events, count);
}

unsigned long FloorPowerOfTwo(unsigned long value) {
  unsigned long x = value;
  x |= x >> 1;
  x |= x >> 2;
  x |= x >> 4;
  x |= x >> 8;
  x |= x >> 16;
  if constexpr (sizeof(unsigned long) > 4) x |= x >> 32;
  return x - (x >> 1);
}

double Seconds() {
  return static_cast<double>(std::clock()) / 1000000.0;
}

}  // namespace Omber::Audio::MIDI
