#pragma once
// Audio files for the stand-in hosts: any file libsndfile reads, held as one
// float vector per channel; writing in the format the file's name says (a
// ".wav" name: 32-bit float WAV); sample-rate conversion (libsamplerate, best
// quality); and a generated test signal for runs that bring no file of their
// own.
//
// Threads: plain values and free functions, used by one thread.

#include <cstdint>
#include <string>
#include <vector>

namespace HostCommon {

// The sample rates the stand-in hosts accept, in Hz.
inline constexpr double kMinSampleRate = 8000.0;
inline constexpr double kMaxSampleRate = 768000.0;
// The most channels an audio file may have.
inline constexpr int kMaxChannels = 64;

struct CAudioData {
  double sampleRate = 0.0;
  // One vector per channel, all of the same length.
  std::vector<std::vector<float>> channels;

  int GetChannelCount() const { return static_cast<int>(channels.size()); }
  std::int64_t GetFrameCount() const {
    return channels.empty() ? 0 : static_cast<std::int64_t>(channels[0].size());
  }
  // Resizes to `count` channels of `frames` samples (new samples are 0).
  void Resize(int count, std::int64_t frames);
};

// False with `error` ("<path>: <reason>") when the file cannot be opened or
// read as audio. The length the file's header declares is not trusted: only
// the frames actually present are read.
bool ReadAudioFile(const std::string& path, CAudioData& data, std::string& error);
// The format the path's name says (a ".wav" name: 32-bit float WAV;
// AudioFileFormatFor in AudioStream.h) at the data's sample rate (rounded to
// whole Hz); false with `error` when the file cannot be written.
bool WriteWavFile(const std::string& path, const CAudioData& data, std::string& error);
// Converts the data to `sampleRate` in place; nothing to do when the rates
// are equal. False with `error` when the conversion fails.
bool ResampleAudio(CAudioData& data, double sampleRate, std::string& error);
// A deterministic test signal: a sine sweep from 110 Hz up over the length,
// at amplitude 0.5, with a short pause of silence in the middle (so that
// silence handling is exercised), the same on every channel but for a phase
// step per channel.
CAudioData MakeTestSignal(double sampleRate, int channels, double seconds);
// Changes `data` to `count` channels: extra channels repeat the last one,
// surplus channels are dropped.
void MatchChannelCount(CAudioData& data, int count);
// Mixes `data` down to `count` channels (fewer than it has): input channel c
// goes to output channel c % count, and each output is the mean of the
// channels mixed into it.
void MixDownChannels(CAudioData& data, int count);

}  // namespace HostCommon
