#pragma once
// Audio streams: one channel of 32-bit float samples for one block, seen as a
// buffer, the index of the channel's first sample, a samples count and an
// increment (1: contiguous; n: one channel of an n-channel interleaved buffer;
// 0: one float that stands for every sample). A stream marked silent reads as
// zeros; taking its writable samples clears the mark.
//
//   IAudioStream        the interface every filter and service works on.
//   CAudioStream        a stream over a buffer it owns or shares.
//   CDynamicAudioStream a stream owning a growable contiguous float vector.
//   CEmptyStream        one float (0 at construction) standing for N samples.
//
// Threads: a stream carries no lock and is used by one thread at a time (the
// audio thread during a block, or a thread the audio thread waits for).
// Real-time safety: every accessor, SetSilent and ZeroBuffer are real-time
// safe. Construction with a buffer, CreateStream, copying an owning stream,
// SetOwnedSamples/SetSharedSamples on an owning stream (it frees its buffer)
// and CDynamicAudioStream::SetSamplesCount beyond the capacity allocate or
// free: call them at initialisation, not per block.

#include <Omber/Core/DynamicVector.h>

namespace Omber::Audio::DSP {

class IAudioStream {
 public:
  // Address of sample 0; sample i lies i x GetIncrement() floats further.
  virtual const float* GetSamples() const = 0;
  // The same for writing; clears the silent mark.
  virtual float* GetSamples() = 0;
  virtual int GetSamplesCount() const = 0;
  virtual int GetIncrement() const = 0;
  virtual bool IsSilent() const = 0;
  // Marks or unmarks the stream as silent; each class says what it does to
  // the samples.
  virtual void SetSilent(bool silent) = 0;
  virtual ~IAudioStream() = default;
};

class CAudioStream : public virtual IAudioStream {
 public:
  // Over `samples` (the buffer's start), the channel starting at `offset`.
  // With `owned` the stream deletes the buffer (allocated with new[]).
  explicit CAudioStream(float* samples = nullptr, int samplesCount = 0, int offset = 0, int increment = 1,
                        bool owned = false);
  // An owning source gets its buffer copied (offset + count x increment
  // floats, offset + 1 for increment 0); a sharing source's pointer is shared.
  CAudioStream(const CAudioStream& other);
  CAudioStream& operator=(const CAudioStream& other);
  ~CAudioStream() override;

  const float* GetSamples() const override { return samples_ + offset_; }
  // Clears the silent mark: the caller may write. The mark is written only
  // when set, so that a stream written by one thread each block is not a
  // store on a line that another thread reads.
  float* GetSamples() override {
    if (silent_) silent_ = false;
    return samples_ + offset_;
  }
  int GetSamplesCount() const override { return samplesCount_; }
  int GetIncrement() const override { return increment_; }
  bool IsSilent() const override { return silent_; }
  // Marking silent zeroes the channel once; unmarking leaves the samples.
  void SetSilent(bool state) override;

  // Writes zeros into the channel (one float for increment 0); the silent
  // mark is not touched. Nothing without a buffer.
  void ZeroBuffer();

  // Replace the buffer (freeing an owned one) and clear the silent mark.
  void SetOwnedSamples(float* samples, int samplesCount, int offset = 0, int increment = 1);
  void SetSharedSamples(float* samples, int samplesCount, int offset = 0, int increment = 1);
  void _SetSamples(float* samples, int samplesCount, int offset, int increment, bool owned);

  // A new stream, owned by the caller, owning a new uninitialised buffer of
  // `samplesCount` floats (none for 0). Allocates.
  static CAudioStream* CreateStream(int samplesCount);

  bool IsOwned() const { return owned_; }
  int GetOffset() const { return offset_; }
  // The buffer's start (not the channel's first sample).
  float* GetBuffer() const { return samples_; }

 private:
  friend class CAudioStreams;
  void CopyFrom(const CAudioStream& other);

  float* samples_ = nullptr;
  int offset_ = 0;
  int samplesCount_ = 0;
  int increment_ = 1;
  bool owned_ = false;
  bool silent_ = false;
};

class CDynamicAudioStream : public virtual IAudioStream {
 public:
  using Samples = Core::TDynamicVector<float, Core::CStepGrowthStrategy, Core::TMemoryCopier>;

  CDynamicAudioStream() = default;
  // Copies the samples (capacity = count) and the silent mark.
  CDynamicAudioStream(const CDynamicAudioStream& other);
  // Takes the source's count and samples; the buffer is replaced only when
  // its capacity is below the count or above it by more than 1.
  CDynamicAudioStream& operator=(const CDynamicAudioStream& other);

  const float* GetSamples() const override { return samples_.GetData(); }
  float* GetSamples() override {
    silent_ = false;
    return samples_.GetData();
  }
  int GetSamplesCount() const override { return samples_.GetCount(); }
  int GetIncrement() const override { return 1; }
  bool IsSilent() const override { return silent_; }
  // Any change of the mark zeroes the samples.
  void SetSilent(bool state) override;

  int GetSamplesCapacity() const { return samples_.GetCapacity(); }
  void ZeroBuffer();
  // Growing the count first unmarks a silent stream (its samples read 0).
  // The capacity grows to max(capacity + 1, n) past it (allocation), and
  // shrinks to n only with `freeMemory` and capacity - 1 > n. Samples past
  // the old count are not initialised. Real-time safe within the capacity.
  void SetSamplesCount(int n, bool freeMemory = false);

 private:
  Samples samples_;
  bool silent_ = false;
};

// One float standing for every sample of a stream of a given length.
class CEmptyStream : public virtual IAudioStream {
 public:
  explicit CEmptyStream(int samplesCount = 0) : samplesCount_(samplesCount) {}

  const float* GetSamples() const override { return &sample_; }
  float* GetSamples() override { return &sample_; }
  int GetSamplesCount() const override { return samplesCount_; }
  int GetIncrement() const override { return 0; }
  bool IsSilent() const override { return sample_ == 0.0f; }
  // True resets the sample to 0; false does nothing.
  void SetSilent(bool state) override {
    if (state) sample_ = 0.0f;
  }
  void SetSamplesCount(int count) { samplesCount_ = count; }

 private:
  float sample_ = 0.0f;
  int samplesCount_ = 0;
};

}  // namespace Omber::Audio::DSP
