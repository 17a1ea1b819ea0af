// The AAX player plug-in module: the AAX glue over the product's plug-in
// factory. The factory's own start-up reads the project when the module
// loads; this file hands its functions to the glue and exports the module's
// entries.

#include <Platform/SDK/AAX/AAX_Module.h>
#include <Plugins/AAX/AAXPluginFactory.h>
#include <Plugins/PluginFactory/PluginFactory.h>

namespace {

namespace Factory = OmberExt::PluginFactory;

struct CInstallFactory {
  CInstallFactory() {
    OmberExt::AAXPlugin::CAAXPluginFactory factory;
    factory.CheckCanCreatePlugin = &Factory::CheckCanCreatePlugin;
    factory.BuildFilter = &Factory::BuildFilter;
    factory.BuildGUI = &Factory::BuildGUI;
    factory.GetProductInfo = []() -> const Omber::Audio::DSP::IConstFilterProductInfo& {
      return *Factory::GetProductInfo();
    };
    factory.GetPackageInfo = []() -> const Omber::Audio::Plugin::IPackageInfo& {
      return *Factory::GetPackageInfo();
    };
    factory.GetIdentifier = &Factory::GetIdentifier;
    factory.GetOutputDataSampleRate = &Factory::GetOutputDataSampleRate;
    factory.GetFeatures = &Factory::GetFeatures;
    factory.GetAvidManufacturerId = &Factory::GetAvidManufacturerId;
    factory.GetManufacturerReverseId = &Factory::GetManufacturerReverseId;
    factory.CanMono = &Factory::CanMono;
    factory.RegisterModelFactories = &Factory::RegisterModelFactories;
    OmberExt::AAXPlugin::SetAAXPluginFactory(factory);
  }
} installFactory;

}  // namespace

AAX_DEFINE_MODULE_ENTRIES()
