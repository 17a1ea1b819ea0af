#pragma once
// Audio streamed through a stand-in host in bounded memory: sources read in
// order (a file read chunk by chunk, the generated test signal, a sample-rate
// converter over another source, a mix-down, audio held in memory), sinks
// written block by block (an audio file in the format its name says, memory), and the feed that
// hands a render its input block by block with a look-ahead of one block, so
// that the render knows where the input ends without holding it.
//
// A render of any length holds a few blocks: nothing here keeps what it has
// passed on. A file's declared length is never trusted: it is only a hint
// for progress.
//
// Threads: plain objects, used by one thread.

#include <Platform/Hosts/Common/AudioFile.h>
#include <Platform/Hosts/Common/FileWrite.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;
typedef struct SRC_STATE_tag SRC_STATE;

namespace HostCommon {

class IAudioSource {
 public:
  virtual ~IAudioSource() = default;
  virtual int GetChannelCount() const = 0;
  virtual double GetSampleRate() const = 0;
  // The frames the source expects to give (-1: unknown); for progress only.
  virtual std::int64_t GetExpectedFrames() const = 0;
  // Reads up to `frames` frames into `channels` (one pointer per channel of
  // the source); returns the frames read, fewer than asked only at the end,
  // or -1 with GetError() set.
  virtual std::int64_t Read(float* const* channels, std::int64_t frames) = 0;
  const std::string& GetError() const { return error_; }

 protected:
  std::string error_;
};

class IAudioSink {
 public:
  virtual ~IAudioSink() = default;
  // False with GetError() set when the frames cannot be written.
  virtual bool Write(const float* const* channels, int channelCount, std::int64_t frames) = 0;
  // Completes the output; false with GetError() set.
  virtual bool Close() { return true; }
  const std::string& GetError() const { return error_; }

 protected:
  std::string error_;
};

// Any file libsndfile reads, chunk by chunk.
class CAudioFileSource : public IAudioSource {
 public:
  CAudioFileSource() = default;
  ~CAudioFileSource() override;
  CAudioFileSource(const CAudioFileSource&) = delete;
  CAudioFileSource& operator=(const CAudioFileSource&) = delete;
  // False with `error` ("<path>: <reason>").
  bool Open(const std::string& path, std::string& error);
  // The same, reading `opened` (a pinned path of `path`, PinInputPath) and
  // naming `path` in `error`.
  bool Open(const std::string& path, const std::string& opened, std::string& error);
  int GetChannelCount() const override { return channels_; }
  double GetSampleRate() const override { return sampleRate_; }
  std::int64_t GetExpectedFrames() const override { return declaredFrames_; }
  std::int64_t Read(float* const* channels, std::int64_t frames) override;

 private:
  std::string path_;
  SNDFILE* file_ = nullptr;
  int channels_ = 0;
  double sampleRate_ = 0.0;
  std::int64_t declaredFrames_ = -1;
  std::vector<float> interleaved_;
};

// The test signal of MakeTestSignal, generated as it is read (the same
// samples).
class CTestSignalSource : public IAudioSource {
 public:
  CTestSignalSource(double sampleRate, int channels, double seconds);
  int GetChannelCount() const override { return static_cast<int>(phases_.size()); }
  double GetSampleRate() const override { return sampleRate_; }
  std::int64_t GetExpectedFrames() const override { return frames_; }
  std::int64_t Read(float* const* channels, std::int64_t frames) override;

 private:
  double sampleRate_;
  std::int64_t frames_;
  std::int64_t position_ = 0;
  std::vector<double> phases_;
};

// Audio held in memory.
class CMemorySource : public IAudioSource {
 public:
  explicit CMemorySource(const CAudioData& data) : data_(data) {}
  int GetChannelCount() const override { return data_.GetChannelCount(); }
  double GetSampleRate() const override { return data_.sampleRate; }
  std::int64_t GetExpectedFrames() const override { return data_.GetFrameCount(); }
  std::int64_t Read(float* const* channels, std::int64_t frames) override;

 private:
  const CAudioData& data_;
  std::int64_t position_ = 0;
};

// Another source converted to `sampleRate` (libsamplerate, best quality);
// its length is the rounded product of the source's length and the ratio.
class CResampleSource : public IAudioSource {
 public:
  CResampleSource(IAudioSource& source, double sampleRate);
  ~CResampleSource() override;
  CResampleSource(const CResampleSource&) = delete;
  CResampleSource& operator=(const CResampleSource&) = delete;
  int GetChannelCount() const override { return source_.GetChannelCount(); }
  double GetSampleRate() const override { return sampleRate_; }
  std::int64_t GetExpectedFrames() const override;
  std::int64_t Read(float* const* channels, std::int64_t frames) override;

 private:
  bool Refill();

  IAudioSource& source_;
  double sampleRate_;
  double ratio_;
  SRC_STATE* state_ = nullptr;
  std::vector<float> planar_;
  std::vector<float> in_;
  long inCount_ = 0;
  long inUsed_ = 0;
  bool sourceEnded_ = false;
  bool converterEnded_ = false;
  std::int64_t sourceFrames_ = 0;
  std::int64_t produced_ = 0;
  std::vector<float> out_;
};

// Another source mixed down to `channels` channels (as MixDownChannels).
class CMixDownSource : public IAudioSource {
 public:
  CMixDownSource(IAudioSource& source, int channels);
  int GetChannelCount() const override { return channels_; }
  double GetSampleRate() const override { return source_.GetSampleRate(); }
  std::int64_t GetExpectedFrames() const override { return source_.GetExpectedFrames(); }
  std::int64_t Read(float* const* channels, std::int64_t frames) override;

 private:
  IAudioSource& source_;
  int channels_;
  std::vector<std::vector<float>> scratch_;
};

// The audio file formats a sink writes, chosen by the name's extension:
// ".wav" (and a name without extension, a device or a pipe) 32-bit float
// WAV, ".w64" 32-bit float Wave64, ".aif"/".aiff" 32-bit float AIFF, ".caf"
// 32-bit float CAF, ".flac" 24-bit FLAC, ".ogg"/".oga" Ogg Vorbis. False with
// `error` ("<path>: ...", naming the extensions written) for another one.
bool AudioFileFormatFor(const std::string& path, int& format, std::string& error);

// An audio file in the format its name says (AudioFileFormatFor), written
// block by block.
class CAudioFileSink : public IAudioSink {
 public:
  CAudioFileSink() = default;
  ~CAudioFileSink() override;
  CAudioFileSink(const CAudioFileSink&) = delete;
  CAudioFileSink& operator=(const CAudioFileSink&) = delete;
  // False with `error` ("<path>: <reason>"). A regular file is written as a part file of
  // `outputs` (COutputFiles::CreatePart) beside it, flushed to disk and put in its place by a
  // successful Close or by the commit of `outputs` after CloseInto; a sink destroyed unclosed
  // (a failed render) removes it, so the file the user had stays whole. A stream (a pipe,
  // standard output, a device) is written in place as a 32-bit float WAV that needs no
  // seeking: its header gives the largest sizes, and is corrected at the end where the stream
  // can seek (a file behind standard output).
  bool Open(const std::string& path, double sampleRate, int channels, COutputFiles& outputs,
            std::string& error);
  // The same, with outputs of its own (committed by Close).
  bool Open(const std::string& path, double sampleRate, int channels, std::string& error);
  bool Write(const float* const* channels, int channelCount, std::int64_t frames) override;
  bool Close() override;
  // Completes the file and hands its part file to `outputs`, which puts it in its place with
  // the run's other outputs (a stream has nothing to hand over).
  bool CloseInto(COutputFiles& outputs);
  std::int64_t GetFramesWritten() const { return written_; }

 private:
  COutputFiles own_;
  std::string path_;
  std::string part_;  // the part file until it is handed over; empty for a stream
  SNDFILE* file_ = nullptr;
  int fd_ = -1;  // the part file's or the stream's descriptor
  bool stream_ = false;
  off_t streamStart_ = -1;  // where the stream's header is, when it can seek back to it
  int channels_ = 0;
  std::int64_t written_ = 0;
  std::vector<float> interleaved_;
};

// Appends to audio held in memory.
class CMemorySink : public IAudioSink {
 public:
  explicit CMemorySink(CAudioData& data) : data_(data) {}
  bool Write(const float* const* channels, int channelCount, std::int64_t frames) override;

 private:
  CAudioData& data_;
};

// The input of a render, block by block: `channels` channels taken from the
// source (extra channels repeat its last one, surplus ones are dropped),
// followed by `extraFrames` frames of silence.
class CInputFeed {
 public:
  CInputFeed(IAudioSource& source, int channels, int maxBlock, std::int64_t extraFrames);
  // The frames left to render: exact once the look-ahead has reached the end
  // of the source, else a number larger than any block. -1 when the source
  // failed (GetError()).
  std::int64_t Remaining();
  // The current block's samples of channel `channel` (at least the maximum
  // block size of them; zeros after the source's end).
  const float* Channel(int channel) const;
  float* MutableChannel(int channel);
  // Moves on by `frames` (at most the maximum block size).
  void Consume(int frames);
  std::int64_t GetPosition() const { return position_; }
  const std::string& GetError() const { return source_.GetError(); }

 private:
  bool Fill();

  IAudioSource& source_;
  int maxBlock_;
  std::int64_t extraFrames_;
  std::vector<std::vector<float>> buffer_;
  std::vector<std::vector<float>> scratch_;
  std::vector<float*> scratchPointers_;
  std::vector<float*> pointers_;
  std::int64_t start_ = 0;
  std::int64_t count_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  std::int64_t position_ = 0;
  std::int64_t sourceFrames_ = 0;
};

}  // namespace HostCommon
