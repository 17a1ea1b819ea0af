/*
 * Defines the type info of three plug-in interfaces and implements the package record, which keeps
 * its own copies of the three names.
 */
#include <Omber/Audio/Plugin/AudioPluginData.h>

OMBER_DEFINE_TYPE_INFO(Omber::Audio::Plugin::IAudioPlugin, "IAudioPlugin",
                       "{E900AD5C-B0A3-480f-A963-328411029EE6}");
OMBER_DEFINE_TYPE_INFO(Omber::Audio::Plugin::IPreferencesConnect, "IPreferencesConnect",
                       "{E00CA5A9-58FA-4e78-B724-556D1F9F9E2D}");
OMBER_DEFINE_TYPE_INFO(Omber::Audio::Plugin::IMetadataConnect, "IMetadataConnect",
                       "{0C7CC0AC-17AF-464C-B487-4463DAC47516}");

namespace Omber::Audio::Plugin {

CPackageInfo::CPackageInfo(const char* manufacturer, const char* package, const char* component)
    : manufacturer_(manufacturer), package_(package), component_(component) {}

// The names are replaced one after another without a lock, so the record must be filled before
// other threads read it.
void CPackageInfo::SetInfo(const IPackageInfo& info) {
  manufacturer_ = info.GetManufacturerName();
  package_ = info.GetPackageName();
  component_ = info.GetComponentName();
}

}  // namespace Omber::Audio::Plugin
