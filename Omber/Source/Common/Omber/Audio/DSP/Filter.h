#pragma once
// The contract between a DSP filter and everything that drives it.
//
// Life cycle: construction; Initialize; any number of blocks, each one
// Process or ProcessTail (through the bypass manager), with
// SetInputProperties between blocks whenever inputs changed and
// ComputeOutputData, CopyOutputData and the output getters after blocks;
// Initialize again when the host re-initialises; UnInitialize; destruction.
//
// Threads: processing entries (WantToProcessSilence, Process, ProcessTail,
// SetBypass, GetLatency, CanBypass, ShouldPlayTailOnBypass) run on the host's
// audio thread under the instance's process lock and must be real-time safe:
// no allocation, no contended lock, no file access. Input changes arrive
// under the filter-state lock (also held around each block when enabled);
// Initialize and UnInitialize run with the process lock held, never during a
// block, and may allocate. Output values are copied out under the
// output-data lock. The info getters return references valid for the
// filter's lifetime and are real-time safe.

#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/DSP/FilterPropertiesType.h>
#include <Omber/Audio/DSP/IOConfiguration.h>
#include <Omber/Audio/MIDI/MIDITarget.h>
#include <Omber/Containers/Vector.h>
#include <Omber/Core/Dirty.h>

#include <cstdint>

namespace Omber::Math {
class IFunction;
class IBinaryFunction;
}  // namespace Omber::Math
namespace Omber::DataModel::Objects {
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
}  // namespace Omber::DataModel::Objects
namespace Omber::Serialization {
class ISerializable;
}

namespace Omber::Audio::DSP {

class IConstFilterProductInfo;
class IConstFilterProperties;
class IConstFilterPropertiesVariations;
class COutputDataSync;

// The initialisation record.
struct FilterInitData {
  // Set the input properties to their defaults during Initialize.
  bool resetToDefaults = false;
  // The largest number of samples per block the host will pass.
  int maxBlockSize = 0;
  // Orders of per-block variation that the properties variations reserve.
  int maxDerivatives = 1;
  // Index into the process information's configurations, -1 for its default.
  int ioConfigIndex = -1;
  // Channels the host provides; negative: as many as the configuration has.
  int inputsCount = -1;
  int outputsCount = -1;
};

// The host's transport, as far as it tells.
class ITransportInfo {
 public:
  virtual double GetTempo() const = 0;
  virtual int GetTimeSignatureTopValue() const = 0;
  virtual int GetTimeSignatureBottomValue() const = 0;
  virtual bool IsPlaying() const = 0;
  virtual bool IsLooping() const = 0;
  virtual bool IsRecording() const = 0;
  virtual std::int64_t GetPositionInSamples() const = 0;
  virtual double GetPositionInSeconds() const = 0;
  virtual double GetPositionInQuarterNotes() const = 0;
  virtual double GetCurrentMeasureDownBeat() const = 0;
  virtual double GetLoopStart() const = 0;
  virtual double GetLoopEnd() const = 0;
  // The host's frame-rate code, 0 when unknown.
  virtual int GetSMPTEFrameRate() const = 0;
  virtual double GetSMTPEOffset() const = 0;
  virtual ~ITransportInfo() = default;
};

// The record of one block. It and everything it points to belong to the
// caller and live only for the call.
struct FilterProcessData {
  const Containers::IVector<IAudioStream>* inputs = nullptr;
  Containers::IVector<IAudioStream>* outputs = nullptr;
  int samplesCount = 0;
  // Begin and end values of the inputs with their derivatives; null when the
  // internals skipped preparing them for this block.
  const IConstFilterPropertiesVariations* propertiesVariations = nullptr;
  // Events with time stamps in samples from the block's first sample.
  const Containers::IConstVector<MIDI::IConstMIDIEvent>* midiInput = nullptr;
  // Null when the host has no MIDI output.
  MIDI::IMIDITarget* midiOutput = nullptr;
  const ITransportInfo* transportInfo = nullptr;
  // -1 unknown (counts as connected), 0 no editor connected, 1 connected.
  int editorConnected = -1;
};

class IFilter {
 public:
  template <class T>
  using Infos = Containers::IConstVector<T>;
  template <class V>
  using Values = Containers::IConstValueVector<V>;

  // A new filter of the same kind and state, owned by the caller. Allocates.
  virtual IFilter* Clone() const = 0;
  virtual const IConstFilterProductInfo& GetFXInfo() const = 0;
  // Prepares processing at this rate and configuration. Not real-time safe.
  virtual void Initialize(double sampleRate, const FilterInitData& init) = 0;
  virtual void UnInitialize() = 0;

  virtual const Infos<DataModel::Objects::IConstParamInfo>& GetInputParamsInfo() const = 0;
  virtual const Infos<DataModel::Objects::IConstStringInfo>& GetInputStringsInfo() const = 0;
  virtual const Infos<DataModel::Objects::IConstCurveInfo>& GetInputCurvesInfo() const = 0;
  virtual const Infos<DataModel::Objects::IConstSurfaceInfo>& GetInputSurfacesInfo() const = 0;
  virtual const Infos<DataModel::Objects::IConstCustomPropertyInfo>& GetInputCustomPropertiesInfo() const = 0;
  // Takes the input values whose dirty flags are set. Filter-state lock.
  virtual void SetInputProperties(const IConstFilterProperties& properties) = 0;

  virtual const IProcessInfo& GetProcessInfo() const = 0;
  virtual const IIOConfiguration& GetCurrentIOConfiguration() const = 0;
  // Samples of output after the input falls silent; negative: endless.
  virtual int GetTailSize() const = 0;
  // Latency in samples; read every block by the bypass manager.
  virtual int GetLatency() const = 0;
  virtual bool WantToProcessSilence(const FilterProcessData& data) = 0;
  // One block: read the inputs, write every output sample and MIDI output.
  virtual void Process(const FilterProcessData& data) = 0;
  // A block whose inputs are silent: true when the outputs were processed,
  // false when they were only zeroed. Writes every output sample.
  virtual bool ProcessTail(const FilterProcessData& data) = 0;
  // Back to a freshly initialised processing state, inputs kept.
  virtual void ResetState() = 0;
  // True when the filter bypasses itself (no cross-fade, no compensation).
  virtual bool CanBypass() const = 0;
  virtual void SetBypass(bool bypass) = 0;
  virtual bool ShouldPlayTailOnBypass() const = 0;
  // The filter's own persistent state, or null.
  virtual Serialization::ISerializable* GetPersistentState() = 0;
  // The filter's own output pacing, or null for the internals' one.
  virtual COutputDataSync* GetOutputDataSync() = 0;
  virtual void ComputeOutputData() = 0;
  virtual void CopyOutputData() = 0;

  virtual const Infos<DataModel::Objects::IConstParamInfo>& GetOutputParamsInfo() const = 0;
  virtual const Values<double>& GetOutputParamsValues() const = 0;
  virtual const Infos<DataModel::Objects::IConstParamInfo>& GetPrivateOutputParamsInfo() const = 0;
  virtual const Values<double>& GetPrivateOutputParamsValues() const = 0;
  virtual const Infos<DataModel::Objects::IConstStringInfo>& GetOutputStringsInfo() const = 0;
  virtual const Values<const char*>& GetOutputStringsValues() const = 0;
  virtual Containers::IVector<Core::IDirty>& GetOutputStringsDirtyStates() = 0;
  virtual const Infos<DataModel::Objects::IConstCurveInfo>& GetOutputCurvesInfo() const = 0;
  virtual const Values<const Math::IFunction&>& GetOutputCurvesValues() const = 0;
  virtual Containers::IVector<Core::IDirty>& GetOutputCurvesDirtyStates() = 0;
  virtual const Infos<DataModel::Objects::IConstSurfaceInfo>& GetOutputSurfacesInfo() const = 0;
  virtual const Values<const Math::IBinaryFunction&>& GetOutputSurfacesValues() const = 0;
  virtual Containers::IVector<Core::IDirty>& GetOutputSurfacesDirtyStates() = 0;
  virtual const Infos<DataModel::Objects::IConstCustomPropertyInfo>& GetOutputCustomPropertiesInfo()
      const = 0;
  virtual const Values<const DataModel::Objects::IDynamicPropertyValue&>& GetOutputCustomPropertiesValues()
      const = 0;
  virtual Containers::IVector<Core::IDirty>& GetOutputCustomPropertiesDirtyStates() = 0;
  // A further interface named by an id, or null.
  virtual void* GetExtension(const char* id) = 0;
  // Index of the named output of that kind, -1 when there is none.
  virtual int GetOutputIndexForType(FilterProperties::EType type, const char* name) const = 0;
  virtual ~IFilter() = default;
};

}  // namespace Omber::Audio::DSP
