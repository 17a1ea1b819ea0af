#pragma once
// The processing object of a whole audio plug-in, independent of any plug-in
// format: what a host drives block by block. The framework's own plug-ins and
// the adapters over hosted plug-ins implement it.
//
// Life cycle: Initialize (again whenever the sample rate, block size or
// configuration changes, never during a block); StartProcess; any number of
// Process and ResetState calls; StopProcess; possibly StartProcess again.
//
// Threads: Initialize, StartProcess, StopProcess and the parameter calls come
// from the host's control thread; Process, ResetState and SetBypass from the
// thread that drives the blocks, never overlapping Initialize. Real-time
// safety: Process, ResetState, SetBypass, IsBypassed, GetTailSize and
// GetLatency must not allocate or block; Initialize and StartProcess may.

#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Audio/DSP/IOConfiguration.h>
#include <Omber/Containers/Vector.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

namespace Omber::Audio::Plugin {

class IAudioProcessor {
 public:
  using Parameter = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

  // The processor's I/O configurations.
  virtual const DSP::IProcessInfo& GetProcessInfo() const = 0;
  // The configuration in use.
  virtual const DSP::IIOConfiguration& GetCurrentIOConfiguration() const = 0;
  // In samples; read at any time.
  virtual int GetTailSize() const = 0;
  virtual int GetLatency() const = 0;
  // Prepares processing for the rate and the initialisation record (defaults
  // flag, maximum block size, configuration index, channel counts).
  virtual void Initialize(double sampleRate, const DSP::FilterInitData& init) = 0;
  // Brackets a run of Process calls; each is idempotent.
  virtual void StartProcess() = 0;
  // One block: input and output streams, samples count, optional parameter
  // variations, MIDI input and output, transport.
  virtual void Process(const DSP::FilterProcessData& data) = 0;
  // Clears the processing state; parameters are kept.
  virtual void ResetState() = 0;
  virtual void StopProcess() = 0;
  virtual void SetBypass(bool bypass) = 0;
  virtual bool IsBypassed() const = 0;
  // Notified when the bypass state actually changes; null when the processor
  // notifies nothing.
  virtual Core::IEventProvider* GetBypassChangedEvent() = 0;
  // All parameters, inputs first.
  virtual Containers::IVector<Parameter>& GetParameters() = 0;
  virtual const Containers::IConstVector<Parameter>& GetParameters() const = 0;
  // Sets a parameter as a change from the host side; an index outside the
  // parameters is ignored.
  virtual void AutomateParameter(int index, double value) = 0;
  virtual ~IAudioProcessor() = default;
};

}  // namespace Omber::Audio::Plugin
