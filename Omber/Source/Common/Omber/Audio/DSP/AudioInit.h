#pragma once
// Interfaces that objects offer through their type ids to take part in audio
// initialisation: holding a sample rate, being prepared for processing, and
// adjusting the initialisation data a hosted plug-in receives.
//
// Threads: called on the thread that initialises the plug-in, never per block.

#include <Omber/Runtime/TypeInfo.h>

#include <cstdint>

namespace Omber::Audio::DSP {

class IProcessInfo;

// The audio set-up handed to audio-aware values, filled by the plug-in
// internals from their current sample rate, block size and channel counts.
struct AudioInitData {
  double sampleRate = 0.0;
  std::int32_t maxBlockSize = 0;
  std::int32_t connectedInputs = 0;
  std::int32_t connectedOutputs = 0;
  std::int32_t inputBusses = 0;
  std::int32_t outputBusses = 0;
};

// True when the sample rates and all five counts are equal.
inline bool AudioInitDataEqual(const AudioInitData& a, const AudioInitData& b) {
  return a.sampleRate == b.sampleRate && a.maxBlockSize == b.maxBlockSize &&
         a.connectedInputs == b.connectedInputs && a.connectedOutputs == b.connectedOutputs &&
         a.inputBusses == b.inputBusses && a.outputBusses == b.outputBusses;
}

// An object holding a sample rate.
class ISampleRate {
 public:
  virtual void SetSampleRate(double sampleRate) = 0;
  virtual double GetSampleRate() const = 0;
  virtual ~ISampleRate() = default;
};

// An object prepared for processing by one call.
class IAudioInit {
 public:
  virtual void AudioInit(const AudioInitData& data) = 0;
  virtual ~IAudioInit() = default;
};

// The metadata object "AudioInitConfig" of a hosted plug-in slot: adjusts
// the set-up a hosted processor is initialised with, given what the
// processor offers. A skin may supply one; none is built in.
class IAudioInitConfig {
 public:
  virtual AudioInitData AdjustAudioInit(const IProcessInfo& info, const AudioInitData& requested) = 0;
  virtual ~IAudioInitConfig() = default;
};

}  // namespace Omber::Audio::DSP

OMBER_DECLARE_TYPE_INFO(Omber::Audio::DSP::ISampleRate);
OMBER_DECLARE_TYPE_INFO(Omber::Audio::DSP::IAudioInit);
OMBER_DECLARE_TYPE_INFO(Omber::Audio::DSP::IAudioInitConfig);
