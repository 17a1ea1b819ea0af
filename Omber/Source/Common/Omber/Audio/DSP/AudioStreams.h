#pragma once
// Vectors of audio streams, as filters receive their inputs and outputs.
//
//   CAudioStreams          a vector over an array of CAudioStream, owned or not.
//   CAudioStreamToStreams  one stream seen as a vector of one.
//   CEmptyStreams          N silent channels sharing one zero sample.
//
// Threads: no lock; one thread at a time. Real-time safety: GetCount, Item,
// and CEmptyStreams' setters are real-time safe; the owning constructors,
// CreateStreams and the destructors of owning vectors allocate or free.
// Wrapping host buffers per block costs nothing: build a CAudioStreams with
// owned false over an array of streams kept from one block to the next.

#include <Omber/Audio/DSP/AudioStream.h>
#include <Omber/Containers/Vector.h>

namespace Omber::Audio::DSP {

using IAudioStreams = Containers::IVector<IAudioStream>;
using IConstAudioStreams = Containers::IConstVector<IAudioStream>;

class CAudioStreams : public Containers::IVector<IAudioStream> {
 public:
  // Wraps `streams` (count 0 when null); with `owned` the vector deletes the
  // array (allocated with new[]) and so its streams.
  CAudioStreams(int count, CAudioStream* streams, bool owned);
  // Owns a new array of `count` default streams.
  explicit CAudioStreams(int count);
  // Owns `channels` streams, stream i sharing buffers[i] with `samplesCount`
  // samples, offset 0, increment 1.
  CAudioStreams(float** buffers, int channels, int samplesCount);
  CAudioStreams(const CAudioStreams&) = delete;
  CAudioStreams& operator=(const CAudioStreams&) = delete;
  ~CAudioStreams() override;

  // A new vector owned by the caller of `channels` streams, each owning a
  // new uninitialised buffer of `samplesCount` floats.
  static CAudioStreams* CreateStreams(int channels, int samplesCount);

  // Stream i shares buffers[i] (an owned buffer is freed) with that count and
  // increment 1; offsets and silent marks stay.
  void SetSamples(float** buffers, int samplesCount);

  int GetCount() const override { return count_; }
  const IAudioStream& Item(int index) const override { return streams_[index]; }
  IAudioStream& Item(int index) override { return streams_[index]; }
  CAudioStream& GetStream(int index) { return streams_[index]; }

 private:
  // SetSamples from stream `first` on, once one differs.
  void RebindFrom(int first, float** buffers, int samplesCount);

  CAudioStream* streams_ = nullptr;
  bool owned_ = false;
  int count_ = 0;
};

class CAudioStreamToStreams : public Containers::IVector<IAudioStream> {
 public:
  // Count 1 when `stream` is not null, else 0; with `owned` the stream is
  // deleted with the vector.
  explicit CAudioStreamToStreams(IAudioStream* stream = nullptr, bool owned = false)
      : stream_(stream), owned_(owned), count_(stream ? 1 : 0) {}
  CAudioStreamToStreams(const CAudioStreamToStreams&) = delete;
  CAudioStreamToStreams& operator=(const CAudioStreamToStreams&) = delete;
  ~CAudioStreamToStreams() override {
    if (owned_) delete stream_;
  }

  int GetCount() const override { return count_; }
  // The stream, whatever the index.
  const IAudioStream& Item(int) const override { return *stream_; }
  IAudioStream& Item(int) override { return *stream_; }

 private:
  IAudioStream* stream_;
  bool owned_;
  int count_;
};

class CEmptyStreams : public Containers::IVector<IAudioStream> {
 public:
  CEmptyStreams(int channels, int samplesCount) : channels_(channels), stream_(samplesCount) {}

  int GetCount() const override { return channels_; }
  // The one shared silent stream, whatever the index.
  const IAudioStream& Item(int) const override { return stream_; }
  IAudioStream& Item(int) override { return stream_; }

  void SetChannelsCount(int count) { channels_ = count; }
  void SetSamplesCount(int count) { stream_.SetSamplesCount(count); }

 private:
  int channels_;
  CEmptyStream stream_;
};

}  // namespace Omber::Audio::DSP
