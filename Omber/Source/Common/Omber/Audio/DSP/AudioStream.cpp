#include <Omber/Audio/DSP/AudioStream.h>

#include <cstring>

namespace Omber::Audio::DSP {

CAudioStream::CAudioStream(float* samples, int samplesCount, int offset, int increment, bool owned)
    : samples(samples), offset(offset), samplesCount(samplesCount), increment(increment), owned(owned) {}

CAudioStream::CAudioStream(const CAudioStream& other) : IAudioStream() {
  CopyFrom(other);
}

CAudioStream& CAudioStream::operator=(const CAudioStream& other) {
  if (this != &other) {
    if (owned) delete[] samples;
    samples = nullptr;
    CopyFrom(other);
  }
  return *this;
}

CAudioStream::~CAudioStream() {
  if (owned) delete[] samples;
}

void CAudioStream::CopyFrom(const CAudioStream& other) {
  offset = other.offset;
  samplesCount = other.samplesCount;
  increment = other.increment;
  owned = other.owned;
  silent = other.silent;
  samples = other.samples;
  if (other.owned && other.samples != nullptr) {
    // An owned buffer is duplicated over the span the channel reaches, so the
    // copy never reads or keeps a pointer into the source's storage.
    const long long size = other.increment == 0
                               ? static_cast<long long>(other.offset) + 1
                               : static_cast<long long>(other.offset) +
                                     static_cast<long long>(other.samplesCount) * other.increment;
    if (size > 0) {
      samples = new float[static_cast<std::size_t>(size)];
      std::memcpy(samples, other.samples, sizeof(float) * static_cast<std::size_t>(size));
    } else {
      samples = nullptr;
    }
  }
}

void CAudioStream::SetSilent(bool state) {
  if (state == silent) return;
  silent = state;
  if (state) ZeroBuffer();
}

void CAudioStream::ZeroBuffer() {
  if (samples == nullptr) return;
  float* first = samples + offset;
  const int count = GetSamplesCount();
  if (increment == 1) {
    if (count > 0) std::memset(first, 0, sizeof(float) * static_cast<std::size_t>(count));
  } else if (increment == 0) {
    *first = 0.0f;
  } else {
    for (int i = 0; i < count; ++i) first[static_cast<long long>(i) * increment] = 0.0f;
  }
}

void CAudioStream::SetOwnedSamples(float* newSamples, int count, int newOffset, int newIncrement) {
  _SetSamples(newSamples, count, newOffset, newIncrement, true);
}

void CAudioStream::SetSharedSamples(float* newSamples, int count, int newOffset, int newIncrement) {
  _SetSamples(newSamples, count, newOffset, newIncrement, false);
}

void CAudioStream::_SetSamples(float* newSamples, int count, int newOffset, int newIncrement, bool newOwned) {
  if (owned && samples != newSamples) delete[] samples;
  samples = newSamples;
  samplesCount = count;
  offset = newOffset;
  increment = newIncrement;
  owned = newOwned;
  silent = false;
}

CAudioStream* CAudioStream::CreateStream(int samplesCount) {
  float* buffer = samplesCount > 0 ? new float[static_cast<std::size_t>(samplesCount)] : nullptr;
  return new CAudioStream(buffer, samplesCount, 0, 1, true);
}

CDynamicAudioStream::CDynamicAudioStream(const CDynamicAudioStream& other)
    : IAudioStream(), samples(other.samples), silent(other.silent) {}

CDynamicAudioStream& CDynamicAudioStream::operator=(const CDynamicAudioStream& other) {
  if (this == &other) return *this;
  const int count = other.samples.GetCount();
  const int capacity = samples.GetCapacity();
  if (capacity < count || capacity - 1 > count) {
    // The old samples are dropped rather than copied into the new buffer.
    samples.Core::TNCDynamicVector<float, Core::CStepGrowthStrategy>::SetCount(count, true);
  } else {
    samples.SetCount(count, false);
  }
  if (count > 0) std::memcpy(samples.GetData(), other.samples.GetData(), sizeof(float) * std::size_t(count));
  silent = other.silent;
  return *this;
}

void CDynamicAudioStream::SetSilent(bool state) {
  if (state == silent) return;
  silent = state;
  ZeroBuffer();
}

void CDynamicAudioStream::ZeroBuffer() {
  const int count = samples.GetCount();
  if (samples.GetData() != nullptr && count > 0)
    std::memset(samples.GetData(), 0, sizeof(float) * static_cast<std::size_t>(count));
}

void CDynamicAudioStream::SetSamplesCount(int n, bool freeMemory) {
  if (n > samples.GetCount()) SetSilent(false);
  samples.SetCount(n, freeMemory);
}

}  // namespace Omber::Audio::DSP
