#pragma once
// Multichannel audio in memory (IAudioData, CAudioData) and the files around
// it: a 32-bit float WAV writer, whole-file loading and sample-rate
// conversion of whole buffers.
//
// Threads: no lock; a value is used by one thread at a time. Real-time
// safety: none of the functions here is meant for the audio thread; they
// allocate and do file I/O.

#include <cstdint>

#include <Omber/Audio/DSP/AudioStream.h>
#include <Omber/Containers/VectorAdapter.h>
#include <Omber/Core/Array.h>
#include <Omber/Runtime/TypeInfo.h>

namespace Omber::Serialization {
class IReadDataStream;
class IWriteDataStream;
}  // namespace Omber::Serialization

namespace Omber::Audio::DSP {

class IAudioData {
 public:
  // In Hz.
  virtual double GetSampleRate() const = 0;
  // Frames per channel.
  virtual std::int64_t GetSamplesCount() const = 0;
  virtual const Containers::IConstVector<IAudioStream>& GetChannels() const = 0;
  virtual Containers::IVector<IAudioStream>& GetChannels() = 0;
  virtual ~IAudioData() = default;
};

}  // namespace Omber::Audio::DSP

OMBER_DECLARE_TYPE_INFO(Omber::Audio::DSP::IAudioData);

namespace Omber::Audio {

class CAudioData : public virtual DSP::IAudioData {
 public:
  CAudioData() = default;
  // Rate, length and every channel by the stream's copy rule: an owning
  // channel gets a private copy of its buffer, a sharing one shares it,
  // except that a channel sharing a block that another channel of `other`
  // owns views the copy's block, so that the copy never points into `other`.
  CAudioData(const CAudioData& other);
  // The source's rate, length and channel count; each channel owns a new
  // contiguous buffer holding a copy of the source's samples (no buffer for
  // a length of 0).
  explicit CAudioData(const DSP::IAudioData& other);
  CAudioData& operator=(const CAudioData&) = delete;
  ~CAudioData() override = default;

  double GetSampleRate() const override { return sampleRate; }
  std::int64_t GetSamplesCount() const override { return samplesCount; }
  const Containers::IConstVector<DSP::IAudioStream>& GetChannels() const override { return channelView_; }
  Containers::IVector<DSP::IAudioStream>& GetChannels() override { return channelView_; }

  void SetSampleRate(double rate) { sampleRate = rate; }
  void SetSamplesCount(std::int64_t count) { samplesCount = count; }
  // The channel streams themselves, to size the array and set buffers.
  Core::Array<DSP::CAudioStream>& GetChannelStreams() { return channels; }
  const Core::Array<DSP::CAudioStream>& GetChannelStreams() const { return channels; }

  // `channelsCount` channels of `samplesCount` zeroed frames, each owning
  // its contiguous buffer. False (and nothing changed) for a negative count
  // or a length that a stream cannot hold.
  bool Allocate(int channelsCount, std::int64_t samplesCount, double sampleRate);

  // The fields themselves, for the loaders that fill them.
  double sampleRate = 0.0;
  std::int64_t samplesCount = 0;
  Core::Array<DSP::CAudioStream> channels;

 private:
  Containers::TVectorAdapter<DSP::CAudioStream, DSP::IAudioStream, Core::Array<DSP::CAudioStream>>
      channelView_{channels};
};

enum EResampleQuality : std::int32_t {
  kResampleQualityLow = 0,
  kResampleQualityMedium = 1,
  kResampleQualityHigh = 2,
};

// Writes `data` as a RIFF WAVE file of 32-bit IEEE floats, interleaved, with
// the rate truncated to an integer. True only when every frame was written.
// Refused (false, no file created): data without channels, or a channel
// holding fewer samples than the data's length. Data of length 0 gives a
// header-only file and false. A short write leaves a well-formed file of the
// frames written.
bool DirtySaveWavFile(char const* path, const DSP::IAudioData& data);

// Decodes a whole ".wav" or ".flac" file (the extension is `extension`, or
// the path's own; compared in lower case) into a new CAudioData owned by the
// caller; null when the file cannot be read or its rate is 0. Other
// extensions go to the system audio file loader. With sampleRate > 0 and different from the file's rate, the
// data is converted with the medium quality; null when that fails.
CAudioData* LoadAudioFile(char const* path, double sampleRate, char const* extension = nullptr);

// A new CAudioData owned by the caller at `sampleRate`, with floor(N x T / S
// + 0.5) frames planned (fewer when the converter produces fewer); null when
// either rate is 0, the data has no channels or the conversion fails.
CAudioData* ResampleAudioData(const DSP::IAudioData& data, double sampleRate, EResampleQuality quality);

// Stores `data` as attributes: "channelsCount", "samplesCount", "sampleRate",
// "interleaved", then either the interleaved block ("silent" with
// "interleavedDataLength", or "samples") or each channel's samples, and per
// channel "audioChannel<c>Silent", "...Increment" and "...Samples" or
// "...Offset". True only when every write succeeded. Refused (false, nothing
// written): a channel holding fewer samples than the data's length. Only the
// channels' own samples are read; gaps between them are stored as zeros.
bool SerializeAudioData(Serialization::IWriteDataStream& stream, const DSP::IAudioData& data);

// Rebuilds audio data stored by SerializeAudioData into a new CAudioData
// owned by the caller, or null when a required attribute is missing or the
// stored layout does not hold together (a negative count, an offset or
// increment that reaches outside its block, samples shorter than the
// declared frames, a channel count without its channels). With `previous`
// and an incremental stream, every missing value is taken from `previous`.
CAudioData* BuildDeSerializedAudioData(const Serialization::IReadDataStream& stream,
                                       const DSP::IAudioData* previous);

}  // namespace Omber::Audio
