/*
 * Keeps the configuration in a function-local static, which C++ constructs once even under
 * concurrent first calls.
 */
#include <Omber/Audio/Plugin/AudioPluginConfig.h>

namespace Omber::Audio::Plugin {

IAudioPluginStaticSettings& GetAudioPluginInternalsSettings(const IPackageInfo* package) {
  static TAudioPluginConfig<CAudioPluginDllFilePaths> config(package);
  return config;
}

}  // namespace Omber::Audio::Plugin
