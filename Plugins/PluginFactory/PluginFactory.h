#pragma once
// The plug-in factory: the free functions from which a format glue (AU,
// AAX) builds every instance of the player plug-in, and the module start-up
// that prepares the one project they read.
//
// Module start-up: when the module that links this library loads, a static
// initialiser reads the project "Resources/plugin.dat" of the module's data
// folder (Omber::System::ApplicationUtils: for .../X.component/Contents/
// MacOS/X it is .../X.component/Contents/Resources/X data) and notes whether
// "Skins/default.xml" exists there. Both are read once; a file added later
// is seen only when the module is loaded again.
//
// A glue calls CheckCanCreatePlugin first and builds nothing when it is
// false; then it fills an Omber::Audio::Plugin::CAudioPluginData:
//   data.filter               = BuildFilter();
//   data.editor               = BuildGUI();          // null: no editor
//   data.productInfo          = GetProductInfo();
//   data.packageInfo          = GetPackageInfo();
//   data.outputDataRate       = GetOutputDataSampleRate();
//   data.features             = GetFeatures();
//   data.modelFactoryCallback = RegisterModelFactories;
//
// Threads: the host's main thread (the thread that creates instances and
// editors). The start-up runs on the thread that loads the module before any
// of these functions can be called; afterwards the project is only read, so
// the getters take no lock. None of these functions is real-time safe.

#include <Omber/Audio/Plugin/AudioPluginData.h>

#include <array>
#include <cstdint>

namespace Omber::Audio::DSP {
class IFilter;
class IConstFilterProductInfo;
}  // namespace Omber::Audio::DSP
namespace Omber::Audio::Plugin {
class IPluginGUI;
class IPackageInfo;
}  // namespace Omber::Audio::Plugin
namespace Omber::AppEngine {
class ICustomAppModel;
}

namespace OmberExt::PluginFactory {

// True when the project file loaded. When it did not, first shows an
// information box with no parent, the text "Failed to load plug-in: detected
// corrupted plug-in data." and the title "Load Plugin Error" (again on every
// call), then answers false.
bool CheckCanCreatePlugin();

// A new player filter built from the project; the caller owns it. With the
// project's "use_custom_parameters" the script is loaded and compiled before
// this returns. Null only when no filter can be built (no project loaded).
Omber::Audio::DSP::IFilter* BuildFilter();

// The player's editor (BuildQuillonPlayerPluginUI), owned by the caller, or
// null when the plug-in has no editor ("Skins/default.xml" missing).
Omber::Audio::Plugin::IPluginGUI* BuildGUI();

// The project's records; never null, valid while the module is loaded.
const Omber::Audio::DSP::IConstFilterProductInfo* GetProductInfo();
const Omber::Audio::Plugin::IPackageInfo* GetPackageInfo();

// False: the player offers no mono-only layout of its own.
bool CanMono();

// Four-character codes, first character in the most significant byte.
std::uint32_t GetIdentifier();
std::uint32_t GetAppleManufacturerId();
std::uint32_t GetAvidManufacturerId();
// The manufacturer's reverse-domain identifier; valid while the module is loaded.
const char* GetManufacturerReverseId();
// The project GUID in the order of its text form (the 32-bit group and the
// two 16-bit groups most significant byte first, then bytes 8 to 15).
std::array<std::uint8_t, 16> GetVST3Identifier();

// Output data computations per second (the project's default output data rate).
double GetOutputDataSampleRate();

// The player's features: undo history of 128 steps, CPU-load measuring on,
// the output-data update command requested from the glue, the factory presets
// subfolder mode decided at construction, and the host description flags the
// AAX description reads.
Omber::Audio::Plugin::CAudioPluginFeatures GetFeatures();

// The plug-in model's callback for each model it loads; the player registers
// nothing.
void RegisterModelFactories(Omber::AppEngine::ICustomAppModel& model, const char* name);

// Runs the module start-up again with the data folder at `dataFolderPath`
// (null: the module's own). For tests and tools; the main thread, while no
// instance exists.
void _StartUpModule(const char* dataFolderPath);

}  // namespace OmberExt::PluginFactory
