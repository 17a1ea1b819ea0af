#pragma once
// CLatencyCompensator: delays audio channels by a whole number of samples,
// one power-of-two ring per channel. A processor that reports a latency can
// then be bypassed without a jump in time: while it runs, its owner feeds the
// input into the delay lines (RollBuffer); while it is bypassed, the output
// comes from the delay lines (Process).
//
// Threads: no lock; the owner serialises initialisation and blocks.
// Real-time safety: Initialize and the constructor allocate. SetLatency
// allocates only when the latency needs a ring larger than the one
// Initialize sized (above its maximum latency); Process, ProcessTail,
// RollBuffer, SetLatencyForChannel and EmptyBuffer never allocate.
// A channel's latency never exceeds its ring size, so no delay reads a
// sample the ring does not hold.

#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Containers/CircularBuffer.h>
#include <Omber/Core/Array.h>

namespace Omber::Audio::DSP {

class CLatencyCompensator {
 public:
  struct Channel {
    Core::TCircularBuffer<float> ring;
    int latency = 0;
    bool empty = true;
    // All samples 0, position 0, known empty.
    void Reset();
  };

  explicit CLatencyCompensator(int channelsCount = 0);
  CLatencyCompensator(const CLatencyCompensator&) = delete;
  CLatencyCompensator& operator=(const CLatencyCompensator&) = delete;
  ~CLatencyCompensator();

  // Resizes to `channelsCount` channels (kept when negative), sizes every
  // ring for `maximumLatency` and resets them.
  void Initialize(int maximumLatency, int channelsCount);
  // Every channel's latency (negative counts as 0); rings grow when needed.
  void SetLatency(int latency);
  // One channel's latency, limited to 0 .. that channel's ring size; no
  // resize. Channels beyond the count are ignored.
  void SetLatencyForChannel(int channel, int latency);
  void EmptyBuffer();
  int GetChannelsCount() const { return channels_.GetCount(); }
  int GetMaximumLatency() const { return maximumLatency_; }
  const Channel& GetChannel(int index) const { return *channels_[index]; }

  // Delays the inputs into the outputs; without inputs it plays the tail.
  void Process(const FilterProcessData& data);
  // Plays the delay lines out with silence as input; true while delayed
  // signal is still coming out.
  bool ProcessTail(const FilterProcessData& data);
  // Feeds the inputs into the delay lines; outputs are not touched.
  void RollBuffer(const FilterProcessData& data);

 private:
  void SizeRings(int latency);
  static float Step(Channel& channel, float x);

  Core::Array<Channel*> channels_;
  int maximumLatency_ = 0;
  int tailSamples_ = 0;
};

}  // namespace Omber::Audio::DSP
