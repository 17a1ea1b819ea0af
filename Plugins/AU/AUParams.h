#pragma once
// The Audio Unit parameters of one instance. Every input and output parameter
// of the plug-in internals is one AU parameter of the global scope, element
// 0: input i has id i (id 0 is the bypass), output j has id (inputs) + j. The
// AU value is the parameter's normalised position 0 to 1 through its MIDI CC
// setting's curve; the framework side sees a capture object holding the
// real value (CAUParamAdapter).
//
// Threads: SetValueFromHost on the thread the host sets parameters from
// (often the render thread); SetValue and SetValueToHost from the
// framework's threads (editor, timer, render thread for outputs). The value
// is atomic; the events are thread-safe providers. SetValueToHost calls the
// host (AudioUnitSetParameter) and allocates nothing; gestures notify AU
// event listeners.

#include <Omber/Audio/Plugin/AudioPluginInternals.h>
#include <Omber/Audio/Plugin/MIDICCSetting.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/System/MTEventProvider.h>
#include <Platform/AudioToolbox/AUComponent.h>

#include <atomic>
#include <memory>
#include <vector>

namespace OmberExt::AUPlugin {

using HostParam = Omber::Audio::Plugin::CAudioPluginInternalsBase::HostParam;
using ParamInfos = Omber::Audio::Plugin::CAudioPluginInternalsBase::ParamInfos;

class CAUParamAdapter : public virtual HostParam {
 public:
  CAUParamAdapter() = default;

  Omber::Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  double GetValue() const override { return value_.load(std::memory_order_acquire); }
  const Omber::DataModel::Objects::IConstParamInfo& GetInfo() const override { return info_; }
  Omber::DataModel::Objects::IConstParamInfo& GetInfo() override { return info_; }
  // The framework's setter: SetValueToHost, then, inside a gesture, a
  // parameter value change event for the host.
  void SetValue(double value) override;
  // Nothing for the held value or NaN; else stores it, sets the AU parameter
  // to its position and notifies the value-changed event.
  void SetValueToHost(double value);
  // Nothing when the position equals the held value's (as 32-bit floats);
  // else the value becomes the position's and the value-changed event is
  // notified. The host is not called back.
  void SetValueFromHost(float position);
  void BeginCapture() override;
  void EndCapture() override;
  bool IsCapturing() const override { return capturing_.load(std::memory_order_acquire); }
  Omber::Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Omber::Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  // From now on every store of the held value is reported to the internals
  // as the change of host input parameter `index` (input parameters only).
  void ReportChangesTo(Omber::Audio::Plugin::CAudioPluginInternalsBase& internals, int index);

  void Connect(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element,
               const Omber::DataModel::Objects::IConstParamInfo& info,
               const Omber::Audio::Plugin::IMIDICCSetting& setting, AudioUnitParameterID id);
  AudioUnitParameterID GetID() const { return id_; }
  // The position (0 to 1) of a value and the value of a position.
  double PositionOf(double value) const;
  double ValueOf(double position) const;

 private:
  void Notify(UInt32 eventType) const;
  // The only writer of the held value: stores it, then reports the change.
  void Store(double value);

  AudioUnitParameterID id_ = 0;
  AudioUnit unit_ = nullptr;
  AudioUnitScope scope_ = kAudioUnitScope_Global;
  AudioUnitElement element_ = 0;
  Omber::DataModel::Objects::CParamInfo info_;
  const Omber::Audio::Plugin::IMIDICCSetting* setting_ = nullptr;
  Omber::System::CMTEventProvider valueChangedEvent_;
  Omber::System::CMTEventProvider beginCaptureEvent_;
  Omber::System::CMTEventProvider endCaptureEvent_;
  std::atomic<bool> capturing_{false};
  std::atomic<double> value_{0.0};
  std::atomic<Omber::Audio::Plugin::CAudioPluginInternalsBase*> changes_{nullptr};
  int changesIndex_ = -1;
};

// The input parameters (CAUParamsAdapter) and the output parameters
// (CConstAUParamsAdapter), as the internals' host parameters.
class CAUParamsAdapter : public Omber::Containers::IVector<HostParam> {
 public:
  int GetCount() const override { return static_cast<int>(adapters_.size()); }
  const HostParam& Item(int index) const override { return *adapters_[static_cast<size_t>(index)]; }
  HostParam& Item(int index) override { return *adapters_[static_cast<size_t>(index)]; }
  CAUParamAdapter& Adapter(int index) { return *adapters_[static_cast<size_t>(index)]; }

  // One adapter per info, with the info's default as its value, CC setting
  // i (a setting over the parameter's range where the settings run short)
  // and id first + i. Host's main thread, before the internals connect.
  void ConnectParameters(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element,
                         const ParamInfos& infos,
                         const Omber::Containers::IVector<Omber::Audio::Plugin::IMIDICCSetting>& settings,
                         AudioUnitParameterID first);
  // Every adapter reports its changes to the internals as host input
  // parameter i (the input collection, after ConnectParameters).
  void ReportChangesTo(Omber::Audio::Plugin::CAudioPluginInternalsBase& internals);

 private:
  std::vector<std::unique_ptr<CAUParamAdapter>> adapters_;
  // Settings over the parameter's own range for parameters the internals
  // keep no CC setting for.
  std::vector<std::unique_ptr<Omber::Audio::Plugin::CMIDICCSetting>> ownSettings_;
};

class CConstAUParamsAdapter : public CAUParamsAdapter {};

}  // namespace OmberExt::AUPlugin
