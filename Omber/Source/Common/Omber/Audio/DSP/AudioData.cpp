#include <Omber/Audio/DSP/AudioData.h>

namespace Omber::Audio {

CAudioData::CAudioData(const CAudioData& other)
    : DSP::IAudioData(),
      sampleRate(other.sampleRate),
      samplesCount(other.samplesCount),
      channels(other.channels) {}

}  // namespace Omber::Audio
