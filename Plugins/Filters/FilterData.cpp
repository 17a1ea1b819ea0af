/*
 * Keeps the transport state that scripts see current from block to block, sets the starting
 * contents of the shared records, and turns published parameter values into the units a script
 * expects. Update has to run first in a block, because the forwarding getters read through the
 * pointer it stores.
 */
#include <Plugins/Filters/FilterData.h>

namespace PluginsFilters::QuillonFilter {

using Omber::Audio::DSP::ITransportInfo;

bool TransportCache::Update(const ITransportInfo* transport) {
  // Compares presence, not identity: going from one non-null transport to another is no change by
  // itself.
  const bool presenceChanged = (host_ == nullptr) != (transport == nullptr);
  // Stays null on the early return below, while tempo, signature and flags keep their last values;
  // when a transport returns, presenceChanged forces a fresh copy even if nothing differs.
  handle_ = nullptr;
  host_ = transport;
  if (!transport) return presenceChanged;
  const double tempo = transport->GetTempo();
  const int top = transport->GetTimeSignatureTopValue();
  const int bottom = transport->GetTimeSignatureBottomValue();
  const bool playing = transport->IsPlaying();
  const bool looping = transport->IsLooping();
  const bool recording = transport->IsRecording();
  handle_ = this;
  // A tempo that is neither less nor greater than the stored one (NaN on
  // either side) counts as unchanged.
  if (!presenceChanged && playing == playing_ && looping == looping_ && recording == recording_ &&
      !(tempo < tempo_) && !(tempo > tempo_) && top == timeSigTop_ && bottom == timeSigBottom_)
    return false;
  tempo_ = tempo;
  timeSigTop_ = top;
  timeSigBottom_ = bottom;
  playing_ = playing;
  looping_ = looping;
  recording_ = recording;
  return true;
}

// Position, loop and SMPTE values are read live at each call, so a change in them alone does not
// make Update return true.
std::int64_t TransportCache::GetPositionInSamples() const {
  return host_ ? host_->GetPositionInSamples() : 0;
}
double TransportCache::GetPositionInSeconds() const {
  return host_ ? host_->GetPositionInSeconds() : 0.0;
}
double TransportCache::GetPositionInQuarterNotes() const {
  return host_ ? host_->GetPositionInQuarterNotes() : 0.0;
}
double TransportCache::GetCurrentMeasureDownBeat() const {
  return host_ ? host_->GetCurrentMeasureDownBeat() : 0.0;
}
double TransportCache::GetLoopStart() const {
  return host_ ? host_->GetLoopStart() : 0.0;
}
double TransportCache::GetLoopEnd() const {
  return host_ ? host_->GetLoopEnd() : 0.0;
}
int TransportCache::GetSMPTEFrameRate() const {
  return host_ ? host_->GetSMPTEFrameRate() : 0;
}
double TransportCache::GetSMTPEOffset() const {
  return host_ ? host_->GetSMTPEOffset() : 0.0;
}

FilterData::FilterData()
    : inputStrings(kStringsCapacity),
      inputParams(kInputParamsCapacity),
      outputParams(kOutputParamsCapacity),
      inputStringsNames(kStringsCapacity),
      outputStringsNames(kStringsCapacity) {
  for (Omber::Core::CCharString& name : inputStringsNames) name = "";
  for (Omber::Core::CCharString& name : outputStringsNames) name = "";
}

Create::Create() : factoryScriptsPath(""), scriptFile("default.cxx"), manufacturerName(""), productName("") {}

// The index is not checked and the value is not clamped.
double MapInputValue(const FilterData& data, int index, double value) {
  const FilterData::ParamData& param = data.inputParams[index];
  if (data.useCustomParameters && param.hasRange) return value;
  // The percent factor is the single-precision 0.01 widened, multiplied in
  // this order, so that every path mapping a value gives the same bits.
  constexpr double kPercent = static_cast<double>(0.01f);
  // With min -12 and max 12, a value of 75 gives about 6. The widened factor lies slightly below
  // 0.01, so 100 can land just short of max.
  return param.min + (param.max - param.min) * (value * kPercent);
}

}  // namespace PluginsFilters::QuillonFilter
