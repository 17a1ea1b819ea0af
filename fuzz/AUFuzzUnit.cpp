/*
 * Supplies the factory functions that describe the gain test filter as a plug-in, and opens an
 * Audio Unit instance in this process. The constructor looks its component up by description,
 * registers it with BuildAUPlugInterface if the lookup finds none, and then asks for the instance.
 * A failure to make the instance ends in Check.
 */
#include "AUFuzzUnit.h"

#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Platform/CoreFoundation/CoreFoundation.h>
#include <Plugins/AU/AUEntry.h>
#include <Plugins/AU/AUPluginFactory.h>

#include "FuzzSupport.h"

namespace Audio = Omber::Audio;
using OmberExt::AUPlugin::CAUFactoryFunctions;

const CAUFactoryFunctions& OmberExt::AUPlugin::GetAUFactoryFunctions() {
  // The product and package are static because the functions below hand out their addresses, which
  // must outlive each call. The filter differs: every call makes a new one.
  static const Audio::DSP::CFilterProductInfo product("Omber Fuzz", "Fuzz Gain", "1.0.0.0", "", "",
                                                      Audio::DSP::FilterCategory::kUndefined, "Gain");
  static const Audio::Plugin::CPackageInfo package("Omber Fuzz", "Fuzz Gain", "FuzzGain");
  static const CAUFactoryFunctions functions{
      [] { return true; },
      []() -> Audio::DSP::IFilter* { return new Audio::Plugin::Testing::CGainFilter(2); },
      []() -> Audio::Plugin::IPluginGUI* { return nullptr; },
      []() -> const Audio::DSP::IConstFilterProductInfo* { return &product; },
      []() -> const Audio::Plugin::IPackageInfo* { return &package; },
      [] { return 50.0; },
      [] { return Audio::Plugin::CAudioPluginFeatures(); },
      [] { return false; },
      nullptr,
  };
  return functions;
}

namespace OmberFuzz {

CFuzzUnit::CFuzzUnit() {
  UseScratchHome();
  AudioComponentDescription description{kAudioUnitType_Effect, 0x46757A47, 0x4F6D6254, 0, 0};
  AudioComponent component = AudioComponentFindNext(nullptr, &description);
  // A second CFuzzUnit in the same process finds the first one's registration and reuses it.
  if (!component)
    component = AudioComponentRegister(&description, CFSTR("Fuzz Gain"), 0,
                                       &OmberExt::AUPlugin::BuildAUPlugInterface);
  Check(AudioComponentInstanceNew(component, &unit) == noErr, "an instance is made");
}

}  // namespace OmberFuzz
