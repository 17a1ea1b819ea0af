/*
 * Moves a player project's metadata and configuration between memory and XML, and works out where
 * the project and its DSP script lie in the data folder. The two parts go either to separate files
 * in a folder, with values as XML elements, or side by side under one root in a single project
 * file, with values as attributes. Nested records pass through small adapters that turn lambdas
 * into the serializer's interfaces. The metadata must be complete in a full read, while a
 * configuration value may be absent but not malformed. GUIDs and four-character codes are kept as
 * numbers and converted to text only at the stream's edge.
 */
#include <Omber/Audio/DSP/ProcessInfoUtils.h>
#include <Omber/Serialization/XmlDataObject.h>
#include <Omber/System/ApplicationUtils.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>
#include <Plugins/Player/QlnPlayerProject.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace PluginsFilters {

using Omber::Core::CCharString;
using Omber::Serialization::CXmlBaseDataObject;
using Omber::Serialization::CXmlDataObject;
using Omber::Serialization::IReadDataStream;
using Omber::Serialization::IWriteDataStream;
using Omber::System::CFilePath;

namespace {

// The byte positions, in text order, of the GUID's registry form.
constexpr int kGUIDTextOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

// A nested record written by a function.
class CWriter : public Omber::Serialization::ISerialize {
 public:
  // The lambdas given here capture their surroundings by reference, so a writer must not outlive
  // the function that makes it.
  explicit CWriter(std::function<bool(IWriteDataStream&)> write) : write_(std::move(write)) {}
  bool SerializeTo(IWriteDataStream& stream) const override { return write_(stream); }

 private:
  std::function<bool(IWriteDataStream&)> write_;
};

// A nested record read by a function.
class CReader : public Omber::Serialization::IDeSerialize {
 public:
  explicit CReader(std::function<bool(const IReadDataStream&)> read) : read_(std::move(read)) {}
  bool DeSerializeFrom(const IReadDataStream& stream) override { return read_(stream); }

 private:
  std::function<bool(const IReadDataStream&)> read_;
};

// Reads a text value; true with the text when present.
bool ReadText(const IReadDataStream& stream, const char* name, CCharString& text) {
  // The stream hands over an array made with new[], so it is deleted here once copied; a null
  // value counts as empty text. When the name is absent `text` stays untouched, which
  // ReadPackageInfo relies on to keep its earlier values.
  char* value = nullptr;
  if (!stream.ReadAttribute(name, value)) return false;
  text = CCharString(value ? value : "");
  delete[] value;
  return true;
}

// Gives -1 for anything that is not a hex digit, the terminator included; both cases of letters
// are accepted.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Packs the first character into the highest byte: "abcd" becomes 0x61626364. Text that is null or
// not exactly four bytes long is refused and leaves `code` as it was.
bool FourCharCode(const char* text, std::uint32_t& code) {
  if (!text || std::strlen(text) != 4) return false;
  code = 0;
  // The cast to an unsigned byte matters where char is signed: a character of 0x80 or above would
  // otherwise be sign-extended and set all the bits above it.
  for (int i = 0; i < 4; ++i) code = (code << 8) | static_cast<std::uint8_t>(text[i]);
  return true;
}

// A config value read into `value` when present. A value that is present but
// does not read as its kind makes the result false: a hand-edited file with
// "true" or a mistyped number is refused instead of running with a value its
// author did not write.
template <class T>
bool ReadConfigValue(const IReadDataStream& stream, const char* name, T& value) {
  // A failed typed read does not tell a missing value from a malformed one, so the name is read
  // again as text. If even that finds nothing, the value is absent and the result is true; if it
  // finds text, the value was there but did not parse.
  if (stream.ReadAttribute(name, value)) return true;
  CCharString text;
  return !ReadText(stream, name, text);
}

// The string takes over the buffer, so callers do not delete it afterwards.
CCharString Adopt(char* text) {
  return CCharString(text, true);
}

// The data folder of the module this code is linked into.
CCharString ModuleDataFolder() {
  char* path = nullptr;
  Omber::System::ApplicationUtils::GetDllApplicationDataPath(path);
  return Adopt(path);
}

// Writes values as elements, the style LoadXml expects. The file is not touched unless the whole
// record serialized.
bool SaveXml(const Omber::Serialization::ISerialize& record, const char* rootName, const char* path) {
  CXmlDataObject xml(rootName, CXmlBaseDataObject::kXmlElements);
  return record.SerializeTo(xml) && xml.SaveFile(path);
}

}  // namespace

// `text` needs room for 33 characters: 32 upper-case digits without dashes or braces, and the
// terminator. The first four bytes print in reverse, as do the next two pairs, so a GUID starting
// with bytes 78 56 34 12 gives "12345678". Returning `text` lets WriteIdentifiers call this inside
// an argument.
char* COMGUIDtoString(const CharGUID& guid, char* text) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t byte = guid.bytes[kGUIDTextOrder[i]];
    text[2 * i] = kDigits[byte >> 4];
    text[2 * i + 1] = kDigits[byte & 15];
  }
  text[32] = 0;
  return text;
}

// Reverses COMGUIDtoString, also taking lower-case digits. Only the first 32 characters are looked
// at; SetGUIDAsString adds the exact length check.
bool COMGUIDfromString(CharGUID& guid, const char* text) {
  if (!text) return false;
  // Filled apart from `guid`, so that a bad digit halfway leaves the caller's GUID unchanged.
  CharGUID read;
  for (int i = 0; i < 16; ++i) {
    // A terminator among the first 32 characters is not a digit either.
    const int high = HexDigit(text[2 * i]);
    if (high < 0) return false;
    const int low = HexDigit(text[2 * i + 1]);
    if (low < 0) return false;
    read.bytes[kGUIDTextOrder[i]] = static_cast<std::uint8_t>(high * 16 + low);
  }
  guid = read;
  return true;
}

// On success `text` is a new[] array of 33 characters that the caller must delete[]; on failure it
// is null.
bool GenerateCOMGUIDString(char*& text) {
  text = nullptr;
  CharGUID guid;
  try {
    // Both constructing the device and drawing from it may throw when the system has no random
    // source; that becomes a false result.
    std::random_device random;
    for (int i = 0; i < 16; i += 4) {
      const std::uint32_t value = random();
      // Each 32-bit draw fills four bytes, lowest first, so four draws cover the 16.
      for (int k = 0; k < 4; ++k) guid.bytes[i + k] = static_cast<std::uint8_t>(value >> (8 * k));
    }
  } catch (const std::exception&) {
    return false;
  }
  // A version 4 (random) UUID in its usual byte order, as Core Foundation gives it.
  guid.bytes[6] = static_cast<std::uint8_t>((guid.bytes[6] & 0x0F) | 0x40);
  // The top two bits become binary 10, the UUID variant, and the lower six stay random: 0xFF turns
  // into 0xBF. Since the text form swaps bytes 6 and 7, the version digit 4 appears at text index
  // 14, not 12.
  guid.bytes[8] = static_cast<std::uint8_t>((guid.bytes[8] & 0x3F) | 0x80);
  text = new char[33];
  COMGUIDtoString(guid, text);
  return true;
}

// Undoes FourCharCode: 0x61626364 gives "abcd". A zero byte ends the text early, and FourCharCode
// refuses anything shorter than four characters, so only codes without zero bytes survive a round
// trip.
CCharString FourCharCodeToString(std::uint32_t code) {
  const char text[5] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                        static_cast<char>(code >> 8), static_cast<char>(code), 0};
  return CCharString(text);
}

// Identification

bool CQlnPlayerMetadata::Identification::SetIdAsString(const char* text) {
  return FourCharCode(text, identifier);
}

bool CQlnPlayerMetadata::Identification::SetGUIDAsString(const char* text) {
  // COMGUIDfromString would ignore trailing characters; here longer text is refused.
  if (!text || std::strlen(text) != 32) return false;
  return COMGUIDfromString(guid, text);
}

// One text sets both the Apple and the Avid code. It is parsed into a local first, so either both
// change or neither does.
bool CQlnPlayerMetadata::Identification::SetManufacturerIdAsString(const char* text) {
  std::uint32_t code = 0;
  if (!FourCharCode(text, code)) return false;
  manufacturerAppleId = code;
  manufacturerAvidId = code;
  return true;
}

// Record helpers

bool WritePackageInfo(IWriteDataStream& stream, const char* key,
                      const Omber::Audio::Plugin::IPackageInfo& info) {
  // In these helpers the write stands to the left of `&& ok`, so it runs even after an earlier one
  // failed; the result is still false if any failed. Swapping the operands would skip every value
  // after the first failure.
  return stream.WriteAttribute(key, CWriter([&](IWriteDataStream& nested) {
                                 bool ok = nested.WriteAttribute("manufacturer", info.GetManufacturerName());
                                 ok = nested.WriteAttribute("name", info.GetPackageName()) && ok;
                                 ok = nested.WriteAttribute("component_name", info.GetComponentName()) && ok;
                                 return ok;
                               }));
}

bool WriteProductInfo(IWriteDataStream& stream, const char* key,
                      const Omber::Audio::DSP::IConstFilterProductInfo& info) {
  return stream.WriteAttribute(key, CWriter([&](IWriteDataStream& nested) {
                                 bool ok = nested.WriteAttribute("name", info.GetName());
                                 ok = nested.WriteAttribute("short_name", info.GetShortName()) && ok;
                                 ok = nested.WriteAttribute("manufacturer", info.GetManufacturerName()) && ok;
                                 ok = nested.WriteAttribute("version", info.GetVersion()) && ok;
                                 ok = nested.WriteAttribute("copyright", info.GetCopyright()) && ok;
                                 ok = nested.WriteAttribute("description", info.GetComment()) && ok;
                                 // A category without a name gives null here; it is then not
                                 // written, and the record counts as failed.
                                 const char* category =
                                     Omber::Audio::DSP::FilterCategory::GetName(info.GetCategory());
                                 ok = category && nested.WriteAttribute("category", category) && ok;
                                 return ok;
                               }));
}

bool WriteIdentifiers(IWriteDataStream& stream, const char* key,
                      const CQlnPlayerMetadata::Identification& identification) {
  return stream.WriteAttribute(
      key, CWriter([&](IWriteDataStream& nested) {
        // 32 digits and the terminator.
        char guid[33];
        // The temporary string lives until the end of the full statement, so the pointer from
        // GetChar() is valid during the write but must not be kept beyond it.
        bool ok =
            nested.WriteAttribute("identifier", FourCharCodeToString(identification.identifier).GetChar());
        ok = nested.WriteAttribute("guid", COMGUIDtoString(identification.guid, guid)) && ok;
        ok = nested.WriteAttribute("manufacturer_appleID",
                                   FourCharCodeToString(identification.manufacturerAppleId).GetChar()) &&
             ok;
        ok = nested.WriteAttribute("manufacturer_avidID",
                                   FourCharCodeToString(identification.manufacturerAvidId).GetChar()) &&
             ok;
        ok = nested.WriteAttribute("manufacturer_reverse_id",
                                   identification.manufacturerReverseId.GetChar()) &&
             ok;
        return ok;
      }));
}

bool ReadPackageInfo(const IReadDataStream& stream, const char* key,
                     Omber::Audio::Plugin::CPackageInfo& info) {
  CReader reader([&](const IReadDataStream& nested) {
    // Starting from the current values means a missing text keeps what `info` held. The record is
    // then rebuilt from all three, even when one was missing, and the result reports the gap.
    CCharString manufacturer(info.GetManufacturerName());
    CCharString name(info.GetPackageName());
    CCharString component(info.GetComponentName());
    bool ok = ReadText(nested, "manufacturer", manufacturer);
    ok = ReadText(nested, "name", name) && ok;
    ok = ReadText(nested, "component_name", component) && ok;
    info = Omber::Audio::Plugin::CPackageInfo(manufacturer, name, component);
    return ok;
  });
  return stream.ReadAttribute(key, reader);
}

// Each text that is present is applied even when others are missing, so a false result can leave
// `info` partly updated.
bool ReadProductInfo(const IReadDataStream& stream, const char* key,
                     Omber::Audio::DSP::CFilterProductInfo& info) {
  CReader reader([&](const IReadDataStream& nested) {
    CCharString text;
    bool ok = true;
    if (ReadText(nested, "name", text))
      info.SetName(text);
    else
      ok = false;
    // Pairs each record name with the setter that takes its text, so a further plain text value
    // needs only a row here and a matching write in WriteProductInfo.
    const std::pair<const char*, void (Omber::Audio::DSP::CFilterProductInfo::*)(const char*)> texts[] = {
        {"short_name", &Omber::Audio::DSP::CFilterProductInfo::SetShortName},
        {"manufacturer", &Omber::Audio::DSP::CFilterProductInfo::SetManufacturerName},
        {"version", &Omber::Audio::DSP::CFilterProductInfo::SetVersion},
        {"copyright", &Omber::Audio::DSP::CFilterProductInfo::SetCopyright},
    };
    for (const auto& [name, set] : texts) {
      if (ReadText(nested, name, text))
        (info.*set)(text);
      else
        ok = false;
    }
    if (ReadText(nested, "description", text))
      info.SetComment(text);
    else
      ok = false;
    // An unknown category name fails the record and leaves the category as it was.
    Omber::Audio::DSP::FilterCategory::EType category = info.GetCategory();
    if (ReadText(nested, "category", text) && Omber::Audio::DSP::FilterCategory::FromName(text, category))
      info.SetCategory(category);
    else
      ok = false;
    return ok;
  });
  return stream.ReadAttribute(key, reader);
}

bool ReadIdentifiers(const IReadDataStream& stream, const char* key,
                     CQlnPlayerMetadata::Identification& identification) {
  CReader reader([&](const IReadDataStream& nested) {
    CCharString text;
    // The setters refuse text of the wrong length, so a value that is present but malformed fails
    // like a missing one and leaves its field unchanged.
    bool ok = ReadText(nested, "identifier", text) && identification.SetIdAsString(text);
    ok = ReadText(nested, "guid", text) && identification.SetGUIDAsString(text) && ok;
    // The two manufacturer codes are read one by one, since they may differ;
    // SetManufacturerIdAsString would give both the same value.
    std::uint32_t code = 0;
    if (ReadText(nested, "manufacturer_appleID", text) && FourCharCode(text, code))
      identification.manufacturerAppleId = code;
    else
      ok = false;
    if (ReadText(nested, "manufacturer_avidID", text) && FourCharCode(text, code))
      identification.manufacturerAvidId = code;
    else
      ok = false;
    if (ReadText(nested, "manufacturer_reverse_id", text))
      identification.manufacturerReverseId = text;
    else
      ok = false;
    return ok;
  });
  return stream.ReadAttribute(key, reader);
}

// A file that does not load leaves `target` untouched; one that loads but is refused may already
// have changed it.
bool LoadXml(const char* path, Omber::Serialization::IDeSerialize& target) {
  CXmlDataObject xml("ROOT", CXmlBaseDataObject::kXmlElements);
  if (!xml.LoadFile(path)) return false;
  return target.DeSerializeFrom(xml);
}

// CQlnPlayerMetadata

bool CQlnPlayerMetadata::SerializeTo(IWriteDataStream& stream) const {
  bool ok = WritePackageInfo(stream, "package", packageInfo_);
  ok = WriteProductInfo(stream, "plugin", productInfo_) && ok;
  ok = WriteIdentifiers(stream, "identifiers", identification_) && ok;
  return ok;
}

bool CQlnPlayerMetadata::DeSerializeFrom(const IReadDataStream& stream) {
  // A full read starts from defaults, so nothing of an earlier project shows through where a value
  // is missing. An incremental stream changes only what it holds, which is why missing values do
  // not fail it below.
  if (!stream.IsIncremental()) {
    productInfo_ = Omber::Audio::DSP::CFilterProductInfo();
    packageInfo_ = Omber::Audio::Plugin::CPackageInfo();
    identification_ = Identification();
  }
  bool ok = ReadPackageInfo(stream, "package", packageInfo_);
  ok = ReadProductInfo(stream, "plugin", productInfo_) && ok;
  ok = ReadIdentifiers(stream, "identifiers", identification_) && ok;
  return ok || stream.IsIncremental();
}

bool CQlnPlayerMetadata::Load(const char* path) {
  return LoadXml(path, *this);
}

bool CQlnPlayerMetadata::Save(const char* path) const {
  return SaveXml(*this, "Metadata", path);
}

// CQlnPlayerConfig

CQlnPlayerConfig::CQlnPlayerConfig()
    : audioConfig_(Omber::Audio::DSP::CProcessInfo::CreateUpToNChannelsProcessInfo(8)) {}

bool CQlnPlayerConfig::SerializeTo(IWriteDataStream& stream) const {
  bool ok = stream.WriteAttribute("default_output_data_rate", defaultOutputDataRate_);
  ok = stream.WriteAttribute("use_custom_parameters", useCustomParameters_) && ok;
  ok = stream.WriteAttribute("hide_unused_parameters", hideUnusedParameters_) && ok;
  ok = stream.WriteAttribute("enable_meters", enableMeters_) && ok;
  ok = Omber::Audio::DSP::ProcessInfoUtils::WriteProcessInfo(stream, "audio_config", audioConfig_) && ok;
  return ok;
}

bool CQlnPlayerConfig::DeSerializeFrom(const IReadDataStream& stream) {
  // Absent values therefore end up as defaults in a full read and, unlike in the metadata, are no
  // failure.
  if (!stream.IsIncremental()) *this = CQlnPlayerConfig();
  bool ok = ReadConfigValue(stream, "default_output_data_rate", defaultOutputDataRate_);
  ok = ReadConfigValue(stream, "use_custom_parameters", useCustomParameters_) && ok;
  ok = ReadConfigValue(stream, "hide_unused_parameters", hideUnusedParameters_) && ok;
  ok = ReadConfigValue(stream, "enable_meters", enableMeters_) && ok;
  // The configuration is read into a copy, so that a damaged one leaves the
  // default in place; a nested record that exists but does not read fails.
  Omber::Audio::DSP::CProcessInfo config(audioConfig_);
  if (Omber::Audio::DSP::ProcessInfoUtils::ReadProcessInfo(stream, "audio_config", config)) {
    audioConfig_ = config;
  } else {
    // Accepts any nested record without looking inside, so this read succeeds when the record
    // merely exists. That separates a damaged configuration, which fails, from an absent one,
    // which does not.
    CReader present([](const IReadDataStream&) { return true; });
    if (stream.ReadAttribute("audio_config", present)) ok = false;
  }
  return ok;
}

bool CQlnPlayerConfig::Load(const char* path) {
  return LoadXml(path, *this);
}

bool CQlnPlayerConfig::Save(const char* path) const {
  return SaveXml(*this, "Config", path);
}

// CQlnPlayerProject

bool CQlnPlayerProject::SerializeTo(IWriteDataStream& stream) const {
  // Both parts write straight into the same stream, so their top-level names ("package", "plugin",
  // "identifiers" and the configuration's) must stay distinct.
  bool ok = metadata_.SerializeTo(stream);
  ok = config_.SerializeTo(stream) && ok;
  return ok;
}

bool CQlnPlayerProject::DeSerializeFrom(const IReadDataStream& stream) {
  // Both reads run before the results are combined, so the configuration is read even when the
  // metadata is refused.
  const bool metadataOk = metadata_.DeSerializeFrom(stream);
  const bool configOk = config_.DeSerializeFrom(stream);
  return metadataOk && configOk;
}

// A null path fails with an empty error text; the other failures leave the path and a reason in
// loadError_. Until the XML has parsed the project is unchanged, but a refusal after that leaves
// it partly or wholly overwritten.
bool CQlnPlayerProject::LoadProjectFile(const char* path) {
  loadError_.Copy("");
  if (!path) return false;
  const auto refuse = [&](const char* reason) {
    loadError_.Copy((std::string(path) + ": " + reason).c_str());
    return false;
  };
  // A regular file within the documents' bound only: a FIFO or a device is
  // refused before a byte is read.
  std::string text;
  std::string reason;
  if (!Omber::System::FileUtils::ReadRegularFile(path, Omber::Serialization::kMaxXmlTextSize, text, reason))
    return refuse(reason.c_str());
  if (text.empty()) return refuse("the file is empty");
  // The attribute style must match the one SaveProjectFile writes.
  CXmlDataObject xml("Root", CXmlBaseDataObject::kXmlAttributes);
  if (!xml.LoadFromString(text.data(), static_cast<unsigned long>(text.size())))
    return refuse("not an XML project file");
  if (!DeSerializeFrom(xml))
    return refuse(
        "the project's metadata or configuration is missing a value or holds one that does not read");
  return true;
}

// The document is built completely in memory first, so a project that does not serialize never
// reaches the file already at `path`.
bool CQlnPlayerProject::SaveProjectFile(const char* path) const {
  if (!path) return false;
  CXmlDataObject xml("Root", CXmlBaseDataObject::kXmlAttributes);
  if (!SerializeTo(xml)) return false;
  char* text = nullptr;
  if (!xml.SaveToString(text) || !text) return false;
  // Owns the buffer from SaveToString, so it is released on return whether or not the write
  // succeeds.
  const CCharString owned(text, true);
  return Omber::System::FileUtils::WriteFileAtomically(path, owned.GetChar(),
                                                       static_cast<unsigned long>(owned.GetLength()));
}

bool CQlnPlayerProject::AutoLoadProjectFile() {
  CFilePath path(GenerateDSPFactoryScriptsPath());
  // The scripts path ends in a separator; it is removed so that Up() leaves the "dsp-scripts"
  // folder itself. The result is "Resources/plugin.dat" in the data folder, where the exporter
  // puts the project.
  path.RemoveEndSeparator();
  path.Up();
  path.Down("plugin.dat");
  return LoadProjectFile(path);
}

// A folder set explicitly wins; otherwise the module's own is looked up afresh at each call.
CCharString CQlnPlayerProject::GetDataFolderPath() const {
  return dataFolderPath_.IsEmpty() ? ModuleDataFolder() : dataFolderPath_;
}

CCharString CQlnPlayerProject::GenerateDSPFactoryScriptsPath() const {
  CFilePath folder(GetDataFolderPath());
  folder.Down("Resources");
  folder.Down("dsp-scripts");
  folder.CleanSeparators();
  folder.EndWithSeparator();
  return folder;
}

// Script source is preferred when both kinds exist. "default.bin" is the fallback and is returned
// without checking that it exists, so the caller must be ready for a missing file.
CCharString CQlnPlayerProject::GenerateDSPFileName() const {
  CFilePath source(GenerateDSPFactoryScriptsPath());
  source.Down("default.cxx");
  return Omber::System::FileUtils::FileExists(source) ? "default.cxx" : "default.bin";
}

CCharString CQlnPlayerProject::GenerateDSPFilePath() const {
  CFilePath path(GenerateDSPFactoryScriptsPath());
  path.Down(GenerateDSPFileName());
  return path;
}

// The result speaks for the metadata alone. A config.xml that cannot be loaded leaves the
// configuration as it was and does not fail the call.
bool CQlnPlayerProject::Load(const char* folder) {
  CFilePath metadata(folder), config(folder);
  metadata.Down("metadata.xml");
  config.Down("config.xml");
  const bool ok = metadata_.Load(metadata);
  config_.Load(config);
  return ok;
}

bool CQlnPlayerProject::Save(const char* folder) const {
  if (!Omber::System::FileUtils::RecurseCreateFolder(folder)) return false;
  CFilePath metadata(folder), config(folder);
  metadata.Down("metadata.xml");
  config.Down("config.xml");
  const bool ok = metadata_.Save(metadata);
  // Saved even when the metadata failed, so a false result may still leave one of the two files
  // newly written.
  return config_.Save(config) && ok;
}

}  // namespace PluginsFilters
