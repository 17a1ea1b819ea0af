#pragma once
// The audio types an AngelScript DSP script sees besides the engine's add-ons:
//
//   ASMIDIEvent    behind "MidiEvent": four data bytes and a time stamp,
//                  reference counted.
//   ASMIDIQueue    behind "MidiQueue": a list of events the script reads,
//                  resizes and appends to; scripts cannot create one.
//   TransportInfo  the host's ITransportInfo itself, read-only accessors.
//   ASBlockData    behind "BlockData": what one processBlock call gets.
//
// Handles a script keeps across blocks never reach freed memory: every event
// of a queue is an object of its own, so growing a queue moves only its
// table, and an event the script still holds is replaced by a new one, not
// rewritten, when its slot is used again; the block record's handles are put
// back before each block (ASBlockData::Restore); the transport a script sees
// is a proxy owned by the back-end (CTransportProxy) that reads as zeros once
// its block is over.
//
// Every function is registered with the native calling convention, or with
// the generic one through the add-ons' wrappers when the library is built
// with AS_MAX_PORTABILITY. Registration results are not checked.
//
// Threads: the thread that runs the back-end's engine (the filter's script
// thread); reference counts are plain integers. Real-time safety: reading,
// writing and appending events within a queue's capacity allocate nothing,
// except for replacing an event the script holds a handle to.

#include <Omber/AngelScriptEngine/AngelScriptForward.h>
#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Core/Array.h>

#include <cstdint>

namespace AngelScript {
class CScriptArray;
}

namespace PluginsFilters::QuillonFilter {

struct ASMIDIEvent {
  ASMIDIEvent() = default;
  // The other event's bytes and time stamp; count 1.
  ASMIDIEvent(const ASMIDIEvent& other);
  // Copies bytes and time stamp; the count stays.
  ASMIDIEvent& operator=(const ASMIDIEvent& other);

  void AddRef() { ++refCount; }
  // Deletes the event when the count reaches 0.
  void Release();
  // Back to bytes 0 and time stamp 0.0, the count kept.
  void Clear();

  static void RegisterType(AngelScript::asIScriptEngine* engine);

  std::uint8_t data[4] = {0, 0, 0, 0};
  double timeStamp = 0.0;
  std::int32_t refCount = 1;
};

class ASMIDIQueue {
 public:
  ASMIDIQueue() = default;
  ~ASMIDIQueue();
  ASMIDIQueue(const ASMIDIQueue&) = delete;
  // Takes the other queue's length and copies its events' bytes and stamps.
  ASMIDIQueue& operator=(const ASMIDIQueue& other);

  unsigned length_get() const { return static_cast<unsigned>(length_); }
  // Growing adds zeroed events (the capacity becomes exactly n past it);
  // shrinking only lowers the length.
  void length_set(unsigned n);
  // The event at the index; past the length, the script exception "Index out
  // of bounds" on the running context and null.
  ASMIDIEvent* opIndex(unsigned index);
  // Appends a copy (growing the capacity by one when full).
  void push(const ASMIDIEvent& event);

  // Host side. Makes room for `capacity` events, all created now.
  void Reserve(int capacity);
  int GetCapacity() const { return events_.GetCount(); }
  int GetLength() const { return length_; }
  const ASMIDIEvent& Item(int index) const { return *events_[index]; }
  // Sets the length to n (growing as length_set) with zeroed events.
  void SetLength(int n) { length_set(static_cast<unsigned>(n < 0 ? 0 : n)); }
  ASMIDIEvent& WritableItem(int index) { return *events_[index]; }
  void Clear() { length_ = 0; }

  static void RegisterType(AngelScript::asIScriptEngine* engine);

 private:
  // Makes slots [from, to) hold zeroed events of their own.
  void Renew(int from, int to);
  void Grow(int capacity);

  // Every slot up to the count holds an event with one reference of ours.
  Omber::Core::Array<ASMIDIEvent*> events_;
  int length_ = 0;
};

// Registers "TransportInfo" with its read-only accessors.
void RegisterTransportInfoType(AngelScript::asIScriptEngine* engine);

// A transport that forwards to the transport of the current call and reads
// as zeros (false, 0) between calls, so that a handle a script keeps is safe.
class CTransportProxy : public Omber::Audio::DSP::ITransportInfo {
 public:
  void SetTarget(const Omber::Audio::DSP::ITransportInfo* target) { target_ = target; }
  // What the script gets: this proxy while there is a target, else null.
  const Omber::Audio::DSP::ITransportInfo* GetHandle() const { return target_ ? this : nullptr; }

  double GetTempo() const override { return target_ ? target_->GetTempo() : 0.0; }
  int GetTimeSignatureTopValue() const override { return target_ ? target_->GetTimeSignatureTopValue() : 0; }
  int GetTimeSignatureBottomValue() const override {
    return target_ ? target_->GetTimeSignatureBottomValue() : 0;
  }
  bool IsPlaying() const override { return target_ && target_->IsPlaying(); }
  bool IsLooping() const override { return target_ && target_->IsLooping(); }
  bool IsRecording() const override { return target_ && target_->IsRecording(); }
  std::int64_t GetPositionInSamples() const override { return target_ ? target_->GetPositionInSamples() : 0; }
  double GetPositionInSeconds() const override { return target_ ? target_->GetPositionInSeconds() : 0.0; }
  double GetPositionInQuarterNotes() const override {
    return target_ ? target_->GetPositionInQuarterNotes() : 0.0;
  }
  double GetCurrentMeasureDownBeat() const override {
    return target_ ? target_->GetCurrentMeasureDownBeat() : 0.0;
  }
  double GetLoopStart() const override { return target_ ? target_->GetLoopStart() : 0.0; }
  double GetLoopEnd() const override { return target_ ? target_->GetLoopEnd() : 0.0; }
  int GetSMPTEFrameRate() const override { return target_ ? target_->GetSMPTEFrameRate() : 0; }
  double GetSMTPEOffset() const override { return target_ ? target_->GetSMTPEOffset() : 0.0; }

 private:
  const Omber::Audio::DSP::ITransportInfo* target_ = nullptr;
};

// The block record. The first seven fields are what the script sees (the
// handles may be reassigned by the script); the rest are the objects the
// back-end owns, which Restore puts back into the fields.
struct ASBlockData {
  AngelScript::CScriptArray* samples = nullptr;
  std::uint32_t samplesToProcess = 0;
  const ASMIDIQueue* inputMidiEvents = nullptr;
  ASMIDIQueue* outputMidiEvents = nullptr;
  const AngelScript::CScriptArray* beginParamValues = nullptr;
  const AngelScript::CScriptArray* endParamValues = nullptr;
  const Omber::Audio::DSP::ITransportInfo* transport = nullptr;

  AngelScript::CScriptArray* ownSamples = nullptr;
  ASMIDIQueue* ownInputMidiEvents = nullptr;
  ASMIDIQueue* ownOutputMidiEvents = nullptr;
  AngelScript::CScriptArray* ownBeginParamValues = nullptr;
  AngelScript::CScriptArray* ownEndParamValues = nullptr;

  // Channel arrays for `channels` channels reserving `capacity` samples,
  // both queues with room for 2048 events, empty begin and end arrays.
  ASBlockData(AngelScript::asIScriptEngine* engine, int channels, int capacity);
  ~ASBlockData();
  ASBlockData(const ASBlockData&) = delete;
  ASBlockData& operator=(const ASBlockData&) = delete;

  // Puts the owned objects back into the script-visible fields, releasing
  // whatever the script left there. Real-time safe.
  void Restore();

  // Registers TransportInfo, then "BlockData" and its seven fields.
  static void RegisterType(AngelScript::asIScriptEngine* engine);
};

}  // namespace PluginsFilters::QuillonFilter
