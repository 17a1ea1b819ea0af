#include <Omber/Audio/VSTHost/VSTPluginPropertyFactory.h>

#include <Omber/Audio/PluginHost/HostedBundles.h>
#include <Omber/Audio/PluginHost/HostedPluginPaths.h>
#include <Omber/Audio/PluginHost/PluginLoadChoice.h>
#include <Omber/Audio/PluginHost/StoredPluginSlot.h>
#include <Omber/Audio/VSTHost/VSTPluginPropertyValue.h>
#include <Omber/Runtime/ObjectFactory.h>

OMBER_DEFINE_TYPE_INFO(Omber::Audio::VSTHost::CVSTPluginPropertyLoader, "CVSTPluginPropertyLoader",
                       "{E7787AC0-ACF0-4D05-835B-2B2873E09513}");
OMBER_REGISTER_FACTORY(Omber::Audio::VSTHost::CVSTPluginPropertyLoader,
                       Omber::DataModel::Objects::IDynamicPropertyValueLoader);

namespace Omber::Audio::VSTHost {

PluginHost::IAudioPluginPropertyValue* CVSTPluginPropertyValueFactory::LoadPlugin() const {
  if (id_ < 0) return nullptr;
  auto value = std::make_unique<CVSTPluginPropertyValue>();
  if (!value->LoadPlugin(path_.c_str(), id_)) return nullptr;
  const std::string::size_type slash = path_.rfind('/');
  if (slash != std::string::npos) PluginHost::AllowPluginFolder(slash == 0 ? "/" : path_.substr(0, slash));
  return value.release();
}

CVSTPluginIterator::CVSTPluginIterator(const char* bundlePath)
    : shell_(bundlePath), factory_("", bundlePath != nullptr ? bundlePath : "", 0) {}

const PluginHost::IAudioPluginPropertyValueFactory* CVSTPluginIterator::Item() const {
  if (shell_.IsNull()) return nullptr;
  factory_.Set(shell_.GetCurrentName(), shell_.GetCurrentID());
  return &factory_;
}

DataModel::Objects::IDynamicPropertyValue* CVSTPluginPropertyLoader::LoadFromFile(const char* path) const {
  const std::string file = path != nullptr ? path : "";
  const std::string name = PluginHost::PathWithoutExtension(PluginHost::PathFileName(file));
  // No code of a file runs before it is known to be a plug-in of this kind.
  const PluginHost::CheckedPluginPath checked =
      PluginHost::CheckLoaderPluginPath(file, PluginHost::EHostedPluginKind::kVST2);
  if (checked.verdict != PluginHost::EPluginPathVerdict::kAccepted) {
    PluginHost::DisplayPluginLoadError(nullptr, name.c_str(), "VST",
                                       PluginHost::DescribePluginPathVerdict(checked.verdict));
    return nullptr;
  }
  // Listing the file's plug-ins runs its entry point: that is journalled as
  // the load, under the file alone (no ID is known before it).
  CVSTPluginIterator plugins(file.c_str());
  {
    const PluginHost::CCrashJournalEntry listing(
        PluginHost::CrashJournal::MakeRecord("load", name, file, ""));
    plugins.First();
  }
  if (plugins.IsNull()) {
    const std::string refusal = PluginHost::HostedBundles::GetLastRefusal();
    PluginHost::DisplayPluginLoadError(
        nullptr, name.c_str(), "VST",
        refusal.empty() ? "the file offers no VST plug-in" : (refusal + "; it was not loaded").c_str());
    return nullptr;
  }
  std::unique_ptr<PluginHost::IAudioPluginPropertyValueFactory> chosen(
      PluginHost::InteractiveBuildPluginFactory(nullptr, plugins, "VST"));
  if (chosen == nullptr) return nullptr;
  plugins.Null();
  if (PluginHost::IAudioPluginPropertyValue* value = chosen->LoadPlugin()) return value;
  PluginHost::DisplayPluginLoadError(nullptr, name.c_str(), "VST", "the plug-in did not load");
  return nullptr;
}

}  // namespace Omber::Audio::VSTHost
