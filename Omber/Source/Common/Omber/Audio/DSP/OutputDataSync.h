#pragma once
// Output data pacing: counts the samples that pass through a filter and says
// when output data is due, once every sample rate / refresh rate samples.
//
// Threads: no lock; the owner serialises all calls (the audio thread during
// a block, the message-loop thread only under the instance's process lock).
// Real-time safety: AddSamples, ShouldComputeOutputData and Reset do constant
// work and allocate nothing.

#include <cstdint>

namespace Omber::Audio::DSP {

class IOutputDataSync {
 public:
  virtual bool ShouldComputeOutputData() const = 0;
  virtual void Reset() = 0;
  virtual void SetRefreshRate(double refreshRate) = 0;
  virtual double GetRefreshRate() const = 0;
  virtual ~IOutputDataSync() = default;
};

class COutputDataSync : public virtual IOutputDataSync {
 public:
  COutputDataSync() = default;

  // True once the elapsed samples reach the interval.
  bool ShouldComputeOutputData() const override { return elapsedSamples_ >= interval_; }
  // Drops the elapsed count to 0 (samples beyond the interval are dropped).
  void Reset() override { elapsedSamples_ = 0; }
  // Changes the interval at once; the elapsed count stays.
  void SetRefreshRate(double refreshRate) override;
  double GetRefreshRate() const override { return refreshRate_; }

  // Stores the rate and makes output data due at the next check.
  void Initialize(double sampleRate);
  void AddSamples(int samplesCount) { elapsedSamples_ += samplesCount; }

  int GetInterval() const { return interval_; }
  int GetElapsedSamples() const { return elapsedSamples_; }

  // sample rate / refresh rate truncated toward zero; 0 for a refresh rate
  // of 0 or NaN, and when the quotient does not fit an int.
  void _ComputeSamplesCount();

 private:
  std::int32_t elapsedSamples_ = 0;
  std::int32_t interval_ = 0;
  double refreshRate_ = 0.0;
  double sampleRate_ = 0.0;
};

}  // namespace Omber::Audio::DSP
