#include <Omber/Audio/MIDI/BufferMIDITarget.h>

namespace Omber::Audio::MIDI {

CBufferMIDITarget::CBufferMIDITarget(int capacity) {
  if (capacity > 0) events.Reserve(capacity);
}

CBufferMIDITarget::CBufferMIDITarget(const CBufferMIDITarget& other)
    : unbounded(other.unbounded), sorted(other.sorted) {
  events.Reserve(other.events.GetCapacity());
  for (const CMIDIEvent& event : other.events) events.Add(event);
}

CBufferMIDITarget& CBufferMIDITarget::operator=(const CBufferMIDITarget& other) {
  if (this == &other) return *this;
  unbounded = other.unbounded;
  sorted = other.sorted;
  events.SetCount(0);
  events.Reserve(other.events.GetCapacity());
  for (const CMIDIEvent& event : other.events) events.Add(event);
  readView.visible = -1;
  return *this;
}

bool CBufferMIDITarget::WriteEvent(const IConstMIDIEvent& event) {
  const int count = events.GetCount();
  if (!unbounded && count >= events.GetCapacity()) return false;
  Append(count + 1, nullptr, &event);
  return true;
}

bool CBufferMIDITarget::WriteEvents(const Containers::IConstVector<IConstMIDIEvent>& given) {
  const int count = events.GetCount();
  const int total = count + given.GetCount();
  if (unbounded) {
    if (total > count) Append(total, &given, nullptr);
    return true;
  }
  const int capacity = events.GetCapacity();
  const int newCount = total < capacity ? total : capacity;
  if (newCount > count) Append(newCount, &given, nullptr);
  return total <= capacity;
}

bool CBufferMIDITarget::Append(int newCount, const Containers::IConstVector<IConstMIDIEvent>* many,
                               const IConstMIDIEvent* one) {
  const int count = events.GetCount();
  if (newCount > events.GetCapacity()) {
    // Only an unbounded buffer gets here: grow geometrically.
    const int doubled = events.GetCapacity() * 2;
    events.Reserve(doubled > newCount ? doubled : newCount);
  }
  events.SetCount(newCount);
  for (int i = count; i < newCount; ++i) {
    const IConstMIDIEvent& source = one ? *one : many->Item(i - count);
    events[i] = CMIDIEvent(source);
  }
  sorted = false;
  return true;
}

void CBufferMIDITarget::Sort() {
  if (events.GetCount() > 0 && !sorted) SortEventsByTimeStamp(events.GetData(), events.GetCount());
  sorted = true;
}

void CBufferMIDITarget::Empty() {
  events.SetCount(0);
  sorted = true;
  readView.visible = -1;
}

void CBufferMIDITarget::FlushEventsBefore(double time) {
  Sort();
  const int count = events.GetCount();
  int removed = 0;
  while (removed < count && events[removed].GetTimeStamp() < time) ++removed;
  for (int i = removed; i < count; ++i) {
    events[i - removed] = events[i];
    events[i - removed].SetTimeStamp(events[i].GetTimeStamp() - time);
  }
  events.SetCount(count - removed);
  // The removed events were the earliest, so they leave the visible part.
  if (readView.visible >= 0) readView.visible = readView.visible > removed ? readView.visible - removed : 0;
}

void CBufferMIDITarget::HideEventsAfter(double time) {
  Sort();
  readView.visible = -1;
  if (time < 0) return;
  const int count = events.GetCount();
  for (int i = 0; i < count; ++i)
    if (events[i].GetTimeStamp() >= time) {
      readView.visible = i;
      return;
    }
}

}  // namespace Omber::Audio::MIDI
