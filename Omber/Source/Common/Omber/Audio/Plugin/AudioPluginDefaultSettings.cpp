/*
 * Holds the shared defaults in memory and moves them to and from the settings file. SetIOParams
 * has to come before Load, because the range check covers as many CC settings as the collections
 * hold at that time. Load resets to factory values, checks the parsed file, and only then lets
 * DeSerializeFrom apply it; Save runs the other way through SerializeTo. The two factory CC
 * methods supply the CC defaults to both SetIOParams and ResetToFactory.
 */
#include <Omber/Audio/Plugin/AudioPluginDefaultSettings.h>
#include <Omber/Audio/Plugin/AudioPluginFilePaths.h>
#include <Omber/Audio/Plugin/MIDIController.h>
#include <Omber/Core/Lock.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/Serialization/VectorSerializer.h>
#include <Omber/Serialization/XmlDataObject.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace Omber::Audio::Plugin {

namespace {

// Written by Save and compared exactly, case included, by Load: changing it makes existing
// settings files refused.
constexpr const char* kRoot = "GlobalSettings";
// DeSerializeFrom decides by this number which keys to read: the refresh rate from version 3 on,
// the program-change channel from version 4 on.
constexpr int kVersion = 4;

// Said on the caller's log, else on the process's diagnostic log: a refused
// file is never passed over in silence.
void Report(Core::IMessageLog* log, const char* path, const char* reason) {
  // A null path is replaced by an empty text, since appending a null pointer to a std::string is
  // undefined.
  const std::string text = std::string("Global settings \"") + (path ? path : "") + "\": " + reason;
  if (log == nullptr)
    CoreUtilities::LogDiagnostic(Core::IMessageLog::kError, "%s", text.c_str());
  else
    log->LogMessage(Core::IMessageLog::kError, text.c_str(), 0);
}

// Range of one parameter: its values at positions 0 and 1.
void SetRange(IMIDICCSetting& setting, const DataModel::Objects::IConstParamInfo& info) {
  setting.SetMin(info.GetPositionMapper().PositionToValue(0.0));
  setting.SetMax(info.GetPositionMapper().PositionToValue(1.0));
}

// Controller k of the run that starts at channel 1, number 0: numbers wrap
// after 127 to the next channel, channels after 16 to channel 1.
void SetRunningController(IMIDICCSetting& setting, int k) {
  // For example k = 130 gives channel 2, number 2; k = 2048 is back at channel 1, number 0.
  setting.SetChannel((k / 128) % 16 + 1);
  setting.SetControlNumber(k % 128);
}

// Under `folder` (cleaned, compared with a separator after it).
bool Inside(const System::CFilePath& path, const char* folder) {
  // The separator added below keeps a sibling such as "skins2" from counting as inside "skins".
  // The comparison is case-sensitive, and a null or empty folder contains nothing.
  if (folder == nullptr || *folder == 0) return false;
  System::CFilePath base(folder);
  base.CleanSeparators();
  base.EndWithSeparator();
  return std::strncmp(path, base, static_cast<size_t>(base.GetLength())) == 0;
}

// Reads a present value of a scalar key; false when it is present but not
// of that type.
template <class T>
bool ReadsWhenPresent(const Serialization::CXmlDataObject& file, const char* key, T& value, bool& present) {
  // An absent key counts as success and leaves the value untouched, so the caller's initial value
  // acts as the default.
  present = file.GetCharValue(key) != nullptr;
  return !present || file.ReadAttribute(key, value);
}

// True when each of the first `count` CC settings stored under `key`
// ("item0", "item1", ...) that is present has its channel and controller
// number in range.
bool CCSettingsInRange(const Serialization::IReadDataStream& file, const char* key, int count) {
  // The stream hands each nested object to a DeSerializeFrom, so these two local readers walk the
  // list and its items. They only record what they find and change no settings.
  struct CItem : Serialization::IDeSerialize {
    bool inRange = true;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
      int value = 0;
      if (stream.ReadAttribute("channel", value) && !IsMIDIChannelSetting(value)) inRange = false;
      if (stream.ReadAttribute("number", value) && !IsMIDIControlNumberSetting(value)) inRange = false;
      return true;
    }
  };
  struct CList : Serialization::IDeSerialize {
    int count = 0;
    bool inRange = true;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
      for (int i = 0; i < count; ++i) {
        CItem item;
        // The result is ignored on purpose of the check: a missing item leaves inRange true, and
        // so does a missing list, because absence is not damage here.
        stream.ReadAttribute(("item" + std::to_string(i)).c_str(), item);
        inRange = inRange && item.inRange;
      }
      return true;
    }
  } list;
  list.count = count;
  file.ReadAttribute(key, list);
  return list.inRange;
}

}  // namespace

// The skin path is read through the parameter, not through paths_: skinPath_ is declared first and
// so initialised first, when the reference member is not yet bound.
CAudioPluginDefaultSettings::CAudioPluginDefaultSettings(const IAudioPluginDataPath& paths)
    : skinPath_(paths.GetFactorySkinFilePath()), paths_(paths) {}

// Leaves the current rate alone. The new factory value takes effect at the next ResetToFactory, or
// when DeSerializeFrom reads a full stream older than version 3.
void CAudioPluginDefaultSettings::SetFactoryOutputRefreshRate(double rate) {
  factoryOutputRefreshRate_.store(rate, std::memory_order_release);
}

void CAudioPluginDefaultSettings::SetIOParams(
    const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
    const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputs) {
  {
    // GetFactoryInputCCSettings below takes the same lock again on this thread, so the critical
    // section has to be re-entrant. Holding it throughout keeps others from seeing resized
    // settings without their factory values.
    Core::CLockGuard guard(inputLock_);
    inputInfos_.CopyFrom(inputs);
    inputSettings_.SetCount(inputs.GetCount(), true);
    GetFactoryInputCCSettings(inputSettings_);
  }
  // Taken only after the input lock has been released by the block above, which keeps the two
  // locks from nesting.
  Core::CLockGuard guard(outputLock_);
  outputInfos_.CopyFrom(outputs);
  outputSettings_.SetCount(outputs.GetCount(), true);
  GetFactoryOutputCCSettings(outputSettings_);
}

void CAudioPluginDefaultSettings::GetFactoryInputCCSettings(
    Containers::IVector<IMIDICCSetting>& settings) const {
  Core::CLockGuard guard(inputLock_);
  // The smaller count bounds the loop, so a caller's shorter or longer collection is fine;
  // settings past the parameter infos stay as they are.
  const int n = std::min(settings.GetCount(), inputInfos_.GetCount());
  for (int i = 0; i < n; ++i) {
    IMIDICCSetting& setting = settings.Item(i);
    // Up to 127 settings the numbers 0 to 126 suffice and channel 0 is used. With 128 or more the
    // run starts at channel 1, so in a set of 130 the last one gets channel 2, number 1.
    if (n <= 127) {
      setting.SetChannel(0);
      setting.SetControlNumber(i);
    } else {
      SetRunningController(setting, i);
    }
    setting.EnableMIDI(false);
    setting.EnableAutomation(true);
    SetRange(setting, inputInfos_.Item(i));
  }
}

void CAudioPluginDefaultSettings::GetFactoryOutputCCSettings(
    Containers::IVector<IMIDICCSetting>& settings) const {
  Core::CLockGuard guard(outputLock_);
  const int n = std::min(settings.GetCount(), outputInfos_.GetCount());
  for (int i = 0; i < n; ++i) {
    IMIDICCSetting& setting = settings.Item(i);
    // The offset of one makes the first output channel 1, number 1; output index 127 gives k = 128
    // and so channel 2, number 0.
    SetRunningController(setting, i + 1);
    setting.EnableMIDI(false);
    setting.EnableAutomation(false);
    SetRange(setting, outputInfos_.Item(i));
  }
}

void CAudioPluginDefaultSettings::GetFactorySkinPath(char*& path) const {
  path = Core::CCharString(paths_.GetFactorySkinFilePath()).Copy();
}

void CAudioPluginDefaultSettings::SetSkinPath(const char* path) {
  Core::CLockGuard guard(skinPathLock_);
  skinPath_ = path;
}

void CAudioPluginDefaultSettings::GetSkinPath(char*& path) const {
  // The copy is made under the lock, because SetSkinPath may replace the text on another thread at
  // any moment.
  Core::CLockGuard guard(skinPathLock_);
  path = skinPath_.Copy();
}

void CAudioPluginDefaultSettings::SetInputCCSettings(const Containers::IVector<IMIDICCSetting>& settings) {
  {
    Core::CLockGuard guard(inputLock_);
    CopySettings(settings, inputSettings_);
  }
  // Notified after the lock is released: handlers run on this thread, and one that waits for
  // another thread needing inputLock_ would otherwise deadlock.
  inputChangedEvent_.Notify();
}

void CAudioPluginDefaultSettings::SetOutputCCSettings(const Containers::IVector<IMIDICCSetting>& settings) {
  {
    Core::CLockGuard guard(outputLock_);
    CopySettings(settings, outputSettings_);
  }
  outputChangedEvent_.Notify();
}

void CAudioPluginDefaultSettings::GetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const {
  Core::CLockGuard guard(inputLock_);
  CopySettings(inputSettings_, settings);
}

void CAudioPluginDefaultSettings::GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const {
  Core::CLockGuard guard(outputLock_);
  CopySettings(outputSettings_, settings);
}

void CAudioPluginDefaultSettings::SetOutputRefreshRate(double rate) {
  // The exchange stores the new rate and fetches the old one in one step, so concurrent setters
  // each compare with the value they really replaced. An equal rate notifies nobody.
  const double previous = outputRefreshRate_.exchange(rate, std::memory_order_acq_rel);
  if (previous < rate || previous > rate) refreshRateChangedEvent_.Notify();
}

void CAudioPluginDefaultSettings::SetDefaultMIDIProgramChangeChannel(int channel) {
  programChangeChannel_.store(channel, std::memory_order_release);
}

void CAudioPluginDefaultSettings::ResetToFactory() {
  {
    Core::CLockGuard guard(skinPathLock_);
    skinPath_ = paths_.GetFactorySkinFilePath();
  }
  // No lock is held here because the factory methods lock the matching collection themselves. Each
  // value is reset separately, so another thread may briefly see some values reset and others not.
  GetFactoryInputCCSettings(inputSettings_);
  GetFactoryOutputCCSettings(outputSettings_);
  outputRefreshRate_.store(GetFactoryOutputRefreshRate(), std::memory_order_release);
  programChangeChannel_.store(-1, std::memory_order_release);
}

bool CAudioPluginDefaultSettings::Load(Core::IMessageLog* log) {
  const char* path = paths_.GetGlobalSettingsFilePath();
  // Without a settings path this returns before the reset, so the current values stay; with a path
  // but no file they become the factory values.
  if (path == nullptr || *path == 0) return true;
  ResetToFactory();
  if (!System::FileUtils::FileExists(path)) return true;
  Serialization::CXmlDataObject file(kRoot, Serialization::CXmlBaseDataObject::kXmlAttributes);
  if (!file.LoadFile(path)) {
    Report(log, path,
           ("the file is refused (" + std::string(file.GetLoadError()) + "); the factory settings are used")
               .c_str());
    return false;
  }
  const char* root = file.GetName();
  if (root == nullptr || std::strcmp(root, kRoot) != 0) {
    Report(log, path, "the file does not hold global settings; the factory settings are used");
    return false;
  }
  // Every value is checked before anything is taken over, so that a damaged
  // file never leaves half of its values behind.
  bool present = false;
  int version = 0;
  double rate = 0.0;
  int channel = -1;
  // A missing version passes as 0, which DeSerializeFrom treats as older than 3: the refresh rate
  // and program-change channel then keep to their defaults.
  if (!ReadsWhenPresent(file, "version", version, present) || version < 0) {
    Report(log, path, "the version is damaged; the factory settings are used");
    return false;
  }
  // The range applies only to a present rate, as the initial 0.0 would fail it. The finite test is
  // needed too, since infinity is above 0.
  if (!ReadsWhenPresent(file, "outputRefreshRate", rate, present) ||
      (present && !(std::isfinite(rate) && rate > 0.0))) {
    Report(log, path, "the output refresh rate is damaged; the factory settings are used");
    return false;
  }
  if (!ReadsWhenPresent(file, "programChangeChannel", channel, present) || channel < -1 || channel > 16) {
    Report(log, path, "the program change channel is damaged; the factory settings are used");
    return false;
  }
  // The counts are fetched under one lock at a time and the locks released before the file is
  // examined.
  int inputs = 0, outputs = 0;
  {
    Core::CLockGuard guard(inputLock_);
    inputs = inputSettings_.GetCount();
  }
  {
    Core::CLockGuard guard(outputLock_);
    outputs = outputSettings_.GetCount();
  }
  if (!CCSettingsInRange(file, "inputCCSettings", inputs) ||
      !CCSettingsInRange(file, "outputCCSettings", outputs)) {
    Report(log, path,
           "a MIDI CC setting's channel or controller number is out of range; the factory settings are used");
    return false;
  }
  // The result is not used: it is also false when a key is merely missing, and such a file still
  // loads, with the factory value left in place for a missing scalar.
  DeSerializeFrom(file);
  return true;
}

bool CAudioPluginDefaultSettings::Save(Core::IMessageLog* log) {
  const char* path = paths_.GetGlobalSettingsFilePath();
  if (path == nullptr || *path == 0) return true;
  System::CFilePath folder(path);
  folder.Up();
  // A failed creation is still accepted when the folder exists afterwards, for instance because
  // another process made it meanwhile.
  if (!System::FileUtils::RecurseCreateFolder(folder) && !System::FileUtils::IsDirectory(folder)) {
    Report(log, path, "its folder cannot be created");
    return false;
  }
  Serialization::CXmlDataObject file(kRoot, Serialization::CXmlBaseDataObject::kXmlAttributes);
  // The whole document is built in memory first, so a failure here leaves the file on disk
  // untouched.
  if (!SerializeTo(file)) {
    Report(log, path, "the settings could not be written");
    return false;
  }
  // Passed the temporary file's name by ReplaceFileAtomically. It only refers to the document,
  // which must outlive the call.
  struct CWriter : Core::TIArgReturnCommand<bool, const char*> {
    explicit CWriter(const Serialization::CXmlDataObject& file) : file_(file) {}
    bool Execute(const char* temporary) override { return file_.SaveFile(temporary); }
    const Serialization::CXmlDataObject& file_;
  } writer(file);
  if (!System::FileUtils::ReplaceFileAtomically(path, writer)) {
    Report(log, path, "the file cannot be written; the previous file is kept");
    return false;
  }
  return true;
}

bool CAudioPluginDefaultSettings::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool result = stream.WriteAttribute("version", kVersion);
  {
    Core::CLockGuard guard(skinPathLock_);
    System::CFilePath skin(skinPath_);
    // Stored relative to the data folder, the counterpart of the Absolutize in AcceptedSkinPath,
    // so a skin kept there is still found after the folder moves.
    skin.Relativize(paths_.GetPluginDataPath());
    result = stream.WriteAttribute("skinFile", skin.GetChar()) && result;
  }
  {
    Core::CLockGuard guard(inputLock_);
    // The write stands before "&& result" so that it runs even after an earlier failure; the other
    // order would skip the remaining keys.
    result = stream.WriteAttribute("inputCCSettings",
                                   Serialization::TVectorSerializer<Settings>(inputSettings_, "item")) &&
             result;
  }
  {
    Core::CLockGuard guard(outputLock_);
    result = stream.WriteAttribute("outputCCSettings",
                                   Serialization::TVectorSerializer<Settings>(outputSettings_, "item")) &&
             result;
  }
  result = stream.WriteAttribute("outputRefreshRate", GetOutputRefreshRate()) && result;
  result = stream.WriteAttribute("programChangeChannel", GetDefaultMIDIProgramChangeChannel()) && result;
  return result;
}

Core::CCharString CAudioPluginDefaultSettings::AcceptedSkinPath(const char* path) const {
  if (path == nullptr || *path == 0) return Core::CCharString(paths_.GetFactorySkinFilePath());
  System::CFilePath skin(path);
  // A relative path is completed with the data folder and its separators cleaned before the test,
  // because Inside compares plain text and cleans only the folder.
  skin.Absolutize(paths_.GetPluginDataPath());
  skin.CleanSeparators();
  if (Inside(skin, paths_.GetPluginDataPath()) || Inside(skin, paths_.GetUserSkinsPath())) return skin;
  // Said, not silently replaced: the user may wonder why the chosen skin is not shown.
  CoreUtilities::LogDiagnostic(
      Core::IMessageLog::kWarning,
      "%s: the skin \"%s\" lies outside the plug-in's data and user skins folders: "
      "the factory skin is shown",
      paths_.GetGlobalSettingsFilePath() != nullptr ? paths_.GetGlobalSettingsFilePath() : "global.pref",
      path);
  return Core::CCharString(paths_.GetFactorySkinFilePath());
}

bool CAudioPluginDefaultSettings::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  int version = 0;
  stream.ReadAttribute("version", version);
  bool result = true;
  char* text = nullptr;
  if (stream.ReadAttribute("skinFile", text)) {
    // The stream returns the text as an array the caller owns; the unique_ptr frees it on leaving
    // the block.
    std::unique_ptr<char[]> owned(text);
    // Checked before the lock is taken, so that a possible log message is not written while
    // skinPathLock_ is held.
    const Core::CCharString skin = AcceptedSkinPath(text);
    Core::CLockGuard guard(skinPathLock_);
    skinPath_ = skin;
  } else {
    result = false;
  }
  {
    Core::CLockGuard guard(inputLock_);
    Serialization::TVectorDeSerializer<Settings> reader(inputSettings_, "item");
    result = stream.ReadAttribute("inputCCSettings", reader) && result;
  }
  {
    Core::CLockGuard guard(outputLock_);
    Serialization::TVectorDeSerializer<Settings> reader(outputSettings_, "item");
    result = stream.ReadAttribute("outputCCSettings", reader) && result;
  }
  const bool incremental = stream.IsIncremental();
  // An incremental stream may hold just a few keys, the version not among them, so its keys are
  // read whatever the version says. A full version 2 stream gets the factory rate instead.
  if (version < 3 && !incremental) {
    outputRefreshRate_.store(GetFactoryOutputRefreshRate(), std::memory_order_release);
  } else {
    double rate = 0.0;
    if (stream.ReadAttribute("outputRefreshRate", rate))
      outputRefreshRate_.store(rate, std::memory_order_release);
    else
      result = false;
  }
  // A full version 3 stream has its rate read above but ends up with channel -1 here; version 4
  // has both read.
  if (version > 3 || incremental) {
    int channel = -1;
    if (stream.ReadAttribute("programChangeChannel", channel))
      programChangeChannel_.store(channel, std::memory_order_release);
    else
      result = false;
  } else {
    programChangeChannel_.store(-1, std::memory_order_release);
  }
  // Missing keys are normal in an incremental stream, so it never reports failure.
  return result || incremental;
}

}  // namespace Omber::Audio::Plugin
