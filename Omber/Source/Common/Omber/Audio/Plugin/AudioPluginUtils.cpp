/*
 * Derives channel and bus counts, side-chain answers and a filtered configuration list from the
 * I/O configurations, and prepares custom property values for audio. The side-chain test for one
 * configuration serves both the test over the whole list and the choice between configurations
 * with equal main channel counts. A property value is prepared in a fixed order, from metadata and
 * preferences to sample rate and audio set-up, and each step depends on an interface lookup that
 * may find nothing.
 */
#include <Omber/Audio/DSP/AudioInit.h>
#include <Omber/Audio/DSP/IOConfiguration.h>
#include <Omber/Audio/DSP/ProcessInfoUtils.h>
#include <Omber/Audio/Plugin/AudioPluginData.h>
#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>

#include <cmath>
#include <map>
#include <utility>

namespace Omber::Audio::Plugin::AudioPluginUtils {

namespace {

// The cast back from the untyped pointer must name the same interface whose id was asked for.
// Callers take null to mean that the value lacks it.
template <class I>
I* Find(DataModel::Objects::IDynamicPropertyValue& value) {
  return static_cast<I*>(value.CastTo(Runtime::TTypeInfo<I>::id));
}

// An empty list passes, so a configuration with busses on one side only is judged by the busses it
// has.
bool BussesHoldOneToNine(const Containers::IConstVector<DSP::IBusInfo>& busses) {
  for (int i = 0; i < busses.GetCount(); ++i) {
    const int pins = busses.Item(i).GetPinsCount();
    if (pins < 1 || pins > 9) return false;
  }
  return true;
}

// Channels of the first bus, or every channel of the direction without bus.
int MainCount(const Containers::IConstVector<DSP::IBusInfo>& busses, int channels) {
  return busses.GetCount() > 0 ? busses.Item(0).GetPinsCount() : channels;
}

}  // namespace

void GetUnifiedIOCount(const DSP::IIOConfiguration& configuration, int& inputs, int& outputs) {
  inputs = configuration.GetInputsInfo().GetCount();
  outputs = configuration.GetOutputsInfo().GetCount();
  GetUnifiedIOCount(inputs, outputs);
}

void GetUnifiedIOCount(int& inputs, int& outputs) {
  // The second test sees the result of the first: (0, 2) becomes (2, 2) here and (1, 0) becomes
  // (1, 1) on the next line. Only (0, 0) passes both unchanged and reaches the stereo default.
  if (inputs == 0) inputs = outputs;
  if (outputs == 0) outputs = inputs;
  if (inputs == 0 && outputs == 0) inputs = outputs = 2;
}

void GetUnifiedIOBusCount(const DSP::IProcessInfo& info, int& inputBusses, int& outputBusses) {
  inputBusses = DSP::ProcessInfoUtils::GetMaxActualInputBussesCount(info);
  if (inputBusses < 1) inputBusses = 1;
  outputBusses = DSP::ProcessInfoUtils::GetMaxActualOutputBussesCount(info);
  if (outputBusses == 0) outputBusses = 1;
}

bool HasConfigSideChain(const DSP::IIOConfiguration& configuration) {
  return configuration.GetInputBussesInfo().GetCount() > 1;
}

bool HasSideChainInput(const DSP::IProcessInfo& info) {
  const auto& configurations = info.GetIOConfigurations();
  if (configurations.GetCount() == 0) return info.GetInputBussesInfo().GetCount() >= 2;
  // When there is a list it decides alone, and the busses of the process information itself are
  // not consulted.
  for (int i = 0; i < configurations.GetCount(); ++i)
    if (HasConfigSideChain(configurations.Item(i))) return true;
  return false;
}

Core::Array<int> FilterConfigurationsForProTools(const DSP::IProcessInfo& info) {
  Core::Array<int> result;
  const auto& configurations = info.GetIOConfigurations();
  // The result is non-empty in this case, whereas a list whose entries are all refused below gives
  // an empty array.
  if (configurations.GetCount() == 0) {
    result.Add(0);
    return result;
  }
  // Keyed by (main inputs, main outputs): fewer inputs first, then fewer outputs.
  std::map<std::pair<int, int>, int> offered;
  for (int index = 0; index < configurations.GetCount(); ++index) {
    const DSP::IIOConfiguration& configuration = configurations.Item(index);
    const auto& inBusses = configuration.GetInputBussesInfo();
    const auto& outBusses = configuration.GetOutputBussesInfo();
    const int inputs = configuration.GetInputsInfo().GetCount();
    const int outputs = configuration.GetOutputsInfo().GetCount();
    // Without busses the plain channel counts decide, and 0 is accepted on either side. With
    // busses each one is checked by itself: 9 channels without a bus are refused, but a single bus
    // of 9 pins is kept.
    if (inBusses.GetCount() == 0 && outBusses.GetCount() == 0) {
      if (inputs > 8 || outputs > 8) continue;
    } else if (!BussesHoldOneToNine(inBusses) || !BussesHoldOneToNine(outBusses)) {
      continue;
    }
    // Only the first bus enters the key. A stereo main input with a mono side chain and a stereo
    // output gives (2, 2), the same as plain stereo, so the two compete for one entry.
    const std::pair<int, int> key(MainCount(inBusses, inputs), MainCount(outBusses, outputs));
    auto found = offered.find(key);
    if (found == offered.end()) {
      offered.emplace(key, index);
      continue;
    }
    const DSP::IIOConfiguration& stored = configurations.Item(found->second);
    const bool storedSideChain = HasConfigSideChain(stored);
    const bool currentSideChain = HasConfigSideChain(configuration);
    // A side chain outweighs the number of output busses, which only decides between equals; a
    // full tie keeps the earlier index. With key (2, 2) for plain index 0, side-chain index 1 and
    // index 2 with three output busses but no side chain, 1 replaces 0 and then stays.
    if ((currentSideChain && !storedSideChain) ||
        (currentSideChain == storedSideChain &&
         outBusses.GetCount() > stored.GetOutputBussesInfo().GetCount()))
      found->second = index;
  }
  // The map yields its keys in ascending order, so indexes need not ascend: (1, 1) at index 3
  // comes before (2, 2) at index 0.
  for (const auto& entry : offered) result.Add(entry.second);
  return result;
}

void InitAudioPropertyValueMinimal(DataModel::Objects::IDynamicPropertyValue& value,
                                   const DataModel::Objects::IConstCustomPropertyInfo* info,
                                   const Runtime::INamedObjectsFactory* preferences,
                                   const DSP::AudioInitData* init) {
  if (info != nullptr && info->GetMetadata() != nullptr) {
    if (auto* connect = Find<IMetadataConnect>(value)) connect->ConnectMetadata(*info->GetMetadata());
  }
  if (preferences != nullptr) {
    if (auto* connect = Find<IPreferencesConnect>(value)) connect->ConnectPreferences(*preferences);
  }
  // Metadata and preferences are already connected at this point, so a caller without an audio
  // set-up still gets both.
  if (init == nullptr) return;
  if (auto* rate = Find<DSP::ISampleRate>(value)) {
    if (rate->GetSampleRate() != init->sampleRate) rate->SetSampleRate(init->sampleRate);
  }
  if (auto* audio = Find<DSP::IAudioInit>(value)) {
    // The copy ends with this block, so an implementation must not keep its address after the
    // call. The sample rate has been set before, so AudioInit can rely on it.
    const DSP::AudioInitData copy = *init;
    audio->AudioInit(copy);
  }
}

void InitAudioPropertyValue(DataModel::Objects::IDynamicPropertyValue& value,
                            const DataModel::Objects::IConstCustomPropertyInfo* info,
                            const IGlobalModel* model, const DSP::AudioInitData* init) {
  InitAudioPropertyValueMinimal(value, info, model != nullptr ? &model->GetPreferences() : nullptr, init);
}

bool LimitToParamRange(const DataModel::Objects::IConstParamInfo& info, double& value) {
  // A NaN compares false with both limits, so clamping could let it through. It is refused before
  // the value is touched.
  if (std::isnan(value)) return false;
  value = DataModel::Objects::CCaptureParam::ClampToRange(value, info.GetMin(), info.GetMax());
  return true;
}

}  // namespace Omber::Audio::Plugin::AudioPluginUtils
