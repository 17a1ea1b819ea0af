/*
 * Stores the state and info lists that the filter interface reports, and answers each optional
 * part of that interface with a neutral default. The driver calls the public overrides, and these
 * lead to virtual hooks that do nothing until a derived filter replaces them. Derived filters also
 * write the protected fields directly: the tail size, latency and list getters simply read them
 * back. Every processed block should pass through NoteProcessedBlock, which keeps the tail count
 * and the audio flag in step.
 */
#pragma once
// The base of every DSP filter: the info lists of inputs and outputs,
// initialisation with change detection, the split of a block into the
// stream entry (LegacyProcessAudioImpl) and the full entry (ProcessImpl),
// silent blocks with tail counting, parameter values from input properties,
// and defaults for bypass, latency, output data and extensions. A derived
// filter supplies Clone, GetFXInfo, GetProcessInfo and its processing.
//
// Threads and real-time safety: as IFilter. Process, ProcessTail and
// WantToProcessSilence allocate nothing; Initialize may (with
// resetToDefaults it builds the default input properties).

#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Audio/DSP/FilterPropertiesVariations.h>
#include <Omber/Containers/Collection.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>

#include <cstdint>

namespace Omber::Audio::DSP {

// Virtual inheritance lets a derived filter add other interfaces built on IFilter and still
// contain one IFilter. The price is that an IFilter pointer cannot be static_cast down to this
// class; dynamic_cast is needed.
class CBaseCoreDSPFilter : public virtual IFilter {
 public:
  template <class C, class I>
  using InfoCollection = CoreUtilities::TDynamicCollection<C, I, Containers::IConstVector<I>>;

  CBaseCoreDSPFilter() = default;
  // Memberwise, so running state such as the tail count, bypass flag and configuration index goes
  // into the copy too; a derived Clone can build on it.
  CBaseCoreDSPFilter(const CBaseCoreDSPFilter& other) = default;
  ~CBaseCoreDSPFilter() override = default;

  void Initialize(double sampleRate, const FilterInitData& init) override;
  void UnInitialize() override {}
  const Infos<DataModel::Objects::IConstParamInfo>& GetInputParamsInfo() const override {
    return inputParams_;
  }
  const Infos<DataModel::Objects::IConstStringInfo>& GetInputStringsInfo() const override {
    return inputStrings_;
  }
  const Infos<DataModel::Objects::IConstCurveInfo>& GetInputCurvesInfo() const override {
    return inputCurves_;
  }
  const Infos<DataModel::Objects::IConstSurfaceInfo>& GetInputSurfacesInfo() const override {
    return inputSurfaces_;
  }
  const Infos<DataModel::Objects::IConstCustomPropertyInfo>& GetInputCustomPropertiesInfo() const override {
    return inputCustomProperties_;
  }
  // Passes the parameter values on when any parameter flag is dirty.
  void SetInputProperties(const IConstFilterProperties& properties) override;
  const IIOConfiguration& GetCurrentIOConfiguration() const override;
  int GetTailSize() const override { return tailSize_; }
  // The bypass manager delays the dry signal by this amount and limits its fade step to match:
  // with a latency of 64 the gain moves by at most 1/64 per sample, so a full fade lasts at least
  // 64 samples.
  int GetLatency() const override { return latency_; }
  bool WantToProcessSilence(const FilterProcessData& data) override;
  // During a bypass fade the manager passes the same streams as inputs and outputs, so processing
  // must work in place. A block above the manager's reserved size arrives as several calls: with
  // 512 reserved, 1200 samples come as 512, 512 and 176.
  void Process(const FilterProcessData& data) override;
  // While bypassed after the fade, the manager calls this with null inputs and with scratch
  // outputs it has not cleared, so every output sample must be written even when there is no tail.
  bool ProcessTail(const FilterProcessData& data) override;
  void ResetState() override { _OnResetState(); }
  // False leaves cross-fading and delay compensation to the bypass manager. A filter that returns
  // true gets every block directly, bypassed or not, and must then act on bypass_ itself.
  bool CanBypass() const override { return false; }
  void SetBypass(bool state) override { bypass_ = state; }
  // False makes the manager drop the tail from a bypassed output, unless the manager is set to
  // force tails.
  bool ShouldPlayTailOnBypass() const override { return false; }
  Serialization::ISerializable* GetPersistentState() override { return nullptr; }
  COutputDataSync* GetOutputDataSync() override { return nullptr; }
  // Parameters are computed before curves, so a curve hook may use fresh parameter values.
  // Strings, surfaces and custom properties have no hook here; a filter that computes them
  // overrides this method.
  void ComputeOutputData() override {
    ComputeOutputParams();
    ComputeOutputCurves();
  }
  void CopyOutputData() override {}
  const Infos<DataModel::Objects::IConstParamInfo>& GetOutputParamsInfo() const override {
    return outputParams_;
  }
  const Values<double>& GetOutputParamsValues() const override;
  const Infos<DataModel::Objects::IConstParamInfo>& GetPrivateOutputParamsInfo() const override {
    return privateOutputParams_;
  }
  const Values<double>& GetPrivateOutputParamsValues() const override;
  const Infos<DataModel::Objects::IConstStringInfo>& GetOutputStringsInfo() const override {
    return outputStrings_;
  }
  const Values<const char*>& GetOutputStringsValues() const override;
  Containers::IVector<Core::IDirty>& GetOutputStringsDirtyStates() override;
  const Infos<DataModel::Objects::IConstCurveInfo>& GetOutputCurvesInfo() const override {
    return outputCurves_;
  }
  const Values<const Math::IFunction&>& GetOutputCurvesValues() const override;
  Containers::IVector<Core::IDirty>& GetOutputCurvesDirtyStates() override;
  const Infos<DataModel::Objects::IConstSurfaceInfo>& GetOutputSurfacesInfo() const override {
    return outputSurfaces_;
  }
  const Values<const Math::IBinaryFunction&>& GetOutputSurfacesValues() const override;
  Containers::IVector<Core::IDirty>& GetOutputSurfacesDirtyStates() override;
  const Infos<DataModel::Objects::IConstCustomPropertyInfo>& GetOutputCustomPropertiesInfo() const override {
    return outputCustomProperties_;
  }
  const Values<const DataModel::Objects::IDynamicPropertyValue&>& GetOutputCustomPropertiesValues()
      const override;
  Containers::IVector<Core::IDirty>& GetOutputCustomPropertiesDirtyStates() override;
  void* GetExtension(const char*) override { return nullptr; }
  int GetOutputIndexForType(FilterProperties::EType, const char*) const override { return -1; }

  // The base's own operations, which a derived filter may override.
  virtual void SetInputParamsValues(const Containers::IConstValueVector<double>&) {}
  virtual void SkipSamples(int) {}
  virtual void ComputeOutputParams() {}
  virtual void ComputeOutputCurves() {}
  virtual int GetCurrentIOConfigurationIndex() const { return ioConfigIndex_; }
  // Forwards to the one-argument form, so a filter overrides whichever it needs. Overriding this
  // one stops the other from being called unless the override calls it.
  virtual void _OnInit(const FilterInitData& init, bool) { _OnInit(init); }
  virtual void _OnInit(const FilterInitData&) {}
  virtual void _OnResetState() {}
  virtual void ProcessImpl(const FilterProcessData&) {}
  virtual bool WantSilence() const { return false; }
  virtual bool WantMIDI() const { return false; }
  // Receives only streams, a sample count and the variations; a filter that needs MIDI or
  // transport data must work in ProcessImpl, which gets the whole record.
  virtual void LegacyProcessAudioImpl(const Containers::IVector<IAudioStream>&,
                                      Containers::IVector<IAudioStream>&, int,
                                      const IConstFilterPropertiesVariations*) {}

  // Refills the existing member, so references handed out earlier by the getter still refer to the
  // same list, now with new contents.
  void SetupInputParamsInfo(const Infos<DataModel::Objects::IConstParamInfo>& infos) {
    inputParams_.CopyFrom(infos);
  }
  void SetupOutputParamsInfo(const Infos<DataModel::Objects::IConstParamInfo>& infos) {
    outputParams_.CopyFrom(infos);
  }
  void SetupOutputStringsInfo(const Infos<DataModel::Objects::IConstStringInfo>& infos) {
    outputStrings_.CopyFrom(infos);
  }
  void SetupOutputCurvesInfo(const Infos<DataModel::Objects::IConstCurveInfo>& infos) {
    outputCurves_.CopyFrom(infos);
  }
  void SetupOutputSurfacesInfo(const Infos<DataModel::Objects::IConstSurfaceInfo>& infos) {
    outputSurfaces_.CopyFrom(infos);
  }
  void ResetTailCount() { tailCount_ = 0; }
  std::int64_t GetTailCount() const { return tailCount_; }

 protected:
  // What every processed block records: the tail count starts again and the
  // filter has seen audio. Written only when they change: a filter that
  // hands its block to another thread keeps this line in both threads'
  // caches.
  void NoteProcessedBlock(int samplesCount) {
    if (tailCount_ != 0) tailCount_ = 0;
    // An empty block ends a running tail count but is not audio: with tailCount_ at 960 and
    // samplesCount 0, the count becomes 0 and this flag keeps its value.
    if (samplesCount > 0 && !audioProcessed_) audioProcessed_ = true;
  }

  double sampleRate_ = 0.0;
  // In samples; 0 means no tail and a negative value an endless one.
  int tailSize_ = 0;
  int latency_ = 0;
  bool bypass_ = false;
  int inputsCount_ = 0;
  int outputsCount_ = 0;
  InfoCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> inputParams_;
  InfoCollection<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo> inputStrings_;
  InfoCollection<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo> inputCurves_;
  InfoCollection<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo> inputSurfaces_;
  InfoCollection<DataModel::Objects::CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo>
      inputCustomProperties_;
  InfoCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> outputParams_;
  InfoCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> privateOutputParams_;
  InfoCollection<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo> outputStrings_;
  InfoCollection<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo> outputCurves_;
  InfoCollection<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo> outputSurfaces_;
  InfoCollection<DataModel::Objects::CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo>
      outputCustomProperties_;
  // 64 bits leave room for endless tails: a 32-bit sample count would run out after about 12.4
  // hours at 48 kHz.
  std::int64_t tailCount_ = 0;
  bool audioProcessed_ = false;
  int ioConfigIndex_ = -1;
  int maxBlockSize_ = 0;
};

}  // namespace Omber::Audio::DSP
