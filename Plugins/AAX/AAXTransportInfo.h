#pragma once
// The AAX host's musical position for one block, through the framework's
// transport interface. Simple values are asked from the host on every call;
// the loop, bar-and-beat and time-code groups are fetched at most once per
// object, on first use, under a lock (the filter's script thread and the
// audio thread may ask at the same time). Positions in beats are host ticks
// divided by the host's ticks per beat.
//
// Built on the stack by the algorithm for each block (or slice of a block:
// the sample offset moves the positions to the slice's first sample) and
// destroyed at its end. Real-time: no allocation; the host calls are the
// host's; the lock is held only around a group's first fetch.

#include <Omber/Audio/Plugin/HostTransportInfo.h>
#include <Platform/SDK/AAX/AAX.h>

namespace OmberExt::AAXPlugin {

class CAAXTransportInfo : public Omber::Audio::Plugin::CHostTransportInfo {
 public:
  // `transport` may be null: every getter then gives 0 or false.
  CAAXTransportInfo(const AAX_ITransport* transport, double sampleRate, std::int64_t sampleOffset = 0);
  ~CAAXTransportInfo() override;

  // The host's ticks per beat, 960000 without transport or when it fails.
  double GetCurrentTicksPerBeat() const;

 protected:
  bool Read(EValue value, SValues& values) const override;

 private:
  bool FetchLoop() const;
  bool FetchBarBeat() const;
  bool FetchTimeCode() const;

  const AAX_ITransport* transport_;
  mutable CFetchedGroup loopGroup_, barBeatGroup_, timeCodeGroup_;
  mutable bool looping_ = false;
  mutable double measureDownBeat_ = 0.0;
  mutable double loopStart_ = 0.0;
  mutable double loopEnd_ = 0.0;
  mutable int frameRateCode_ = 0;
  mutable double timeCodeOffset_ = 0.0;
  double sampleRate_;
  double ticksPerBeat_;
  std::int64_t sampleOffset_;
};

}  // namespace OmberExt::AAXPlugin
