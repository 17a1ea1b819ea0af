/*
 * Copies, allocates, saves, loads and resamples multichannel float audio held in memory. Loading
 * reads WAV or FLAC through libsndfile, splits the interleaved frames into one contiguous buffer
 * per channel, and hands the result to the resampler when the caller wants another rate. Saving
 * goes the other way, gathering the channels into one interleaved block behind a header. Lengths
 * are 64-bit and are checked before they are narrowed to the int that streams use. Channels may
 * share a block that one of them owns, so whoever sets a buffer must also say who owns it.
 */
#include <Omber/Audio/DSP/AudioData.h>

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/DSP/AudioStreamsServices.h>
#include <Omber/Audio/DSP/SystemAudioFile.h>

OMBER_DEFINE_TYPE_INFO(Omber::Audio::DSP::IAudioData, "IAudioData", "{629F8BB5-C3C2-4F6E-8C12-F93F8A275F4F}");

namespace Omber::Audio {

using DSP::CAudioStream;
using DSP::IAudioStream;

namespace {

// Streams index their samples with int.
bool FitsStream(std::int64_t samplesCount) {
  return samplesCount >= 0 && samplesCount <= INT_MAX;
}

// A read-only view of channels that all cover at least `samplesCount` samples.
bool ChannelsHold(const Containers::IConstVector<IAudioStream>& channels, std::int64_t samplesCount) {
  // True for data without channels, so callers that need at least one test the count themselves.
  for (int c = 0; c < channels.GetCount(); ++c)
    if (channels.Item(c).GetSamplesCount() < samplesCount) return false;
  return true;
}

// Stores the low byte first whatever the host's byte order: 0x0102 in 2 bytes becomes 02 01. At
// most 4 bytes, since shifting a 32-bit value further is undefined.
void PutLE(unsigned char* at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t Clamp32(std::uint64_t value) {
  return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : std::uint32_t(value);
}

std::uint32_t RateAsInteger(double rate) {
  // Written as a negated comparison so that NaN gives 0 too. Both bounds come before the cast,
  // because converting an out-of-range double to an integer is undefined.
  if (!(rate >= 0.0)) return 0;
  if (rate >= 4294967295.0) return 0xFFFFFFFFu;
  return std::uint32_t(rate);
}

// The 44-byte header of a float WAV file with `dataSize` sample bytes.
void MakeWavHeader(unsigned char header[44], int channels, std::uint32_t rate, std::uint64_t dataSize) {
  const std::uint64_t pad = dataSize & 1;
  std::memcpy(header, "RIFF", 4);
  // The RIFF size leaves out its own 8 leading bytes, hence 36 of the 44. For 100 stereo frames at
  // 48000 Hz, dataSize is 800, this field 836, the byte rate 384000 and the frame size 8.
  PutLE(header + 4, Clamp32(36 + dataSize + pad), 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutLE(header + 16, 16, 4);
  PutLE(header + 20, 3, 2);
  PutLE(header + 22, std::uint32_t(channels), 2);
  PutLE(header + 24, rate, 4);
  PutLE(header + 28, Clamp32(std::uint64_t(rate) * std::uint64_t(channels) * 4), 4);
  // A 16-bit field: the writer admits at most 16383 channels, whose frame of 65532 bytes still
  // fits.
  PutLE(header + 32, std::uint32_t(channels * 4), 2);
  PutLE(header + 34, 32, 2);
  std::memcpy(header + 36, "data", 4);
  PutLE(header + 40, Clamp32(dataSize), 4);
}

}  // namespace

CAudioData::CAudioData(const CAudioData& other)
    : sampleRate(other.sampleRate), samplesCount(other.samplesCount), channels(other.channels) {
  // A channel that shares the block another channel of the source owns (the
  // channels of one interleaved block) would keep pointing into the source,
  // and dangle once it is gone: it views the owner's copy instead, or gets a
  // copy of its own when its samples reach beyond what the owner copied.
  for (int c = 0; c < channels.GetCount(); ++c) {
    const CAudioStream& source = other.channels[c];
    // Owning channels already have their private copy, and a channel without a buffer has nothing
    // to redirect.
    if (source.IsOwned() || source.GetBuffer() == nullptr) continue;
    for (int owner = 0; owner < other.channels.GetCount(); ++owner) {
      const CAudioStream& held = other.channels[owner];
      if (!held.IsOwned() || held.GetBuffer() != source.GetBuffer()) continue;
      // Floats in the owner's copied block. An interleaved stereo owner with 100 samples, offset 0
      // and increment 2 spans 200; with increment 0 only the one repeated sample counts.
      const std::int64_t heldSpan =
          held.GetIncrement() == 0
              ? std::int64_t(held.GetOffset()) + 1
              : std::int64_t(held.GetOffset()) + std::int64_t(held.GetSamplesCount()) * held.GetIncrement();
      // One past the last float this channel reads. The right channel of that stereo pair, at
      // offset 1, reaches 1 + 99 x 2 + 1 = 200 and can view the copy; had the owner spanned only
      // 100 floats, it would get its own buffer.
      const std::int64_t reach =
          std::int64_t(source.GetOffset()) +
          std::int64_t(std::max(source.GetSamplesCount() - 1, 0)) * std::max(source.GetIncrement(), 0) + 1;
      if (source.GetOffset() >= 0 && source.GetIncrement() >= 0 && reach <= heldSpan) {
        channels[c]._SetSamples(channels[owner].GetBuffer(), source.GetSamplesCount(), source.GetOffset(),
                                source.GetIncrement(), false);
      } else {
        const int n = std::max(source.GetSamplesCount(), 0);
        channels[c]._SetSamples(new float[std::size_t(std::max(n, 1))](), n, 0, 1, true);
        DSP::AudioStreamsServices::CopyStream(source, channels[c], n);
      }
      if (source.IsSilent()) channels[c].SetSilent(true);
      break;
    }
  }
}

CAudioData::CAudioData(const DSP::IAudioData& other)
    : sampleRate(other.GetSampleRate()), samplesCount(other.GetSamplesCount()) {
  const auto& source = other.GetChannels();
  channels.SetCount(source.GetCount());
  if (samplesCount <= 0 || !FitsStream(samplesCount)) return;
  const int n = int(samplesCount);
  // The buffers start zeroed, so frames that are not copied below stay silent.
  for (int c = 0; c < channels.GetCount(); ++c) channels[c].SetOwnedSamples(new float[n](), n);
  // Copy only what every source channel holds.
  int copied = n;
  // The shortest channel limits all of them: with a length of 100 and channels of 100 and 60
  // samples, 60 frames are copied and the last 40 are zero in both.
  for (int c = 0; c < source.GetCount(); ++c) copied = std::min(copied, source.Item(c).GetSamplesCount());
  DSP::AudioStreamsServices::CopyStreams(source, channelView_, copied);
}

bool CAudioData::Allocate(int channelsCount, std::int64_t frames, double rate) {
  if (channelsCount < 0 || !FitsStream(frames)) return false;
  // Goes through 0 so that earlier streams are not carried over; with no frames, nothing below
  // would replace their buffers.
  channels.SetCount(0);
  channels.SetCount(channelsCount);
  const int n = int(frames);
  if (n > 0)
    for (int c = 0; c < channelsCount; ++c) channels[c].SetOwnedSamples(new float[n](), n);
  samplesCount = frames;
  sampleRate = rate;
  return true;
}

bool DirtySaveWavFile(char const* path, const DSP::IAudioData& data) {
  const auto& source = data.GetChannels();
  const int channelsCount = source.GetCount();
  const std::int64_t frames = data.GetSamplesCount();
  // A WAV file needs a frame size, and a frame needs every channel's sample.
  if (!path || channelsCount < 1 || channelsCount > 0xFFFF / 4 || frames < 0 || !FitsStream(frames) ||
      !ChannelsHold(source, frames))
    return false;

  // Opening with "wb" empties an existing file, so every refusal has to come before this line.
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const std::uint32_t rate = RateAsInteger(data.GetSampleRate());
  unsigned char header[44];
  // Reserves the header's 44 bytes with a data size of 0; the real sizes are known only after the
  // samples are written.
  MakeWavHeader(header, channelsCount, rate, 0);
  bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;

  std::uint64_t bytesWritten = 0;
  if (ok && frames > 0) {
    const int n = int(frames);
    // Multiplied as size_t, since channels times frames can exceed an int.
    const std::size_t total = std::size_t(channelsCount) * std::size_t(n);
    std::unique_ptr<float[]> interleaved(new float[total]());
    // Stream c views the buffer from sample c, one frame apart.
    DSP::CAudioStreams views(channelsCount);
    // With 2 channels, frame 3 of channel 1 lands at 1 + 3 x 2 = 7.
    for (int c = 0; c < channelsCount; ++c)
      views.GetStream(c).SetSharedSamples(interleaved.get(), n, c, channelsCount);
    DSP::AudioStreamsServices::CopyStreams(source, views, n);

    const auto* bytes = reinterpret_cast<const unsigned char*>(interleaved.get());
    const std::size_t size = total * sizeof(float);
    while (bytesWritten < size) {
      const std::size_t wrote = std::fwrite(bytes + bytesWritten, 1, size - bytesWritten, file);
      if (wrote == 0) break;
      bytesWritten += wrote;
    }
  }
  // Only whole frames count; the sizes describe what is in the file.
  const std::uint64_t framesWritten = bytesWritten * 8 / 32 / std::uint64_t(channelsCount);
  // If 1003 bytes of stereo data got written, they hold 250 whole floats, so 125 frames, and the
  // header declares 1000 bytes.
  const std::uint64_t dataSize = framesWritten * std::uint64_t(channelsCount) * 4;
  if (ok) {
    MakeWavHeader(header, channelsCount, rate, dataSize);
    ok = std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, file) == sizeof header;
    if (ok && bytesWritten != dataSize) ok = std::fseek(file, long(44 + dataSize), SEEK_SET) == 0;
    if (ok && (dataSize & 1)) ok = std::fputc(0, file) != EOF;
  }
  // Closing flushes what stdio still buffers, so a full disk may show up only here.
  if (std::fclose(file) != 0) ok = false;
  return ok && frames > 0 && framesWritten == std::uint64_t(frames);
}

CAudioData* LoadAudioFile(char const* path, double sampleRate, char const* extension) {
  if (!path) return nullptr;
  std::string ext;
  if (extension) {
    ext = extension;
  } else {
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    // A dot before the last slash belongs to a folder: "/a.b/take" has no extension and goes to
    // the system loader.
    if (dot && (!slash || dot > slash)) ext = dot;
  }
  // The cast matters for bytes above 127: tolower is undefined for negative values other than EOF.
  for (char& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  if (ext != ".wav" && ext != ".flac") {
    // Other formats go through the system loader, which converts the rate itself.
    return SystemAudio::LoadAudioFile(path, sampleRate);
  }

  SF_INFO info{};
  SNDFILE* file = sf_open(path, SFM_READ, &info);
  if (!file) return nullptr;
  std::unique_ptr<CAudioData> result;
  if (info.samplerate > 0 && info.channels >= 0 && FitsStream(info.frames)) {
    result = std::make_unique<CAudioData>();
    const int channelsCount = info.channels;
    const int frames = int(info.frames);
    // The result needs no test, because the condition above already excludes everything Allocate
    // refuses.
    result->Allocate(channelsCount, frames, double(info.samplerate));
    if (channelsCount > 0 && frames > 0) {
      std::unique_ptr<float[]> interleaved(new float[std::size_t(channelsCount) * std::size_t(frames)]());
      // Counts frames, not single samples. A short read discards the result, so the caller gets
      // null rather than partly filled audio.
      const sf_count_t read = sf_readf_float(file, interleaved.get(), frames);
      if (read != frames) {
        result.reset();
      } else {
        for (int c = 0; c < channelsCount; ++c) {
          float* samples = result->GetChannelStreams()[c].GetSamples();
          for (int i = 0; i < frames; ++i) samples[i] = interleaved[std::size_t(i) * channelsCount + c];
        }
      }
    }
  }
  sf_close(file);
  if (result && sampleRate > 0 && result->GetSampleRate() > 0 && result->GetSampleRate() != sampleRate) {
    // The argument is evaluated before reset deletes the old data, so the source outlives its
    // conversion. A failed conversion leaves null, which is then returned.
    result.reset(ResampleAudioData(*result, sampleRate, kResampleQualityMedium));
  }
  return result.release();
}

CAudioData* ResampleAudioData(const DSP::IAudioData& data, double sampleRate, EResampleQuality quality) {
  const double sourceRate = data.GetSampleRate();
  const auto& source = data.GetChannels();
  const int channelsCount = source.GetCount();
  const std::int64_t frames = data.GetSamplesCount();
  if (!(sourceRate > 0.0) || !(sampleRate > 0.0) || channelsCount < 1 || !FitsStream(frames) ||
      !ChannelsHold(source, frames))
    return nullptr;
  int converter = SRC_SINC_MEDIUM_QUALITY;
  if (quality == kResampleQualityLow) converter = SRC_SINC_FASTEST;
  if (quality == kResampleQualityHigh) converter = SRC_SINC_BEST_QUALITY;
  const double ratio = sampleRate / sourceRate;
  // Rounds to the nearest frame: 1000 frames from 44100 to 48000 Hz give 1088.4, so 1088.
  const double planned = std::floor(double(frames) * ratio + 0.5);
  // The negated test also rejects NaN and infinity from extreme rates, before the cast to int.
  if (!(planned <= double(INT_MAX))) return nullptr;
  const int plannedFrames = int(planned);

  auto result = std::make_unique<CAudioData>();
  if (!result->Allocate(channelsCount, plannedFrames, sampleRate)) return nullptr;
  const int n = int(frames);
  std::unique_ptr<float[]> contiguous(new float[n > 0 ? n : 1]());
  std::int64_t length = plannedFrames;
  for (int c = 0; c < channelsCount; ++c) {
    // Bring the channel into one contiguous run for the converter.
    DSP::CAudioStream view(contiguous.get(), n, 0, 1, false);
    DSP::AudioStreamsServices::CopyStream(source.Item(c), view, n);
    CAudioStream& target = result->GetChannelStreams()[c];
    SRC_DATA job{};
    job.data_in = contiguous.get();
    job.input_frames = n;
    job.data_out = plannedFrames > 0 ? target.GetSamples() : nullptr;
    job.output_frames = plannedFrames;
    job.src_ratio = ratio;
    job.end_of_input = 1;
    // Each channel is converted by itself as mono. With no input or no planned output the
    // converter is skipped and the channel counts as 0 frames.
    if (plannedFrames > 0 && n > 0 && src_simple(&job, converter, 1) != 0) return nullptr;
    const std::int64_t produced = plannedFrames > 0 && n > 0 ? job.output_frames_gen : 0;
    // Keeps the shortest output so that all channels end together: 1088 and 1087 produced frames
    // give a length of 1087.
    length = std::min(length, produced);
  }
  result->SetSamplesCount(length);
  for (int c = 0; c < channelsCount; ++c) {
    CAudioStream& target = result->GetChannelStreams()[c];
    // Keeps the same owned buffer and only shortens the view, so the stream's count matches the
    // data's length.
    target._SetSamples(target.GetBuffer(), int(length), 0, 1, true);
  }
  return result.release();
}

}  // namespace Omber::Audio
