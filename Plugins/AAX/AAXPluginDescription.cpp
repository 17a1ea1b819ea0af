/*
 * Tells the host what the plug-in offers when it scans the module. GetEffectDescriptions builds a
 * temporary filter and passes its process info to GetPlugInDescription, which walks the I/O
 * configurations and adds a component for each layout variant that fits. SuitsVariant and
 * GetStemFormat encode the same rule, which channel counts have a format in which variant, so they
 * have to change together. Names, identifiers and feature flags come from the factory record,
 * which must be filled beforehand. The effect joins the collection only after its description has
 * succeeded.
 */
#include <Omber/Audio/DSP/ProcessInfoUtils.h>
#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Omber/CoreUtilities/StdCharStringUtils.h>
#include <Omber/System/ApplicationUtils.h>
#include <Omber/System/CodeModule.h>
#include <Omber/System/DirectoryWalker.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>
#include <Plugins/AAX/AAXPluginAlgo.h>
#include <Plugins/AAX/AAXPluginDescription.h>
#include <Plugins/AAX/AAXPluginFactory.h>
#include <Plugins/AAX/AAXPluginGUI.h>
#include <Plugins/AAX/AAXPluginParameters.h>

#include <memory>
#include <string>
#include <vector>

namespace OmberExt::AAXPlugin {

namespace DSP = Omber::Audio::DSP;
using Omber::Audio::Plugin::AudioPluginUtils::FilterConfigurationsForProTools;
using Omber::Audio::Plugin::AudioPluginUtils::GetUnifiedIOCount;
using Omber::Core::CCharString;
using Omber::CoreUtilities::StdCharStringUtils::BuildAbbreviatedMultiWord;
using Omber::CoreUtilities::StdCharStringUtils::ConvertToCharInteger;

namespace {

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. `from` must not be empty, because an empty string matches at every position.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Returns at least one line: text without a line break comes back whole, and a trailing break
// leaves an empty last line. The strings are copies, so callers may pass the characters of a
// temporary.
std::vector<std::string> SplitLines(const char* text) {
  std::vector<std::string> lines;
  std::string rest = text;
  for (size_t at = rest.find('\n'); at != std::string::npos; at = rest.find('\n')) {
    lines.push_back(rest.substr(0, at));
    rest.erase(0, at + 1);
  }
  lines.push_back(rest);
  return lines;
}

// Turns a null name into an empty one, since constructing a std::string from a null pointer is
// undefined.
std::string ProductName(const char* name) {
  return name != nullptr ? name : "";
}

// With busses on either side, every bus has to suit the variant, not just the main one: 6 channels
// in and out with a 2-channel side chain pass variant 0 but fail variant 1. The unified totals
// count only when the configuration lists no busses at all.
bool ConfigurationSuits(const DSP::IIOConfiguration& configuration, int variant) {
  const auto& inBusses = configuration.GetInputBussesInfo();
  const auto& outBusses = configuration.GetOutputBussesInfo();
  if (inBusses.GetCount() > 0 || outBusses.GetCount() > 0) {
    for (int b = 0; b < inBusses.GetCount(); ++b)
      if (!SuitsVariant(inBusses.Item(b).GetPinsCount(), variant)) return false;
    for (int b = 0; b < outBusses.GetCount(); ++b)
      if (!SuitsVariant(outBusses.Item(b).GetPinsCount(), variant)) return false;
    return true;
  }
  int inputs = 0;
  int outputs = 0;
  GetUnifiedIOCount(configuration, inputs, outputs);
  return SuitsVariant(inputs, variant) && SuitsVariant(outputs, variant);
}

}  // namespace

// The table is indexed by the category number itself, so its order is fixed, and the range check
// has to follow its size of 13.
std::uint32_t GetAAXCategory(int filterCategory) {
  static const std::uint32_t kCategories[13] = {
      AAX_ePlugInCategory_Effect,      AAX_ePlugInCategory_SWGenerators, AAX_ePlugInCategory_None,
      AAX_ePlugInCategory_None,        AAX_ePlugInCategory_Dynamics,     AAX_ePlugInCategory_EQ,
      AAX_ePlugInCategory_Effect,      AAX_ePlugInCategory_Harmonic,     AAX_ePlugInCategory_Delay,
      AAX_ePlugInCategory_Reverb,      AAX_ePlugInCategory_Modulation,   AAX_ePlugInCategory_None,
      AAX_ePlugInCategory_SWGenerators};
  return filterCategory >= 0 && filterCategory <= 12 ? kCategories[filterCategory] : 0;
}

// Accepts the counts that have a real entry in the matching column of GetStemFormat's table. Six
// channels suit variants 0 and 1, seven suit all three, and two suit only variant 0.
bool SuitsVariant(int channels, int variant) {
  switch (variant) {
    case 0:
      return channels <= 8;
    case 1:
      return channels == 4 || channels == 6 || channels == 7 || channels == 8;
    case 2:
      return channels == 7;
    default:
      return false;
  }
}

// Rows are channel counts 0 to 8 and columns are variants, so 6 channels give 5.1 in variant 0 and
// 6.0 in variant 1. AAX_eStemFormat_INT32_MAX marks a pair without a format and is also the answer
// for arguments outside the table.
AAX_EStemFormat GetStemFormat(int channels, int variant) {
  static const AAX_EStemFormat kFormats[9][3] = {
      {AAX_eStemFormat_None, AAX_eStemFormat_INT32_MAX, AAX_eStemFormat_INT32_MAX},
      {AAX_eStemFormat_Mono, AAX_eStemFormat_INT32_MAX, AAX_eStemFormat_INT32_MAX},
      {AAX_eStemFormat_Stereo, AAX_eStemFormat_INT32_MAX, AAX_eStemFormat_INT32_MAX},
      {AAX_eStemFormat_LCR, AAX_eStemFormat_INT32_MAX, AAX_eStemFormat_INT32_MAX},
      {AAX_eStemFormat_Quad, AAX_eStemFormat_LCRS, AAX_eStemFormat_INT32_MAX},
      {AAX_eStemFormat_5_0, AAX_eStemFormat_INT32_MAX, AAX_eStemFormat_INT32_MAX},
      {AAX_eStemFormat_5_1, AAX_eStemFormat_6_0, AAX_eStemFormat_INT32_MAX},
      {AAX_eStemFormat_6_1, AAX_eStemFormat_7_0_SDDS, AAX_eStemFormat_7_0_DTS},
      {AAX_eStemFormat_7_1_SDDS, AAX_eStemFormat_7_1_DTS, AAX_eStemFormat_INT32_MAX},
  };
  if (channels < 0 || channels > 8 || variant < 0 || variant > 2) return AAX_eStemFormat_INT32_MAX;
  return kFormats[channels][variant];
}

// The patterns with a leading space go first. Otherwise "Name (Stereo)" would keep its space at
// the end and "Name (Dual)" would become "Name  Dual" with two spaces.
CCharString BuildShortName(const char* name) {
  std::string text = ProductName(name);
  text = ReplaceAll(text, " (Stereo)", "");
  text = ReplaceAll(text, " (Mono)", "");
  text = ReplaceAll(text, " (Dual)", " Dual");
  text = ReplaceAll(text, "(Stereo)", "");
  text = ReplaceAll(text, "(Mono)", "");
  text = ReplaceAll(text, "(Dual)", " Dual");
  return CCharString(text.c_str());
}

// Unlike the short name, the full name keeps a trace of the mono edition: "Name (Mono)" becomes
// "Name M" here but "Name" in BuildShortName. The lines are joined with line breaks, which callers
// undo with SplitLines.
CCharString BuildAAXNames(const Omber::DataModel::Objects::IConstProductInfo& info) {
  std::string full = ProductName(info.GetName());
  full = ReplaceAll(full, " (Stereo)", "");
  full = ReplaceAll(full, " (Mono)", " M");
  full = ReplaceAll(full, " (Dual)", " Dual");
  full = ReplaceAll(full, "(Stereo)", "");
  full = ReplaceAll(full, "(Mono)", " M");
  full = ReplaceAll(full, "(Dual)", " Dual");
  std::string names = BuildAbbreviatedMultiWord(CCharString(full.c_str()), 31, nullptr, true).GetChar();
  const CCharString shortName = BuildShortName(info.GetShortName());
  for (int length : {16, 12, 8, 4}) {
    names += '\n';
    names += BuildAbbreviatedMultiWord(shortName, length, nullptr, true).GetChar();
  }
  return CCharString(names.c_str());
}

namespace {

// `mono`: both main channel counts forced to 1.
void DescribeComponent(const DSP::IIOConfiguration& configuration, AAX_IComponentDescriptor* component,
                       int number, int variant, bool mono) {
  const CAAXPluginFactory& factory = GetAAXPluginFactory();
  // The field indexes given to the ports are the positions in AAXPlugin_Context, so a field moved
  // there has to move in the enumeration as well, or the process procedure would read the wrong
  // pointer.
  component->AddDataInPort(kAAXFieldBypass, 4, 1);
  // The algorithm's address: pointer-sized.
  component->AddDataInPort(kAAXFieldAlgorithm, sizeof(void*), 1);
  component->AddAudioIn(kAAXFieldAudioIn);
  component->AddAudioOut(kAAXFieldAudioOut);
  component->AddAudioBufferLength(kAAXFieldBufferLength);
  const auto& inBusses = configuration.GetInputBussesInfo();
  const auto& outBusses = configuration.GetOutputBussesInfo();
  // Input bus 0 is the main input, so a side chain exists only from the second bus on.
  if (inBusses.GetCount() >= 2) component->AddSideChainIn(kAAXFieldSideChain);
  // Bus 0 is the main output and is described by the output stem format below; the remaining
  // busses become auxiliary stems.
  for (int i = 1; i < outBusses.GetCount(); ++i) {
    const int pins = outBusses.Item(i).GetPinsCount();
    // The variant was chosen for the main layout, so only a stem of the same width follows it.
    // With a 6-channel main output in variant 1, a 6-channel stem is 6.0 too, while an 8-channel
    // stem takes its variant 0 format, 7.1 SDDS.
    const int v = pins == outBusses.Item(0).GetPinsCount() ? variant : 0;
    component->AddAuxOutputStem(0, GetStemFormat(pins, v), outBusses.Item(i).GetName());
  }
  const std::string product =
      factory.GetProductInfo != nullptr ? ProductName(factory.GetProductInfo().GetName()) : "";
  component->AddMIDINode(kAAXFieldMIDIIn, AAX_eMIDINodeType_LocalInput, product.c_str(), 0xFFFF);
  component->AddMIDINode(kAAXFieldMIDIOut, AAX_eMIDINodeType_LocalOutput, (product + " Out").c_str(), 0xFFFF);
  AAX_IPropertyMap* properties = component->NewPropertyMap();
  if (properties == nullptr) return;
  int inputs = 1;
  int outputs = 1;
  if (!mono) {
    // The unified counts are only a fallback. On a side that has busses the first bus replaces
    // them, which keeps side chain and auxiliary channels out of the main stem formats.
    GetUnifiedIOCount(configuration, inputs, outputs);
    if (inBusses.GetCount() > 0) inputs = inBusses.Item(0).GetPinsCount();
    if (outBusses.GetCount() > 0) outputs = outBusses.Item(0).GetPinsCount();
  }
  const Omber::Audio::Plugin::CAudioPluginFeatures features =
      factory.GetFeatures != nullptr ? factory.GetFeatures() : Omber::Audio::Plugin::CAudioPluginFeatures();
  const bool plainNumbers = features.hostDescriptionFlag4;
  properties->AddProperty(AAX_eProperty_ManufacturerID,
                          factory.GetAvidManufacturerId != nullptr ? factory.GetAvidManufacturerId() : 0);
  properties->AddProperty(AAX_eProperty_ProductID,
                          factory.GetIdentifier != nullptr ? factory.GetIdentifier() : 0);
  properties->AddProperty(AAX_eProperty_CanBypass, 1);
  properties->AddProperty(AAX_eProperty_InputStemFormat, GetStemFormat(inputs, variant));
  properties->AddProperty(AAX_eProperty_OutputStemFormat, GetStemFormat(outputs, variant));
  // Configuration 2 in variant 1 has the number 21 without hostDescriptionFlag4, and it goes
  // through ConvertToCharInteger before it becomes the identifier. With the flag the number is
  // used as it is.
  if (features.hostDescriptionFlag2)
    properties->AddProperty(AAX_eProperty_PlugInID_Native,
                            plainNumbers ? number : ConvertToCharInteger(number));
  // The AudioSuite identifier is offset from the native one: number 21 becomes 1021 before
  // conversion, or a plain number 7 becomes 4103. Plain numbers of the two kinds stay apart as
  // long as the native ones are below 4096.
  if (features.timerOutputUpdate) {
    properties->AddProperty(AAX_eProperty_PlugInID_AudioSuite,
                            plainNumbers ? number + 4096 : ConvertToCharInteger(number + 1000));
    if (!features.hostDescriptionFlag3) properties->AddProperty(AAX_eProperty_UsesClientGUI, 1);
  }
  component->AddProcessProc_Native(&AAXPlugin_AlgorithmProcessFunction, properties, nullptr, nullptr,
                                   nullptr);
}

}  // namespace

void DescribeAlgorithmComponent(const DSP::IIOConfiguration& configuration,
                                AAX_IComponentDescriptor* component, int componentNumber, int variant) {
  if (component == nullptr) return;
  DescribeComponent(configuration, component, componentNumber, variant, false);
}

// Fills the descriptor in the order names, creation procedures, properties, page tables,
// components. `info` must stay alive for the whole call, because the configurations are read from
// it by reference.
AAX_Result GetPlugInDescription(const DSP::IProcessInfo& info, AAX_IEffectDescriptor* descriptor) {
  if (descriptor == nullptr) return AAX_ERROR_NULL_OBJECT;
  const CAAXPluginFactory& factory = GetAAXPluginFactory();
  if (factory.GetProductInfo != nullptr)
    for (const std::string& name : SplitLines(BuildAAXNames(factory.GetProductInfo()).GetChar()))
      descriptor->AddName(name.c_str());
  AAX_Result result = descriptor->AddProcPtr(reinterpret_cast<void*>(&CAAXPluginParameters::Create),
                                             kAAX_ProcPtrID_Create_EffectParameters);
  descriptor->AddProcPtr(reinterpret_cast<void*>(&CAAXPluginGUI::Create), kAAX_ProcPtrID_Create_EffectGUI);

  const Omber::Audio::Plugin::CAudioPluginFeatures features =
      factory.GetFeatures != nullptr ? factory.GetFeatures() : Omber::Audio::Plugin::CAudioPluginFeatures();
  if (AAX_IPropertyMap* properties = descriptor->NewPropertyMap()) {
    if (Omber::Audio::Plugin::AudioPluginUtils::HasSideChainInput(info))
      properties->AddProperty(AAX_eProperty_SupportsSideChainInput, 1);
    if (features.hostDescriptionFlag5) properties->AddProperty(AAX_eProperty_NoKeyboardShortcuts, 1);
    descriptor->SetProperties(properties);
  }

  // GetDllApplicationDataPath hands over a buffer that is released here with delete[], after the
  // path has been built from it. A pointer left null gives an empty path.
  char* dataPath = nullptr;
  Omber::System::ApplicationUtils::GetDllApplicationDataPath(dataPath);
  Omber::System::CFilePath pageTables(dataPath != nullptr ? dataPath : "");
  delete[] dataPath;
  pageTables.Down("PageTables");
  // Page tables are optional: without the directory the description simply goes on.
  if (Omber::System::FileUtils::IsDirectory(pageTables.GetChar())) {
    descriptor->AddResourceInfo(AAX_eResourceType_PageTableDir, pageTables.GetChar());
    Omber::System::CDirectoryWalker walker(pageTables.GetChar());
    for (walker.First(); !walker.IsNull(); walker.Next()) {
      if (walker.Item() == nullptr || walker.IsDirectoryItem()) continue;
      std::unique_ptr<char[]> extension(Omber::System::CFilePath(walker.Item()).BuildExtension());
      // The comparison includes the dot and is case-sensitive, so a file ending in ".XML" is not
      // registered.
      if (extension != nullptr && std::string(extension.get()) == ".xml")
        descriptor->AddResourceInfo(AAX_eResourceType_PageTable, walker.Item());
    }
  }

  if (descriptor->NewComponentDescriptor() == nullptr) return AAX_ERROR_NULL_OBJECT;
  const Omber::Core::Array<int> list = FilterConfigurationsForProTools(info);
  // A processor without a usable configuration fails here, and GetEffectDescriptions then returns
  // the error without adding the effect.
  if (list.GetCount() == 0) return AAX_ERROR_NO_CONFIGURATION;
  // Starting at -1 gives the extra mono component number 0 if no configuration suited any variant.
  int lastNumber = -1;
  const int configurationsCount = DSP::ProcessInfoUtils::GetActualConfigurationsCount(info);
  for (int k = 0; k < list.GetCount(); ++k) {
    // The list holds indexes into the actual configurations, not the configurations themselves.
    const int c = list[k];
    const DSP::IIOConfiguration& configuration = DSP::ProcessInfoUtils::GetActualConfiguration(info, c);
    // One configuration can yield several components: 7 channels in and out are offered as 6.1,
    // 7.0 SDDS and 7.0 DTS.
    for (int variant = 0; variant < 3; ++variant) {
      if (!ConfigurationSuits(configuration, variant)) continue;
      AAX_IComponentDescriptor* component = descriptor->NewComponentDescriptor();
      if (component == nullptr) return AAX_ERROR_NULL_OBJECT;
      // Both schemes give each pair its own number, because c is below configurationsCount and
      // variant is below 3. With 5 configurations, c = 2 and variant = 1 give 7 with the flag and
      // 21 without it.
      const int number = features.hostDescriptionFlag4 ? variant * configurationsCount + c : c * 10 + variant;
      DescribeAlgorithmComponent(configuration, component, number, variant);
      result = descriptor->AddComponent(component);
      lastNumber = number;
    }
  }
  int inputs = 0;
  int outputs = 0;
  GetUnifiedIOCount(info, inputs, outputs);
  // A processor with a single configuration that is not already mono in and out gets an additional
  // mono component if the factory allows it. It takes the number after the last one used, so it
  // cannot clash with the components above.
  if (list.GetCount() == 1 && factory.CanMono != nullptr && factory.CanMono() &&
      !(inputs == 1 && outputs == 1)) {
    AAX_IComponentDescriptor* component = descriptor->NewComponentDescriptor();
    if (component == nullptr) return AAX_ERROR_NULL_OBJECT;
    DescribeComponent(info, component, lastNumber + 1, 0, true);
    result = descriptor->AddComponent(component);
  }
  return result;
}

}  // namespace OmberExt::AAXPlugin

// Each early return leaves the collection without the effect. Only BuildFilter and GetProductInfo
// are required here; the other factory functions are tested for null where they are used and have
// a fallback.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection) {
  using namespace OmberExt::AAXPlugin;
  if (collection == nullptr) return AAX_ERROR_NULL_OBJECT;
  AAX_IEffectDescriptor* descriptor = collection->NewDescriptor();
  if (descriptor == nullptr) return AAX_ERROR_NULL_OBJECT;
  const CAAXPluginFactory& factory = GetAAXPluginFactory();
  if (factory.BuildFilter == nullptr || factory.GetProductInfo == nullptr) return AAX_ERROR_NULL_OBJECT;
  // A plug-in whose data does not load says why (and describes nothing).
  if (factory.CheckCanCreatePlugin != nullptr && !factory.CheckCanCreatePlugin())
    return AAX_ERROR_NULL_OBJECT;
  std::unique_ptr<DSP::IFilter> filter(factory.BuildFilter());
  if (filter == nullptr) return AAX_ERROR_NULL_OBJECT;
  // The product information comes from the factory, not from the filter, so it can still be used
  // after the filter is gone.
  const Omber::Audio::DSP::IConstFilterProductInfo& product = factory.GetProductInfo();
  descriptor->AddCategory(GetAAXCategory(static_cast<int>(product.GetCategory())));
  const AAX_Result described = GetPlugInDescription(filter->GetProcessInfo(), descriptor);
  // The process info belongs to the filter, so the filter may go only after GetPlugInDescription
  // has returned.
  filter.reset();
  if (described != AAX_SUCCESS) return described;
  // The identifier is the reverse id, a dot and the module's file name, so renaming the module
  // file changes the effect's identifier.
  std::string effectID =
      factory.GetManufacturerReverseId != nullptr ? factory.GetManufacturerReverseId() : "";
  effectID += ".";
  effectID += Omber::System::CCodeModule::GetCurrentModule().GetFileName();
  const AAX_Result result = collection->AddEffect(effectID.c_str(), descriptor);
  collection->SetManufacturerName(product.GetManufacturerName());
  // The package carries the same five names as the effect, from the full name down to 4
  // characters.
  for (const std::string& name : SplitLines(BuildAAXNames(product).GetChar()))
    collection->AddPackageName(name.c_str());
  collection->SetPackageVersion(1);
  return result;
}
