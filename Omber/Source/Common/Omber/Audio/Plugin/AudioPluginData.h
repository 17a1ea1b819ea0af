#pragma once
// The records a plug-in instance is built from and identified by: the
// features record a plug-in's factory function fills, the plug-in data record
// a format glue fills before it builds the internals, the package record
// (maker, package, component), and two small interfaces through which custom
// property values are connected to the global preferences and to their
// info's metadata.
//
// Threads: plain records, filled and read by one thread (the host's main
// thread); CPackageInfo is immutable while others read it.

#include <Omber/Core/CharString.h>
#include <Omber/Runtime/TypeInfo.h>

#include <cstdint>

namespace Omber::Audio::DSP {
class IFilter;
class IConstFilterProductInfo;
}  // namespace Omber::Audio::DSP
namespace Omber::AppEngine {
class ICustomAppModel;
}
namespace Omber::Runtime {
class INamedObjectsFactory;
}

namespace Omber::Audio::Plugin {

class IPluginGUI;
class IAudioPluginInstanceModel;
class IAudioPlugin;

// Flags and numbers of a plug-in that its factory function fills and the
// internals copy. The defaults are those of a fresh CAudioPluginData.
struct CAudioPluginFeatures {
  // The editor offers saving presets ("Save", "Save As...", "Save As User
  // Default").
  bool savingEnabled = true;
  // Steps the undo history keeps.
  std::int32_t undoHistoryLimit = 128;
  // Carried unchanged to the editor.
  bool hostDescriptionFlag1 = true;
  // Factory presets in subfolders: 0 no, 1 yes, 2 decided at construction.
  std::int32_t factoryPresetsSubfolderMode = 2;
  // Measure the instance's CPU load and publish the CPU meter.
  bool cpuLoadMeasuring = false;
  bool hostDescriptionFlag2 = true;
  // The glue hands the internals an output-data update command, so that
  // output data keeps flowing while the host is stopped.
  bool timerOutputUpdate = false;
  bool hostDescriptionFlag3 = true;
  bool hostDescriptionFlag4 = false;
  bool hostDescriptionFlag5 = false;
  // Replaced input custom property values are released only on the editor's
  // thread, from its idle command.
  bool customPropertiesOnEditorThread = false;
  // Program changes and preset steps are applied from the editor's idle
  // command instead of the MIDI timer.
  bool midiWorkOnEditorIdle = false;
};

// Called by the plug-in model for each model it loads, with the model and
// the model's file name.
using ModelFactoryCallback = void (*)(AppEngine::ICustomAppModel& model, const char* fileName);

class IPackageInfo;

// What a format glue gathers before it builds the internals. The record owns
// nothing it points to; the internals take ownership of the filter and the
// editor and copy the rest.
struct CAudioPluginData {
  DSP::IFilter* filter = nullptr;
  // Null for an instance without editor.
  IPluginGUI* editor = nullptr;
  // Output data computations per second (the factory output refresh rate).
  double outputDataRate = 50.0;
  // When given, reported instead of the filter's own.
  const DSP::IConstFilterProductInfo* productInfo = nullptr;
  // When given, also selects the file paths of the process-wide settings.
  const IPackageInfo* packageInfo = nullptr;
  CAudioPluginFeatures features;
  ModelFactoryCallback modelFactoryCallback = nullptr;
  // The plug-in model (owned by the internals from then on); null gives a
  // model without skin models.
  IAudioPluginInstanceModel* model = nullptr;
};

// The maker, package and component names. Each getter's text stays valid
// while the record lives.
class IPackageInfo {
 public:
  virtual const char* GetManufacturerName() const = 0;
  virtual const char* GetPackageName() const = 0;
  virtual const char* GetComponentName() const = 0;
  virtual ~IPackageInfo() = default;
};

class CPackageInfo : public virtual IPackageInfo {
 public:
  // Copies the three texts; null reads as empty.
  CPackageInfo(const char* manufacturer = nullptr, const char* package = nullptr,
               const char* component = nullptr);
  CPackageInfo(const CPackageInfo& other) = default;
  CPackageInfo& operator=(const CPackageInfo& other) = default;

  const char* GetManufacturerName() const override { return manufacturer_; }
  const char* GetPackageName() const override { return package_; }
  const char* GetComponentName() const override { return component_; }
  // Copies the other record's texts (manufacturer, package, component).
  void SetInfo(const IPackageInfo& info);

 private:
  Core::CCharString manufacturer_;
  Core::CCharString package_;
  Core::CCharString component_;
};

// Offered (through CastTo) by custom property values that use the global
// preferences. Connected when a value is initialised, disconnected by the
// internals' Disconnect; the preferences outlive the connection.
class IPreferencesConnect {
 public:
  virtual void ConnectPreferences(const Runtime::INamedObjectsFactory& preferences) = 0;
  virtual void DisconnectPreferences() = 0;
  virtual ~IPreferencesConnect() = default;
};

// Offered by custom property values that use their info's metadata.
class IMetadataConnect {
 public:
  virtual void ConnectMetadata(const Runtime::INamedObjectsFactory& metadata) = 0;
  virtual void DisconnectMetadata() = 0;
  virtual ~IMetadataConnect() = default;
};

}  // namespace Omber::Audio::Plugin

OMBER_DECLARE_TYPE_INFO(Omber::Audio::Plugin::IAudioPlugin);
OMBER_DECLARE_TYPE_INFO(Omber::Audio::Plugin::IPreferencesConnect);
OMBER_DECLARE_TYPE_INFO(Omber::Audio::Plugin::IMetadataConnect);
