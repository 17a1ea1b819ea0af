#include <Omber/Audio/VSTHost/VSTPluginPropertyFactory.h>

#include <Omber/Audio/PluginHost/HostedPluginPaths.h>
#include <Omber/Audio/VSTHost/VSTPluginPropertyValue.h>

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

}  // namespace Omber::Audio::VSTHost
