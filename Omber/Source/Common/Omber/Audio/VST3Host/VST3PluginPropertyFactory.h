#pragma once
// The audio classes a VST3 module offers, as factories of slot values, and
// the loader that turns a module the user picked into a slot value (the
// chooser among several classes and the load error box are
// PluginHost/PluginLoadChoice.h).
//
// Threads: the thread that loads plug-ins (the main thread).

#include <Omber/Audio/PluginHost/AudioPluginPropertyValue.h>
#include <Omber/Containers/Iterator.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValueLoader.h>
#include <Platform/SDK/VST3/VST3HostClasses.h>

#include <string>
#include <utility>
#include <vector>

namespace Omber::Audio::VST3Host {

class CVST3PluginPropertyValueFactory : public PluginHost::IAudioPluginPropertyValueFactory {
 public:
  CVST3PluginPropertyValueFactory(std::string name, std::string modulePath, const Steinberg::FUID& classId)
      : name_(std::move(name)), path_(std::move(modulePath)), classId_(classId) {}

  const char* GetName() const override { return name_.c_str(); }
  // A new VST3 slot holding the class (the user's choice: the module's
  // folder is allowed for stored paths from now on), or null.
  PluginHost::IAudioPluginPropertyValue* LoadPlugin() const override;
  IAudioPluginPropertyValueFactory* Clone() const override {
    return new CVST3PluginPropertyValueFactory(*this);
  }

  void Set(const std::string& name, const Steinberg::FUID& classId) {
    name_ = name;
    classId_ = classId;
  }
  const Steinberg::FUID& GetClassId() const { return classId_; }

 private:
  std::string name_;
  std::string path_;
  Steinberg::FUID classId_;
};

// The module's classes of category "Audio Module Class", in factory order.
// First loads the module and lists them (the module's entry and exit run
// then); the iterator holds no module afterwards.
class CVST3PluginIterator : public Containers::IConstIterator<PluginHost::IAudioPluginPropertyValueFactory> {
 public:
  explicit CVST3PluginIterator(const char* modulePath);

  bool IsNull() const override { return index_ < 0; }
  void Null() override { index_ = -1; }
  void First() override;
  void Next() override;
  // The factory of the current class (owned by the iterator).
  const PluginHost::IAudioPluginPropertyValueFactory* Item() const override;

 private:
  std::string path_;
  std::vector<std::pair<Steinberg::FUID, std::string>> classes_;
  int index_ = -1;
  mutable CVST3PluginPropertyValueFactory factory_;
};

// The loader of ".vst3" modules ("vst3_file_loader"): lets the user pick
// one of several audio classes and loads it; a module that offers none or
// whose class does not load shows the load error (kind "VST3"); a cancelled
// choice shows nothing.
class CVST3PluginPropertyLoader : public DataModel::Objects::IDynamicPropertyValueLoader {
 public:
  DataModel::Objects::IDynamicPropertyValue* LoadFromFile(const char* path) const override;
};

}  // namespace Omber::Audio::VST3Host

OMBER_DECLARE_TYPE_INFO(Omber::Audio::VST3Host::CVST3PluginPropertyLoader);
