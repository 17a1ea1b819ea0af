/*
 * Streams audio in blocks through sources that are pulled and sinks that are pushed. Sources can
 * be stacked, as the resampler and the mix-down each read from another source, and they share one
 * rule: fewer frames than asked for means the end, a negative count a failure. The file sink
 * writes either straight into a stream or into a part file that takes its final place on commit.
 * CInputFeed stands between a source and a consumer working in blocks, which calls Remaining, uses
 * the channel pointers and then calls Consume.
 */
#include <Platform/Hosts/Common/AudioStream.h>

#include <samplerate.h>
#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numbers>

namespace HostCommon {

namespace {

// The scratch buffers of the file, resampling and mix-down sources hold this many frames per
// channel, so no single inner step may ask for more.
constexpr std::int64_t kChunk = 4096;
// More frames than any render asks for; "not known yet".
constexpr std::int64_t kUnknownRemaining = std::numeric_limits<std::int64_t>::max() / 4;

}  // namespace

// File source -----------------------------------------------------------------------------------

CAudioFileSource::~CAudioFileSource() {
  if (file_ != nullptr) sf_close(file_);
}

bool CAudioFileSource::Open(const std::string& path, std::string& error) {
  return Open(path, path, error);
}

// Messages name `path` while the system is given `opened`, so a file can be opened under another
// name than the one the user knows.
bool CAudioFileSource::Open(const std::string& path, const std::string& opened, std::string& error) {
  path_ = path;
  // The reader would call a folder an unknown format.
  struct stat status {};
  if (stat(opened.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    error = path + ": a folder, not an audio file";
    return false;
  }
  SF_INFO info{};
  file_ = sf_open(opened.c_str(), SFM_READ, &info);
  if (file_ == nullptr) {
    error = path + ": " + sf_strerror(nullptr);
    return false;
  }
  // A file refused from here on is already open; the destructor closes it.
  if (info.channels <= 0 || info.samplerate <= 0) {
    error = path + ": no audio channels";
    return false;
  }
  if (info.channels > kMaxChannels) {
    error = path + ": " + std::to_string(info.channels) + " channels (at most " +
            std::to_string(kMaxChannels) + " are read)";
    return false;
  }
  channels_ = info.channels;
  sampleRate_ = info.samplerate;
  // Only a hint: the file is read until it ends, whatever its header says.
  declaredFrames_ = info.frames >= 0 ? info.frames : -1;
  interleaved_.assign(static_cast<size_t>(kChunk) * static_cast<size_t>(channels_), 0.0f);
  return true;
}

// Fills the request in chunks: 10000 frames are read as 4096, 4096 and 1808.
std::int64_t CAudioFileSource::Read(float* const* channels, std::int64_t frames) {
  if (file_ == nullptr) {
    error_ = path_ + ": not open";
    return -1;
  }
  std::int64_t done = 0;
  while (done < frames) {
    const sf_count_t want = static_cast<sf_count_t>(std::min(frames - done, kChunk));
    const sf_count_t read = sf_readf_float(file_, interleaved_.data(), want);
    // libsndfile reports a failed read as a short count too, so its error state has to be asked to
    // tell a failure from the end of the file.
    if (read < 0 || sf_error(file_) != SF_ERR_NO_ERROR) {
      error_ = path_ + ": " + sf_strerror(file_);
      return -1;
    }
    // The file's samples lie frame by frame: with 2 channels, channel 1 of frame 3 is at 3 * 2 + 1
    // = 7.
    for (int c = 0; c < channels_; ++c)
      for (sf_count_t i = 0; i < read; ++i)
        channels[c][done + i] = interleaved_[static_cast<size_t>(i * channels_ + c)];
    done += read;
    if (read < want) break;
  }
  return done;
}

// Test signal -------------------------------------------------------------------------------------

CTestSignalSource::CTestSignalSource(double sampleRate, int channels, double seconds)
    : sampleRate_(sampleRate), frames_(std::llround(sampleRate * seconds)) {
  // Each channel starts an eighth of a turn after the one before: 0, 45, 90 degrees and so on.
  for (int c = 0; c < std::max(channels, 0); ++c) phases_.push_back(0.25 * std::numbers::pi * c);
}

std::int64_t CTestSignalSource::Read(float* const* channels, std::int64_t frames) {
  // Falls to 0 once the signal is used up, which the caller sees as the end.
  const std::int64_t count = std::min(frames, frames_ - position_);
  // Of 1000 frames, 450 up to and including 549 are silent.
  const std::int64_t pauseStart = frames_ * 45 / 100;
  const std::int64_t pauseEnd = frames_ * 55 / 100;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t frame = position_ + i;
    // An exponential sweep over five octaves, with a pause in the middle.
    const double position = frames_ > 1 ? static_cast<double>(frame) / static_cast<double>(frames_ - 1) : 0.0;
    // Runs from 110 Hz through about 622 Hz halfway to 110 * 32 = 3520 Hz at the last frame.
    const double frequency = 110.0 * std::exp2(5.0 * position);
    const bool paused = frame >= pauseStart && frame < pauseEnd;
    for (size_t c = 0; c < phases_.size(); ++c) {
      // The phase is summed step by step because the frequency changes with each frame. It is kept
      // between calls, so the block size does not alter the signal, and it runs on through the
      // pause.
      phases_[c] += 2.0 * std::numbers::pi * frequency / sampleRate_;
      channels[c][i] = paused ? 0.0f : static_cast<float>(0.5 * std::sin(phases_[c]));
    }
  }
  position_ += count;
  return count;
}

// Memory ------------------------------------------------------------------------------------------

std::int64_t CMemorySource::Read(float* const* channels, std::int64_t frames) {
  const std::int64_t count = std::min(frames, data_.GetFrameCount() - position_);
  for (int c = 0; c < data_.GetChannelCount(); ++c)
    std::copy_n(data_.channels[static_cast<size_t>(c)].begin() + position_, count, channels[c]);
  position_ += count;
  return count;
}

bool CMemorySink::Write(const float* const* channels, int channelCount, std::int64_t frames) {
  // The first block fixes the channel count; a later block with another count is refused before
  // anything is appended.
  if (data_.channels.empty()) data_.channels.resize(static_cast<size_t>(channelCount));
  if (data_.GetChannelCount() != channelCount) {
    error_ = "the output changed its channel count";
    return false;
  }
  for (int c = 0; c < channelCount; ++c)
    data_.channels[static_cast<size_t>(c)].insert(data_.channels[static_cast<size_t>(c)].end(), channels[c],
                                                  channels[c] + frames);
  return true;
}

// Sample-rate conversion --------------------------------------------------------------------------

CResampleSource::CResampleSource(IAudioSource& source, double sampleRate)
    : source_(source), sampleRate_(sampleRate), ratio_(sampleRate / source.GetSampleRate()) {
  // libsamplerate refuses a channel count below one.
  const int channels = std::max(source.GetChannelCount(), 1);
  int status = 0;
  state_ = src_new(SRC_SINC_BEST_QUALITY, channels, &status);
  // A constructor can't return a failure, so the reason is kept and Read answers -1 as long as
  // there is no converter.
  if (state_ == nullptr) error_ = std::string("sample-rate conversion failed: ") + src_strerror(status);
  // planar_ takes the source's channels one after another; in_ and out_ are interleaved, as
  // libsamplerate wants them.
  planar_.assign(static_cast<size_t>(kChunk) * static_cast<size_t>(channels), 0.0f);
  in_.assign(static_cast<size_t>(kChunk) * static_cast<size_t>(channels), 0.0f);
  out_.assign(static_cast<size_t>(kChunk) * static_cast<size_t>(channels), 0.0f);
}

CResampleSource::~CResampleSource() {
  if (state_ != nullptr) src_delete(state_);
}

std::int64_t CResampleSource::GetExpectedFrames() const {
  const std::int64_t frames = source_.GetExpectedFrames();
  // An unknown length stays -1. A known one is scaled: 44100 frames from 44100 Hz to 48000 Hz give
  // 48000.
  return frames < 0 ? -1 : std::llround(static_cast<double>(frames) * ratio_);
}

// Pulls one chunk and interleaves it into in_, overwriting what was there. Read therefore calls it
// only when the converter has used up the previous chunk.
bool CResampleSource::Refill() {
  const int channels = source_.GetChannelCount();
  std::vector<float*> pointers(static_cast<size_t>(channels));
  for (int c = 0; c < channels; ++c) pointers[static_cast<size_t>(c)] = planar_.data() + c * kChunk;
  const std::int64_t read = source_.Read(pointers.data(), kChunk);
  if (read < 0) {
    error_ = source_.GetError();
    return false;
  }
  for (std::int64_t i = 0; i < read; ++i)
    for (int c = 0; c < channels; ++c)
      in_[static_cast<size_t>(i * channels + c)] = planar_[static_cast<size_t>(c * kChunk + i)];
  inCount_ = static_cast<long>(read);
  inUsed_ = 0;
  sourceFrames_ += read;
  // A source whose length is a multiple of 4096 is found to have ended by a further read of 0
  // frames.
  if (read < kChunk) sourceEnded_ = true;
  return true;
}

// Each turn of the loop does one thing: stop at the final length, pad with silence, fetch more
// input, or convert. Input and output positions are members, so the next call goes on where this
// one stopped.
std::int64_t CResampleSource::Read(float* const* channels, std::int64_t frames) {
  if (state_ == nullptr) return -1;
  const int count = source_.GetChannelCount();
  std::int64_t done = 0;
  while (done < frames) {
    // The converted length is the rounded product of length and ratio, known
    // once the source has ended.
    const std::int64_t target =
        sourceEnded_ ? std::llround(static_cast<double>(sourceFrames_) * ratio_) : kUnknownRemaining;
    // 1000 source frames at a ratio of 0.5 end after 500 frames, whatever the converter still
    // holds.
    if (produced_ >= target) break;
    if (converterEnded_) {
      // The converter ran dry before the target, and silence makes up the missing frames so that
      // the length comes out exact.
      const std::int64_t zeros = std::min(frames - done, target - produced_);
      for (int c = 0; c < count; ++c) std::fill_n(channels[c] + done, zeros, 0.0f);
      done += zeros;
      produced_ += zeros;
      continue;
    }
    if (inUsed_ == inCount_ && !sourceEnded_) {
      if (!Refill()) return -1;
      // Back to the top, because the refill may have found the source's end and with it the final
      // length.
      continue;
    }
    SRC_DATA data{};
    data.data_in = in_.data() + static_cast<size_t>(inUsed_) * static_cast<size_t>(count);
    // The converter may take less than it is offered; the rest stays in in_ and is offered again
    // from inUsed_ on.
    data.input_frames = inCount_ - inUsed_;
    data.data_out = out_.data();
    // Bounded by the caller's room, the size of out_ and the frames left to the final length.
    data.output_frames = static_cast<long>(std::min({frames - done, kChunk, target - produced_}));
    data.src_ratio = ratio_;
    // Tells the converter that no more input follows, so it gives out the tail held in its filter.
    data.end_of_input = sourceEnded_ ? 1 : 0;
    const int status = src_process(state_, &data);
    if (status != 0) {
      error_ = std::string("sample-rate conversion failed: ") + src_strerror(status);
      return -1;
    }
    inUsed_ += data.input_frames_used;
    for (long i = 0; i < data.output_frames_gen; ++i)
      for (int c = 0; c < count; ++c)
        channels[c][done + i] =
            out_[static_cast<size_t>(i) * static_cast<size_t>(count) + static_cast<size_t>(c)];
    done += data.output_frames_gen;
    produced_ += data.output_frames_gen;
    // Nothing taken and nothing given after the end means the converter is empty. Without this
    // mark the loop would turn forever whenever the output is short of the target.
    if (data.output_frames_gen == 0 && data.input_frames_used == 0 && sourceEnded_) converterEnded_ = true;
  }
  return done;
}

// Mix-down ----------------------------------------------------------------------------------------

CMixDownSource::CMixDownSource(IAudioSource& source, int channels)
    : source_(source),
      channels_(std::clamp(channels, 1, std::max(source.GetChannelCount(), 1))),
      scratch_(static_cast<size_t>(std::max(source.GetChannelCount(), 1)), std::vector<float>(kChunk)) {}

// Steps through the source channels at intervals of channels_. With 5 sources and 2 outputs,
// output 0 is the mean of channels 0, 2 and 4, and output 1 that of 1 and 3.
std::int64_t CMixDownSource::Read(float* const* channels, std::int64_t frames) {
  const int sources = source_.GetChannelCount();
  std::vector<float*> pointers(static_cast<size_t>(sources));
  std::int64_t done = 0;
  while (done < frames) {
    const std::int64_t want = std::min(frames - done, kChunk);
    for (int c = 0; c < sources; ++c)
      pointers[static_cast<size_t>(c)] = scratch_[static_cast<size_t>(c)].data();
    const std::int64_t read = source_.Read(pointers.data(), want);
    if (read < 0) {
      error_ = source_.GetError();
      return -1;
    }
    for (int out = 0; out < channels_; ++out) {
      int mixed = 0;
      float* target = channels[out] + done;
      std::fill_n(target, read, 0.0f);
      for (int c = out; c < sources; c += channels_, ++mixed)
        for (std::int64_t i = 0; i < read; ++i)
          target[i] += scratch_[static_cast<size_t>(c)][static_cast<size_t>(i)];
      // Dividing by the number mixed keeps full-scale inputs within full scale. The floor of 1
      // covers a source without channels, where nothing was added.
      for (std::int64_t i = 0; i < read; ++i) target[i] /= static_cast<float>(std::max(mixed, 1));
    }
    done += read;
    if (read < want) break;
  }
  return done;
}

// Audio file sink ---------------------------------------------------------------------------------

bool AudioFileFormatFor(const std::string& path, int& format, std::string& error) {
  // Only the last path component counts, so the dot in "takes.v2/out" is not read as the start of
  // an extension.
  const std::string name = std::filesystem::path(path).filename().string();
  const size_t dot = name.rfind('.');
  // A leading dot belongs to the name: ".wav" alone has no extension.
  std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
  // std::tolower is undefined for negative values, which a plain char can hold, hence the cast.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const struct {
    const char* extension;
    int format;
  } kFormats[] = {
      {"wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},  {"w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT},
      {"aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT}, {"aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
      {"caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT},  {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
      {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}, {"oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
  };
  struct stat status {};
  // An existing pipe or device gets float WAV whatever its name says, the form Open can write
  // without seeking. A folder is left to the name check below.
  if (extension.empty() ||
      (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))) {
    format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    return true;
  }
  for (const auto& known : kFormats)
    if (extension == known.extension) {
      format = known.format;
      return true;
    }
  error = path + ": cannot write the audio format its name says (." + extension +
          "); the names written are .wav, .w64, .aif, .aiff, .caf, .flac, .ogg and .oga";
  return false;
}

namespace {

// Lowest byte first, whatever the machine's own order: 836 in four bytes is 44 03 00 00 in
// hexadecimal.
void PutLittleEndian(unsigned char* at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// A write to a pipe may take only part of the data, so the loop goes on from what was accepted.
bool WriteAllBytes(int fd, const void* data, std::size_t size, std::string& reason) {
  const auto* bytes = static_cast<const char*>(data);
  for (std::size_t done = 0; done < size;) {
    const ssize_t written = ::write(fd, bytes + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    // A result of 0 sets no errno, so a general input/output error is reported for it.
    if (written <= 0) {
      reason = std::strerror(written < 0 ? errno : EIO);
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// A 32-bit float WAV header whose sizes are `dataBytes` (the largest, when unknown).
std::vector<unsigned char> StreamHeader(int sampleRate, int channels, std::uint32_t dataBytes) {
  std::vector<unsigned char> header(44, 0);
  std::memcpy(header.data(), "RIFF", 4);
  // This size counts what follows its own field: 36 more header bytes and the data, so 800 data
  // bytes give 836. A sum beyond 32 bits is held at the largest value, as it would otherwise wrap
  // to a small one.
  PutLittleEndian(&header[4], dataBytes > 0xFFFFFFFFu - 36 ? 0xFFFFFFFFu : dataBytes + 36, 4);
  std::memcpy(&header[8], "WAVEfmt ", 8);
  PutLittleEndian(&header[16], 16, 4);
  PutLittleEndian(&header[20], 3, 2);  // IEEE float
  PutLittleEndian(&header[22], static_cast<std::uint32_t>(channels), 2);
  PutLittleEndian(&header[24], static_cast<std::uint32_t>(sampleRate), 4);
  // Bytes per second, then bytes per frame, with 4 bytes to a sample: 48000 Hz stereo gives 384000
  // and 8.
  PutLittleEndian(&header[28], static_cast<std::uint32_t>(sampleRate * channels * 4), 4);
  PutLittleEndian(&header[32], static_cast<std::uint32_t>(channels * 4), 2);
  PutLittleEndian(&header[34], 32, 2);
  std::memcpy(&header[36], "data", 4);
  PutLittleEndian(&header[40], dataBytes, 4);
  return header;
}

}  // namespace

CAudioFileSink::~CAudioFileSink() {
  // The library goes first, as it may still write through the descriptor, which it does not own.
  if (file_ != nullptr) sf_close(file_);
  if (fd_ >= 0) ::close(fd_);
  // Not closed: the render failed, and the file the user had stays as it was.
  if (!part_.empty()) COutputFiles::RemovePart(part_);
}

// Goes with Close, which commits own_. After the overload taking `outputs`, CloseInto hands the
// file over and the commit is left to the owner of `outputs`.
bool CAudioFileSink::Open(const std::string& path, double sampleRate, int channels, std::string& error) {
  return Open(path, sampleRate, channels, own_, error);
}

bool CAudioFileSink::Open(const std::string& path, double sampleRate, int channels, COutputFiles& outputs,
                          std::string& error) {
  if (channels <= 0) {
    error = path + ": nothing to write (no channels)";
    return false;
  }
  SF_INFO info{};
  info.samplerate = static_cast<int>(std::lround(sampleRate));
  info.channels = channels;
  if (!AudioFileFormatFor(path, info.format, error)) return false;
  // Asked before anything is opened or created, so a refused format leaves an existing file
  // untouched.
  if (sf_format_check(&info) == 0) {
    error = path + ": the format its name says cannot hold " + std::to_string(channels) + " channels at " +
            std::to_string(info.samplerate) + " Hz";
    return false;
  }
  path_ = path;
  channels_ = channels;
  // A stream is written in place, in a form that needs no seeking.
  const int stream = outputs.OpenStream(path, error);
  // A negative result without an error means the path is no stream, and the part file below is
  // used.
  if (stream < 0 && !error.empty()) return false;
  if (stream >= 0) {
    fd_ = stream;
    stream_ = true;
    const int flags = ::fcntl(fd_, F_GETFL);
    // The stream may already hold data, so the header's place is remembered. -1 stands for a pipe,
    // which can't seek, and for append mode, where a write can't be aimed at an earlier place.
    streamStart_ = flags >= 0 && (flags & O_APPEND) == 0 ? ::lseek(fd_, 0, SEEK_CUR) : -1;
    std::string reason;
    // The length is not known yet, so the header claims the largest size; CloseInto puts in the
    // true one where it can.
    const std::vector<unsigned char> header = StreamHeader(info.samplerate, channels, 0xFFFFFFFFu);
    if (!WriteAllBytes(fd_, header.data(), header.size(), reason)) {
      error = path + ": cannot write the audio (" + reason + ")";
      return false;
    }
    return true;
  }
  // A regular file (or a new one) is written beside its place and renamed over it once the
  // whole render is in.
  std::string part;
  const int fd = outputs.CreatePart(path, part, error);
  if (fd < 0) return false;
  // SF_FALSE leaves the descriptor with this class, because CloseInto still has to flush it after
  // sf_close.
  file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (file_ == nullptr) {
    error = path + ": " + sf_strerror(nullptr);
    ::close(fd);
    // part_ is not set yet, so the destructor would not remove this file.
    COutputFiles::RemovePart(part);
    return false;
  }
  // Integer formats clip what lies beyond full scale rather than wrap it.
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  fd_ = fd;
  part_ = part;
  return true;
}

bool CAudioFileSink::Write(const float* const* channels, int channelCount, std::int64_t frames) {
  // CloseInto sets fd_ to -1, so a write after closing is refused as well.
  if ((file_ == nullptr && !stream_) || fd_ < 0 || channelCount != channels_) {
    error_ = path_ + ": " + (fd_ < 0 ? "not open" : "the output changed its channel count");
    return false;
  }
  interleaved_.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels_));
  for (std::int64_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels_; ++c) interleaved_[static_cast<size_t>(i * channels_ + c)] = channels[c][i];
  if (stream_) {
    static_assert(std::endian::native == std::endian::little, "the stream's samples are written as they lie");
    std::string reason;
    if (!WriteAllBytes(fd_, interleaved_.data(), interleaved_.size() * sizeof(float), reason)) {
      error_ = path_ + ": cannot write the audio (" + reason + ")";
      return false;
    }
    // Counted in frames; CloseInto works out the stream's true sizes from it.
    written_ += frames;
    return true;
  }
  const sf_count_t written = sf_writef_float(file_, interleaved_.data(), frames);
  if (written != frames) {
    error_ = path_ + ": " + sf_strerror(file_);
    return false;
  }
  written_ += frames;
  return true;
}

bool CAudioFileSink::Close() {
  if (!CloseInto(own_)) return false;
  return own_.Commit(error_);
}

bool CAudioFileSink::CloseInto(COutputFiles& outputs) {
  if (fd_ < 0) return true;
  const int fd = fd_;
  // Cleared at once so that the destructor can't close the same descriptor a second time.
  fd_ = -1;
  if (stream_) {
    // A stream that can seek back (a file behind standard output) gets its true sizes.
    const std::uint64_t bytes =
        static_cast<std::uint64_t>(written_) * static_cast<std::uint64_t>(channels_) * 4;
    // Both sizes must fit 32 bits; a longer stream keeps the largest size in its header.
    if (streamStart_ >= 0 && bytes <= 0xFFFFFFFFu - 36) {
      struct stat status {};
      if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        unsigned char size[4];
        PutLittleEndian(size, static_cast<std::uint32_t>(bytes + 36), 4);
        // Offsets 4 and 40 are the two size fields, counted from the header's start. 100 stereo
        // frames are 800 bytes, so 836 goes to the first and 800 to the second.
        bool patched = ::pwrite(fd, size, 4, streamStart_ + 4) == 4;
        PutLittleEndian(size, static_cast<std::uint32_t>(bytes), 4);
        patched = patched && ::pwrite(fd, size, 4, streamStart_ + 40) == 4;
        if (!patched || ::fsync(fd) != 0) {
          error_ = path_ + ": cannot write the audio (" + std::strerror(errno) + ")";
          ::close(fd);
          return false;
        }
      }
    }
    if (::close(fd) != 0) {
      error_ = path_ + ": cannot write the audio (" + std::strerror(errno) + ")";
      return false;
    }
    outputs.FinishStream(path_);
    return true;
  }
  // The order matters: sf_close completes the file's contents, fsync brings them to disk, and only
  // then is the descriptor closed.
  const int status = sf_close(file_);
  file_ = nullptr;
  // On disk before it is renamed over the earlier file.
  const int flushError = status == 0 && ::fsync(fd) != 0 ? errno : 0;
  // Closed even when the flush failed, so the descriptor is not leaked; the message then names the
  // flush error as the earlier one.
  const int closeError = ::close(fd) != 0 ? errno : 0;
  if (status != 0 || flushError != 0 || closeError != 0) {
    error_ = path_ + ": " +
             (status != 0 ? sf_error_number(status)
                          : std::string("cannot write the file (") +
                                std::strerror(flushError != 0 ? flushError : closeError) + ")");
    // part_ is still set here, so the destructor removes the unfinished file.
    return false;
  }
  if (!part_.empty()) outputs.Adopt(path_, part_);
  // The part file now belongs to `outputs`; a name left here would make the destructor delete it.
  part_.clear();
  return true;
}

// Input feed --------------------------------------------------------------------------------------

CInputFeed::CInputFeed(IAudioSource& source, int channels, int maxBlock, std::int64_t extraFrames)
    : source_(source),
      maxBlock_(std::max(maxBlock, 1)),
      extraFrames_(std::max<std::int64_t>(extraFrames, 0)) {
  // Three blocks of room mean the samples need not be moved to the front for each block.
  buffer_.assign(static_cast<size_t>(std::max(channels, 0)),
                 std::vector<float>(3 * static_cast<size_t>(maxBlock_)));
  pointers_.resize(buffer_.size());
  const int sources = std::max(source.GetChannelCount(), 1);
  scratch_.assign(static_cast<size_t>(sources), std::vector<float>(static_cast<size_t>(maxBlock_)));
  for (auto& channel : scratch_) scratchPointers_.push_back(channel.data());
}

// Makes a whole block readable from start_ on. It reads nothing when the block is already full, so
// Remaining may be called repeatedly without losing input.
bool CInputFeed::Fill() {
  const auto capacity = static_cast<std::int64_t>(3 * static_cast<size_t>(maxBlock_));
  // With blocks of 512 the room is 1536: three blocks used whole bring start_ to 1536, and the
  // fourth fill starts again at 0. Samples not yet consumed move along.
  if (start_ + count_ + maxBlock_ > capacity) {
    for (auto& channel : buffer_)
      std::copy(channel.begin() + start_, channel.begin() + start_ + count_, channel.begin());
    start_ = 0;
  }
  while (!ended_ && count_ < maxBlock_) {
    const std::int64_t want = maxBlock_ - count_;
    const std::int64_t read = source_.Read(scratchPointers_.data(), want);
    if (read < 0) {
      // The failure sticks: Remaining answers -1 from now on without touching the source again.
      failed_ = true;
      return false;
    }
    const int sources = source_.GetChannelCount();
    for (size_t c = 0; c < buffer_.size(); ++c) {
      // Extra channels repeat the source's last one; surplus ones are dropped.
      const size_t from = sources > 0 ? std::min(c, static_cast<size_t>(sources - 1)) : 0;
      float* target = buffer_[c].data() + start_ + count_;
      if (sources > 0)
        std::copy_n(scratch_[from].begin(), read, target);
      else
        std::fill_n(target, read, 0.0f);
    }
    count_ += read;
    sourceFrames_ += read;
    if (read < want) ended_ = true;
  }
  // After the source's end the block reads silence.
  for (auto& channel : buffer_)
    std::fill(channel.begin() + start_ + count_, channel.begin() + start_ + maxBlock_, 0.0f);
  return true;
}

// Has to come before the channel pointers are used, since it loads the block they show. The real
// count is known only after the source's end: 1000 source frames and 200 extra at position 512
// leave 688.
std::int64_t CInputFeed::Remaining() {
  if (failed_ || !Fill()) return -1;
  if (!ended_) return kUnknownRemaining;
  return std::max<std::int64_t>(sourceFrames_ + extraFrames_ - position_, 0);
}

// The pointer holds until the next fill, which may move the samples.
const float* CInputFeed::Channel(int channel) const {
  return buffer_[static_cast<size_t>(channel)].data() + start_;
}

// Changes are made in the buffer itself, so source frames that are not consumed come back changed
// in the next block.
float* CInputFeed::MutableChannel(int channel) {
  return buffer_[static_cast<size_t>(channel)].data() + start_;
}

void CInputFeed::Consume(int frames) {
  position_ += frames;
  // Silence after the source's end is not counted in count_. Consuming 512 frames with 100 left
  // moves start_ by 100 but position_ by 512, so the extra frames still run down.
  const std::int64_t used = std::min<std::int64_t>(frames, count_);
  start_ += used;
  count_ -= used;
}

}  // namespace HostCommon
