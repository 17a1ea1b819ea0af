#pragma once
// Every path of the plug-in: its data folder (factory skins, presets, model
// files, about skin, legal folder, manual), the user's preferences folder
// with "global.pref", and the user's documents folder with user presets and
// skins. Computed once, when the process-wide configuration is built.
//
// Threads: the texts are fixed after construction; every getter may be
// called from any thread and returns a text owned by the object, valid for
// its lifetime. Construction does file I/O (it creates the user folders).

#include <Omber/Core/CharString.h>

namespace Omber::Audio::Plugin {

class IPackageInfo;

class IAudioPluginDataPath {
 public:
  virtual const char* GetModelFilePath() const = 0;
  virtual const char* GetSharedModelFilePath() const = 0;
  virtual const char* GetGlobalModelFilePath() const = 0;
  virtual const char* GetManualFilePath() const = 0;
  virtual const char* GetAboutSkinFilePath() const = 0;
  virtual const char* GetFactorySkinFilePath() const = 0;
  virtual const char* GetPluginDataPath() const = 0;
  virtual const char* GetFactoryPresetsPath() const = 0;
  virtual const char* GetFactorySkinsPath() const = 0;
  virtual const char* GetLegalInfoPath() const = 0;
  virtual const char* GetGlobalSettingsFilePath() const = 0;
  virtual const char* GetGlobalDataSavePath() const = 0;
  virtual const char* GetUserDocumentsPath() const = 0;
  virtual const char* GetUserPresetsPath() const = 0;
  virtual const char* GetUserSkinsPath() const = 0;
  virtual const char* GetProductDataID() const = 0;
  virtual ~IAudioPluginDataPath() = default;
};

// The sixteen texts, all empty until a derived class fills them.
class CAudioPluginFilePathsBase : public virtual IAudioPluginDataPath {
 public:
  const char* GetModelFilePath() const override { return modelFile_; }
  const char* GetSharedModelFilePath() const override { return sharedModelFile_; }
  const char* GetGlobalModelFilePath() const override { return globalModelFile_; }
  const char* GetManualFilePath() const override { return manualFile_; }
  const char* GetAboutSkinFilePath() const override { return aboutSkinFile_; }
  const char* GetFactorySkinFilePath() const override { return factorySkinFile_; }
  const char* GetPluginDataPath() const override { return pluginDataFolder_; }
  const char* GetFactoryPresetsPath() const override { return factoryPresetsFolder_; }
  const char* GetFactorySkinsPath() const override { return factorySkinsFolder_; }
  const char* GetLegalInfoPath() const override { return legalFolder_; }
  const char* GetGlobalSettingsFilePath() const override { return globalSettingsFile_; }
  const char* GetGlobalDataSavePath() const override { return globalDataSaveFolder_; }
  const char* GetUserDocumentsPath() const override { return userDocumentsFolder_; }
  const char* GetUserPresetsPath() const override { return userPresetsFolder_; }
  const char* GetUserSkinsPath() const override { return userSkinsFolder_; }
  const char* GetProductDataID() const override { return productDataId_; }

  // The three texts joined with "_" between them (null reads as "").
  static Core::CCharString _CreateProductDataID(const char* manufacturer, const char* package,
                                                const char* component);

 protected:
  Core::CCharString modelFile_;
  Core::CCharString sharedModelFile_;
  Core::CCharString globalModelFile_;
  Core::CCharString manualFile_;
  Core::CCharString aboutSkinFile_;
  Core::CCharString factorySkinFile_;
  Core::CCharString factorySkinsFolder_;
  Core::CCharString factoryPresetsFolder_;
  Core::CCharString pluginDataFolder_;
  Core::CCharString legalFolder_;
  Core::CCharString globalSettingsFile_;
  Core::CCharString globalDataSaveFolder_;
  Core::CCharString userDocumentsFolder_;
  Core::CCharString userPresetsFolder_;
  Core::CCharString userSkinsFolder_;
  Core::CCharString productDataId_;
};

// The paths of a plug-in module, from the module's data folder and the
// package names (a missing package, or an empty maker, reads as the maker
// "Velmora Audio" with empty package and component names).
class CAudioPluginDllFilePaths : public CAudioPluginFilePathsBase {
 public:
  explicit CAudioPluginDllFilePaths(const IPackageInfo* package);
};

}  // namespace Omber::Audio::Plugin
