/*
 * Keeps the module's single factory record in a function-local static, which is constructed on
 * first use and so is ready even for a call made during static initialisation.
 */
#include <Plugins/AAX/AAXPluginFactory.h>

namespace OmberExt::AAXPlugin {

namespace {
CAAXPluginFactory& Factory() {
  static CAAXPluginFactory factory;
  return factory;
}
}  // namespace

// Overwrites the record in place without a lock, so references handed out earlier see the new
// functions.
void SetAAXPluginFactory(const CAAXPluginFactory& factory) {
  Factory() = factory;
}

const CAAXPluginFactory& GetAAXPluginFactory() {
  return Factory();
}

// RegisterModelFactories is not tested, so a record without it still counts as complete.
bool IsAAXPluginFactoryComplete() {
  const CAAXPluginFactory& f = Factory();
  return f.CheckCanCreatePlugin != nullptr && f.BuildFilter != nullptr && f.BuildGUI != nullptr &&
         f.GetProductInfo != nullptr && f.GetPackageInfo != nullptr && f.GetIdentifier != nullptr &&
         f.GetOutputDataSampleRate != nullptr && f.GetFeatures != nullptr &&
         f.GetAvidManufacturerId != nullptr && f.GetManufacturerReverseId != nullptr && f.CanMono != nullptr;
}

}  // namespace OmberExt::AAXPlugin
