/*
 * Both write paths compute how many events fit and hand the copying to Append, which also marks
 * the order as lost. Sorting is put off until Sort, FlushEventsBefore or HideEventsAfter runs; the
 * last two need it because they treat the events before a time as a prefix of the array. The read
 * view holds only a count over that same array, so code that removes events must adjust it too.
 */
#include <Omber/Audio/MIDI/BufferMIDITarget.h>

namespace Omber::Audio::MIDI {

CBufferMIDITarget::CBufferMIDITarget(int capacity) {
  if (capacity > 0) events_.Reserve(capacity);
}

// The read view is not copied: its initialiser binds it to this object's own array, with
// everything visible.
CBufferMIDITarget::CBufferMIDITarget(const CBufferMIDITarget& other)
    : unbounded_(other.unbounded_), sorted_(other.sorted_) {
  events_.Reserve(other.events_.GetCapacity());
  for (const CMIDIEvent& event : other.events_) events_.Add(event);
}

CBufferMIDITarget& CBufferMIDITarget::operator=(const CBufferMIDITarget& other) {
  // Without this test, emptying the array below would also empty the source.
  if (this == &other) return *this;
  unbounded_ = other.unbounded_;
  sorted_ = other.sorted_;
  events_.SetCount(0);
  events_.Reserve(other.events_.GetCapacity());
  for (const CMIDIEvent& event : other.events_) events_.Add(event);
  readView_.visible = -1;
  return *this;
}

bool CBufferMIDITarget::WriteEvent(const IConstMIDIEvent& event) {
  const int count = events_.GetCount();
  if (!unbounded_ && count >= events_.GetCapacity()) return false;
  Append(count + 1, nullptr, &event);
  return true;
}

bool CBufferMIDITarget::WriteEvents(const Containers::IConstVector<IConstMIDIEvent>& given) {
  const int count = events_.GetCount();
  const int total = count + given.GetCount();
  if (unbounded_) {
    if (total > count) Append(total, &given, nullptr);
    return true;
  }
  const int capacity = events_.GetCapacity();
  // With capacity 8, 6 events stored and 4 given, this is 8: the first two are copied and the
  // result is false.
  const int newCount = total < capacity ? total : capacity;
  if (newCount > count) Append(newCount, &given, nullptr);
  return total <= capacity;
}

bool CBufferMIDITarget::Append(int newCount, const Containers::IConstVector<IConstMIDIEvent>* many,
                               const IConstMIDIEvent* one) {
  const int count = events_.GetCount();
  if (newCount > events_.GetCapacity()) {
    // Only an unbounded buffer gets here: grow geometrically.
    const int doubled = events_.GetCapacity() * 2;
    // The requested count wins when doubling is too little, as from capacity 0.
    events_.Reserve(doubled > newCount ? doubled : newCount);
  }
  events_.SetCount(newCount);
  for (int i = count; i < newCount; ++i) {
    const IConstMIDIEvent& source = one ? *one : many->Item(i - count);
    events_[i] = CMIDIEvent(source);
  }
  sorted_ = false;
  return true;
}

void CBufferMIDITarget::Sort() {
  if (events_.GetCount() > 0 && !sorted_) SortEventsByTimeStamp(events_.GetData(), events_.GetCount());
  sorted_ = true;
}

void CBufferMIDITarget::Empty() {
  events_.SetCount(0);
  sorted_ = true;
  readView_.visible = -1;
}

void CBufferMIDITarget::FlushEventsBefore(double time) {
  Sort();
  const int count = events_.GetCount();
  int removed = 0;
  while (removed < count && events_[removed].GetTimeStamp() < time) ++removed;
  // Copying forward in place works because the target index never passes the source index. Stamps
  // 10, 64 and 100 flushed at 64 become 0 and 36.
  for (int i = removed; i < count; ++i) {
    events_[i - removed] = events_[i];
    events_[i - removed].SetTimeStamp(events_[i].GetTimeStamp() - time);
  }
  events_.SetCount(count - removed);
  // The removed events were the earliest, so they leave the visible part.
  if (readView_.visible >= 0)
    readView_.visible = readView_.visible > removed ? readView_.visible - removed : 0;
}

void CBufferMIDITarget::HideEventsAfter(double time) {
  Sort();
  readView_.visible = -1;
  if (time < 0) return;
  const int count = events_.GetCount();
  for (int i = 0; i < count; ++i)
    if (events_[i].GetTimeStamp() >= time) {
      // In sorted order the index of the first late event equals the number of events before it; 0
      // hides all.
      readView_.visible = i;
      return;
    }
}

}  // namespace Omber::Audio::MIDI
