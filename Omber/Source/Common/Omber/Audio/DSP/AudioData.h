#pragma once
// Audio in memory: a sample rate, a length in frames and one stream per
// channel. The free functions that save, load, resample and store audio data
// come with the general audio-file services; this header holds the data
// itself, which the system audio file loader fills.
//
// Threads: a plain value, used by one thread at a time. Not real-time safe:
// building and copying allocate.

#include <Omber/Audio/DSP/AudioStream.h>
#include <Omber/Containers/Vector.h>
#include <Omber/Core/Array.h>

#include <cstdint>

namespace Omber::Audio {

namespace DSP {
class IAudioData {
 public:
  virtual double GetSampleRate() const = 0;
  // Frames per channel.
  virtual std::int64_t GetSamplesCount() const = 0;
  virtual const Containers::IConstVector<IAudioStream>& GetChannels() const = 0;
  virtual Containers::IVector<IAudioStream>& GetChannels() = 0;
  virtual ~IAudioData() = default;
};
}  // namespace DSP

class CAudioData : public virtual DSP::IAudioData {
 public:
  CAudioData() = default;
  // Channels copied by the stream's copy rule (owned buffers duplicated).
  CAudioData(const CAudioData& other);
  CAudioData& operator=(const CAudioData&) = delete;

  double GetSampleRate() const override { return sampleRate; }
  std::int64_t GetSamplesCount() const override { return samplesCount; }
  const Containers::IConstVector<DSP::IAudioStream>& GetChannels() const override { return view; }
  Containers::IVector<DSP::IAudioStream>& GetChannels() override { return view; }

  double sampleRate = 0.0;
  std::int64_t samplesCount = 0;
  Core::Array<DSP::CAudioStream> channels;

 private:
  // The channels seen as streams.
  struct CView : public Containers::IVector<DSP::IAudioStream> {
    explicit CView(Core::Array<DSP::CAudioStream>& channels) : channels(channels) {}
    int GetCount() const override { return channels.GetCount(); }
    const DSP::IAudioStream& Item(int index) const override { return channels.GetData()[index]; }
    DSP::IAudioStream& Item(int index) override { return channels.GetData()[index]; }
    Core::Array<DSP::CAudioStream>& channels;
  } view{channels};
};

}  // namespace Omber::Audio
