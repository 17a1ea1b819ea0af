#pragma once
// The process-wide configuration of the plug-in: its file paths and the
// global default settings, built once per process (on first use, from the
// package info of that first call) and destroyed when the module unloads.
// The internals of every instance share it: they load the defaults with the
// first instance's parameter infos and copy them into each new instance.
//
// Threads: LoadDefaultSettings may be called by instances built on several
// threads at once; only the first call loads. The settings and paths guard
// themselves (AudioPluginDefaultSettings.h, AudioPluginFilePaths.h).

#include <Omber/Audio/Plugin/AudioPluginDefaultSettings.h>
#include <Omber/Audio/Plugin/AudioPluginFilePaths.h>

#include <Omber/System/CriticalSection.h>

#include <utility>

namespace Omber::Audio::Plugin {

class IAudioPluginStaticSettings {
 public:
  // On the first call only: sizes the default settings to these parameter
  // infos and loads "global.pref". Later calls change nothing.
  virtual void LoadDefaultSettings(
      const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
      const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputs) = 0;
  virtual CAudioPluginDefaultSettings& GetDefaultSettings() = 0;
  virtual const IAudioPluginDataPath& GetPaths() const = 0;
  virtual ~IAudioPluginStaticSettings() = default;
};

template <class Paths>
class TAudioPluginConfig : public virtual IAudioPluginStaticSettings {
 public:
  // Paths is built from the package info (null allowed).
  template <class... A>
  explicit TAudioPluginConfig(A&&... pathArguments)
      : paths_(std::forward<A>(pathArguments)...), defaultSettings_(paths_) {}
  TAudioPluginConfig(const TAudioPluginConfig&) = delete;
  TAudioPluginConfig& operator=(const TAudioPluginConfig&) = delete;

  void LoadDefaultSettings(
      const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
      const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputs) override {
    loadLock_.Lock();
    if (!loaded_) {
      defaultSettings_.SetIOParams(inputs, outputs);
      defaultSettings_.Load();
      loaded_ = true;
    }
    loadLock_.UnLock();
  }
  CAudioPluginDefaultSettings& GetDefaultSettings() override { return defaultSettings_; }
  const IAudioPluginDataPath& GetPaths() const override { return paths_; }

 private:
  System::CCriticalSection loadLock_;
  bool loaded_ = false;
  Paths paths_;
  CAudioPluginDefaultSettings defaultSettings_;
};

// The one configuration of the process, built on the first call from that
// call's package info; later calls return it whatever they pass.
IAudioPluginStaticSettings& GetAudioPluginInternalsSettings(const IPackageInfo* package);

}  // namespace Omber::Audio::Plugin
