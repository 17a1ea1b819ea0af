// The AAX player plug-in module: the AAX glue over the product's plug-in
// factory. The factory's own start-up reads the project when the module
// loads; this file hands its functions to the glue and exports the module's
// entries.

#include <Omber/Audio/PluginHost/HostingFlavour.h>
#include <Platform/SDK/AAX/AAX_Module.h>
#include <Plugins/AAX/AAXPluginFactory.h>
#include <Plugins/PluginFactory/PluginFactory.h>

namespace {

namespace Factory = OmberExt::PluginFactory;

// Hosted plug-ins are shown as 32-bit ones, found under the "_x86" folder
// preference, and VST 2 editors may get a Carbon window.
const bool theHostingFlavour =
    Omber::Audio::PluginHost::SetHostingFlavour(Omber::Audio::PluginHost::EHostingFlavour::k32Bit);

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
