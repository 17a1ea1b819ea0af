/*
 * Decodes an audio file with libsndfile into one float buffer per channel, converting with
 * libsamplerate when the wanted rate differs from the file's. The header alone fixes the length
 * and the buffers. Samples then arrive interleaved in blocks, and both the direct and the
 * converting loop hand them to the same copy routine, which stops at that length. Failures give
 * null, and the two small holder structs close the library handles on each way out.
 */
#include <Omber/Audio/DSP/AudioData.h>
#include <Omber/Audio/DSP/SystemAudioFile.h>

#include <samplerate.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace Omber::Audio::SystemAudio {

namespace {

// Frames per block for reading and for converter output alike, so both interleaved buffers hold
// this many frames times the channel count.
constexpr int kFramesPerRead = 1024;

struct CSoundFile {
  SNDFILE* file = nullptr;
  ~CSoundFile() {
    if (file != nullptr) sf_close(file);
  }
};

struct CConverter {
  SRC_STATE* state = nullptr;
  ~CConverter() {
    if (state != nullptr) src_delete(state);
  }
};

// Copies interleaved frames into the channel buffers from `position`, never
// past `frames`; returns the new position.
std::int64_t Deinterleave(const float* interleaved, long delivered, int channels, CAudioData& data,
                          std::int64_t position, std::int64_t frames) {
  // Both bounds matter, as a block may reach past the end: at position 1000 of 1500 frames, a
  // block of 1024 copies 500 and returns 1500.
  for (long f = 0; f < delivered && position < frames; ++f, ++position)
    for (int c = 0; c < channels; ++c)
      data.channels.GetData()[c].GetSamples()[position] = interleaved[std::size_t(f) * channels + c];
  return position;
}

}  // namespace

CAudioData* LoadAudioFile(const char* path, double sampleRate) {
  if (path == nullptr) return nullptr;
  SF_INFO info;
  // libsndfile wants the format field zero when a file is opened for reading.
  std::memset(&info, 0, sizeof info);
  CSoundFile sound;
  sound.file = sf_open(path, SFM_READ, &info);
  if (sound.file == nullptr) return nullptr;
  if (info.frames < 1 || info.samplerate <= 0 || info.channels < 1) return nullptr;

  const double fileRate = info.samplerate;
  const double clientRate = sampleRate > 0.0 ? sampleRate : fileRate;
  // The length is rounded down: 5 frames at 48000 taken to 24000 give 2.5, so 2 frames.
  const double exactFrames = std::trunc(clientRate / fileRate * static_cast<double>(info.frames));
  // The negated test also refuses NaN. The upper bound keeps the later cast of the length to int
  // in range.
  if (!(exactFrames >= 1.0) || exactFrames > 2147483647.0) return nullptr;
  const std::int64_t frames = static_cast<std::int64_t>(exactFrames);
  const int channels = info.channels;
  // The header's counts size every buffer before a sample is read: a header
  // past the limit is refused rather than trusted.
  if (channels > kMaxAudioFileChannels || frames * channels > kMaxAudioFileSamples) return nullptr;

  try {
    // The unique_ptr frees the partly filled data on an early return or a failed allocation.
    std::unique_ptr<CAudioData> data(new CAudioData);
    data->sampleRate = clientRate;
    data->samplesCount = frames;
    data->channels.SetCount(channels);
    for (int c = 0; c < channels; ++c) {
      float* buffer = new float[static_cast<std::size_t>(frames)];
      // Whatever the file does not deliver reads as silence.
      std::memset(buffer, 0, sizeof(float) * static_cast<std::size_t>(frames));
      data->channels.GetData()[c].SetOwnedSamples(buffer, static_cast<int>(frames), 0, 1);
    }
    // One read buffer sized for the file's channel count.
    std::vector<float> interleaved(static_cast<std::size_t>(kFramesPerRead) * channels);
    std::int64_t position = 0;
    if (clientRate == fileRate) {
      while (position < frames) {
        const sf_count_t delivered = sf_readf_float(sound.file, interleaved.data(), kFramesPerRead);
        if (delivered <= 0) break;
        position =
            Deinterleave(interleaved.data(), static_cast<long>(delivered), channels, *data, position, frames);
      }
    } else {
      int error = 0;
      CConverter converter;
      converter.state = src_new(SRC_SINC_MEDIUM_QUALITY, channels, &error);
      if (converter.state == nullptr) return nullptr;
      std::vector<float> converted(static_cast<std::size_t>(kFramesPerRead) * channels);
      SRC_DATA step;
      std::memset(&step, 0, sizeof step);
      step.src_ratio = clientRate / fileRate;
      long pending = 0;
      bool ended = false;
      while (position < frames) {
        // Reads again when the converter has used up the last block, since a read overwrites the
        // buffer that data_in still points into.
        if (pending == 0 && !ended) {
          const sf_count_t delivered = sf_readf_float(sound.file, interleaved.data(), kFramesPerRead);
          pending = delivered > 0 ? static_cast<long>(delivered) : 0;
          ended = pending == 0;
          step.data_in = interleaved.data();
        }
        step.input_frames = pending;
        step.data_out = converted.data();
        step.output_frames = kFramesPerRead;
        // Tells the converter that no input follows, so that it gives out the frames it still
        // holds back.
        step.end_of_input = ended ? 1 : 0;
        if (src_process(converter.state, &step) != 0) return nullptr;
        // The converter may take part of a block, so the pointer moves on by whole frames,
        // channels floats each.
        step.data_in += step.input_frames_used * channels;
        pending -= step.input_frames_used;
        position = Deinterleave(converted.data(), step.output_frames_gen, channels, *data, position, frames);
        // Without this exit the loop would not end when the converter yields fewer frames than
        // computed.
        if (ended && step.output_frames_gen == 0) break;
      }
    }
    if (position == 0) return nullptr;  // nothing could be decoded
    return data.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace Omber::Audio::SystemAudio
