/*
 * Turns a module path the user picked into a loaded VST3 slot value. The loader checks the path
 * before any module code runs, lists the module's audio classes through the iterator, and has the
 * chosen factory build the slot value. The iterator re-labels one factory for each class, so a
 * choice has to be cloned to outlive it. Failures are shown to the user and come back as null.
 */
#include <Omber/Audio/VST3Host/VST3PluginPropertyFactory.h>

#include <Omber/Audio/PluginHost/HostedBundles.h>
#include <Omber/Audio/PluginHost/HostedPluginPaths.h>
#include <Omber/Audio/PluginHost/PluginLoadChoice.h>
#include <Omber/Audio/PluginHost/StoredPluginSlot.h>
#include <Omber/Audio/VST3Host/VST3PluginAdapter.h>
#include <Omber/Audio/VST3Host/VST3PluginPropertyValue.h>
#include <Omber/Runtime/ObjectFactory.h>

#include <memory>

OMBER_DEFINE_TYPE_INFO(Omber::Audio::VST3Host::CVST3PluginPropertyLoader, "CVST3PluginPropertyLoader",
                       "{5B0B1FE2-600B-465C-8475-406D0F298701}");
OMBER_REGISTER_FACTORY(Omber::Audio::VST3Host::CVST3PluginPropertyLoader,
                       Omber::DataModel::Objects::IDynamicPropertyValueLoader);

namespace Omber::Audio::VST3Host {

PluginHost::IAudioPluginPropertyValue* CVST3PluginPropertyValueFactory::LoadPlugin() const {
  auto value = std::make_unique<CVST3PluginPropertyValue>();
  if (!value->LoadPlugin(path_.c_str(), classId_)) return nullptr;
  const std::string::size_type slash = path_.rfind('/');
  // The folder is allowed after the load succeeded, so a failed pick allows nothing. "/a/b/X.vst3"
  // allows "/a/b"; for "/X.vst3" the slash is at 0 and substr would give an empty string, hence
  // "/".
  if (slash != std::string::npos) PluginHost::AllowPluginFolder(slash == 0 ? "/" : path_.substr(0, slash));
  return value.release();
}

CVST3PluginIterator::CVST3PluginIterator(const char* modulePath)
    : path_(modulePath != nullptr ? modulePath : ""), factory_("", path_, Steinberg::FUID()) {}

void CVST3PluginIterator::First() {
  classes_ = ListVST3AudioClasses(path_.c_str());
  index_ = classes_.empty() ? -1 : 0;
}

void CVST3PluginIterator::Next() {
  // Without this check a finished iterator would step from -1 back to 0 and start again. Two
  // classes give 0, 1, -1.
  if (index_ < 0) return;
  if (++index_ >= static_cast<int>(classes_.size())) index_ = -1;
}

const PluginHost::IAudioPluginPropertyValueFactory* CVST3PluginIterator::Item() const {
  if (index_ < 0) return nullptr;
  const auto& audioClass = classes_[static_cast<size_t>(index_)];
  // The same object is returned for each class, so a pointer from an earlier call shows the new
  // class after this one.
  factory_.Set(audioClass.second, audioClass.first);
  return &factory_;
}

DataModel::Objects::IDynamicPropertyValue* CVST3PluginPropertyLoader::LoadFromFile(const char* path) const {
  const std::string file = path != nullptr ? path : "";
  const std::string name = PluginHost::PathWithoutExtension(PluginHost::PathFileName(file));
  // No code of a file runs before it is known to be a plug-in of this kind.
  const PluginHost::CheckedPluginPath checked =
      PluginHost::CheckLoaderPluginPath(file, PluginHost::EHostedPluginKind::kVST3);
  if (checked.verdict != PluginHost::EPluginPathVerdict::kAccepted) {
    PluginHost::DisplayPluginLoadError(nullptr, name.c_str(), "VST3",
                                       PluginHost::DescribePluginPathVerdict(checked.verdict));
    return nullptr;
  }
  // Listing the file's classes runs its entry point: that is journalled as
  // the load, under the file alone (no class is known before it).
  CVST3PluginIterator classes(file.c_str());
  {
    // The block ends the journal entry before the chooser opens, so the user's thinking time is
    // not recorded as a running load.
    const PluginHost::CCrashJournalEntry listing(
        PluginHost::CrashJournal::MakeRecord("load", name, file, ""));
    classes.First();
  }
  if (classes.IsNull()) {
    const std::string refusal = PluginHost::HostedBundles::GetLastRefusal();
    PluginHost::DisplayPluginLoadError(
        nullptr, name.c_str(), "VST3",
        refusal.empty() ? "the file offers no VST3 plug-in" : (refusal + "; it was not loaded").c_str());
    return nullptr;
  }
  std::unique_ptr<PluginHost::IAudioPluginPropertyValueFactory> chosen(
      PluginHost::InteractiveBuildPluginFactory(nullptr, classes, "VST3"));
  // A null choice is a cancel, not a failure, so no error box follows.
  if (chosen == nullptr) return nullptr;
  if (PluginHost::IAudioPluginPropertyValue* value = chosen->LoadPlugin()) return value;
  PluginHost::DisplayPluginLoadError(nullptr, name.c_str(), "VST3", "the plug-in did not load");
  return nullptr;
}

}  // namespace Omber::Audio::VST3Host
