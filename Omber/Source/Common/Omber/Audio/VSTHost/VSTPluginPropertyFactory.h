#pragma once
// The plug-ins a VST 2 file offers, as factories of slot values: a plain
// plug-in offers one (ID 0: whatever the file builds), a shell one per
// sub-plug-in; and the loader that turns a file the user picked into a slot
// value (the chooser among several and the load error box are
// PluginHost/PluginLoadChoice.h).
//
// Threads: the thread that loads plug-ins (the main thread).

#include <Omber/Audio/PluginHost/AudioPluginPropertyValue.h>
#include <Omber/Audio/VSTHost/VSTPluginAdapter.h>
#include <Omber/Containers/Iterator.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValueLoader.h>

#include <memory>
#include <string>

namespace Omber::Audio::VSTHost {

class CVSTPluginPropertyValueFactory : public PluginHost::IAudioPluginPropertyValueFactory {
 public:
  CVSTPluginPropertyValueFactory(std::string name, std::string bundlePath, int pluginID)
      : name_(std::move(name)), path_(std::move(bundlePath)), id_(pluginID) {}

  const char* GetName() const override { return name_.c_str(); }
  // A new VST 2 slot holding the plug-in (the user's choice: its folder is
  // allowed for stored paths from now on), or null; a negative ID loads
  // nothing.
  PluginHost::IAudioPluginPropertyValue* LoadPlugin() const override;
  IAudioPluginPropertyValueFactory* Clone() const override {
    return new CVSTPluginPropertyValueFactory(*this);
  }

  void Set(const char* name, int pluginID) {
    name_ = name != nullptr ? name : "";
    id_ = pluginID;
  }
  int GetPluginID() const { return id_; }

 private:
  std::string name_;
  std::string path_;
  int id_;
};

class CVSTPluginIterator : public Containers::IConstIterator<PluginHost::IAudioPluginPropertyValueFactory> {
 public:
  explicit CVSTPluginIterator(const char* bundlePath);

  bool IsNull() const override { return shell_.IsNull(); }
  void Null() override { shell_.Null(); }
  void First() override { shell_.First(); }
  void Next() override { shell_.Next(); }
  // The factory of the current plug-in (owned by the iterator).
  const PluginHost::IAudioPluginPropertyValueFactory* Item() const override;

 private:
  CVSTPluginAdapter::CVSTShellIterator shell_;
  mutable CVSTPluginPropertyValueFactory factory_;
};

// The loader of VST 2 files ("so_file_loader" in a slot property's
// metadata): lists the file's plug-ins, lets the user pick one of several,
// and loads it; a file that offers none or whose plug-in does not load shows
// the load error (kind "VST"); a cancelled choice shows nothing.
class CVSTPluginPropertyLoader : public DataModel::Objects::IDynamicPropertyValueLoader {
 public:
  DataModel::Objects::IDynamicPropertyValue* LoadFromFile(const char* path) const override;
};

}  // namespace Omber::Audio::VSTHost

OMBER_DECLARE_TYPE_INFO(Omber::Audio::VSTHost::CVSTPluginPropertyLoader);
