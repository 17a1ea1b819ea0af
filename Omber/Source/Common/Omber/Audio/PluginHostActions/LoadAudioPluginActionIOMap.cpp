// Applying an edited audio I/O map to the slot: the slot value is rebuilt
// from its stored form (a new instance of the plug-in with the same state),
// given the map, and set as one step on the slot property.

#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Omber/Audio/PluginHostActions/AudioPluginIOWindow.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginActionPosted.h>
#include <Omber/Audio/PluginHostActions/SlotValueFactories.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/Runtime/NamedObjectsFactory.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/MemDataObject.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace Omber::Audio::PluginHost {

using DataModel::Objects::IDynamicPropertyValue;

void CLoadAudioPluginAction::ApplyAudioIOMap(const DSP::CProcessorIOMap& map) {
  if (slot_ == nullptr) return;
  const IDynamicPropertyValue& current = slot_->GetValue();
  const auto* value = dynamic_cast<const IAudioPluginPropertyValue*>(&current);
  if (value == nullptr || !(value->GetAudioIOMap() != map)) return;
  Serialization::CMemDataObject stored;
  if (!current.SerializeTo(stored)) return;
  RegisterSlotValueFactories();
  std::unique_ptr<IDynamicPropertyValue> rebuilt(static_cast<IDynamicPropertyValue*>(
      Runtime::Utils::BuildObjectWithType(current.GetType(), Runtime::TTypeInfo<IDynamicPropertyValue>::id)));
  if (rebuilt == nullptr) return;
  const DSP::AudioInitData init = GetAudioInit();
  Plugin::AudioPluginUtils::InitAudioPropertyValueMinimal(*rebuilt, &slot_->GetInfo(), global_, &init);
  rebuilt->DeSerializeFrom(stored);
  auto* slotValue = dynamic_cast<IAudioPluginPropertyValue*>(rebuilt.get());
  if (slotValue == nullptr) return;
  slotValue->SetAudioIOMap(map);
  SetSlotValue(*rebuilt);
}

void CLoadAudioPluginAction::EditAudioIOMap() {
  // The window edits a loaded plug-in's pins: nothing without one.
  Plugin::IAudioPlugin* plugin = GetAttachedPlugin();
  const IAudioPluginPropertyValue* value = GetSlotValue();
  if (slot_ == nullptr || value == nullptr || plugin == nullptr || ioWindow_ != nullptr) return;
  DSP::CProcessorIOMap map = value->GetAudioIOMap();
  Plugin::IAudioProcessor& processor = plugin->GetProcessor();
  // The channels the slot offers: the larger connected count; a count the
  // skin model does not publish stands for as many channels as the plug-in
  // has pins on that side.
  auto channels = [](const DataModel::IConstCaptureParam* count, int pins) {
    return count != nullptr ? static_cast<int>(std::trunc(count->GetValue() + 0.5)) : pins;
  };
  const int offered =
      std::max(channels(inputsCount_, processor.GetProcessInfo().GetInputsInfo().GetCount()),
               channels(outputsCount_, processor.GetProcessInfo().GetOutputsInfo().GetCount()));
  CAudioPluginIOWindow window(map, processor, offered, offered);
  const char* custom = customNameString_ != nullptr ? customNameString_->GetValue() : nullptr;
  const std::string title =
      std::string(custom != nullptr && *custom != '\0' ? custom : value->GetPluginName().GetChar()) +
      " Audio I/O";
  window.SetTitle(title.c_str());
  ioWindow_ = &window;
  const std::shared_ptr<bool> lifetime = lifetime_;
  const std::shared_ptr<CLink> link = link_;
  const bool ok = window.OpenModal(rootWidget_);
  if (!*lifetime) return;
  ioWindow_ = nullptr;
  // Applied only when the action kept its connection while the window ran.
  if (ok && link == link_) ApplyAudioIOMap(map);
}

}  // namespace Omber::Audio::PluginHost
