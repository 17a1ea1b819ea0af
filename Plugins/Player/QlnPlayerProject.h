#pragma once
// The player's project: the names and identifiers under which a player
// plug-in presents itself to hosts (metadata), how it publishes the script's
// parameters, the output data rate, meters and audio configurations (config),
// and where its DSP script lies.
//
// The project is stored as "plugin.dat" in the folder "Resources" of the
// plug-in's data folder: the XML text of one data object with root "Root" in
// the attribute layout (plain values are attributes, nested records child
// elements). The same record can also be kept as "metadata.xml" and
// "config.xml" in one folder (the folder form).
//
// A file is refused whole (LoadProjectFile false) when it is missing, empty,
// not XML, lacks a required metadata value, has a category name outside the
// list, an identifier or manufacturer code that is not 4 characters, a GUID
// that is not 32 hexadecimal digits, or a config value that is present but
// does not read (a number that does not parse, a boolean other than "1" or
// "0", an audio configuration that does not read). Absent config values keep
// their defaults.
//
// Threads: plain records, one thread at a time. The module's project is
// written only while the module loads and read afterwards. Every operation
// that touches files does file I/O: never on the audio thread.

#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Audio/Plugin/AudioPluginData.h>
#include <Omber/Core/CharString.h>
#include <Omber/Serialization/DataStream.h>

#include <cstdint>

namespace PluginsFilters {

// A class id in the COM layout of a little-endian machine: bytes 0-3 a 32-bit
// value least significant byte first, bytes 4-5 and 6-7 two 16-bit values
// least significant byte first, bytes 8-15 in their natural order.
struct CharGUID {
  std::uint8_t bytes[16] = {};
  bool operator==(const CharGUID& other) const = default;
};

// The 32 upper-case hexadecimal digits of the GUID in its registry order (the
// bytes 3, 2, 1, 0, 5, 4, 7, 6, 8 to 15), terminated by a zero, into `text`
// (at least 33 bytes), which is returned.
char* COMGUIDtoString(const CharGUID& guid, char* text);
// The inverse: 32 hexadecimal digits in either case. False, and `guid`
// untouched, when the text is shorter or holds a character that is not a
// hexadecimal digit among its first 32.
bool COMGUIDfromString(CharGUID& guid, const char* text);

// A new random GUID as its 32-digit text, a new[] buffer of 33 bytes that the
// caller frees; null and false when no random bytes could be had.
bool GenerateCOMGUIDString(char*& text);

class CQlnPlayerMetadata : public virtual Omber::Serialization::ISerializable {
 public:
  struct Identification {
    // Four-character codes, first character in the most significant byte.
    std::uint32_t identifier = 0x30303030;  // "0000"
    CharGUID guid;
    std::uint32_t manufacturerAppleId = 0x30303030;
    std::uint32_t manufacturerAvidId = 0x30303030;
    // The manufacturer's dotted reverse-domain identifier.
    Omber::Core::CCharString manufacturerReverseId;

    // Each takes a text of the required length (4, 32, 4 characters) and
    // returns false, changing nothing, for any other (and for a GUID that is
    // not hexadecimal). The manufacturer code sets both the Apple and the Avid
    // code.
    bool SetIdAsString(const char* text);
    bool SetGUIDAsString(const char* text);
    bool SetManufacturerIdAsString(const char* text);
  };

  CQlnPlayerMetadata() = default;
  CQlnPlayerMetadata(const CQlnPlayerMetadata& other) = default;
  CQlnPlayerMetadata& operator=(const CQlnPlayerMetadata& other) = default;

  // "package", "plugin" and "identifiers", each a nested record; false when
  // one could not be written (a category without name among them).
  bool SerializeTo(Omber::Serialization::IWriteDataStream& stream) const override;
  // Resets every field first unless the stream is incremental, then reads
  // the three records; false when one failed (never for an incremental
  // stream). What did read stays.
  bool DeSerializeFrom(const Omber::Serialization::IReadDataStream& stream) override;
  // The file of the folder form (root "Metadata").
  bool Load(const char* path);
  bool Save(const char* path) const;

  Omber::Audio::DSP::CFilterProductInfo& GetProductInfo() { return productInfo_; }
  const Omber::Audio::DSP::CFilterProductInfo& GetProductInfo() const { return productInfo_; }
  Omber::Audio::Plugin::CPackageInfo& GetPackageInfo() { return packageInfo_; }
  const Omber::Audio::Plugin::CPackageInfo& GetPackageInfo() const { return packageInfo_; }
  Identification& GetIdentification() { return identification_; }
  const Identification& GetIdentification() const { return identification_; }

 private:
  Omber::Audio::DSP::CFilterProductInfo productInfo_;
  Omber::Audio::Plugin::CPackageInfo packageInfo_;
  Identification identification_;
};

class CQlnPlayerConfig : public virtual Omber::Serialization::ISerializable {
 public:
  CQlnPlayerConfig();
  CQlnPlayerConfig(const CQlnPlayerConfig& other) = default;
  CQlnPlayerConfig& operator=(const CQlnPlayerConfig& other) = default;

  // The five flat keys; false when one could not be written.
  bool SerializeTo(Omber::Serialization::IWriteDataStream& stream) const override;
  // Resets to the defaults first unless the stream is incremental; absent
  // values keep what they hold. False when a value is present but does not
  // read (the values that did read stay).
  bool DeSerializeFrom(const Omber::Serialization::IReadDataStream& stream) override;
  // The file of the folder form (root "Config").
  bool Load(const char* path);
  bool Save(const char* path) const;

  // Output data computations per second.
  double GetDefaultOutputDataRate() const { return defaultOutputDataRate_; }
  void SetDefaultOutputDataRate(double rate) { defaultOutputDataRate_ = rate; }
  bool GetUseCustomParameters() const { return useCustomParameters_; }
  void SetUseCustomParameters(bool use) { useCustomParameters_ = use; }
  bool GetHideUnusedParameters() const { return hideUnusedParameters_; }
  void SetHideUnusedParameters(bool hide) { hideUnusedParameters_ = hide; }
  bool GetEnableMeters() const { return enableMeters_; }
  void SetEnableMeters(bool enable) { enableMeters_ = enable; }
  // The I/O configurations the player offers; its main configuration gives
  // the player's channel counts.
  const Omber::Audio::DSP::CProcessInfo& GetAudioConfig() const { return audioConfig_; }
  void SetAudioConfig(const Omber::Audio::DSP::CProcessInfo& config) { audioConfig_ = config; }

 private:
  double defaultOutputDataRate_ = 50.0;
  bool useCustomParameters_ = false;
  bool hideUnusedParameters_ = false;
  bool enableMeters_ = true;
  Omber::Audio::DSP::CProcessInfo audioConfig_;
};

class CQlnPlayerProject : public virtual Omber::Serialization::ISerializable {
 public:
  CQlnPlayerProject() = default;
  CQlnPlayerProject(const CQlnPlayerProject& other) = default;
  CQlnPlayerProject& operator=(const CQlnPlayerProject& other) = default;
  ~CQlnPlayerProject() override = default;

  // The flat form: the metadata's three records, then the config's five keys.
  bool SerializeTo(Omber::Serialization::IWriteDataStream& stream) const override;
  // The metadata, then the config, from the same stream; true when both read.
  bool DeSerializeFrom(const Omber::Serialization::IReadDataStream& stream) override;

  // Reads a project file; false when it is refused (see the top of the file),
  // with GetLoadError() naming the file and the reason.
  bool LoadProjectFile(const char* path);
  // "<path>: <reason>" of the last refused load; empty after a load that read.
  const Omber::Core::CCharString& GetLoadError() const { return loadError_; }
  // Writes a project file atomically: a project that cannot be written (a
  // category without name) leaves an existing file untouched.
  bool SaveProjectFile(const char* path) const;
  // Reads "Resources/plugin.dat" of the data folder.
  bool AutoLoadProjectFile();

  // The data folder "Resources/dsp-scripts" of the data folder, ending with a
  // separator.
  Omber::Core::CCharString GenerateDSPFactoryScriptsPath() const;
  // "default.cxx" when that file exists in the factory scripts folder, else
  // "default.bin" (whether it exists or not).
  Omber::Core::CCharString GenerateDSPFileName() const;
  // The factory scripts folder followed by GenerateDSPFileName.
  Omber::Core::CCharString GenerateDSPFilePath() const;

  // The folder form: "metadata.xml" and "config.xml" in `folder`. Load
  // answers the metadata's result; Save creates the folder and is true when
  // both files were written.
  bool Load(const char* folder);
  bool Save(const char* folder) const;

  // The data folder the project's files are found in: by default (empty) the
  // data folder of the module this code is linked into; tests and tools set
  // another one. Copies keep it.
  void SetDataFolderPath(const char* folder) { dataFolderPath_ = folder; }
  Omber::Core::CCharString GetDataFolderPath() const;

  CQlnPlayerMetadata& GetMetadata() { return metadata_; }
  const CQlnPlayerMetadata& GetMetadata() const { return metadata_; }
  CQlnPlayerConfig& GetConfig() { return config_; }
  const CQlnPlayerConfig& GetConfig() const { return config_; }

 private:
  CQlnPlayerMetadata metadata_;
  CQlnPlayerConfig config_;
  Omber::Core::CCharString dataFolderPath_;
  Omber::Core::CCharString loadError_;
};

// Nested records under `key`; each returns the stream's result.
bool WritePackageInfo(Omber::Serialization::IWriteDataStream& stream, const char* key,
                      const Omber::Audio::Plugin::IPackageInfo& info);
bool WriteProductInfo(Omber::Serialization::IWriteDataStream& stream, const char* key,
                      const Omber::Audio::DSP::IConstFilterProductInfo& info);
bool WriteIdentifiers(Omber::Serialization::IWriteDataStream& stream, const char* key,
                      const CQlnPlayerMetadata::Identification& identification);
bool ReadPackageInfo(const Omber::Serialization::IReadDataStream& stream, const char* key,
                     Omber::Audio::Plugin::CPackageInfo& info);
bool ReadProductInfo(const Omber::Serialization::IReadDataStream& stream, const char* key,
                     Omber::Audio::DSP::CFilterProductInfo& info);
bool ReadIdentifiers(const Omber::Serialization::IReadDataStream& stream, const char* key,
                     CQlnPlayerMetadata::Identification& identification);
// One file of the folder form into `target`.
bool LoadXml(const char* path, Omber::Serialization::IDeSerialize& target);

// The four-character text of a code, first character from the most
// significant byte.
Omber::Core::CCharString FourCharCodeToString(std::uint32_t code);

}  // namespace PluginsFilters
