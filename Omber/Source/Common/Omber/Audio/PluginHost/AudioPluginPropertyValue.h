#pragma once
// The value of a custom property that hosts a plug-in (a slot): a dynamic
// property value that shares a handle on the hosted plug-in, keeps the
// channel map between the skin's audio and the plug-in, and the audio set-up
// the plug-in's processor was initialised with. The format slots (VST 2,
// VST3) derive from CAudioPluginPropertyValue and add where the plug-in
// lives and its stored form.
//
// A slot value is a handle: a copy shares the running plug-in, and the last
// copy released deletes it. Two slot values never compare equal, so every
// set of a slot property replaces the value and notifies its listeners.
//
// Threads: no lock; AudioInit, SetAudioIOMap and the metadata calls run on
// the thread that owns the skin model. The handles' counts are atomic, so
// copies may be released on any thread.

#include <Omber/Audio/DSP/AudioInit.h>
#include <Omber/Audio/Plugin/AudioPluginData.h>
#include <Omber/Audio/Plugin/ProcessorIOMap.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/RefCountItem.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/Serialization/DataStream.h>

#include <string>

namespace Omber::Audio::Plugin {
class IAudioPlugin;
}

namespace Omber::Audio::PluginHost {

using PluginHandle = Core::IRefCountItem<Plugin::IAudioPlugin*>;
using OwnedPluginHandle = Core::MTRefCountItem<Plugin::IAudioPlugin*, Core::OwnedPtr<Plugin::IAudioPlugin>>;
using InitConfigHandle = Core::MTRefCountItem<DSP::IAudioInitConfig&, Core::OwnedPtr<DSP::IAudioInitConfig>>;

class IAudioPluginPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue,
                                  public virtual DSP::IAudioInit,
                                  public virtual Plugin::IPreferencesConnect,
                                  public virtual Plugin::IMetadataConnect {
 public:
  // The hosted plug-in's display name.
  virtual Core::CCharString GetPluginName() const = 0;
  // The shared plug-in handle, null when the slot holds no plug-in. A caller
  // that keeps it retains it.
  virtual PluginHandle* GetRefCountPlugin() const = 0;
  virtual const DSP::CProcessorIOMap& GetAudioIOMap() const = 0;
  // A different map is copied in and the plug-in initialised again.
  virtual void SetAudioIOMap(const DSP::CProcessorIOMap& map) = 0;
};

class CAudioPluginPropertyValue : public virtual IAudioPluginPropertyValue {
 public:
  CAudioPluginPropertyValue() = default;
  // Copies the set-up and the map; shares the plug-in and init-config
  // handles, each retained once more.
  CAudioPluginPropertyValue(const CAudioPluginPropertyValue& other);
  CAudioPluginPropertyValue& operator=(const CAudioPluginPropertyValue&) = delete;
  ~CAudioPluginPropertyValue() override;

  // This value for its own id; the bases for theirs; the hosted plug-in for
  // the IAudioPlugin id (null when empty); the channel map for its id.
  void* CastTo(const char* id) override;
  const void* CastTo(const char* id) const override;
  // Always false: two slot values never compare equal.
  bool Equals(const DataModel::Objects::IDynamicPropertyValue& other) const override;

  PluginHandle* GetRefCountPlugin() const override { return plugin_; }
  const DSP::CProcessorIOMap& GetAudioIOMap() const override { return ioMap_; }
  void SetAudioIOMap(const DSP::CProcessorIOMap& map) override;

  // Takes the "AudioInitConfig" object of the metadata, when it has one.
  void ConnectMetadata(const Runtime::INamedObjectsFactory& metadata) override;
  void DisconnectMetadata() override;

  // Initialises the plug-in when the requested or the adjusted set-up
  // changed; nothing otherwise.
  void AudioInit(const DSP::AudioInitData& data) override;

  const DSP::AudioInitData& GetRequestedInitData() const { return requested_; }
  const DSP::AudioInitData& GetEffectiveInitData() const { return effective_; }

 protected:
  // Calls the processor's Initialize with the requested set-up (adjusted,
  // limited to the channel map and to what the processor offers). Nothing
  // without a plug-in.
  void InitializePlugin(bool reset);
  // Replaces the held plug-in handle (the given one is taken as it is, its
  // reference becomes the slot's); null empties the slot.
  void SetPluginHandle(PluginHandle* handle);
  // Replaces the channel map without initialising the plug-in.
  void StoreAudioIOMap(const DSP::CProcessorIOMap& map) { ioMap_ = map; }
  Plugin::IAudioPlugin* GetPlugin() const;
  // Reads "ioMap" (a full read without one gives the default map) and
  // stores it as StoreAudioIOMap does; true when the map changed.
  bool ReadStoredAudioIOMap(const Serialization::IReadDataStream& stream);
  // The loaded plug-in's name, else `storedName`, else the file name of
  // `path` without its extension.
  Core::CCharString NameOrFileName(const std::string& storedName, const std::string& path) const;

 private:
  DSP::AudioInitData effective_;
  DSP::AudioInitData requested_;
  PluginHandle* plugin_ = nullptr;
  DSP::CProcessorIOMap ioMap_;
  Core::IRefCountItem<DSP::IAudioInitConfig&>* initConfig_ = nullptr;
};

// One plug-in that a plug-in file offers.
class IAudioPluginPropertyValueFactory {
 public:
  // The plug-in's display name, owned by the factory.
  virtual const char* GetName() const = 0;
  // A new slot value holding the loaded plug-in, owned by the caller; null
  // when loading fails.
  virtual IAudioPluginPropertyValue* LoadPlugin() const = 0;
  virtual IAudioPluginPropertyValueFactory* Clone() const = 0;
  virtual ~IAudioPluginPropertyValueFactory() = default;
};

}  // namespace Omber::Audio::PluginHost

OMBER_DECLARE_TYPE_INFO(Omber::Audio::PluginHost::IAudioPluginPropertyValue);
OMBER_DECLARE_TYPE_INFO(Omber::Audio::PluginHost::CAudioPluginPropertyValue);
