// Audio data as attributes of a data stream, and back.
//
// The writer never reads past a channel's own samples: the stored blocks are
// gathered sample by sample into a zeroed buffer, so the floats between the
// samples of a channel (another channel's, or nothing at all) are stored as
// zeros instead of being read from memory the data may not own.
//
// The reader trusts no stored number: counts must be non-negative and fit a
// stream, each channel must be described before its count is believed, and
// every offset and increment must stay inside the block it views. Declared
// lengths are checked against the floats actually stored before anything is
// allocated, and the floats that no stored float backs (zeros of silent
// channels and blocks, the padding of a block's owner, the repeats of a
// channel that repeats one sample) are limited for the whole data, so that a
// small stored form can make neither the reader nor a writer of what it read
// take gigabytes. The writer refuses data whose zeros the reader would
// refuse.
//
// A separate channel with increment 0 (one sample seen N times) is stored as
// N samples with increment 1: the stored form has no way to say "one sample
// for every frame", and the values read back the same.

#include <Omber/Audio/DSP/AudioData.h>
#include <Omber/Audio/DSP/AudioStreamsServices.h>
#include <Omber/Serialization/DataStream.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace Omber::Audio {

using DSP::IAudioStream;
namespace Services = DSP::AudioStreamsServices;

namespace {

// Streams count their samples with int; no stored block may be longer.
constexpr std::int64_t kMaxFloats = INT_MAX;
// Zeros that no stored float backs, for one audio data: 16 Mi floats
// (64 MB), over five minutes of silent stereo audio at 48 kHz.
constexpr std::int64_t kMaxUnstoredFloats = std::int64_t(1) << 24;

// What is left of kMaxUnstoredFloats while one audio data is read or written.
class CZeroBudget {
 public:
  // False, taking nothing, when fewer floats are left.
  bool Take(std::int64_t floats) {
    if (floats <= 0) return true;
    if (floats > left_) return false;
    left_ -= floats;
    return true;
  }

 private:
  std::int64_t left_ = kMaxUnstoredFloats;
};

std::string Key(int channel, const char* what) {
  return "audioChannel" + std::to_string(channel) + what;
}

// A zeroed buffer of `count` floats, or null when it cannot be had.
float* NewZeroed(std::int64_t count) {
  return new (std::nothrow) float[std::size_t(std::max<std::int64_t>(count, 1))]();
}

// Copies the first `frames` samples of `stream` to block[offset + k x increment].
void Gather(const IAudioStream& stream, float* block, std::int64_t offset, int increment, int frames) {
  const float* samples = stream.GetSamples();
  if (samples == nullptr) return;
  const int step = stream.GetIncrement();
  for (int k = 0; k < frames; ++k)
    block[offset + std::int64_t(k) * increment] = samples[std::int64_t(k) * step];
}

bool WriteFloats(Serialization::IWriteDataStream& stream, const char* name, const float* data,
                 std::int64_t count) {
  static const unsigned char nothing = 0;
  const auto* bytes = count > 0 ? reinterpret_cast<const unsigned char*>(data) : &nothing;
  return stream.WriteAttribute(name, bytes, static_cast<unsigned long>(count) * sizeof(float));
}

// Reads a byte block into a new zeroed buffer of max(stored floats,
// `capacity`) floats; `count` receives the whole floats stored, or -1 when the
// attribute is missing. Null when it is missing, holds fewer than `required`
// floats, its padding up to `capacity` exceeds the budget, or the buffer
// cannot be had. The stored length is checked before the buffer is made.
float* ReadFloats(const Serialization::IReadDataStream& stream, const char* name, std::int64_t& count,
                  std::int64_t required, std::int64_t capacity, CZeroBudget& zeros) {
  count = -1;
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  if (!stream.ReadAttribute(name, bytes, size)) return nullptr;
  std::unique_ptr<unsigned char[]> owned(bytes);
  count = std::int64_t(size / sizeof(float));
  if (count > kMaxFloats || count < required || !zeros.Take(capacity - count)) return nullptr;
  float* buffer = NewZeroed(std::max(count, capacity));
  if (buffer != nullptr && count > 0) std::memcpy(buffer, bytes, std::size_t(count) * sizeof(float));
  return buffer;
}

struct CChannelSpec {
  int increment = 1;
  bool silent = false;
  int offset = 0;
};

// The floats an interleaved block of `frames` frames must hold for every
// channel to reach its last sample.
std::int64_t BlockNeed(const std::vector<CChannelSpec>& specs, int frames) {
  std::int64_t need = 0;
  for (const CChannelSpec& spec : specs)
    need = std::max(need, spec.offset + std::int64_t(frames - 1) * spec.increment + 1);
  return need;
}

// The floats channel 0, the owner of an interleaved block, spans: what a copy
// of the owner duplicates.
std::int64_t OwnerSpan(const CChannelSpec& first, int frames) {
  return first.increment == 0 ? first.offset + 1 : first.offset + std::int64_t(frames) * first.increment;
}

// The increment a separate channel is stored with (see the file comment).
int StoredIncrement(int increment) {
  return increment == 0 ? 1 : increment;
}

}  // namespace

bool SerializeAudioData(Serialization::IWriteDataStream& stream, const DSP::IAudioData& data) {
  const auto& channels = data.GetChannels();
  const int channelsCount = channels.GetCount();
  const std::int64_t frames = data.GetSamplesCount();
  if (frames < 0 || frames > kMaxFloats) return false;
  for (int c = 0; c < channelsCount; ++c) {
    const IAudioStream& channel = channels.Item(c);
    if (channel.GetIncrement() < 0) return false;
    if (frames > 0 && (channel.GetSamplesCount() < frames || channel.GetSamples() == nullptr)) return false;
  }
  const int n = int(frames);
  unsigned long blockLength = 0;
  const bool interleaved =
      channelsCount > 0 && Services::GetInterleavedData(channels, &blockLength) != nullptr;
  if (interleaved && blockLength > static_cast<unsigned long>(kMaxFloats)) return false;

  // The zeros the reader will make beyond what is stored must be within its
  // limit, or the stored form would not read back.
  CZeroBudget zeros;
  if (n > 0 && interleaved) {
    std::vector<CChannelSpec> specs;
    bool silent = true;
    for (int c = 0; c < channelsCount; ++c) {
      const IAudioStream& channel = channels.Item(c);
      specs.push_back(
          {channel.GetIncrement(), channel.IsSilent(), Services::GetInterleavedChannelOffset(channels, c)});
      silent = silent && channel.IsSilent();
    }
    const std::int64_t span = OwnerSpan(specs[0], n);
    if (!zeros.Take(silent ? std::max(BlockNeed(specs, n), span) : span - std::int64_t(blockLength)))
      return false;
  } else if (n > 0) {
    for (int c = 0; c < channelsCount; ++c) {
      const IAudioStream& channel = channels.Item(c);
      if (channel.IsSilent() && !zeros.Take(std::int64_t(n) * StoredIncrement(channel.GetIncrement())))
        return false;
    }
  }

  bool ok = stream.WriteAttribute("channelsCount", channelsCount);
  ok = stream.WriteAttribute("samplesCount", static_cast<long long>(frames)) && ok;
  ok = stream.WriteAttribute("sampleRate", data.GetSampleRate()) && ok;
  ok = stream.WriteAttribute("interleaved", interleaved) && ok;
  if (interleaved) {
    bool silent = true;
    for (int c = 0; c < channelsCount; ++c) silent = silent && channels.Item(c).IsSilent();
    ok = stream.WriteAttribute("silent", silent) && ok;
    if (silent) {
      ok = stream.WriteAttribute("interleavedDataLength", static_cast<long long>(blockLength)) && ok;
    } else {
      std::unique_ptr<float[]> block(NewZeroed(std::int64_t(blockLength)));
      if (!block) return false;
      for (int c = 0; c < channelsCount; ++c) {
        const IAudioStream& channel = channels.Item(c);
        const int offset = Services::GetInterleavedChannelOffset(channels, c);
        const int increment = channel.GetIncrement();
        // Only the samples that fall inside the block found.
        int inside = n;
        if (increment > 0)
          inside = int(
              std::min<std::int64_t>(n, (std::int64_t(blockLength) - offset + increment - 1) / increment));
        else if (std::uint64_t(offset) >= blockLength)
          inside = 0;
        Gather(channel, block.get(), offset, increment, std::max(inside, 0));
      }
      ok = WriteFloats(stream, "samples", block.get(), std::int64_t(blockLength)) && ok;
    }
  }
  for (int c = 0; c < channelsCount; ++c) {
    const IAudioStream& channel = channels.Item(c);
    const int increment = interleaved ? channel.GetIncrement() : StoredIncrement(channel.GetIncrement());
    ok = stream.WriteAttribute(Key(c, "Silent").c_str(), channel.IsSilent()) && ok;
    ok = stream.WriteAttribute(Key(c, "Increment").c_str(), increment) && ok;
    if (interleaved) {
      ok = stream.WriteAttribute(Key(c, "Offset").c_str(),
                                 Services::GetInterleavedChannelOffset(channels, c)) &&
           ok;
    } else if (!channel.IsSilent()) {
      const std::int64_t count = std::int64_t(n) * increment;
      if (count > kMaxFloats) return false;
      std::unique_ptr<float[]> samples(NewZeroed(count));
      if (!samples) return false;
      Gather(channel, samples.get(), 0, increment, n);
      ok = WriteFloats(stream, Key(c, "Samples").c_str(), samples.get(), count) && ok;
    }
  }
  return ok;
}

CAudioData* BuildDeSerializedAudioData(const Serialization::IReadDataStream& stream,
                                       const DSP::IAudioData* previous) {
  // Values missing from an incremental stream come from the previous data.
  const DSP::IAudioData* prev = previous != nullptr && stream.IsIncremental() ? previous : nullptr;
  const int prevCount = prev ? prev->GetChannels().GetCount() : 0;
  auto result = std::make_unique<CAudioData>();
  CZeroBudget zeros;

  int channelsCount = 0;
  long long frames = 0;
  double rate = 0.0;
  if (!stream.ReadAttribute("channelsCount", channelsCount)) {
    if (!prev) return nullptr;
    channelsCount = prevCount;
  }
  if (!stream.ReadAttribute("samplesCount", frames)) {
    if (!prev) return nullptr;
    frames = prev->GetSamplesCount();
  }
  if (!stream.ReadAttribute("sampleRate", rate)) {
    if (!prev) return nullptr;
    rate = prev->GetSampleRate();
  }
  if (channelsCount < 0 || frames < 0 || frames > kMaxFloats) return nullptr;

  // The count is believed only as far as each channel is described, so a
  // damaged count fails here instead of sizing a huge channel array.
  std::vector<CChannelSpec> specs;
  for (int c = 0; c < channelsCount; ++c) {
    CChannelSpec spec;
    const IAudioStream* before = c < prevCount ? &prev->GetChannels().Item(c) : nullptr;
    if (!stream.ReadAttribute(Key(c, "Increment").c_str(), spec.increment)) {
      if (!before) return nullptr;
      spec.increment = before->GetIncrement();
    }
    if (!stream.ReadAttribute(Key(c, "Silent").c_str(), spec.silent))
      spec.silent = before && before->IsSilent();
    if (spec.increment < 0) return nullptr;
    specs.push_back(spec);
  }

  result->sampleRate = rate;
  result->samplesCount = frames;
  auto& channels = result->GetChannelStreams();
  if (channelsCount == 0 || frames == 0) {
    channels.SetCount(channelsCount);
    return result.release();
  }

  unsigned long prevBlockLength = 0;
  const float* prevBlock =
      prev && prevCount > 0 ? Services::GetInterleavedData(prev->GetChannels(), &prevBlockLength) : nullptr;
  bool interleaved = false;
  if (!stream.ReadAttribute("interleaved", interleaved)) {
    if (!prev) return nullptr;
    interleaved = prevBlock != nullptr;
  }
  const int n = int(frames);

  if (interleaved) {
    // The block must reach every channel's last sample, and channel 0, which
    // owns it, must find the span its copies duplicate.
    for (int c = 0; c < channelsCount; ++c) {
      CChannelSpec& spec = specs[std::size_t(c)];
      if (!stream.ReadAttribute(Key(c, "Offset").c_str(), spec.offset)) {
        if (!prevBlock || c >= prevCount) return nullptr;
        spec.offset = Services::GetInterleavedChannelOffset(prev->GetChannels(), c);
      }
      if (spec.offset < 0) return nullptr;
    }
    const std::int64_t need = BlockNeed(specs, n);
    if (need > kMaxFloats) return nullptr;
    // A channel repeating one sample is written back as all its frames: its
    // repeats count against the limit like zeros.
    for (const CChannelSpec& spec : specs)
      if (spec.increment == 0 && !zeros.Take(n - 1)) return nullptr;
    const std::int64_t ownSpan = OwnerSpan(specs[0], n);

    bool silentBlock = false;
    if (!stream.ReadAttribute("silent", silentBlock) && prev) {
      silentBlock = true;
      for (int c = 0; c < prevCount; ++c) silentBlock = silentBlock && prev->GetChannels().Item(c).IsSilent();
    }
    std::unique_ptr<float[]> block;
    std::int64_t length = 0;
    if (silentBlock) {
      long long stored = 0;
      if (stream.ReadAttribute("interleavedDataLength", stored))
        length = stored;
      else
        length = prevBlock ? std::int64_t(prevBlockLength) : need;
      if (length < need) return nullptr;
      // Nothing views the zeros past what the channels reach.
      if (!zeros.Take(std::max(need, ownSpan))) return nullptr;
      block.reset(NewZeroed(std::max(need, ownSpan)));
    } else {
      block.reset(ReadFloats(stream, "samples", length, need, ownSpan, zeros));
      if (length < 0 && prevBlock && std::int64_t(prevBlockLength) >= need &&
          std::int64_t(prevBlockLength) <= kMaxFloats) {
        length = std::int64_t(prevBlockLength);
        if (!zeros.Take(ownSpan - length)) return nullptr;
        block.reset(NewZeroed(std::max(length, ownSpan)));
        if (block && length > 0) std::memcpy(block.get(), prevBlock, std::size_t(length) * sizeof(float));
      }
    }
    if (!block) return nullptr;
    channels.SetCount(channelsCount);
    for (int c = 0; c < channelsCount; ++c) {
      const CChannelSpec& spec = specs[std::size_t(c)];
      channels[c]._SetSamples(block.get(), n, spec.offset, spec.increment, c == 0);
      if (spec.silent) channels[c].SetSilent(true);
    }
    block.release();  // channel 0 owns it now
    return result.release();
  }

  channels.SetCount(channelsCount);
  for (int c = 0; c < channelsCount; ++c) {
    const CChannelSpec& spec = specs[std::size_t(c)];
    if (spec.increment < 1) return nullptr;
    const std::int64_t count = std::int64_t(n) * spec.increment;
    if (count > kMaxFloats) return nullptr;
    std::unique_ptr<float[]> samples;
    if (spec.silent) {
      if (!zeros.Take(count)) return nullptr;
      samples.reset(NewZeroed(count));
    } else {
      std::int64_t stored = 0;
      samples.reset(ReadFloats(stream, Key(c, "Samples").c_str(), stored, count, count, zeros));
      if (stored < 0 && prev && c < prevCount) {
        // The frames the previous channel holds are copied; every other float
        // (the rest of each stride included) is a zero.
        const IAudioStream& before = prev->GetChannels().Item(c);
        const int copied = std::min(n, before.GetSamplesCount());
        if (!zeros.Take(count - copied)) return nullptr;
        samples.reset(NewZeroed(count));
        DSP::CAudioStream view(samples.get(), n, 0, spec.increment, false);
        if (samples) Services::CopyStream(before, view, copied);
      }
    }
    if (!samples) return nullptr;
    channels[c].SetOwnedSamples(samples.release(), n, 0, spec.increment);
    if (spec.silent) channels[c].SetSilent(true);
  }
  return result.release();
}

}  // namespace Omber::Audio
