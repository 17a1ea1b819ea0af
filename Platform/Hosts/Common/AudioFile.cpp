#include <Platform/Hosts/Common/AudioFile.h>

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace HostCommon {

void CAudioData::Resize(int count, std::int64_t frames) {
  channels.resize(static_cast<size_t>(std::max(count, 0)));
  for (std::vector<float>& channel : channels)
    channel.resize(static_cast<size_t>(std::max<std::int64_t>(frames, 0)));
}

bool ReadAudioFile(const std::string& path, CAudioData& data, std::string& error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    error = path + ": " + sf_strerror(nullptr);
    return false;
  }
  if (info.channels <= 0 || info.samplerate <= 0) {
    sf_close(file);
    error = path + ": no audio channels";
    return false;
  }
  if (info.channels > kMaxChannels) {
    sf_close(file);
    error = path + ": " + std::to_string(info.channels) + " channels (at most " +
            std::to_string(kMaxChannels) + " are read)";
    return false;
  }
  // The header's frame count is not trusted (a damaged or hostile file may
  // declare any length): the file is read in chunks until it ends, and the
  // channels grow with what was actually read.
  constexpr sf_count_t kChunk = 65536;
  std::vector<float> interleaved(static_cast<size_t>(kChunk) * static_cast<size_t>(info.channels));
  CAudioData result;
  result.sampleRate = info.samplerate;
  result.channels.resize(static_cast<size_t>(info.channels));
  for (;;) {
    const sf_count_t read = sf_readf_float(file, interleaved.data(), kChunk);
    if (read <= 0) break;
    for (int channel = 0; channel < info.channels; ++channel) {
      std::vector<float>& samples = result.channels[static_cast<size_t>(channel)];
      for (sf_count_t frame = 0; frame < read; ++frame)
        samples.push_back(interleaved[static_cast<size_t>(frame) * static_cast<size_t>(info.channels) +
                                      static_cast<size_t>(channel)]);
    }
    if (read < kChunk) break;
  }
  const int status = sf_error(file);
  const std::string reason = sf_strerror(file);
  sf_close(file);
  if (status != SF_ERR_NO_ERROR) {
    error = path + ": " + reason;
    return false;
  }
  data = std::move(result);
  return true;
}

bool WriteWavFile(const std::string& path, const CAudioData& data, std::string& error) {
  if (data.GetChannelCount() <= 0) {
    error = path + ": nothing to write (no channels)";
    return false;
  }
  SF_INFO info{};
  info.samplerate = static_cast<int>(std::lround(data.sampleRate));
  info.channels = data.GetChannelCount();
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) {
    error = path + ": " + sf_strerror(nullptr);
    return false;
  }
  const std::int64_t frames = data.GetFrameCount();
  std::vector<float> interleaved(static_cast<size_t>(frames) * static_cast<size_t>(info.channels));
  for (std::int64_t frame = 0; frame < frames; ++frame)
    for (int channel = 0; channel < info.channels; ++channel)
      interleaved[static_cast<size_t>(frame) * static_cast<size_t>(info.channels) +
                  static_cast<size_t>(channel)] =
          data.channels[static_cast<size_t>(channel)][static_cast<size_t>(frame)];
  const sf_count_t written = sf_writef_float(file, interleaved.data(), frames);
  const std::string reason = sf_strerror(file);
  const int closed = sf_close(file);
  if (written != frames || closed != 0) {
    error = path + ": " + (reason.empty() ? std::string("write failed") : reason);
    return false;
  }
  return true;
}

bool ResampleAudio(CAudioData& data, double sampleRate, std::string& error) {
  if (sampleRate <= 0.0) {
    error = "invalid sample rate";
    return false;
  }
  if (data.sampleRate == sampleRate || data.GetChannelCount() == 0) {
    data.sampleRate = sampleRate;
    return true;
  }
  const int channels = data.GetChannelCount();
  const std::int64_t frames = data.GetFrameCount();
  const double ratio = sampleRate / data.sampleRate;
  // The converted length is the rounded product of length and ratio.
  const std::int64_t wanted = std::llround(static_cast<double>(frames) * ratio);
  const std::int64_t outFrames = wanted + 1;
  std::vector<float> in(static_cast<size_t>(frames) * static_cast<size_t>(channels));
  for (std::int64_t frame = 0; frame < frames; ++frame)
    for (int channel = 0; channel < channels; ++channel)
      in[static_cast<size_t>(frame * channels + channel)] =
          data.channels[static_cast<size_t>(channel)][static_cast<size_t>(frame)];
  std::vector<float> out(static_cast<size_t>(outFrames) * static_cast<size_t>(channels));
  SRC_DATA convert{};
  convert.data_in = in.data();
  convert.input_frames = static_cast<long>(frames);
  convert.data_out = out.data();
  convert.output_frames = static_cast<long>(outFrames);
  convert.src_ratio = ratio;
  const int status = src_simple(&convert, SRC_SINC_BEST_QUALITY, channels);
  if (status != 0) {
    error = std::string("sample-rate conversion failed: ") + src_strerror(status);
    return false;
  }
  const long generated = std::min<long>(convert.output_frames_gen, static_cast<long>(wanted));
  data.Resize(channels, 0);
  data.Resize(channels, wanted);
  for (long frame = 0; frame < generated; ++frame)
    for (int channel = 0; channel < channels; ++channel)
      data.channels[static_cast<size_t>(channel)][static_cast<size_t>(frame)] =
          out[static_cast<size_t>(frame * channels + channel)];
  data.sampleRate = sampleRate;
  return true;
}

CAudioData MakeTestSignal(double sampleRate, int channels, double seconds) {
  CAudioData data;
  data.sampleRate = sampleRate;
  const std::int64_t frames = static_cast<std::int64_t>(std::llround(sampleRate * seconds));
  data.Resize(channels, frames);
  const std::int64_t pauseStart = frames * 45 / 100;
  const std::int64_t pauseEnd = frames * 55 / 100;
  for (int channel = 0; channel < channels; ++channel) {
    double phase = 0.25 * std::numbers::pi * channel;
    for (std::int64_t frame = 0; frame < frames; ++frame) {
      // An exponential sweep over five octaves.
      const double position = frames > 1 ? static_cast<double>(frame) / static_cast<double>(frames - 1) : 0.0;
      const double frequency = 110.0 * std::exp2(5.0 * position);
      phase += 2.0 * std::numbers::pi * frequency / sampleRate;
      const bool paused = frame >= pauseStart && frame < pauseEnd;
      data.channels[static_cast<size_t>(channel)][static_cast<size_t>(frame)] =
          paused ? 0.0f : static_cast<float>(0.5 * std::sin(phase));
    }
  }
  return data;
}

void MatchChannelCount(CAudioData& data, int count) {
  if (count <= 0) {
    data.channels.clear();
    return;
  }
  const std::int64_t frames = data.GetFrameCount();
  if (data.channels.empty()) data.channels.emplace_back(static_cast<size_t>(frames), 0.0f);
  while (data.GetChannelCount() < count) data.channels.push_back(data.channels.back());
  data.channels.resize(static_cast<size_t>(count));
}

void MixDownChannels(CAudioData& data, int count) {
  if (count <= 0 || count >= data.GetChannelCount()) return;
  std::vector<int> sources(static_cast<size_t>(count), 1);
  for (int c = count; c < data.GetChannelCount(); ++c) {
    std::vector<float>& target = data.channels[static_cast<size_t>(c % count)];
    const std::vector<float>& source = data.channels[static_cast<size_t>(c)];
    for (size_t i = 0; i < target.size(); ++i) target[i] += source[i];
    ++sources[static_cast<size_t>(c % count)];
  }
  data.channels.resize(static_cast<size_t>(count));
  for (int c = 0; c < count; ++c)
    for (float& sample : data.channels[static_cast<size_t>(c)])
      sample /= static_cast<float>(sources[static_cast<size_t>(c)]);
}

}  // namespace HostCommon
