#pragma once
// CAUTransportInfo: the host's musical position for one block, read through
// the host callbacks the host registered with the unit. Each group of values
// (beat and tempo, musical time, transport state) is fetched at most once per
// object, on the first question that needs it, under a lock; SMPTE values
// come from the block's render time stamp on every call.
//
// Threads: built on the render thread for one block; its getters may be
// called from the render thread and the filter's script thread at once. No
// allocation.

#include <Omber/Audio/Plugin/HostTransportInfo.h>
#include <Platform/AudioToolbox/AUComponent.h>

#include <cstdint>

namespace OmberExt::AUPlugin {

class CAUTransportInfo : public Omber::Audio::Plugin::CHostTransportInfo {
 public:
  // `callbacks`, `timeStamp` and the sample rate (of output element 0) are
  // those of the unit at the block.
  CAUTransportInfo(const HostCallbackInfo& callbacks, const AudioTimeStamp& timeStamp, double sampleRate)
      : callbacks_(callbacks), timeStamp_(timeStamp), sampleRate_(sampleRate) {}

 protected:
  bool Read(EValue value, SValues& values) const override;

 private:
  bool FetchBeatAndTempo() const;
  bool FetchMusicalTime() const;
  bool FetchTransportState() const;

  const HostCallbackInfo& callbacks_;
  const AudioTimeStamp& timeStamp_;
  const double sampleRate_;
  mutable CFetchedGroup beatGroup_, timeGroup_, stateGroup_;
  mutable double beat_ = 0.0, tempo_ = 0.0;
  mutable int numerator_ = 0, denominator_ = 0;
  mutable bool playing_ = false, cycling_ = false;
  mutable std::int64_t samplePosition_ = 0;
  mutable double seconds_ = 0.0, measureDownbeat_ = 0.0, cycleStart_ = 0.0, cycleEnd_ = 0.0;
};

}  // namespace OmberExt::AUPlugin
