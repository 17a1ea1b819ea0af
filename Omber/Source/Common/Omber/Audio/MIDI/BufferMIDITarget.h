#pragma once
// CBufferMIDITarget: a MIDI target that keeps the events written to it in an
// array of bounded capacity, to hand them on later, in time order, as one
// vector. A full buffer drops what does not fit and reports false.
//
// GetMIDIEvents shows the stored events, or only those before the time given
// to HideEventsAfter. The visible count never exceeds what is stored: events
// removed by FlushEventsBefore leave the visible part with them, and Empty
// shows everything again.
//
// Threads: no lock; the owner serialises every use. Real-time safety: a
// bounded buffer reserves its whole capacity at construction, so writes,
// sorting, flushing and hiding never allocate. An unbounded buffer allocates
// when it grows past its capacity.

#include <Omber/Audio/MIDI/MIDITarget.h>
#include <Omber/Containers/VectorAdapter.h>
#include <Omber/Core/Array.h>

namespace Omber::Audio::MIDI {

class CBufferMIDITarget : public virtual IMIDITarget {
 public:
  // Room for `capacity` events; below 1 every write is dropped.
  explicit CBufferMIDITarget(int capacity);
  // Copies keep the source's capacity, flags and events and show all of them.
  CBufferMIDITarget(const CBufferMIDITarget& other);
  CBufferMIDITarget& operator=(const CBufferMIDITarget& other);

  // Appends a copy; false (dropped) when a bounded buffer is full.
  bool WriteEvent(const IConstMIDIEvent& event) override;
  // Appends as many copies, in order, as fit; true when all fitted.
  bool WriteEvents(const Containers::IConstVector<IConstMIDIEvent>& events) override;

  const Containers::IConstVector<IConstMIDIEvent>& GetMIDIEvents() const { return readView_; }
  Containers::IVector<IMIDIEvent>& GetWritableMIDIEvents() { return writeView_; }

  int GetCount() const { return events_.GetCount(); }
  int GetCapacity() const { return events_.GetCapacity(); }
  bool IsSorted() const { return sorted_; }
  bool IsUnbounded() const { return unbounded_; }
  void SetUnbounded(bool state) { unbounded_ = state; }

  // Orders the events by ascending time stamp (stable).
  void Sort();
  // Removes every event; the read view shows all events again.
  void Empty();
  // Sorts, removes the events stamped before `time` and moves the others
  // back by `time` (an event stamped exactly `time` gets stamp 0).
  void FlushEventsBefore(double time);
  // Sorts, then lets GetMIDIEvents show only the events stamped before
  // `time`; a negative time, or none at or after it, shows all.
  void HideEventsAfter(double time);

 private:
  // The stored events, limited to a visible count (-1: all).
  class CReadView : public Containers::IConstVector<IConstMIDIEvent> {
   public:
    explicit CReadView(const Core::Array<CMIDIEvent>& events) : events_(events) {}
    int GetCount() const override {
      const int stored = events_.GetCount();
      return visible >= 0 && visible < stored ? visible : stored;
    }
    const IConstMIDIEvent& Item(int index) const override { return events_[index]; }
    int visible = -1;

   private:
    const Core::Array<CMIDIEvent>& events_;
  };

  bool Append(int newCount, const Containers::IConstVector<IConstMIDIEvent>* many,
              const IConstMIDIEvent* one);

  bool unbounded_ = false;
  Core::Array<CMIDIEvent> events_;
  bool sorted_ = true;
  CReadView readView_{events_};
  Containers::TVectorAdapter<CMIDIEvent, IMIDIEvent, Core::Array<CMIDIEvent>> writeView_{events_};
};

}  // namespace Omber::Audio::MIDI
