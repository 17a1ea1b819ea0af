// The player's Audio Unit component: the AU glue bound to the plug-in
// factory, with the two exported entry points.

#include <Omber/Audio/PluginHost/HostingFlavour.h>
#include <Plugins/AU/AUEntry.h>
#include <Plugins/AU/AUPluginFactory.h>
#include <Plugins/PluginFactory/PluginFactory.h>

const OmberExt::AUPlugin::CAUFactoryFunctions& OmberExt::AUPlugin::GetAUFactoryFunctions() {
  namespace Factory = OmberExt::PluginFactory;
  static const CAUFactoryFunctions functions{
      &Factory::CheckCanCreatePlugin, &Factory::BuildFilter,    &Factory::BuildGUI,
      &Factory::GetProductInfo,       &Factory::GetPackageInfo, &Factory::GetOutputDataSampleRate,
      &Factory::GetFeatures,          &Factory::CanMono,        &Factory::RegisterModelFactories,
  };
  return functions;
}

namespace {
// Hosted plug-ins are shown as 64-bit ones and found under the "_x64" folder preference.
const bool theHostingFlavour =
    Omber::Audio::PluginHost::SetHostingFlavour(Omber::Audio::PluginHost::EHostingFlavour::k64Bit);
}  // namespace

OMBER_AU_DEFINE_ENTRY_POINTS
