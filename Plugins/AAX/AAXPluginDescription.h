#pragma once
// The AAX plug-in's description, filled when the host scans the module: one
// effect with its names, category, creation procedures, properties, page
// tables and one algorithm component per supported channel layout, plus the
// package's manufacturer, names and version. One temporary player filter is
// built (which loads its script) to read the processor's I/O configurations
// and destroyed before the effect is added.
//
// Threads: the host's thread that calls the registration entry, once per
// scan.

#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Core/CharString.h>
#include <Omber/DataModel/Objects/ProductInfo.h>
#include <Platform/SDK/AAX/AAX_Description.h>

namespace OmberExt::AAXPlugin {

AAX_Result GetPlugInDescription(const Omber::Audio::DSP::IProcessInfo& info,
                                AAX_IEffectDescriptor* descriptor);
void DescribeAlgorithmComponent(const Omber::Audio::DSP::IIOConfiguration& configuration,
                                AAX_IComponentDescriptor* component, int componentNumber, int variant);
// Five lines: the full name (at most 31 characters), then the short name at
// most 16, 12, 8 and 4 characters.
Omber::Core::CCharString BuildAAXNames(const Omber::DataModel::Objects::IConstProductInfo& info);
Omber::Core::CCharString BuildShortName(const char* name);
// The AAX category bits of a framework filter category (0 outside 0 to 12).
std::uint32_t GetAAXCategory(int filterCategory);
// The stem format of `channels` channels in layout variant 0, 1 or 2.
AAX_EStemFormat GetStemFormat(int channels, int variant);
// Whether a channel count suits a layout variant.
bool SuitsVariant(int channels, int variant);

}  // namespace OmberExt::AAXPlugin

// Called by the library's registration entry.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);
