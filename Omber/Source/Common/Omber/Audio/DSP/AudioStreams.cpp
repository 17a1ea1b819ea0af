#include <Omber/Audio/DSP/AudioStreams.h>

namespace Omber::Audio::DSP {

CAudioStreams::CAudioStreams(int count, CAudioStream* streams, bool owned)
    : streams(streams), owned(owned), count(streams ? count : 0) {}

CAudioStreams::CAudioStreams(int count) : owned(true) {
  if (count > 0) {
    streams = new CAudioStream[static_cast<std::size_t>(count)];
    this->count = count;
  }
}

CAudioStreams::CAudioStreams(float** buffers, int channels, int samplesCount) : CAudioStreams(channels) {
  for (int i = 0; i < count; ++i) streams[i].SetSharedSamples(buffers[i], samplesCount, 0, 1);
}

CAudioStreams::~CAudioStreams() {
  if (owned) delete[] streams;
}

CAudioStreams* CAudioStreams::CreateStreams(int channels, int samplesCount) {
  CAudioStreams* result = new CAudioStreams(channels);
  for (int i = 0; i < result->count; ++i) {
    float* buffer = samplesCount > 0 ? new float[static_cast<std::size_t>(samplesCount)] : nullptr;
    result->streams[i].SetOwnedSamples(buffer, samplesCount, 0, 1);
  }
  return result;
}

void CAudioStreams::SetSamples(float** buffers, int samplesCount) {
  for (int i = 0; i < count; ++i) {
    CAudioStream& stream = streams[i];
    // The mark belongs to the stream, not to its buffer: it is kept as it was
    // without zeroing the new buffer.
    const bool silent = stream.silent;
    stream._SetSamples(buffers[i], samplesCount, stream.offset, 1, false);
    stream.silent = silent;
  }
}

}  // namespace Omber::Audio::DSP
