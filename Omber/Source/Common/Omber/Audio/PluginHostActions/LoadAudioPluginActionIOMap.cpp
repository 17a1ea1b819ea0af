// Applying an edited audio I/O map to the slot: the slot value is rebuilt
// from its stored form (a new instance of the plug-in with the same state),
// given the map, and set as one step on the slot property.

#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/PluginHostActions/SlotValueFactories.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/Runtime/NamedObjectsFactory.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/MemDataObject.h>

#include <memory>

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

}  // namespace Omber::Audio::PluginHost
