#pragma once
// What the Audio Unit glue takes from the plug-in factory: the results of the
// factory functions it calls, gathered in one record that the component
// module provides (GetAUFactoryFunctions). The component binds it to the
// player's factory functions; the glue's tests bind it to small test
// filters. The glue never names the player.
//
// Threads: the record is constant; its functions are called from the host's
// main thread.

#include <Omber/Audio/Plugin/AudioPluginData.h>

namespace Omber::Audio::Plugin {
class IPackageInfo;
}

namespace OmberExt::AUPlugin {

struct CAUFactoryFunctions {
  // False when no instance may be created (the factory has told the user why).
  bool (*checkCanCreatePlugin)();
  // A new filter, owned by the caller.
  Omber::Audio::DSP::IFilter* (*buildFilter)();
  // A new editor owned by the caller, or null for an instance without one.
  Omber::Audio::Plugin::IPluginGUI* (*buildGUI)();
  const Omber::Audio::DSP::IConstFilterProductInfo* (*getProductInfo)();
  const Omber::Audio::Plugin::IPackageInfo* (*getPackageInfo)();
  double (*getOutputDataSampleRate)();
  Omber::Audio::Plugin::CAudioPluginFeatures (*getFeatures)();
  bool (*canMono)();
  Omber::Audio::Plugin::ModelFactoryCallback registerModelFactories;
};

// Defined by the module that links the glue.
const CAUFactoryFunctions& GetAUFactoryFunctions();

}  // namespace OmberExt::AUPlugin
