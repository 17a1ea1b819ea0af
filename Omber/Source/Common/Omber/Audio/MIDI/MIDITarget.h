#pragma once
// Where a filter writes its MIDI output.
//
// Threads: called on the thread that processes the block (the audio thread);
// implementations must be real-time safe and must not keep the events past
// the call (copy them if needed).

#include <Omber/Audio/MIDI/MIDIEvent.h>
#include <Omber/Containers/Vector.h>

namespace Omber::Audio::MIDI {

class IMIDITarget {
 public:
  // True when the event was taken.
  virtual bool WriteEvent(const IConstMIDIEvent& event) = 0;
  virtual bool WriteEvents(const Containers::IConstVector<IConstMIDIEvent>& events) = 0;
  virtual ~IMIDITarget() = default;
};

}  // namespace Omber::Audio::MIDI
