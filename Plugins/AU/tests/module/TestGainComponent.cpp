// A test Audio Unit component: the glue over the test gain filter (one
// "Gain" parameter 0 to 2, output parameter "Level", two channels), with the
// two exported entry points, loaded by the stand-in host's tests.

#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Plugins/AU/AUEntry.h>
#include <Plugins/AU/AUPluginFactory.h>

namespace {

using namespace Omber::Audio;

const DSP::CFilterProductInfo& Product() {
  static const DSP::CFilterProductInfo product("Omber Tests", "Test Gain", "1.2.3", "", "A gain for tests",
                                               DSP::FilterCategory::kUndefined, "Gain");
  return product;
}

const Plugin::CPackageInfo& Package() {
  static const Plugin::CPackageInfo package("Omber Tests", "Test Gain", "TestGain");
  return package;
}

}  // namespace

const OmberExt::AUPlugin::CAUFactoryFunctions& OmberExt::AUPlugin::GetAUFactoryFunctions() {
  static const CAUFactoryFunctions functions{
      [] { return true; },
      []() -> DSP::IFilter* { return new Plugin::Testing::CGainFilter(2); },
      []() -> Plugin::IPluginGUI* { return nullptr; },
      []() -> const DSP::IConstFilterProductInfo* { return &Product(); },
      []() -> const Plugin::IPackageInfo* { return &Package(); },
      [] { return 50.0; },
      [] { return Plugin::CAudioPluginFeatures(); },
      [] { return false; },
      nullptr,
  };
  return functions;
}

OMBER_AU_DEFINE_ENTRY_POINTS
