/*
 * Asks the application utilities for three root folders (module data, user preferences, user
 * documents) and derives every path text from them in one constructor. The small helpers adopt the
 * handed-out text, step down into subfolders and normalise folder names. Order matters, because
 * the maker's name has to be settled before the user folders are looked up, and folder texts are
 * filled before the texts built on them.
 */
#include <Omber/Audio/Plugin/AudioPluginData.h>
#include <Omber/Audio/Plugin/AudioPluginFilePaths.h>
#include <Omber/System/ApplicationUtils.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>

namespace Omber::Audio::Plugin {

namespace {

// A text handed out by the application utilities, adopted.
Core::CCharString Adopt(char* text) {
  // Null becomes an empty text, which is what the constructor tests to find out that there is no
  // documents folder.
  return text != nullptr ? Core::CCharString(text, true) : Core::CCharString();
}

Core::CCharString Below(const char* base, const char* a, const char* b = nullptr) {
  System::CFilePath path(base);
  path.Down(a);
  if (b != nullptr) path.Down(b);
  return path;
}

// Separators normalised, one separator at the end.
Core::CCharString Cleaned(const Core::CCharString& folder) {
  System::CFilePath path(folder);
  path.CleanSeparators();
  path.EndWithSeparator();
  return path;
}

}  // namespace

// For example "Maker", "Pack" and "Comp" give "Maker_Pack_Comp"; an empty package still leaves
// both separators, "Maker__Comp".
Core::CCharString CAudioPluginFilePathsBase::_CreateProductDataID(const char* manufacturer,
                                                                  const char* package,
                                                                  const char* component) {
  Core::CCharString id(manufacturer);
  id.Append("_");
  id.Append(package);
  id.Append("_");
  id.Append(component);
  return id;
}

CAudioPluginDllFilePaths::CAudioPluginDllFilePaths(const IPackageInfo* package) {
  char* text = nullptr;
  System::ApplicationUtils::GetDllApplicationDataPath(text);
  const Core::CCharString data = Adopt(text);

  Core::CCharString manufacturer(package != nullptr ? package->GetManufacturerName() : nullptr);
  if (manufacturer.IsEmpty()) manufacturer = "Velmora Audio";
  // Cleared before each request, so that a call that sets nothing gives an empty text instead of
  // adopting the previous pointer a second time.
  text = nullptr;
  System::ApplicationUtils::GetUserDllApplicationDataPath(manufacturer, text);
  const Core::CCharString user = Adopt(text);

  modelFile_ = Below(data, "Model", "model.model");
  sharedModelFile_ = Below(data, "Model", "shared.model");
  globalModelFile_ = Below(data, "Model", "global.model");
  manualFile_ = Below(data, "manual.pdf");
  aboutSkinFile_ = Below(data, "About", "about.xml");
  legalFolder_ = Cleaned(Below(data, "Legal"));
  factorySkinsFolder_ = Cleaned(Below(data, "Skins"));
  // Plain appending works only because Cleaned leaves a separator at the end; without it the
  // result would read "Skinsdefault.xml".
  factorySkinFile_ = factorySkinsFolder_;
  factorySkinFile_.Append("default.xml");
  factoryPresetsFolder_ = Cleaned(Below(data, "Presets"));
  // Kept as it was handed out, unlike the other folders, so a trailing separator is not guaranteed
  // here.
  pluginDataFolder_ = data;
  globalSettingsFile_ = Below(user, "global.pref");
  globalDataSaveFolder_ = Cleaned(user);

  const Core::CCharString packageName(package != nullptr ? package->GetPackageName() : nullptr);
  const Core::CCharString componentName(package != nullptr ? package->GetComponentName() : nullptr);
  text = nullptr;
  if (!packageName.IsEmpty())
    System::ApplicationUtils::GetUserDocumentsFolderPath(manufacturer, packageName, text);
  else
    System::ApplicationUtils::GetUserDllDocumentsFolderPath(manufacturer, text);
  const Core::CCharString documents = Adopt(text);
  // Without a documents folder the three user texts stay empty and no folder is created.
  if (!documents.IsEmpty()) {
    userDocumentsFolder_ = Cleaned(Below(documents, componentName));
    System::FileUtils::RecurseCreateFolder(userDocumentsFolder_);
    userSkinsFolder_ = Cleaned(Below(userDocumentsFolder_, "Skins"));
    System::FileUtils::RecurseCreateFolder(userSkinsFolder_);
    userPresetsFolder_ = Cleaned(Below(userDocumentsFolder_, "Presets"));
    System::FileUtils::RecurseCreateFolder(userPresetsFolder_);
  }
  productDataId_ = _CreateProductDataID(manufacturer, packageName, componentName);
}

}  // namespace Omber::Audio::Plugin
