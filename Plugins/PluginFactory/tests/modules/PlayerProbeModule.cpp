// A player module for the tests: the plug-in factory as a format glue links
// it, with one entry point that reports what the module's start-up read.

#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Plugins/PluginFactory/PluginFactory.h>

#include <cstdint>
#include <cstring>

// Whether the module's project loaded, its product name (into `name`, of
// `size` bytes) and its identifier code.
extern "C" __attribute__((visibility("default"))) bool PlayerProbe(char* name, int size,
                                                                   std::uint32_t* identifier) {
  const char* product = OmberExt::PluginFactory::GetProductInfo()->GetName();
  std::strncpy(name, product, static_cast<size_t>(size));
  name[size - 1] = 0;
  *identifier = OmberExt::PluginFactory::GetIdentifier();
  // The module's project loaded: asking is then silent.
  return OmberExt::PluginFactory::CheckCanCreatePlugin();
}
