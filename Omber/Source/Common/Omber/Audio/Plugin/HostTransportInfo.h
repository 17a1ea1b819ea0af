#pragma once
// CHostTransportInfo: the transport interface over a host's own transport
// calls, shared by the format glues. The getters are written here once; a
// glue says how the host answers for each value (Read), and fetches a group
// of values that one host call returns at most once per object with
// FetchOnce, under the object's lock.
//
// Threads: built for one block (or slice of a block) on the audio thread and
// destroyed at its end; the getters may be called from the audio thread and
// the filter's script thread at once. Real-time safe: no allocation; the
// lock is held only around a group's first fetch, and the host calls are
// the host's.

#include <Omber/Audio/DSP/Filter.h>
#include <Omber/System/CriticalSection.h>

#include <atomic>
#include <cstdint>

namespace Omber::Audio::Plugin {

class CHostTransportInfo : public virtual DSP::ITransportInfo {
 public:
  double GetTempo() const override { return Get(EValue::kTempo, &SValues::tempo); }
  int GetTimeSignatureTopValue() const override {
    return Get(EValue::kTimeSignature, &SValues::timeSignatureTop);
  }
  int GetTimeSignatureBottomValue() const override {
    return Get(EValue::kTimeSignature, &SValues::timeSignatureBottom);
  }
  bool IsPlaying() const override { return Get(EValue::kPlaying, &SValues::playing); }
  bool IsLooping() const override { return Get(EValue::kLoop, &SValues::looping); }
  // Hosts do not tell: always false.
  bool IsRecording() const override { return false; }
  std::int64_t GetPositionInSamples() const override {
    return Get(EValue::kPositionInSamples, &SValues::positionInSamples);
  }
  double GetPositionInSeconds() const override {
    return Get(EValue::kPositionInSeconds, &SValues::positionInSeconds);
  }
  double GetPositionInQuarterNotes() const override {
    return Get(EValue::kPositionInQuarterNotes, &SValues::positionInQuarterNotes);
  }
  double GetCurrentMeasureDownBeat() const override {
    return Get(EValue::kMeasureDownBeat, &SValues::measureDownBeat);
  }
  double GetLoopStart() const override { return Get(EValue::kLoop, &SValues::loopStart); }
  double GetLoopEnd() const override { return Get(EValue::kLoop, &SValues::loopEnd); }
  int GetSMPTEFrameRate() const override { return Get(EValue::kTimeCode, &SValues::smpteFrameRate); }
  double GetSMTPEOffset() const override { return Get(EValue::kTimeCode, &SValues::smpteOffset); }

 protected:
  // What a getter asks the host for.
  enum class EValue {
    kTempo,
    kTimeSignature,  // top and bottom
    kPlaying,
    kPositionInSamples,
    kPositionInSeconds,
    kPositionInQuarterNotes,
    kMeasureDownBeat,
    kLoop,      // looping, start and end
    kTimeCode,  // frame-rate code and offset
  };
  // The values as the getters return them.
  struct SValues {
    double tempo = 0.0;
    int timeSignatureTop = 0;
    int timeSignatureBottom = 0;
    bool playing = false;
    std::int64_t positionInSamples = 0;
    double positionInSeconds = 0.0;
    double positionInQuarterNotes = 0.0;
    double measureDownBeat = 0.0;
    bool looping = false;
    double loopStart = 0.0;
    double loopEnd = 0.0;
    int smpteFrameRate = 0;
    double smpteOffset = 0.0;
  };
  // Fills the fields of `values` that `value` names (others may be filled
  // too); false when the host has no answer, and the getter then gives 0 or
  // false. Any thread the getters are called on.
  virtual bool Read(EValue value, SValues& values) const = 0;

  // A group of values that one host call returns.
  struct CFetchedGroup {
    std::atomic<bool> fetched{false};
    bool valid = false;
  };
  // Runs `fetch` (which stores the group's values and returns whether the
  // host answered) the first time the group is asked for, even when two
  // threads ask at once; later calls see the stored values (the fetched flag
  // is released after them). Returns whether the host answered.
  template <class TFetch>
  bool FetchOnce(CFetchedGroup& group, TFetch&& fetch) const {
    if (!group.fetched.load(std::memory_order_acquire)) {
      lock_.Lock();
      if (!group.fetched.load(std::memory_order_relaxed)) {
        group.valid = fetch();
        group.fetched.store(true, std::memory_order_release);
      }
      lock_.UnLock();
    }
    return group.valid;
  }

 private:
  // One field after a read; zero (or false) when the host has no answer.
  template <class T>
  T Get(EValue value, T SValues::*field) const {
    SValues values;
    return Read(value, values) ? values.*field : T();
  }

  mutable System::CCriticalSection lock_;
};

}  // namespace Omber::Audio::Plugin
