// The player's Audio Unit component: the AU glue bound to the plug-in
// factory, with the two exported entry points.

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

OMBER_AU_DEFINE_ENTRY_POINTS
