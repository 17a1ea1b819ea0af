#pragma once
// The VST 2 hosted plug-in slot (stored type "vst"): where the plug-in lives
// (its path, unique ID and name), the folders plug-ins are looked for in, the
// stored form, and the plug-in's state kept while no plug-in is loaded.
//
// Stored form, in order: "ioMap", "type" "vst", "path" (relative to the first
// root folder that holds it, without its extension, else absolute),
// "pluginID", "savedState", "plugin<ID>" (the plug-in's state, the ID as an
// unsigned decimal number; a state under the plain key "plugin" is read too)
// and "pluginName".
//
// A stored path is outside input: it is loaded only when the hosted plug-in
// path rules accept it (PluginHost/HostedPluginPaths.h). A refused or missing
// plug-in leaves the slot assigned but not loaded: path, ID, name and state
// are kept and written again unchanged, and GetLoadProblem says why.
//
// Threads: as CAudioPluginPropertyValue; the lock guards the read of the
// folders preference only.

#include <Omber/Audio/PluginHost/AudioPluginPropertyValue.h>
#include <Omber/Audio/PluginHost/HostedPluginPaths.h>
#include <Omber/Audio/VSTHost/VSTStateData.h>
#include <Omber/DataModel/DataModelTypeInfo.h>

#include <memory>
#include <mutex>
#include <string>

namespace Omber::Audio::VSTHost {

class CVSTPluginAdapter;

class CVSTPluginPropertyValue : public PluginHost::CAudioPluginPropertyValue {
 public:
  CVSTPluginPropertyValue() = default;
  CVSTPluginPropertyValue(const CVSTPluginPropertyValue& other);
  ~CVSTPluginPropertyValue() override;

  void* CastTo(const char* id) override;
  const void* CastTo(const char* id) const override;
  IDynamicPropertyValue* Clone() const override { return new CVSTPluginPropertyValue(*this); }
  Core::CCharString GetPluginName() const override;

  // Holds the first folders preference the factory has: "vst_plugins_paths",
  // then with the width suffix, "vst_plugins_path", then with the suffix.
  void ConnectPreferences(const Runtime::INamedObjectsFactory& preferences) override;
  void DisconnectPreferences() override;

  const char* GetType() const override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // The root folders: the preference's ";"-separated value, else the
  // platform's VST 2 folders.
  PluginHost::CHostedPluginRoots GetVSTRootPath() const;

  // Loads the plug-in of `pluginID` from the bundle (the user's choice: no
  // path rule applies, and a quarantine of the plug-in is lifted, under the
  // ID asked for and the ID the loaded plug-in has: 0 asks for a plain
  // plug-in, whatever its ID); true when the slot then holds a plug-in.
  bool LoadPlugin(const char* bundlePath, int pluginID);
  // Puts a loaded adapter (owned from now on) or none into the slot.
  void StorePlugin(CVSTPluginAdapter* adapter, const char* bundlePath, int pluginID);
  // The user points at the new place of the slot's plug-in: the bundle is
  // loaded with the slot's ID and taken only when its plug-in has that ID
  // (its retained state then applies, its quarantine is lifted and its folder
  // allowed); otherwise the slot is unchanged and the result false.
  bool RelocatePlugin(const char* bundlePath);

  const std::string& GetPluginPath() const { return path_; }
  int GetPluginID() const { return id_; }
  bool HasRetainedState() const { return retained_ != nullptr; }
  // Why the stored plug-in is not loaded ("" when it is, or nothing was asked).
  const std::string& GetLoadProblem() const { return problem_; }

  // "plugin" followed by the ID as an unsigned decimal number.
  static std::string StateKey(int pluginID);

 private:
  using PreferenceHandle =
      Core::MTRefCountItem<DataModel::IConstCaptureString&, Core::OwnedPtr<DataModel::IConstCaptureString>>;

  // Builds and stores the plug-in at `path` (already accepted) for `pluginID`.
  void LoadAccepted(const std::string& path, int pluginID, const std::string& name);
  bool ReadState(const Serialization::IReadDataStream& stream);

  std::string path_;
  std::string name_;
  int id_ = 0;
  Core::IRefCountItem<DataModel::IConstCaptureString&>* preference_ = nullptr;
  mutable std::mutex lock_;
  std::unique_ptr<CVSTStateData> retained_;
  std::string problem_;
  // While a stored form is read: its bytes, for the crash journal's records.
  std::string restoring_;
};

}  // namespace Omber::Audio::VSTHost

OMBER_DECLARE_TYPE_INFO(Omber::Audio::VSTHost::CVSTPluginPropertyValue);
