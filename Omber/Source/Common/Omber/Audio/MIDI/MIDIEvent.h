#pragma once
// MIDI events: one channel message of up to four bytes, held inline, and a
// time stamp in samples from the first sample of the block that carries it.
//
//   IConstMIDIEvent / IMIDIEvent  the read-only and writable views.
//   CMIDIEvent                    the one implementation, a plain value.
//   MIDIEventServices             read and write the fields of channel
//                                 messages on any implementation.
//   SortEventsByTimeStamp         stable in-place sort by time stamp.
//
// Channels are numbered 1 to 16. The size is bounded by the four bytes of
// storage: SetSize clamps it to 0..4, so no reader goes past the record.
//
// Threads: events are plain values without locks; one thread works on an
// array at a time. Real-time safety: everything here is real-time safe; the
// sort allocates nothing (its cache of at most 512 events lives in its own
// stack frame). Seconds() reads the process clock and is meant for
// measurements only.

#include <cstdint>

namespace Omber::Audio::MIDI {

class IConstMIDIEvent {
 public:
  // Number of meaningful bytes of GetData().
  virtual int GetSize() const = 0;
  virtual const std::uint8_t* GetData() const = 0;
  virtual double GetTimeStamp() const = 0;
  virtual ~IConstMIDIEvent() = default;
};

class IMIDIEvent : public virtual IConstMIDIEvent {
 public:
  using IConstMIDIEvent::GetData;
  virtual void SetSize(int size) = 0;
  virtual std::uint8_t* GetData() = 0;
  virtual void SetTimeStamp(double timeStamp) = 0;
};

class CMIDIEvent : public virtual IMIDIEvent {
 public:
  static constexpr int kMaxSize = 4;

  CMIDIEvent() = default;
  // Size and time stamp through the getters; all four bytes from the other
  // event's data (zeros when it has none), whatever its size.
  explicit CMIDIEvent(const IConstMIDIEvent& other);
  CMIDIEvent(const CMIDIEvent& other);
  CMIDIEvent& operator=(const CMIDIEvent& other);

  int GetSize() const override { return size_; }
  const std::uint8_t* GetData() const override { return data_; }
  double GetTimeStamp() const override { return timeStamp_; }
  // Clamped to 0..4: the record holds four bytes.
  void SetSize(int newSize) override;
  std::uint8_t* GetData() override { return data_; }
  void SetTimeStamp(double newTimeStamp) override { timeStamp_ = newTimeStamp; }

 private:
  std::uint8_t data_[kMaxSize] = {0, 0, 0, 0};
  std::int32_t size_ = 3;
  double timeStamp_ = 0.0;
};

namespace MIDIEvent {
// Kinds of channel messages (not in status-code order).
enum EType : std::int32_t {
  kNoteOff = 0,
  kNoteOn = 1,
  kControlChange = 2,
  kProgramChange = 3,
  kPitchWheel = 4,
  kNoteAfterTouch = 5,
  kChannelAfterTouch = 6,
  kUnknown = 7,
};
}  // namespace MIDIEvent

// Services on any event implementation; a null data pointer is an event
// without data. Setters never change the size; values are masked to 7 bits.
namespace MIDIEventServices {
MIDIEvent::EType GetType(const IConstMIDIEvent& event);
void SetType(IMIDIEvent& event, MIDIEvent::EType type);
// 1..16, 0 without data.
int GetChannel(const IConstMIDIEvent& event);
// Channels from 1; 17 wraps to 1. Below 1: unchanged.
void SetChannel(IMIDIEvent& event, int channel);
// Byte 1 (size >= 2), else -1.
int GetNote(const IConstMIDIEvent& event);
int GetCCNumber(const IConstMIDIEvent& event);
int GetProgramNumber(const IConstMIDIEvent& event);
int GetChannelAfterTouchValue(const IConstMIDIEvent& event);
// Byte 2 (size >= 3), else -1.
int GetNoteVelocity(const IConstMIDIEvent& event);
int GetCCValue(const IConstMIDIEvent& event);
void SetNote(IMIDIEvent& event, int value);
void SetCCNumber(IMIDIEvent& event, int value);
void SetProgramNumber(IMIDIEvent& event, int value);
void SetChannelAfterTouchValue(IMIDIEvent& event, int value);
void SetNoteVelocity(IMIDIEvent& event, int value);
void SetCCValue(IMIDIEvent& event, int value);
// -8192..8191, 0 at the centre; 0 when the event is too short.
int GetPitchWheelValue(const IConstMIDIEvent& event);
void SetPitchWheelValue(IMIDIEvent& event, int value);
}  // namespace MIDIEventServices

// Sorts so that time stamps ascend, keeping equal stamps in their order. A
// null array or a count below 1 does nothing.
void SortEventsByTimeStamp(CMIDIEvent* events, int count);

// The largest power of two not above the value; 0 for 0.
unsigned long FloorPowerOfTwo(unsigned long value);
// Processor time used by the process, in seconds.
double Seconds();

}  // namespace Omber::Audio::MIDI
