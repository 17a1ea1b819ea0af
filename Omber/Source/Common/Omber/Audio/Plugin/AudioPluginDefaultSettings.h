#pragma once
// The global default settings that a new instance starts from, shared by
// every instance and editor of the process and kept in "global.pref": the
// skin, the default MIDI input and output CC settings, the output refresh
// rate and the program-change channel, with their factory values.
//
// "global.pref" is the XML text of a data object with the root element
// "GlobalSettings" (version 4). It is saved atomically (a temporary file
// beside it, renamed over it), and a save that fails is reported. Loading
// first resets every value to its factory default; a file that does not
// parse, whose root is not "GlobalSettings", or that holds a value out of
// range (a CC setting's channel outside 0 to 16 or controller outside 0 to
// 127, a program-change channel outside -1 to 16, a refresh rate that is not
// above 0) is refused as a whole, every value at its factory default (the
// program-change channel at -1), with a message saying why.
// A skin path read from the file counts only inside the plug-in's data
// folder or the user's skins folder; any other path gives the factory skin.
//
// Threads: the CC settings collections and the skin path each have their own
// lock (never nested), so an instance may copy the defaults on its host's
// thread while an editor sets them on another. The refresh rate and the
// program-change channel are atomic: any thread, the audio thread included,
// reads them without a lock. Change events are thread-safe and run on the
// thread that made the change. Load, Save and the stream operations do file
// I/O or allocate: never on the audio thread.

#include <Omber/Audio/Plugin/MIDICCSetting.h>
#include <Omber/Containers/Collection.h>
#include <Omber/Core/CharString.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/Serialization/DataStream.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/MTEventProvider.h>

#include <atomic>

namespace Omber::Core {
class IMessageLog;
}

namespace Omber::Audio::Plugin {

class IAudioPluginDataPath;

class IAudioPluginDefaultSettings {
 public:
  // Factory defaults, then "global.pref" when it exists. False when the file
  // exists but was refused; the reason goes to the log.
  virtual bool Load(Core::IMessageLog* log = nullptr) = 0;
  // Writes "global.pref" atomically; false (with the reason in the log) when
  // it could not be written. Nothing and true without a settings path.
  virtual bool Save(Core::IMessageLog* log = nullptr) = 0;
  virtual void SetSkinPath(const char* path) = 0;
  virtual void SetInputCCSettings(const Containers::IVector<IMIDICCSetting>& settings) = 0;
  virtual void SetOutputCCSettings(const Containers::IVector<IMIDICCSetting>& settings) = 0;
  virtual void SetOutputRefreshRate(double rate) = 0;
  virtual void SetDefaultMIDIProgramChangeChannel(int channel) = 0;
  // A new[] copy that the caller frees.
  virtual void GetSkinPath(char*& path) const = 0;
  virtual void GetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
  virtual void GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
  virtual double GetOutputRefreshRate() const = 0;
  virtual int GetDefaultMIDIProgramChangeChannel() const = 0;
  virtual void GetFactorySkinPath(char*& path) const = 0;
  virtual void GetFactoryInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
  virtual void GetFactoryOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
  virtual double GetFactoryOutputRefreshRate() const = 0;
  virtual Core::IEventProvider& GetInputCCSettingsChangedEvent() = 0;
  virtual Core::IEventProvider& GetOutputCCSettingsChangedEvent() = 0;
  virtual Core::IEventProvider& GetSkinPathChangedEvent() = 0;
  virtual Core::IEventProvider& GetOutputRefreshRateChangedEvent() = 0;
  virtual ~IAudioPluginDefaultSettings() = default;
};

class CAudioPluginDefaultSettings : public virtual Serialization::ISerializable,
                                    public virtual IAudioPluginDefaultSettings {
 public:
  using Settings = CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting>;
  using ParamInfos =
      CoreUtilities::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>;

  // The paths outlive the settings. No settings until SetIOParams.
  explicit CAudioPluginDefaultSettings(const IAudioPluginDataPath& paths);
  CAudioPluginDefaultSettings(const CAudioPluginDefaultSettings&) = delete;
  CAudioPluginDefaultSettings& operator=(const CAudioPluginDefaultSettings&) = delete;

  bool Load(Core::IMessageLog* log = nullptr) override;
  bool Save(Core::IMessageLog* log = nullptr) override;
  // Stores the path; notifies nothing.
  void SetSkinPath(const char* path) override;
  void SetInputCCSettings(const Containers::IVector<IMIDICCSetting>& settings) override;
  void SetOutputCCSettings(const Containers::IVector<IMIDICCSetting>& settings) override;
  // Notifies the refresh rate event when the rate changes.
  void SetOutputRefreshRate(double rate) override;
  void SetDefaultMIDIProgramChangeChannel(int channel) override;
  void GetSkinPath(char*& path) const override;
  void GetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
  void GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
  double GetOutputRefreshRate() const override { return outputRefreshRate_.load(std::memory_order_acquire); }
  int GetDefaultMIDIProgramChangeChannel() const override {
    return programChangeChannel_.load(std::memory_order_acquire);
  }
  void GetFactorySkinPath(char*& path) const override;
  // The first min(given, parameter infos) settings get their factory values:
  // inputs on any channel numbered from 0 (up to 127 settings), or from
  // channel 1 number 0 on (128 or more), automation on; outputs from channel
  // 1 number 1 on, automation off; MIDI off; the range is the parameter's
  // values at positions 0 and 1.
  void GetFactoryInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
  void GetFactoryOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
  double GetFactoryOutputRefreshRate() const override {
    return factoryOutputRefreshRate_.load(std::memory_order_acquire);
  }
  Core::IEventProvider& GetInputCCSettingsChangedEvent() override { return inputChangedEvent_; }
  Core::IEventProvider& GetOutputCCSettingsChangedEvent() override { return outputChangedEvent_; }
  Core::IEventProvider& GetSkinPathChangedEvent() override { return skinPathChangedEvent_; }
  Core::IEventProvider& GetOutputRefreshRateChangedEvent() override { return refreshRateChangedEvent_; }

  virtual void SetFactoryOutputRefreshRate(double rate);
  // Copies the parameter infos and sizes the settings to them, at their
  // factory values. Notifies nothing.
  void SetIOParams(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
                   const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputs);

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Reads the keys present into the settings; notifies no change event.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

 private:
  // The skin path if it lies where skins may be taken from, else the
  // factory skin.
  Core::CCharString AcceptedSkinPath(const char* path) const;
  void ResetToFactory();

  Settings inputSettings_;
  Settings outputSettings_;
  Core::CCharString skinPath_;
  const IAudioPluginDataPath& paths_;
  std::atomic<int> programChangeChannel_{-1};
  System::CMTEventProvider inputChangedEvent_;
  System::CMTEventProvider outputChangedEvent_;
  System::CMTEventProvider skinPathChangedEvent_;
  System::CMTEventProvider refreshRateChangedEvent_;
  ParamInfos inputInfos_;
  ParamInfos outputInfos_;
  mutable System::CCriticalSection inputLock_;
  mutable System::CCriticalSection outputLock_;
  mutable System::CCriticalSection skinPathLock_;
  std::atomic<double> outputRefreshRate_{50.0};
  std::atomic<double> factoryOutputRefreshRate_{50.0};
};

}  // namespace Omber::Audio::Plugin
