/*
 * Moves whole signals between in-memory channel vectors and the streaming sources and sinks.
 * ReadAll is the centre: it drains a source block by block, and file reading, resampling, mix-down
 * and the test signal each wrap a suitable source and pass it there. Resampling and mix-down build
 * a separate result and replace the caller's data only after the whole read has succeeded, so a
 * failed read leaves the data as it was.
 */
#include <Platform/Hosts/Common/AudioFile.h>
#include <Platform/Hosts/Common/AudioStream.h>

#include <algorithm>

namespace HostCommon {

namespace {

// Reads the whole source into `data`; false with `error`.
bool ReadAll(IAudioSource& source, CAudioData& data, std::string& error) {
  constexpr std::int64_t kChunk = 65536;
  CAudioData result;
  result.sampleRate = source.GetSampleRate();
  result.channels.resize(static_cast<size_t>(source.GetChannelCount()));
  std::vector<float*> pointers(result.channels.size());
  for (std::int64_t at = 0;;) {
    // Growing a vector may move its samples, so the write pointers are taken afresh on each round.
    for (std::vector<float>& channel : result.channels) channel.resize(static_cast<size_t>(at + kChunk));
    for (size_t c = 0; c < pointers.size(); ++c) pointers[c] = result.channels[c].data() + at;
    const std::int64_t read = source.Read(pointers.data(), kChunk);
    if (read < 0) {
      error = source.GetError();
      return false;
    }
    at += read;
    // A short read is the end. 100000 frames arrive as 65536 and 34464, and the vectors shrink
    // from 131072 to 100000; a length of exactly 65536 ends with a read of 0.
    if (read < kChunk) {
      for (std::vector<float>& channel : result.channels) channel.resize(static_cast<size_t>(at));
      break;
    }
  }
  data = std::move(result);
  return true;
}

}  // namespace

void CAudioData::Resize(int count, std::int64_t frames) {
  channels.resize(static_cast<size_t>(std::max(count, 0)));
  for (std::vector<float>& channel : channels)
    channel.resize(static_cast<size_t>(std::max<std::int64_t>(frames, 0)));
}

bool ReadAudioFile(const std::string& path, CAudioData& data, std::string& error) {
  CAudioFileSource source;
  return source.Open(path, error) && ReadAll(source, data, error);
}

bool WriteWavFile(const std::string& path, const CAudioData& data, std::string& error) {
  CAudioFileSink sink;
  if (!sink.Open(path, data.sampleRate, data.GetChannelCount(), error)) return false;
  std::vector<const float*> pointers;
  for (const std::vector<float>& channel : data.channels) pointers.push_back(channel.data());
  // Close belongs to the success test, because the written file is completed and committed there.
  if (!sink.Write(pointers.data(), data.GetChannelCount(), data.GetFrameCount()) || !sink.Close()) {
    error = sink.GetError();
    return false;
  }
  return true;
}

bool ResampleAudio(CAudioData& data, double sampleRate, std::string& error) {
  if (sampleRate <= 0.0) {
    error = "invalid sample rate";
    return false;
  }
  // Without channels there is nothing to convert, and only the rate is changed.
  if (data.sampleRate == sampleRate || data.GetChannelCount() == 0) {
    data.sampleRate = sampleRate;
    return true;
  }
  CMemorySource memory(data);
  CResampleSource converter(memory, sampleRate);
  CAudioData result;
  if (!ReadAll(converter, result, error)) return false;
  data = std::move(result);
  return true;
}

CAudioData MakeTestSignal(double sampleRate, int channels, double seconds) {
  CTestSignalSource source(sampleRate, channels, seconds);
  CAudioData data;
  std::string error;
  ReadAll(source, data, error);
  return data;
}

void MatchChannelCount(CAudioData& data, int count) {
  if (count <= 0) {
    data.channels.clear();
    return;
  }
  const std::int64_t frames = data.GetFrameCount();
  // Data without channels has a frame count of 0, so this first channel and its copies are empty.
  if (data.channels.empty()) data.channels.emplace_back(static_cast<size_t>(frames), 0.0f);
  while (data.GetChannelCount() < count) data.channels.push_back(data.channels.back());
  data.channels.resize(static_cast<size_t>(count));
}

void MixDownChannels(CAudioData& data, int count) {
  // A count that is not below the present one leaves the data alone.
  if (count <= 0 || count >= data.GetChannelCount()) return;
  CMemorySource memory(data);
  CMixDownSource mix(memory, count);
  CAudioData result;
  std::string error;
  if (ReadAll(mix, result, error)) data = std::move(result);
}

}  // namespace HostCommon
