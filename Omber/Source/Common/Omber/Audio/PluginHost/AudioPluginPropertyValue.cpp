/*
 * Keeps a hosted plug-in's processor initialised to match three inputs: the set-up the host asks
 * for, an optional adjustment object taken from the metadata, and the channel map. AudioInit and
 * SetAudioIOMap skip unchanged values and otherwise end in InitializePlugin, which works out the
 * final channel counts and calls the processor. Replacing the handle, connecting metadata or
 * reading a stored map changes the inputs only, so the processor sees the change at the next
 * initialisation.
 */
#include <Omber/Audio/PluginHost/AudioPluginPropertyValue.h>

#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Audio/DSP/ProcessInfoUtils.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/Plugin/AudioProcessor.h>
#include <Omber/Audio/PluginHost/StoredPluginSlot.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/Runtime/NamedObjectsFactory.h>

#include <algorithm>

OMBER_DEFINE_TYPE_INFO(Omber::Audio::PluginHost::IAudioPluginPropertyValue, "IAudioPluginPropertyValue",
                       "{1CB9A905-C305-400d-8779-1D74B17255AB}");
OMBER_DEFINE_TYPE_INFO(Omber::Audio::PluginHost::CAudioPluginPropertyValue, "CAudioPluginPropertyValue",
                       "{5E522DDD-C426-466f-ACBD-6CBAA35C2FE6}");

namespace Omber::Audio::PluginHost {

namespace {

template <class T>
bool IsId(const char* id) {
  return CoreUtilities::CharUtils::Equals(id, Runtime::TTypeInfo<T>::id);
}

}  // namespace

CAudioPluginPropertyValue::CAudioPluginPropertyValue(const CAudioPluginPropertyValue& other)
    : effective_(other.effective_),
      requested_(other.requested_),
      plugin_(other.plugin_),
      ioMap_(other.ioMap_),
      initConfig_(other.initConfig_) {
  // The destructor releases both handles, so each copy needs a reference of its own. The shared
  // processor is not initialised again by copying.
  if (plugin_ != nullptr) plugin_->Retain();
  if (initConfig_ != nullptr) initConfig_->Retain();
}

CAudioPluginPropertyValue::~CAudioPluginPropertyValue() {
  SetPluginHandle(nullptr);
  DisconnectMetadata();
}

void* CAudioPluginPropertyValue::CastTo(const char* id) {
  // The cast to const selects the other overload; without it this function would call itself
  // forever.
  return const_cast<void*>(static_cast<const CAudioPluginPropertyValue*>(this)->CastTo(id));
}

const void* CAudioPluginPropertyValue::CastTo(const char* id) const {
  if (id == nullptr) return nullptr;
  if (IsId<CAudioPluginPropertyValue>(id)) return this;
  // The caller gets an untyped pointer, so it must already point at the base subobject of the
  // requested type; with virtual bases that address can differ from `this`.
  if (IsId<IAudioPluginPropertyValue>(id)) return static_cast<const IAudioPluginPropertyValue*>(this);
  if (IsId<DSP::IAudioInit>(id)) return static_cast<const DSP::IAudioInit*>(this);
  if (IsId<Plugin::IPreferencesConnect>(id)) return static_cast<const Plugin::IPreferencesConnect*>(this);
  if (IsId<Plugin::IMetadataConnect>(id)) return static_cast<const Plugin::IMetadataConnect*>(this);
  if (IsId<Plugin::IAudioPlugin>(id)) return GetPlugin();
  if (IsId<DSP::CProcessorIOMap>(id)) return &ioMap_;
  return nullptr;
}

bool CAudioPluginPropertyValue::Equals(const DataModel::Objects::IDynamicPropertyValue&) const {
  return false;
}

void CAudioPluginPropertyValue::SetAudioIOMap(const DSP::CProcessorIOMap& map) {
  // An equal map returns early and spares the processor a new initialisation. With an empty slot
  // the map is still kept for a plug-in set later.
  if (map == ioMap_) return;
  ioMap_ = map;
  InitializePlugin(false);
}

void CAudioPluginPropertyValue::ConnectMetadata(const Runtime::INamedObjectsFactory& metadata) {
  // Dropping the old object first means that metadata without an "AudioInitConfig" leaves the slot
  // with no adjustment, not with the previous one.
  DisconnectMetadata();
  void* object =
      metadata.BuildObjectWithType("AudioInitConfig", Runtime::TTypeInfo<DSP::IAudioInitConfig>::id, nullptr);
  if (object != nullptr) {
    initConfig_ = new InitConfigHandle(static_cast<DSP::IAudioInitConfig*>(object));
  }
}

void CAudioPluginPropertyValue::DisconnectMetadata() {
  if (initConfig_ != nullptr) initConfig_->Release();
  initConfig_ = nullptr;
}

void CAudioPluginPropertyValue::AudioInit(const DSP::AudioInitData& data) {
  DSP::AudioInitData candidate = data;
  Plugin::IAudioPlugin* plugin = GetPlugin();
  if (initConfig_ != nullptr && plugin != nullptr) {
    candidate = initConfig_->Item().AdjustAudioInit(plugin->GetProcessor().GetProcessInfo(), data);
  }
  // Comparing the request alone would miss a changed adjustment. If a block size of 1024 had been
  // adjusted to 512 and the metadata was then disconnected, the same request gives 1024 against
  // the stored 512, and the plug-in is initialised again.
  if (DSP::AudioInitDataEqual(data, requested_) && DSP::AudioInitDataEqual(candidate, effective_)) return;
  requested_ = data;
  effective_ = candidate;
  InitializePlugin(false);
}

void CAudioPluginPropertyValue::InitializePlugin(bool reset) {
  Plugin::IAudioPlugin* plugin = GetPlugin();
  if (plugin == nullptr) return;
  Plugin::IAudioProcessor& processor = plugin->GetProcessor();
  DSP::AudioInitData source = requested_;
  if (initConfig_ != nullptr) {
    // Adjusted afresh because SetAudioIOMap arrives here without passing through AudioInit, and
    // the plug-in may have been replaced since. The limits below are not written back to
    // effective_.
    effective_ = initConfig_->Item().AdjustAudioInit(processor.GetProcessInfo(), requested_);
    source = effective_;
  }
  int inputs = source.connectedInputs;
  int outputs = source.connectedOutputs;
  if (ioMap_.HasMapping()) {
    // A negative count leaves the set-up's own count in place, while zero is taken as given. With
    // 2 inputs and 2 outputs connected, a map of 1 and -1 gives 1 and 2; a processor offering 2
    // inputs and 1 output then brings that to 1 and 1.
    if (ioMap_.GetInputsCount() >= 0) inputs = ioMap_.GetInputsCount();
    if (ioMap_.GetOutputsCount() >= 0) outputs = ioMap_.GetOutputsCount();
  }
  const DSP::IProcessInfo& info = processor.GetProcessInfo();
  inputs = std::min(inputs, info.GetInputsInfo().GetCount());
  outputs = std::min(outputs, info.GetOutputsInfo().GetCount());
  DSP::FilterInitData init;
  init.resetToDefaults = reset;
  init.maxBlockSize = source.maxBlockSize;
  init.maxDerivatives = 2;
  init.ioConfigIndex = DSP::ProcessInfoUtils::FindClosestConfig(info, inputs, outputs, source.inputBusses,
                                                                source.outputBusses);
  init.inputsCount = inputs;
  init.outputsCount = outputs;
  processor.Initialize(source.sampleRate, init);
}

void CAudioPluginPropertyValue::SetPluginHandle(PluginHandle* handle) {
  PluginHandle* old = plugin_;
  // The new handle is in place before the old one is released, since that release may delete the
  // plug-in. Passing the handle already held uses up one reference, so the caller must bring one
  // for it.
  plugin_ = handle;
  if (old != nullptr) old->Release();
}

Plugin::IAudioPlugin* CAudioPluginPropertyValue::GetPlugin() const {
  return plugin_ != nullptr ? plugin_->Item() : nullptr;
}

bool CAudioPluginPropertyValue::ReadStoredAudioIOMap(const Serialization::IReadDataStream& stream) {
  DSP::CProcessorIOMap map = ioMap_;
  // An incremental stream without the attribute keeps the current map.
  if (!stream.ReadAttribute("ioMap", map) && !stream.IsIncremental()) map = DSP::CProcessorIOMap();
  if (map == ioMap_) return false;
  StoreAudioIOMap(map);
  return true;
}

Core::CCharString CAudioPluginPropertyValue::NameOrFileName(const std::string& storedName,
                                                            const std::string& path) const {
  // A loaded plug-in's name wins even when it is empty; the stored name is not consulted then.
  if (Plugin::IAudioPlugin* plugin = GetPlugin()) return Core::CCharString(plugin->GetInfo().GetName());
  if (!storedName.empty()) return Core::CCharString(storedName.c_str());
  return Core::CCharString(PathWithoutExtension(PathFileName(path)).c_str());
}

}  // namespace Omber::Audio::PluginHost
