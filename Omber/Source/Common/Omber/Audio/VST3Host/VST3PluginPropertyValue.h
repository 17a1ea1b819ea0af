#pragma once
// The VST3 hosted plug-in slot (stored type "vst3"): the module path, the
// audio class id and name, the stored form and the plug-in's state kept
// while no plug-in is loaded.
//
// Stored form, in order: "ioMap", "type" "vst3", "path" (relative to the
// first VST3 root folder that holds it, without ".vst3", else absolute),
// "pluginID" (the class id as 32 upper-case hexadecimal digits),
// "savedState", "plugin<32 digits>" (the plug-in's state; the plain key
// "plugin" is read too) and "pluginName".
//
// A stored path is outside input: it is loaded only when the hosted plug-in
// path rules accept it (PluginHost/HostedPluginPaths.h). A refused or missing
// module leaves the slot assigned but not loaded, with its path, class id,
// name and state kept and written again; GetLoadProblem says why.
//
// Threads: as CAudioPluginPropertyValue.

#include <Omber/Audio/PluginHost/AudioPluginPropertyValue.h>
#include <Omber/Audio/PluginHost/HostedPluginPaths.h>
#include <Omber/Audio/VST3Host/VST3PluginAdapter.h>

#include <memory>
#include <string>

namespace Omber::Audio::VST3Host {

class CVST3PluginPropertyValue : public PluginHost::CAudioPluginPropertyValue {
 public:
  CVST3PluginPropertyValue() = default;
  CVST3PluginPropertyValue(const CVST3PluginPropertyValue& other);
  ~CVST3PluginPropertyValue() override = default;

  void* CastTo(const char* id) override;
  const void* CastTo(const char* id) const override;
  IDynamicPropertyValue* Clone() const override { return new CVST3PluginPropertyValue(*this); }
  Core::CCharString GetPluginName() const override;

  // The VST3 folders are the platform's; no preference names them.
  void ConnectPreferences(const Runtime::INamedObjectsFactory&) override {}
  void DisconnectPreferences() override {}

  const char* GetType() const override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // The root folders (LinuxSpecifics::GetVST3PluginFolders).
  static PluginHost::CHostedPluginRoots GetVST3RootPath();

  // Loads the class from the module (the user's choice: no path rule
  // applies, and a quarantine of the plug-in is lifted); true when the slot
  // then holds a plug-in.
  bool LoadPlugin(const char* modulePath, const Steinberg::FUID& classId);
  // Puts a loaded adapter (owned from now on) or none into the slot.
  void StorePlugin(CVST3PluginAdapter* adapter, const char* modulePath, const Steinberg::FUID& classId);
  // The user points at the new place of the slot's module: the slot's class
  // is loaded from it and taken when it loads (its retained state then
  // applies, its quarantine is lifted and its folder allowed); otherwise the
  // slot is unchanged and the result false.
  bool RelocatePlugin(const char* modulePath);

  const std::string& GetPluginPath() const { return path_; }
  const Steinberg::FUID& GetClassId() const { return classId_; }
  bool HasRetainedState() const { return retained_ != nullptr; }
  const std::string& GetLoadProblem() const { return problem_; }

  // "plugin" followed by the class id's 32 digits.
  static std::string StateKey(const Steinberg::FUID& classId);

 private:
  void LoadAccepted(const std::string& path, const Steinberg::FUID& classId, const std::string& name);
  bool ReadState(const Serialization::IReadDataStream& stream);

  std::string path_;
  std::string name_;
  Steinberg::FUID classId_;
  std::unique_ptr<CVST3StateData> retained_;
  std::string problem_;
  // While a stored form is read: its bytes, for the crash journal's records.
  std::string restoring_;
};

}  // namespace Omber::Audio::VST3Host

OMBER_DECLARE_TYPE_INFO(Omber::Audio::VST3Host::CVST3PluginPropertyValue);
