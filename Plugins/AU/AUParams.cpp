/*
 * Holds each parameter's real value in an atomic and converts it to and from the normalised
 * position the host works with, using the parameter's CC setting. A change from the framework is
 * stored first and then sent to the host as a position; when the host hands that position back,
 * SetValueFromHost finds it equal to the held one and stops there. Stores pass through one
 * function that limits the value and, once internals are attached, reports it to them.
 */
#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Platform/AudioToolbox/AudioUnitUtilities.h>
#include <Plugins/AU/AUParams.h>

#include <cmath>

namespace OmberExt::AUPlugin {

namespace PluginUtils = Omber::Audio::Plugin::AudioPluginUtils;

// The info goes in before the default is stored, because Store limits against info_. The setting
// is kept as a pointer, so it has to outlive the adapter.
void CAUParamAdapter::Connect(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element,
                              const Omber::DataModel::Objects::IConstParamInfo& info,
                              const Omber::Audio::Plugin::IMIDICCSetting& setting, AudioUnitParameterID id) {
  info_.SetInfo(info);
  Store(info.GetDefault());
  setting_ = &setting;
  unit_ = unit;
  scope_ = scope;
  element_ = element;
  id_ = id;
}

double CAUParamAdapter::PositionOf(double value) const {
  return PluginUtils::ComputePositionFromParamValue(info_, *setting_, value);
}

double CAUParamAdapter::ValueOf(double position) const {
  return PluginUtils::ComputeParamValueFromPosition(info_, *setting_, position);
}

void CAUParamAdapter::Notify(UInt32 eventType) const {
  AudioUnitEvent event{};
  event.mEventType = eventType;
  event.mArgument.mParameter = {unit_, id_, scope_, element_};
  AUEventListenerNotify(nullptr, nullptr, &event);
}

void CAUParamAdapter::SetValue(double value) {
  SetValueToHost(value);
  if (IsCapturing()) Notify(kAudioUnitEvent_ParameterValueChange);
}

void CAUParamAdapter::SetValueToHost(double value) {
  if (!PluginUtils::LimitToParamRange(info_, value) || value == GetValue()) return;
  Store(value);
  const auto position = static_cast<AudioUnitParameterValue>(PositionOf(value));
  AudioUnitSetParameter(unit_, id_, scope_, element_, position, 0);
  valueChangedEvent_.Notify();
}

void CAUParamAdapter::SetValueFromHost(float position) {
  // Comparing as 32-bit floats keeps the held double when the host only echoes it: a position of
  // 0.1 comes back as the nearest float, and converting that would shift the stored value
  // slightly.
  if (static_cast<float>(PositionOf(GetValue())) == position) return;
  Store(ValueOf(position));
  valueChangedEvent_.Notify();
}

void CAUParamAdapter::ReportChangesTo(Omber::Audio::Plugin::CAudioPluginInternalsBase& internals, int index) {
  // The index is written before the release store, so a thread that acquires the pointer in Store
  // also sees its index.
  changesIndex_ = index;
  changes_.store(&internals, std::memory_order_release);
}

void CAUParamAdapter::Store(double value) {
  // Whoever sets the value, the script sees it within the range and never a NaN.
  if (!PluginUtils::LimitToParamRange(info_, value)) return;
  value_.store(value, std::memory_order_release);
  if (auto* internals = changes_.load(std::memory_order_acquire))
    internals->NoteHostInputChanged(changesIndex_);
}

void CAUParamAdapter::BeginCapture() {
  // The exchange lets only the first of several begins through, so the host gets one gesture
  // start.
  if (capturing_.exchange(true, std::memory_order_acq_rel)) return;
  Notify(kAudioUnitEvent_BeginParameterChangeGesture);
  beginCaptureEvent_.Notify();
}

void CAUParamAdapter::EndCapture() {
  if (!capturing_.exchange(false, std::memory_order_acq_rel)) return;
  Notify(kAudioUnitEvent_EndParameterChangeGesture);
  endCaptureEvent_.Notify();
}

void CAUParamsAdapter::ConnectParameters(
    AudioUnit unit, AudioUnitScope scope, AudioUnitElement element, const ParamInfos& infos,
    const Omber::Containers::IVector<Omber::Audio::Plugin::IMIDICCSetting>& settings,
    AudioUnitParameterID first) {
  adapters_.clear();
  for (int i = 0; i < infos.GetCount(); ++i) {
    const Omber::DataModel::Objects::IConstParamInfo& info = infos.Item(i);
    const Omber::Audio::Plugin::IMIDICCSetting* setting = nullptr;
    if (i < settings.GetCount()) {
      setting = &settings.Item(i);
    } else {
      auto own = std::make_unique<Omber::Audio::Plugin::CMIDICCSetting>();
      own->SetMin(info.GetMin());
      own->SetMax(info.GetMax());
      setting = own.get();
      // The setting lives on the heap, so the pointer the adapter keeps stays valid as this vector
      // grows.
      ownSettings_.push_back(std::move(own));
    }
    adapters_.push_back(std::make_unique<CAUParamAdapter>());
    adapters_.back()->Connect(unit, scope, element, info, *setting,
                              first + static_cast<AudioUnitParameterID>(i));
  }
}

void CAUParamsAdapter::ReportChangesTo(Omber::Audio::Plugin::CAudioPluginInternalsBase& internals) {
  for (size_t i = 0; i < adapters_.size(); ++i) adapters_[i]->ReportChangesTo(internals, static_cast<int>(i));
}

}  // namespace OmberExt::AUPlugin
