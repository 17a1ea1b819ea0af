#pragma once
// The plug-in factory functions as the AAX glue calls them. The module fills
// this record once, at load time, with the product's factory functions
// (OmberExt::PluginFactory); tests give the glue factories of their own. Every
// glue class reads the record through GetAAXPluginFactory.
//
// Threads: SetAAXPluginFactory before the host's first call (module load or a
// test's set-up); reads from any thread afterwards.

#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/Plugin/AudioPluginData.h>

#include <cstdint>

namespace OmberExt::AAXPlugin {

struct CAAXPluginFactory {
  // False: no instance (the factory has told the user why).
  bool (*CheckCanCreatePlugin)() = nullptr;
  // A new filter or editor owned by the caller; the editor may be null.
  Omber::Audio::DSP::IFilter* (*BuildFilter)() = nullptr;
  Omber::Audio::Plugin::IPluginGUI* (*BuildGUI)() = nullptr;
  const Omber::Audio::DSP::IConstFilterProductInfo& (*GetProductInfo)() = nullptr;
  const Omber::Audio::Plugin::IPackageInfo& (*GetPackageInfo)() = nullptr;
  std::uint32_t (*GetIdentifier)() = nullptr;
  double (*GetOutputDataSampleRate)() = nullptr;
  Omber::Audio::Plugin::CAudioPluginFeatures (*GetFeatures)() = nullptr;
  std::uint32_t (*GetAvidManufacturerId)() = nullptr;
  const char* (*GetManufacturerReverseId)() = nullptr;
  bool (*CanMono)() = nullptr;
  Omber::Audio::Plugin::ModelFactoryCallback RegisterModelFactories = nullptr;
};

void SetAAXPluginFactory(const CAAXPluginFactory& factory);
const CAAXPluginFactory& GetAAXPluginFactory();
// True when every function of the record is set.
bool IsAAXPluginFactoryComplete();

}  // namespace OmberExt::AAXPlugin
