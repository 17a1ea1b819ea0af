#include <Omber/Audio/DSP/AudioStreams.h>

namespace Omber::Audio::DSP {

CAudioStreams::CAudioStreams(int count, CAudioStream* streams, bool owned)
    : streams_(streams), owned_(owned), count_(streams ? count : 0) {}

CAudioStreams::CAudioStreams(int count) : owned_(true) {
  if (count > 0) {
    streams_ = new CAudioStream[static_cast<std::size_t>(count)];
    this->count_ = count;
  }
}

CAudioStreams::CAudioStreams(float** buffers, int channels, int samplesCount) : CAudioStreams(channels) {
  for (int i = 0; i < count_; ++i) streams_[i].SetSharedSamples(buffers[i], samplesCount, 0, 1);
}

CAudioStreams::~CAudioStreams() {
  if (owned_) delete[] streams_;
}

CAudioStreams* CAudioStreams::CreateStreams(int channels, int samplesCount) {
  CAudioStreams* result = new CAudioStreams(channels);
  for (int i = 0; i < result->count_; ++i) {
    float* buffer = samplesCount > 0 ? new float[static_cast<std::size_t>(samplesCount)] : nullptr;
    result->streams_[i].SetOwnedSamples(buffer, samplesCount, 0, 1);
  }
  return result;
}

void CAudioStreams::SetSamples(float** buffers, int samplesCount) {
  // A stream already sharing that buffer with that count is left as it is:
  // hosts usually hand the same buffers every block, and a stream that is
  // not written stays in the cache of every thread that reads it. That check
  // is all a usual block costs; the rebinding is kept out of its loop.
  const int count = count_;
  const CAudioStream* streams = streams_;
  for (int i = 0; i < count; ++i) {
    const CAudioStream& stream = streams[i];
    if (stream.samples_ != buffers[i] || stream.samplesCount_ != samplesCount || stream.increment_ != 1 ||
        stream.owned_) {
      RebindFrom(i, buffers, samplesCount);
      return;
    }
  }
}

void CAudioStreams::RebindFrom(int first, float** buffers, int samplesCount) {
  for (int i = first; i < count_; ++i) {
    CAudioStream& stream = streams_[i];
    if (stream.samples_ == buffers[i] && stream.samplesCount_ == samplesCount && stream.increment_ == 1 &&
        !stream.owned_)
      continue;
    // The mark belongs to the stream, not to its buffer: it is kept as it was
    // without zeroing the new buffer.
    const bool silent = stream.silent_;
    stream._SetSamples(buffers[i], samplesCount, stream.offset_, 1, false);
    stream.silent_ = silent;
  }
}

}  // namespace Omber::Audio::DSP
