/*
 * Moves float samples and a silent mark through two stream classes, one over a buffer it may own
 * or share, the other over a growable vector. The ownership flag decides whether a copy duplicates
 * the buffer and whether replacing or destroying the stream frees it. The mark spares repeated
 * clearing: marking zeroes the samples once, and taking writable samples drops the mark, so the
 * next marking zeroes again.
 */
#include <Omber/Audio/DSP/AudioStream.h>

#include <cstring>

namespace Omber::Audio::DSP {

CAudioStream::CAudioStream(float* samples, int samplesCount, int offset, int increment, bool owned)
    : samples_(samples), offset_(offset), samplesCount_(samplesCount), increment_(increment), owned_(owned) {}

CAudioStream::CAudioStream(const CAudioStream& other) : IAudioStream() {
  CopyFrom(other);
}

CAudioStream& CAudioStream::operator=(const CAudioStream& other) {
  if (this != &other) {
    if (owned_) delete[] samples_;
    samples_ = nullptr;
    CopyFrom(other);
  }
  return *this;
}

CAudioStream::~CAudioStream() {
  if (owned_) delete[] samples_;
}

void CAudioStream::CopyFrom(const CAudioStream& other) {
  offset_ = other.offset_;
  samplesCount_ = other.samplesCount_;
  increment_ = other.increment_;
  owned_ = other.owned_;
  silent_ = other.silent_;
  samples_ = other.samples_;
  if (other.owned_ && other.samples_ != nullptr) {
    // An owned buffer is duplicated over the span the channel reaches, so the
    // copy never reads or keeps a pointer into the source's storage.
    const long long size = other.increment_ == 0
                               ? static_cast<long long>(other.offset_) + 1
                               : static_cast<long long>(other.offset_) +
                                     static_cast<long long>(other.samplesCount_) * other.increment_;
    if (size > 0) {
      samples_ = new float[static_cast<std::size_t>(size)];
      std::memcpy(samples_, other.samples_, sizeof(float) * static_cast<std::size_t>(size));
    } else {
      samples_ = nullptr;
    }
  }
}

// Writes made through GetBuffer leave the mark set, so a later SetSilent(true) returns early and
// does not clear them.
void CAudioStream::SetSilent(bool state) {
  if (state == silent_) return;
  silent_ = state;
  if (state) ZeroBuffer();
}

void CAudioStream::ZeroBuffer() {
  if (samples_ == nullptr) return;
  // The address is computed here because the writable GetSamples would clear the silent mark.
  float* first = samples_ + offset_;
  const int count = GetSamplesCount();
  if (increment_ == 1) {
    if (count > 0) std::memset(first, 0, sizeof(float) * static_cast<std::size_t>(count));
  } else if (increment_ == 0) {
    *first = 0.0f;
  } else {
    // Stepping by the increment leaves interleaved neighbours alone: with count 3 and increment 2,
    // only first[0], first[2] and first[4] are cleared. The index is widened before multiplying so
    // that the product cannot overflow int.
    for (int i = 0; i < count; ++i) first[static_cast<long long>(i) * increment_] = 0.0f;
  }
}

void CAudioStream::SetOwnedSamples(float* newSamples, int count, int newOffset, int newIncrement) {
  _SetSamples(newSamples, count, newOffset, newIncrement, true);
}

void CAudioStream::SetSharedSamples(float* newSamples, int count, int newOffset, int newIncrement) {
  _SetSamples(newSamples, count, newOffset, newIncrement, false);
}

void CAudioStream::_SetSamples(float* newSamples, int count, int newOffset, int newIncrement, bool newOwned) {
  // Passing the buffer already held does not free it, so the same pointer can change from owned to
  // shared; the caller must then delete it.
  if (owned_ && samples_ != newSamples) delete[] samples_;
  samples_ = newSamples;
  samplesCount_ = count;
  offset_ = newOffset;
  increment_ = newIncrement;
  owned_ = newOwned;
  // Nothing is known about the new samples, so the mark cannot carry over;
  // CAudioStreams::RebindFrom restores it itself afterwards.
  silent_ = false;
}

CAudioStream* CAudioStream::CreateStream(int samplesCount) {
  float* buffer = samplesCount > 0 ? new float[static_cast<std::size_t>(samplesCount)] : nullptr;
  return new CAudioStream(buffer, samplesCount, 0, 1, true);
}

CDynamicAudioStream::CDynamicAudioStream(const CDynamicAudioStream& other)
    : IAudioStream(), samples_(other.samples_), silent_(other.silent_) {}

CDynamicAudioStream& CDynamicAudioStream::operator=(const CDynamicAudioStream& other) {
  if (this == &other) return *this;
  const int count = other.samples_.GetCount();
  const int capacity = samples_.GetCapacity();
  // For a count of 8, capacities 8 and 9 are kept, while 7 is too small and 10 is too large.
  if (capacity < count || capacity - 1 > count) {
    // The old samples are dropped rather than copied into the new buffer.
    samples_.Core::TNCDynamicVector<float, Core::CStepGrowthStrategy>::SetCount(count, true);
  } else {
    samples_.SetCount(count, false);
  }
  if (count > 0)
    std::memcpy(samples_.GetData(), other.samples_.GetData(), sizeof(float) * std::size_t(count));
  silent_ = other.silent_;
  return *this;
}

void CDynamicAudioStream::SetSilent(bool state) {
  if (state == silent_) return;
  silent_ = state;
  ZeroBuffer();
}

void CDynamicAudioStream::ZeroBuffer() {
  const int count = samples_.GetCount();
  if (samples_.GetData() != nullptr && count > 0)
    std::memset(samples_.GetData(), 0, sizeof(float) * static_cast<std::size_t>(count));
}

void CDynamicAudioStream::SetSamplesCount(int n, bool freeMemory) {
  // The added samples are uninitialised, so a mark left set would wrongly promise zeros. Unmarking
  // before the resize zeroes just the old samples. Shrinking keeps the mark, since the remaining
  // samples are unchanged.
  if (n > samples_.GetCount()) SetSilent(false);
  samples_.SetCount(n, freeMemory);
}

}  // namespace Omber::Audio::DSP
