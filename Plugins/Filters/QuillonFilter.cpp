#include <Omber/Audio/DSP/AudioStreamsServices.h>
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/DSP/FilterPropertiesVariations.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>
#include <Omber/System/ApplicationUtils.h>
#include <Omber/System/FileConfinement.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>
#include <Plugins/Filters/ASImpl.h>
#include <Plugins/Filters/QuillonFilter.h>
#include <Plugins/Filters/ScriptDeclarations.h>
#include <Plugins/Filters/ScriptFiles.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PluginsFilters {

namespace DSP = Omber::Audio::DSP;
namespace Objects = Omber::DataModel::Objects;
using Omber::Core::CCharString;
using Omber::Core::IMessageLog;
using Omber::System::CFilePath;

namespace {

constexpr int kPathCapacity = 1024;
constexpr int kRecordStringCapacity = 256;
constexpr int kDefaultScriptStringCapacity = 256;
constexpr double kRangeLimit = 99999999.0;
constexpr const char* kLoadingText = "Loading script file";

CCharString Format(const char* format, int index) {
  char text[64];
  std::snprintf(text, sizeof(text), format, index);
  return CCharString(text);
}

Objects::CParamValueToText* Formatter(const char* format) {
  return new Objects::CParamValueToText(format, false, "{value}");
}

Objects::CParamInfo PercentInfo(const char* name) {
  return Objects::CParamInfo(Objects::kParamTypeReal, 0.0, 100.0, 0.0, name, "%", "", Formatter("%.1f"));
}

// A folder path with cleaned separators and a separator at the end.
CCharString Folder(const char* path) {
  CFilePath folder(path);
  folder.CleanSeparators();
  folder.EndWithSeparator();
  return folder;
}

bool AnyDirty(const Omber::Containers::IConstVector<Omber::Core::IDirty>& flags) {
  for (int i = 0; i < flags.GetCount(); ++i)
    if (flags.Item(i).IsDirty()) return true;
  return false;
}

// Runs a callable as a command, for the script thread.
template <class F>
class CCallCommand : public Omber::Core::ICommand {
 public:
  explicit CCallCommand(F& call) : call_(call) {}
  void Execute() override { call_(); }

 private:
  F& call_;
};

const DSP::CProcessInfo& DefaultProcessInfo() {
  static const DSP::CProcessInfo info = [] {
    const DSP::CIOConfiguration configurations[] = {
        DSP::CIOConfiguration(1, 1), DSP::CIOConfiguration(2, 2), DSP::CIOConfiguration(3, 3),
        DSP::CIOConfiguration(4, 4), DSP::CIOConfiguration(5, 5), DSP::CIOConfiguration(6, 6),
        DSP::CIOConfiguration(7, 7), DSP::CIOConfiguration(8, 8), DSP::CIOConfiguration(1, 2)};
    return DSP::CProcessInfo(9, configurations, 1);
  }();
  return info;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction, copy, destruction

CQuillonFilter::CQuillonFilter(const Create& create, int meterInputChannels, int meterOutputChannels)
    : scriptThread_(1.0f),
      meterInputChannels_(std::max(meterInputChannels, 0)),
      meterOutputChannels_(std::max(meterOutputChannels, 0)),
      manufacturerName_(create.manufacturerName.GetChar()),
      productName_(create.productName.GetChar()),
      enableMeters_(create.enableMeters) {
  if (create.processInfo != nullptr) processInfo_ = std::make_unique<DSP::CProcessInfo>(*create.processInfo);
  data_.useCustomParameters = create.useCustomParameters;
  if (create.factoryScriptsPath.IsEmpty()) {
    CCharString folder;
    JSFilterPaths::GetDefaultFactoryScriptsPath(folder);
    factoryScriptsPath_ = Folder(folder);
  } else {
    factoryScriptsPath_ = Folder(create.factoryScriptsPath);
  }
  CCharString user;
  JSFilterPaths::GetUserScriptsPath(user);
  userScriptsPath_ = Folder(user);

  static std::once_flag fileSystem;
  std::call_once(fileSystem, [this] { InitFileSystem(); });

  const bool hideUnused = create.useCustomParameters && create.hideUnusedParameters;
  if (hideUnused) {
    data_.firstScriptParamIndex = 0;
  } else {
    inputParams_.SetCount(kFixedInputParamsCount + kDefaultScriptInputParams);
    outputParams_.SetCount(kDefaultScriptOutputParams);
    outputValues_.SetCount(kDefaultScriptOutputParams);
  }
  rawValues_.SetCount(kDefaultScriptInputParams, 0.0);
  if (create.useCustomParameters) {
    // The log needs its file before the load writes to it.
    SetUpLogFile();
    const std::string path = std::string(factoryScriptsPath_.GetChar()) + create.scriptFile.GetChar();
    InitScriptAndIOParamsCount(path.c_str(), create.hideUnusedParameters);
  }
  BuildInfos();
  inputStrings_[0].SetDefault((std::string("%FACTORY_SCRIPTS_PATH%/") + create.scriptFile.GetChar()).c_str());
  if (create.useCustomParameters) UpdateIOParamsFromScript();
  InitClass();
}

CQuillonFilter::CQuillonFilter(const CQuillonFilter& other)
    : DSP::CBaseCoreDSPFilter(other),
      scriptThread_(1.0f),
      paramsPushed_(other.paramsPushed_),
      meterInputChannels_(other.meterInputChannels_),
      meterOutputChannels_(other.meterOutputChannels_),
      firstInputLevelIndex_(other.firstInputLevelIndex_),
      firstOutputLevelIndex_(other.firstOutputLevelIndex_),
      inStringsCountIndex_(other.inStringsCountIndex_),
      outStringsCountIndex_(other.outStringsCountIndex_),
      sourceTypeIndex_(other.sourceTypeIndex_),
      privateOutputsCount_(other.privateOutputsCount_),
      firstScriptOutputStringIndex_(other.firstScriptOutputStringIndex_),
      metersEnabled_(other.metersEnabled_),
      rawValues_(other.rawValues_),
      factoryScriptsPath_(other.factoryScriptsPath_),
      userScriptsPath_(other.userScriptsPath_),
      pendingScriptPath_(other.pendingScriptPath_),
      docFilePath_(other.docFilePath_),
      guiFilePath_(other.guiFilePath_),
      outputValues_(other.outputValues_),
      privateValues_(other.privateValues_),
      manufacturerName_(other.manufacturerName_),
      productName_(other.productName_),
      enableMeters_(other.enableMeters_),
      timeBudget_(other.timeBudget_),
      customTimeBudget_(other.customTimeBudget_) {
  // The copy keeps the original's published layout: the parameter records
  // whose counts size it come along (the script's declarations with them).
  data_.useCustomParameters = other.data_.useCustomParameters;
  data_.firstScriptParamIndex = other.data_.firstScriptParamIndex;
  data_.inputParams = other.data_.inputParams;
  data_.outputParams = other.data_.outputParams;
  scriptEnabled_.store(other.scriptEnabled_.load());
  if (other.processInfo_) processInfo_ = std::make_unique<DSP::CProcessInfo>(*other.processInfo_);
  outputStringValues_.SetCount(other.outputStringValues_.GetCount());
  for (int i = 0; i < other.outputStringValues_.GetCount(); ++i)
    outputStringValues_.SetValue(i, other.outputStringValues_.GetValue(i));
  outputStringsDirty_.SetCount(other.outputStringsDirty_.GetCount());
  for (int i = 0; i < other.outputStringsDirty_.GetCount(); ++i)
    if (other.outputStringsDirty_[i].IsDirty()) outputStringsDirty_[i].SetDirty();
  InitClass();
}

CQuillonFilter::~CQuillonFilter() {
  scriptThread_.Wait();
  CleanupScriptEngine();
  log_.DeleteFile();
}

DSP::IFilter* CQuillonFilter::Clone() const {
  return new CQuillonFilter(*this);
}

const DSP::IConstFilterProductInfo& CQuillonFilter::GetFXInfo() const {
  static const DSP::CFilterProductInfo info("Velmora Audio", "Velmora's Quillon", "2.0",
                                            "Copyright Velmora Audio. All rights reserved.",
                                            "Scripting DSP Filter", DSP::FilterCategory::kUndefined, "");
  return info;
}

void CQuillonFilter::InitFileSystem() {
  CCharString user;
  JSFilterPaths::GetUserPath(user, manufacturerName_, productName_);
  Omber::System::FileUtils::CreateFolder(user);
  if (manufacturerName_.IsEmpty() && productName_.IsEmpty()) {
    Omber::System::FileUtils::CreateFolder(userScriptsPath_);
    const std::string source = std::string(factoryScriptsPath_.GetChar()) + "library";
    const std::string destination = std::string(userScriptsPath_.GetChar()) + "library";
    if (Omber::System::FileUtils::FileExists(source.c_str()))
      Omber::System::FileUtils::RecurseCopyDirectory(source.c_str(), destination.c_str());
  }
}

void CQuillonFilter::SetUpLogFile() {
  if (!logFilePath_.IsEmpty()) return;
  CCharString user;
  JSFilterPaths::GetUserPath(user, manufacturerName_, productName_);
  Omber::System::FileUtils::CreateFolder(user);
  const std::string logs = std::string(user.GetChar()) + "Logs";
  Omber::System::FileUtils::CreateFolder(logs.c_str());
  CCharString path;
  if (QuillonFilter::CreateUniqueLogFile(logs.c_str(), static_cast<unsigned long>(std::clock()), path)) {
    logFilePath_ = path;
    log_.SetFile(path);
  }
}

void CQuillonFilter::InitClass() {
  const int f = data_.firstScriptParamIndex;
  const int nIn = data_.inputParams.GetCount();
  for (auto& table : changeValues_) table.SetCount(f + nIn, 0.0);
  SetUpLogFile();
  if (outputStringValues_.GetCount() > 5) outputStringValues_.SetValue(5, logFilePath_);
  char* documents = nullptr;
  Omber::System::ApplicationUtils::GetUserDocumentsFolderPath("", "", documents);
  CFilePath folder(documents ? CCharString(documents, true) : CCharString(""));
  folder.CleanSeparators();
  folder.EndWithSeparator();
  folder.ConvertToUnixStyle();
  data_.userDocumentsPath = folder.GetChar();
  data_.inputParamsValues = changeValues_[0].GetData();
  for (CCharString* path : {&pendingScriptPath_, &docFilePath_, &guiFilePath_, &currentScriptPath_,
                            &requestedScriptPath_, &deferredPath_, &unusedScriptPath_, &runningScriptPath_})
    path->SetLength(kPathCapacity);
  const int nOut = data_.outputParams.GetCount();
  const int capacities[8] = {1024, 256, 512, 200, 1024, 1024, 1024, 1024};
  for (int i = 0; i < outputStringValues_.GetCount(); ++i) {
    int capacity = kRecordStringCapacity;
    if (i < 8)
      capacity = capacities[i];
    else if (i >= 40 + 4 * nIn + 4 * nOut)
      capacity = kDefaultScriptStringCapacity;
    outputStringValues_.Item(i).SetLength(std::max(capacity, outputStringValues_.Item(i).GetLength()));
  }
}

// ---------------------------------------------------------------------------
// Published infos

void CQuillonFilter::BuildInfos() {
  const int f = data_.firstScriptParamIndex;
  const int nIn = data_.inputParams.GetCount();
  const int nOut = data_.outputParams.GetCount();
  inputParams_.SetCount(f + nIn);
  if (f > 0)
    inputParams_[0] = Objects::CParamInfo(Objects::kParamTypeTrigger, 0.0, 1.0, 0.0, "Reload", "", "");
  if (f >= 2) {
    Objects::CMTSharedMetadata metadata;
    Objects::Meta::AddLockAttr(metadata, false);
    inputParams_[1] = Objects::CParamInfo(Objects::kParamTypeBoolean, 0.0, 1.0, 1.0, "Enable Meters", "", "",
                                          nullptr, nullptr, &metadata);
  }
  for (int i = 2; i < f; ++i) inputParams_[i] = PercentInfo(Format("Reserved %d", i));
  for (int i = 0; i < nIn; ++i) inputParams_[f + i] = PercentInfo(Format("Param %d", i));
  outputParams_.SetCount(nOut);
  for (int j = 0; j < nOut; ++j) outputParams_[j] = PercentInfo(Format("Param %d", j));
  outputValues_.SetCount(nOut);

  inputStrings_.SetCount(kInputStringsCount);
  inputStrings_[0] = Objects::CStringInfo("Script File", "Location (path) of the script file", "");
  for (int k = 1; k < kInputStringsCount; ++k)
    inputStrings_[k] = Objects::CStringInfo(Format("Input String %d", k - 1), "", "");

  BuildPrivateOutputInfos();
  BuildOutputStringInfos();
}

void CQuillonFilter::BuildPrivateOutputInfos() {
  const int nIn = data_.inputParams.GetCount();
  const int nOut = data_.outputParams.GetCount();
  const int b = 3 + 4 * nIn + 3 * nOut;
  firstInputLevelIndex_ = b;
  firstOutputLevelIndex_ = b + 2 * meterInputChannels_;
  const int m = b + 2 * (meterInputChannels_ + meterOutputChannels_);
  inStringsCountIndex_ = m;
  outStringsCountIndex_ = m + 1;
  sourceTypeIndex_ = m + 2;
  privateOutputsCount_ = m + 3;
  privateOutputParams_.SetCount(privateOutputsCount_);
  privateValues_.SetCount(privateOutputsCount_);
  auto integer = [](double max, const char* name) {
    return Objects::CParamInfo(Objects::kParamTypeInteger, 0.0, max, 0.0, name, "", "", Formatter("%.0f"));
  };
  auto real = [](double def, const CCharString& name) {
    return Objects::CParamInfo(Objects::kParamTypeReal, -kRangeLimit, kRangeLimit, def, name, "", "",
                               Formatter("%.1f"));
  };
  privateOutputParams_[0] = Objects::CParamInfo(Objects::kParamTypeInteger, 0.0, 3.0, 0.0, "Status", "", "",
                                                new Objects::CEnumToText("Running;Warning;Error;Loading", 0));
  privateOutputParams_[1] = integer(nIn, "In Params Count");
  privateOutputParams_[2] = integer(nOut, "Out Params Count");
  for (int i = 0; i < nIn; ++i) {
    privateOutputParams_[3 + 4 * i] = real(0.0, Format("Input Min %d", i));
    privateOutputParams_[4 + 4 * i] = real(1.0, Format("Input Max %d", i));
    privateOutputParams_[5 + 4 * i] = real(0.0, Format("Input Default %d", i));
    privateOutputParams_[6 + 4 * i] =
        Objects::CParamInfo(Objects::kParamTypeInteger, -1.0, 999999999.0, -1.0, Format("Input Steps %d", i));
  }
  for (int j = 0; j < nOut; ++j) {
    privateOutputParams_[3 + 4 * nIn + 3 * j] = real(0.0, Format("Output Min %d", j));
    privateOutputParams_[4 + 4 * nIn + 3 * j] = real(1.0, Format("Output Max %d", j));
    privateOutputParams_[5 + 4 * nIn + 3 * j] = real(0.0, Format("Output Default %d", j));
  }
  for (int c = 0; c < meterInputChannels_ + meterOutputChannels_; ++c) {
    privateOutputParams_[b + 2 * c] = Objects::CParamInfo(Objects::kParamTypeReal, -60.0, 0.0, -60.0, "Level",
                                                          "dB", "", Formatter("%+.2f"));
    privateOutputParams_[b + 2 * c + 1] = Objects::CParamInfo(Objects::kParamTypeReal, -60.0, 0.0, -60.0,
                                                              "Level Hold", "dB", "", Formatter("%+.2f"));
    privateValues_.SetValue(b + 2 * c, -60.0);
    privateValues_.SetValue(b + 2 * c + 1, -60.0);
  }
  privateOutputParams_[m] = integer(data_.inputStringsNames.GetCount(), "In Strings Count");
  privateOutputParams_[m + 1] = integer(data_.outputStringsNames.GetCount(), "Out Strings Count");
  privateOutputParams_[m + 2] = Objects::CParamInfo(Objects::kParamTypeInteger, 0.0, 1.0, 0.0, "Source Type",
                                                    "", "", new Objects::CEnumToText("text;binary", 0));
}

void CQuillonFilter::BuildOutputStringInfos() {
  const int nIn = data_.inputParams.GetCount();
  const int nOut = data_.outputParams.GetCount();
  const int count = 56 + 4 * nIn + 4 * nOut;
  outputStringValues_.SetCount(count);
  outputStringsDirty_.SetCount(count);
  for (int i = 0; i < count; ++i) outputStringValues_.SetValue(i, "");
  static const char* const kFixed[8][2] = {{"Status", "Last Error Message"},
                                           {nullptr, nullptr},
                                           {"Description", "Script description"},
                                           {"Author", "Script author"},
                                           {"Script File", "Path to script file"},
                                           {"Log File", "Path to log file"},
                                           {"Documentation File", "Path to doc file for the script"},
                                           {"GUI File", "Path to GUI file for the script"}};
  Omber::Audio::DSP::CBaseCoreDSPFilter::outputStrings_.SetCount(count);
  auto& infos = Omber::Audio::DSP::CBaseCoreDSPFilter::outputStrings_;
  for (int i = 0; i < 8; ++i) infos[i] = Objects::CStringInfo(kFixed[i][0], kFixed[i][1], "");
  static const char* const kInputRecord[4] = {"Input Param Name", "Input Param Unit",
                                              "Input Param Enum Values", "Input Param Value Format"};
  static const char* const kOutputRecord[4] = {"Output Param Name", "Output Param Unit",
                                               "Output Param Enum Values", "Output Param Value Format"};
  for (int i = 0; i < nIn; ++i)
    for (int k = 0; k < 4; ++k) infos[8 + 4 * i + k] = Objects::CStringInfo(kInputRecord[k], "", "");
  for (int j = 0; j < nOut; ++j)
    for (int k = 0; k < 4; ++k)
      infos[8 + 4 * nIn + 4 * j + k] = Objects::CStringInfo(kOutputRecord[k], "", "");
  const int names = 8 + 4 * nIn + 4 * nOut;
  for (int s = 0; s < kScriptStringsCount; ++s) {
    infos[names + s] = Objects::CStringInfo("Input String Name", "", "");
    infos[names + 16 + s] = Objects::CStringInfo("Output String Name", "", "");
    infos[names + 32 + s] = Objects::CStringInfo("Output String", "", "");
  }
  firstScriptOutputStringIndex_ = 40 + 4 * nIn + 4 * nOut;
}

void CQuillonFilter::UpdateIOParamsFromScript() {
  const int f = data_.firstScriptParamIndex;
  auto apply = [](Objects::CParamInfo& info, const FilterData::ParamData& d, bool input) {
    if (d.hasRange) {
      info.ResetPositionMapper();
      info.SetMin(d.min);
      info.SetMax(d.max);
      info.SetDefault(d.defaultValue);
      if (input && d.steps != 0 && d.min == std::trunc(d.min) && d.max == std::trunc(d.max) &&
          static_cast<double>(d.steps) == std::trunc(std::fabs(d.max - d.min)) + 1.0)
        info.SetType(d.steps == 2 ? Objects::kParamTypeBoolean : Objects::kParamTypeInteger);
    } else {
      info.SetDefault(d.defaultValue * 100.0);
    }
    info.SetName(d.name);
    info.SetUnit(d.unit);
    if (!d.enumValues.IsEmpty() && QuillonFilter::IsEnumerationMinimum(d.min)) {
      info.SetTextValueBuilder(*new Objects::CEnumToText(d.enumValues, static_cast<int>(d.min)),
                               Omber::Core::kOwned);
    } else if (!d.valueFormat.IsEmpty()) {
      const std::string format = std::string("%") + d.valueFormat.GetChar() + "f";
      info.SetTextValueBuilder(*Formatter(format.c_str()), Omber::Core::kOwned);
    }
  };
  for (int i = 0; i < data_.inputParams.GetCount() && f + i < inputParams_.GetCount(); ++i)
    apply(inputParams_[f + i], data_.inputParams[i], true);
  for (int j = 0; j < data_.outputParams.GetCount() && j < outputParams_.GetCount(); ++j)
    apply(outputParams_[j], data_.outputParams[j], false);
  for (int k = 0; k < data_.inputStringsNames.GetCount() && 1 + k < inputStrings_.GetCount(); ++k)
    if (!data_.inputStringsNames[k].IsEmpty()) inputStrings_[1 + k].SetName(data_.inputStringsNames[k]);
  const int nIn = data_.inputParams.GetCount();
  const int nOut = data_.outputParams.GetCount();
  firstScriptOutputStringIndex_ = 40 + 4 * nIn + 4 * nOut;
  auto& infos = Omber::Audio::DSP::CBaseCoreDSPFilter::outputStrings_;
  for (int k = 0;
       k < data_.outputStringsNames.GetCount() && firstScriptOutputStringIndex_ + k < infos.GetCount(); ++k)
    if (!data_.outputStringsNames[k].IsEmpty())
      infos[firstScriptOutputStringIndex_ + k].SetName(data_.outputStringsNames[k]);
}

const DSP::IFilter::Values<const Omber::Math::IFunction&>& CQuillonFilter::GetOutputCurvesValues() const {
  static const Omber::Containers::TPointersValueVector<Omber::Math::IFunction> none;
  return none;
}

// ---------------------------------------------------------------------------
// Script loading

const char* CQuillonFilter::GetScriptFilePath(const DSP::IConstFilterProperties& properties) {
  const auto& strings = properties.GetStringsValues();
  if (strings.GetCount() == 0) return "";
  const char* text = strings.GetValue(0).Item();
  return text ? text : "";
}

Omber::System::CFileDescriptor CQuillonFilter::OpenAllowedScript(const char* expandedPath,
                                                                 std::string& why) const {
  if (!QuillonFilter::IsInScriptFolders(expandedPath, factoryScriptsPath_, userScriptsPath_)) {
    why = "it lies outside the factory and user scripts folders";
    return Omber::System::CFileDescriptor();
  }
  // The factory scripts are the product's own installed files, which an install or a copy may
  // deploy by hard links; the user's scripts keep to one name.
  Omber::System::CFileConfinement folders;
  folders.AddFolder(factoryScriptsPath_.GetChar(), Omber::System::CFileConfinement::EAccess::kReadOnly,
                    Omber::System::CFileConfinement::ELinks::kAnyLinks);
  folders.AddFolder(userScriptsPath_.GetChar());
  return folders.OpenToRead(expandedPath, why);
}

void CQuillonFilter::InitScriptAndIOParamsCount(const char* path, bool takeCounts) {
  DSP::FilterInitData init;
  init.resetToDefaults = false;
  init.maxBlockSize = 64;
  init.maxDerivatives = 2;
  init.ioConfigIndex = -1;
  init.inputsCount = -1;
  init.outputsCount = -1;
  static_cast<DSP::IFilter&>(*this).Initialize(44100.0, init);
  StartLoad(path, true, false);
  if (takeCounts && backEnd_) {
    if (UsesScriptThread())
      RunScriptCall([this] { DoUpdateIOInfoCountFromScript(); });
    else
      DoUpdateIOInfoCountFromScript();
  }
}

void CQuillonFilter::DoUpdateIOInfoCountFromScript() {
  const int f = data_.firstScriptParamIndex;
  const int inputs = backEnd_->GetInputParamsCount();
  const int outputs = backEnd_->GetOutputParamsCount();
  inputParams_.SetCount(inputs + f);
  outputParams_.SetCount(outputs);
  outputValues_.SetCount(outputs);
  data_.inputParams.SetCount(inputs);
  data_.outputParams.SetCount(outputs);
}

void CQuillonFilter::LaunchScriptLoad(const char* path, bool wait) {
  StartLoad(path, wait, false);
}

void CQuillonFilter::StartLoad(const char* path, bool wait, bool checkPath) {
  // No temporary copy: at the end of a block this runs on the audio thread,
  // and the paths' buffers are reserved at construction. `path` may be one
  // of these strings (the deferred path, or a path the script thread is
  // done with): a string copies its own text safely, and the load's own
  // path is taken from the requested one once the script thread is idle.
  currentScriptPath_.Copy(path);
  requestedScriptPath_.Copy(path);
  requestedCheck_ = checkPath;
  scriptThread_.Wait();
  loadPending_.store(true, std::memory_order_release);
  paramsPushed_ = false;
  answersValid_ = false;
  pendingScriptPath_.Copy(requestedScriptPath_);
  checkPath_ = checkPath;
  scriptThread_.InvokeLater(loadCommand_, Omber::Core::kNotOwned);
  if (wait) scriptThread_.Wait();
}

void CQuillonFilter::RequestLoad(const char* path, bool wait) {
  if (inBlock_) {
    // Never on the audio thread: the load starts once the block is done.
    currentScriptPath_.Copy(path);
    deferredPath_.Copy(path);
    deferredLoad_ = true;
    return;
  }
  StartLoad(path, wait, true);
}

void CQuillonFilter::StartDeferredLoad() {
  if (!deferredLoad_ || loadPending_.load(std::memory_order_acquire)) return;
  deferredLoad_ = false;
  StartLoad(deferredPath_, false, true);
}

void CQuillonFilter::NoteUnusedScriptPath(const char* named, const char* running) {
  if (*named == 0 || noteInFlight_.load(std::memory_order_acquire)) return;
  unusedScriptPath_.Copy(named);
  runningScriptPath_.Copy(running);
  deferredNote_ = true;
  if (!inBlock_) StartDeferredNote();
}

void CQuillonFilter::StartDeferredNote() {
  if (!deferredNote_) return;
  deferredNote_ = false;
  noteInFlight_.store(true, std::memory_order_release);
  scriptThread_.InvokeLater(noteCommand_, Omber::Core::kNotOwned);
}

// Runs on the script thread: a path that names the script the filter runs (through a folder's
// placeholder, say) is no news; another is said once on the diagnostic log, with why it is not
// used and which script runs instead.
void CQuillonFilter::DoSayUnusedScriptPath() {
  const std::string named =
      QuillonFilter::ExpandScriptPath(unusedScriptPath_, factoryScriptsPath_, userScriptsPath_).GetChar();
  const std::string running =
      QuillonFilter::ExpandScriptPath(runningScriptPath_, factoryScriptsPath_, userScriptsPath_).GetChar();
  noteInFlight_.store(false, std::memory_order_release);
  namespace fs = std::filesystem;
  if (fs::path(named).lexically_normal() == fs::path(running).lexically_normal() ||
      named == unusedScriptSaid_)
    return;
  unusedScriptSaid_ = named;
  const char* why = !Omber::System::FileUtils::FileExists(named.c_str()) ? "it does not exist"
                    : !QuillonFilter::IsInScriptFolders(named.c_str(), factoryScriptsPath_, userScriptsPath_)
                        ? "it lies outside the factory and user scripts folders"
                        : "this plug-in runs only its own script";
  Omber::CoreUtilities::LogDiagnostic(IMessageLog::kWarning,
                                      "The script file %s named by the state is not used: %s; the plug-in "
                                      "runs its own script %s",
                                      named.c_str(), why, running.c_str());
}

// Runs on the script thread. The steps: forget the script loaded before (its
// back-end, log and string capacities) so that no half of it survives a
// failed load; refuse a path outside the script folders when it came from a
// stored state; build the back-end that the file's kind asks for and let it
// compile; run its state reset; read the room each output string wants, so
// that the output copies allocate nothing later; then end the load in flight.
namespace {

// A load of a script stopped by its time budget, kept so that a filter that
// loads the same text again (the load that learns the counts, then the
// host's initialisation, possibly in a copy of the filter) says the same
// refusal at once instead of spending the budget a second time. One for the
// process: a budget's refusal is rare, and the loads that repeat one follow
// each other.
struct SBudgetRefusal {
  std::string key;
  std::vector<std::pair<Omber::Core::IMessageLog::EMessageType, std::string>> messages;
};
std::mutex g_budgetRefusalMutex;
SBudgetRefusal g_budgetRefusal;

// The text's identity: its path, its file's device, inode, size and change
// time, and the budget it ran under; empty when the file cannot be read.
std::string LoadKey(const char* path, int descriptor, std::chrono::nanoseconds budget) {
  struct stat status {};
  if ((descriptor >= 0 ? ::fstat(descriptor, &status) : ::stat(path, &status)) != 0) return std::string();
  return std::string(path) + '\n' + std::to_string(status.st_dev) + ':' + std::to_string(status.st_ino) +
         ':' + std::to_string(status.st_size) + ':' + std::to_string(status.st_mtim.tv_sec) + '.' +
         std::to_string(status.st_mtim.tv_nsec) + ':' + std::to_string(status.st_ctim.tv_nsec) + '/' +
         std::to_string(budget.count());
}

// Passes a load's messages on and keeps them, to tell a refusal for the
// time budget ("Script aborted", "Script not run") from others.
class CKeptLog final : public Omber::Core::IMessageLog {
 public:
  explicit CKeptLog(Omber::Core::IMessageLog& next) : next_(next) {}
  void LogMessage(EMessageType type, const char* text, int level) override {
    next_.LogMessage(type, text, level);
    if (keeping_ && messages_.size() < kMaxKept) messages_.emplace_back(type, text != nullptr ? text : "");
  }
  // After the load, messages are only passed on (the processing thread logs here).
  void StopKeeping() { keeping_ = false; }
  bool StoppedByBudget() const {
    for (const auto& [type, text] : messages_)
      if (text.find("Script aborted:") != std::string::npos ||
          text.find("Script not run:") != std::string::npos)
        return true;
    return false;
  }
  decltype(SBudgetRefusal::messages)& Messages() { return messages_; }

 private:
  static constexpr std::size_t kMaxKept = 64;
  Omber::Core::IMessageLog& next_;
  bool keeping_ = true;
  decltype(SBudgetRefusal::messages) messages_;
};

}  // namespace

void CQuillonFilter::_DoLoadScript() {
  outputInfosChanged_ = true;
  outputStringInfosChanged_ = true;
  const CCharString expanded =
      QuillonFilter::ExpandScriptPath(pendingScriptPath_, factoryScriptsPath_, userScriptsPath_);
  if (std::strcmp(expanded.GetChar(), pendingScriptPath_.GetChar()) != 0) pendingScriptPath_.Copy(expanded);
  QuillonFilter::FindCompanionFiles(pendingScriptPath_, docFilePath_, guiFilePath_);
  backEnd_.reset();
  directCalls_.store(false, std::memory_order_release);
  scriptEnabled_.store(false, std::memory_order_release);
  log_.Clear();
  for (int& capacity : scriptStringCapacities_) capacity = kDefaultScriptStringCapacity;

  // Compiling and resetting below may log; the log starts empty for each
  // script, so that the status shown is this script's own.
  const char* path = pendingScriptPath_.GetChar();
  std::string why;
  Omber::System::CFileDescriptor allowed;
  if (checkPath_) allowed = OpenAllowedScript(path, why);
  if (checkPath_ && !allowed.IsOpen()) {
    // A path from a saved state or preset is loaded only from the script
    // folders; the refusal is said on the diagnostic log too, since no
    // script runs to show it.
    const std::string text = std::string("Error: the script file ") + path + " is refused: " + why;
    log_.LogMessage(IMessageLog::kError, text.c_str(), 0);
    Omber::CoreUtilities::LogDiagnostic(IMessageLog::kWarning, "%s", text.c_str());
    log_.LogMessage(IMessageLog::kError, "Error: failed to initialize script", 0);
    loadPending_.store(false, std::memory_order_release);
    return;
  }
  const bool native = QuillonFilter::IsNativeScriptPath(path);
  log_.LogMessage(
      IMessageLog::kInfo,
      (std::string(native ? "Loading native script file: " : "Loading script file: ") + path).c_str(), 0);
  // A native back-end may be called from the audio thread directly; the
  // script engine only from the script thread.
  backEnd_.reset(QuillonFilter::CreateBackEnd(data_, path));
  if (customTimeBudget_)
    if (auto* angelScript = dynamic_cast<QuillonFilter::CASImpl*>(backEnd_.get()))
      angelScript->SetTimeBudget(timeBudget_);
  directCalls_.store(!backEnd_->RequiresSingleThread(), std::memory_order_release);
  // A checked path is read from the descriptor the check opened, never again by its name.
  std::optional<Omber::System::COpenedFileName> opened;
  if (allowed.IsOpen()) opened.emplace(path, allowed.Get());
  auto* angelScript = dynamic_cast<QuillonFilter::CASImpl*>(backEnd_.get());
  const std::string key = angelScript != nullptr
                              ? LoadKey(path, allowed.IsOpen() ? allowed.Get() : -1,
                                        customTimeBudget_ ? timeBudget_ : std::chrono::nanoseconds(0))
                              : std::string();
  bool refusedBefore = false;
  if (!key.empty()) {
    std::lock_guard<std::mutex> lock(g_budgetRefusalMutex);
    if (g_budgetRefusal.key == key) {
      refusedBefore = true;
      for (const auto& [type, text] : g_budgetRefusal.messages) log_.LogMessage(type, text.c_str(), 0);
    }
  }
  bool enabled = false;
  if (refusedBefore) {
    angelScript->InitializeRefused(path, &log_);
  } else if (angelScript != nullptr) {
    auto kept = std::make_unique<CKeptLog>(log_);
    CKeptLog& load = *kept;
    loadLog_ = std::move(kept);
    enabled = backEnd_->Initialize(path, &load);
    load.StopKeeping();
    if (!key.empty() && !enabled && load.StoppedByBudget()) {
      std::lock_guard<std::mutex> lock(g_budgetRefusalMutex);
      g_budgetRefusal.key = key;
      g_budgetRefusal.messages = std::move(load.Messages());
    }
  } else {
    enabled = backEnd_->Initialize(path, &log_);
  }
  opened.reset();
  if (!enabled) {
    log_.LogMessage(IMessageLog::kError, "Error: failed to initialize script", 0);
  } else {
    log_.LogMessage(IMessageLog::kInfo,
                    log_.HasMessages(IMessageLog::kWarning) ? "Script successfully loaded with warnings"
                                                            : "Script successfully loaded",
                    0);
    enabled = backEnd_->DoResetState() && enabled;
  }
  scriptEnabled_.store(enabled, std::memory_order_release);
  if (backEnd_->HasOutputStrings() && firstScriptOutputStringIndex_ >= 0) {
    const int count = std::min(backEnd_->GetOutputStringsCount(), kScriptStringsCount);
    for (int k = 0; k < count; ++k) {
      int length = 0;
      scriptStringCapacities_[k] =
          backEnd_->GetOutputStringMaxLength(k, length) && length > 0 ? length : kDefaultScriptStringCapacity;
    }
  }
  loadPending_.store(false, std::memory_order_release);
}

void CQuillonFilter::CleanupScriptEngine() {
  auto cleanup = [this] { DoCleanupScriptEngine(); };
  CCallCommand<decltype(cleanup)> command(cleanup);
  scriptThread_.InvokeAndWait(command, Omber::Core::kNotOwned);
}

void CQuillonFilter::DoCleanupScriptEngine() {
  backEnd_.reset();
  directCalls_.store(false, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// Calls into the back-end

bool CQuillonFilter::UsesScriptThread() const {
  return !directCalls_.load(std::memory_order_acquire) && !scriptThread_.IsCurrentThread();
}

template <class F>
void CQuillonFilter::RunScriptCall(F&& call) {
  if (UsesScriptThread()) {
    CCallCommand<std::remove_reference_t<F>> command(call);
    scriptThread_.InvokeAndWait(command, Omber::Core::kNotOwned);
  } else {
    call();
  }
}

void CQuillonFilter::PushInputs() {
  RunScriptCall([this] { AndEnabled(backEnd_->DoPushInputPropertiesToScript()); });
}

// ---------------------------------------------------------------------------
// Input properties

// Called with the host's values at the start and the end of a block (and off
// the audio thread between blocks). First the filter's own inputs: the
// reload switch and a new script path start a load, the script's parameter
// values are kept raw (they are mapped once a script has declared their
// ranges), the input strings are pointed at, and the meters follow their
// switch. Then, unless a load is in flight (the script's declarations belong
// to it), the values are mapped and pushed into the script, but only when
// parameters, strings or transport changed, so that an unchanged block costs
// no call into the script.
void CQuillonFilter::SetInputProperties(const DSP::IConstFilterProperties& properties) {
  const int f = data_.firstScriptParamIndex;
  const int nIn = data_.inputParams.GetCount();
  const bool paramsDirty = AnyDirty(properties.GetDirtyStates(DSP::FilterProperties::kParams));
  const bool stringsDirty = AnyDirty(properties.GetDirtyStates(DSP::FilterProperties::kStrings));
  if (!inBlock_) answersValid_ = false;
  if (DSP::FilterPropertiesUtils::HasAnyDirty(properties)) {
    const auto& values = properties.GetParamsValues();
    bool reload = false;
    if (f > 0 && values.GetCount() > 0) {
      const bool state = values.GetValue(0) + 0.5 > 0.5;
      if (state != reloadState_) {
        reloadState_ = state;
        reload = true;
      }
    }
    const auto& stringFlags = properties.GetDirtyStates(DSP::FilterProperties::kStrings);
    const bool scriptFileDirty = stringFlags.GetCount() > 0 && stringFlags.Item(0).IsDirty();
    if (scriptFileDirty || currentScriptPath_.IsEmpty())
      if (std::strcmp(currentScriptPath_.GetChar(), GetScriptFilePath(properties)) != 0) reload = true;
    // A filter fixed to its own script ignores the path the properties name (a restored state's):
    // that it is not used is said.
    if (scriptFileDirty) {
      const char* named = CQuillonFilter::GetScriptFilePath(properties);
      const char* running = GetScriptFilePath(properties);
      if (std::strcmp(named, running) != 0) NoteUnusedScriptPath(named, running);
    }
    for (int i = 0; i < nIn && i < rawValues_.GetCount() && f + i < values.GetCount(); ++i)
      rawValues_[i] = values.GetValue(f + i);
    if (stringsDirty) {
      const auto& strings = properties.GetStringsValues();
      for (int k = 0; k < data_.inputStrings.GetCount() && k < strings.GetCount() - 1; ++k)
        data_.inputStrings[k] = &strings.GetValue(k + 1);
    }
    if (reload) {
      const char* path = GetScriptFilePath(properties);
      if (*path != 0) {
        RequestLoad(path, syncFirstLoad_);
      } else {
        currentScriptPath_.Copy(path);
      }
    }
    const bool wasEnabled = metersEnabled_;
    metersEnabled_ = enableMeters_ && (f < 2 || (values.GetCount() > 1 && values.GetValue(1) > 0.5));
    if (wasEnabled && !metersEnabled_ && inputMeter_ && outputMeter_) {
      inputMeter_->ResetState();
      outputMeter_->ResetState();
    }
  }
  if (!loadPending_.load(std::memory_order_acquire)) {
    const bool transportChanged = data_.transportCache.Update(hostTransport_);
    if (stringsDirty || paramsDirty || transportChanged) {
      if (paramsDirty)
        for (int i = 0; i < nIn && i < rawValues_.GetCount(); ++i)
          changeValues_[0][i] = QuillonFilter::MapInputValue(data_, i, rawValues_[i]);
      if (backEnd_) PushInputs();
    }
  }
  DoInitScriptParamsIfRequired();
  syncFirstLoad_ = false;
}

void CQuillonFilter::MapToInternals(const Omber::Containers::IConstValueVector<double>& values, int table) {
  const int f = data_.firstScriptParamIndex;
  constexpr double kPercent = static_cast<double>(0.01f);
  for (int i = 0; i < data_.inputParams.GetCount() && f + i < values.GetCount(); ++i) {
    const double v = values.GetValue(f + i);
    const FilterData::ParamData& d = data_.inputParams[i];
    if (table == 0)
      changeValues_[0][i] = QuillonFilter::MapInputValue(data_, i, v);
    else if (data_.useCustomParameters && d.hasRange)
      changeValues_[table][i] = v;
    else
      changeValues_[table][i] = (d.max - d.min) * (v * kPercent);
  }
}

bool CQuillonFilter::DoInitScriptParamsIfRequired() {
  if (paramsPushed_) return true;
  if (loadPending_.load(std::memory_order_acquire) || !scriptEnabled_.load(std::memory_order_acquire) ||
      !backEnd_)
    return false;
  for (int i = 0; i < data_.inputParams.GetCount() && i < rawValues_.GetCount(); ++i)
    changeValues_[0][i] = QuillonFilter::MapInputValue(data_, i, rawValues_[i]);
  data_.transportCache.Update(hostTransport_);
  PushInputs();
  paramsPushed_ = true;
  return true;
}

// ---------------------------------------------------------------------------
// Initialisation, reset, I/O configurations

const DSP::IProcessInfo& CQuillonFilter::GetProcessInfo() const {
  if (processInfo_) return *processInfo_;
  return DefaultProcessInfo();
}

// Sizes everything a block uses for the host's channels and block size, so
// that blocks allocate nothing: the script's audio description, the pointer
// tables of the per-sample path and the two meters. An unchanged
// configuration keeps everything (and the loaded script). A changed one makes
// the script see the new rate, block size and channels by loading it again.
void CQuillonFilter::_OnInit(const DSP::FilterInitData& init) {
  const DSP::IIOConfiguration& configuration = GetCurrentIOConfiguration();
  const int inputs = init.inputsCount >= 0 ? init.inputsCount : configuration.GetInputsInfo().GetCount();
  const int outputs = init.outputsCount >= 0 ? init.outputsCount : configuration.GetOutputsInfo().GetCount();
  const int m = std::min(inputs, outputs);
  // The filter data is the script's: wait for a load in flight.
  scriptThread_.Wait();
  answersValid_ = false;
  if (data_.audioInputsCount == static_cast<std::uint32_t>(m) &&
      data_.audioOutputsCount == static_cast<std::uint32_t>(m) &&
      data_.auxAudioInputsCount == static_cast<std::uint32_t>(inputs - m) &&
      data_.auxAudioOutputsCount == static_cast<std::uint32_t>(outputs - m) &&
      init.maxBlockSize == data_.maxBlockSize && !(sampleRate_ < data_.sampleRate) &&
      !(sampleRate_ > data_.sampleRate) && inputMeter_ && outputMeter_)
    return;
  data_.audioInputsCount = static_cast<std::uint32_t>(m);
  data_.audioOutputsCount = static_cast<std::uint32_t>(m);
  data_.auxAudioInputsCount = static_cast<std::uint32_t>(inputs - m);
  data_.auxAudioOutputsCount = static_cast<std::uint32_t>(outputs - m);
  data_.sampleRate = sampleRate_;
  data_.maxBlockSize = init.maxBlockSize;
  data_.blockCapacity = std::max(init.maxBlockSize, 0);
  inputPointers_.SetCount(inputs);
  inputSteps_.SetCount(inputs);
  inputPositions_.SetCount(inputs);
  outputPointers_.SetCount(outputs);
  outputSteps_.SetCount(outputs);
  outputPositions_.SetCount(outputs);

  auto meter = [](std::unique_ptr<DSP::Filters::CPeakMeter>& current, int channels) {
    if (current && current->GetCurrentIOConfiguration().GetInputsInfo().GetCount() == channels) return;
    DSP::Filters::CPeakMeter::Create create;
    create.channelsCount = channels;
    create.floorDb = -60.0;
    create.maxDb = 0.0;
    create.peakMaxMaxDb = 0.0;
    create.privateOutputs = false;
    create.onlyWhenConnected = true;
    current = std::make_unique<DSP::Filters::CPeakMeter>(create);
  };
  meter(inputMeter_, inputs);
  meter(outputMeter_, outputs);
  DSP::FilterInitData meterInit = init;
  meterInit.resetToDefaults = true;
  meterInit.ioConfigIndex = -1;
  meterInit.outputsCount = 0;
  meterInit.inputsCount = init.inputsCount;
  inputMeter_->Initialize(sampleRate_, meterInit);
  meterInit.inputsCount = outputs;
  outputMeter_->Initialize(sampleRate_, meterInit);

  currentScriptPath_.Empty();
  paramsPushed_ = false;
  // The script sees the new rate, block size and channels before its next
  // block: the script asked for last is loaded again now.
  if (!requestedScriptPath_.IsEmpty() && !inBlock_) {
    const CCharString path(requestedScriptPath_);
    StartLoad(path, true, requestedCheck_);
  }
}

void CQuillonFilter::_OnResetState() {
  answersValid_ = false;
  if (DoInitScriptParamsIfRequired() && backEnd_ && backEnd_->HasResetScript())
    RunScriptCall([this] { AndEnabled(backEnd_->DoResetState()); });
}

// ---------------------------------------------------------------------------
// Tail, latency, silence

int CQuillonFilter::AskTailSize() {
  int tail = 0;
  if (DoInitScriptParamsIfRequired() && backEnd_ && backEnd_->HasGetTailSizeScript()) {
    RunScriptCall([this, &tail] {
      tail = 0;
      AndEnabled(backEnd_->DoGetTailSize(tail));
    });
    if (tail == -1) return -1;
  }
  return tail;
}

int CQuillonFilter::AskLatency() {
  int latency = 0;
  if (DoInitScriptParamsIfRequired() && backEnd_ && backEnd_->HasGetLatencyScript())
    RunScriptCall([this, &latency] {
      latency = 0;
      AndEnabled(backEnd_->DoGetLatency(latency));
    });
  return latency;
}

bool CQuillonFilter::AskWantSilence() {
  if (loadPending_.load(std::memory_order_acquire) || !backEnd_) return false;
  const bool answer = backEnd_->HasProcessBlockScript() || !backEnd_->HasProcessSampleScript();
  if (DoInitScriptParamsIfRequired() && backEnd_ && answer && backEnd_->HasWantMIDIScript()) {
    bool scriptAnswer = false;
    RunScriptCall([this, &scriptAnswer] {
      scriptAnswer = false;
      if (!backEnd_->DoWantMIDI(scriptAnswer)) scriptAnswer = false;
    });
    return scriptAnswer;
  }
  return answer;
}

int CQuillonFilter::GetTailSize() const {
  auto& self = const_cast<CQuillonFilter&>(*this);
  const bool cached = answersValid_ && !loadPending_.load(std::memory_order_acquire);
  const int tail = cached ? cachedTail_ : self.AskTailSize();
  if (tail == -1) return -1;
  if (metersEnabled_ && outputMeter_) return tail + outputMeter_->GetTailSize();
  return tail;
}

int CQuillonFilter::GetLatency() const {
  auto& self = const_cast<CQuillonFilter&>(*this);
  if (answersValid_ && !loadPending_.load(std::memory_order_acquire)) return cachedLatency_;
  return self.AskLatency();
}

bool CQuillonFilter::WantSilence() const {
  auto& self = const_cast<CQuillonFilter&>(*this);
  if (answersValid_ && !loadPending_.load(std::memory_order_acquire)) return cachedWantSilence_;
  return self.AskWantSilence();
}

// ---------------------------------------------------------------------------
// Blocks

int CQuillonFilter::DerivativeOrders(const DSP::FilterProcessData& data) const {
  if (data.propertiesVariations == nullptr) return 0;
  return std::min(data.propertiesVariations->GetDerivatives(DSP::FilterProperties::kParams).GetCount(), 2);
}

void CQuillonFilter::ProcessImpl(const DSP::FilterProcessData& data) {
  inBlock_ = true;
  if (!loadPending_.load(std::memory_order_acquire) && backEnd_ && UsesScriptThread()) {
    // One hand-off for the whole block. At a host's pace the next block
    // comes one block's duration later: the script thread is awake for it.
    if (data.samplesCount > 0 && sampleRate_ > 0.0)
      scriptThread_.ExpectNextHandOffIn(static_cast<std::int64_t>(1e9 * data.samplesCount / sampleRate_));
    auto block = [this, &data] { DoBlock(data); };
    CCallCommand<decltype(block)> command(block);
    scriptThread_.InvokeAndWait(command, Omber::Core::kNotOwned);
  } else {
    DoBlock(data);
  }
  inBlock_ = false;
  StartDeferredLoad();
  StartDeferredNote();
}

// One block on the thread that runs the script. The order matters: the input
// meter sees the audio before the script may overwrite it in place; the
// block's start values and their derivatives reach the script before it
// runs; a script not (yet) able to run passes the audio through; the output
// meter reads the outputs; the block's end values are pushed last, so that
// the next block starts from them. The answers that the host asks for
// between blocks (tail, latency, silence) are read while the script thread is
// here anyway, so that the host never waits for that thread.
void CQuillonFilter::DoBlock(const DSP::FilterProcessData& data) {
  DSP::FilterProcessData copy = data;
  copy.propertiesVariations = nullptr;
  copy.midiOutput = nullptr;
  if (metersEnabled_ && inputMeter_) inputMeter_->Process(copy);
  // The block state is written only where it changes: the calling thread
  // reads the answers below between blocks, and a line that neither thread
  // writes stays in both processors' caches.
  if (hostTransport_ != data.transportInfo) hostTransport_ = data.transportInfo;
  const int orders = DerivativeOrders(data);
  if (data.propertiesVariations != nullptr) {
    SetInputProperties(data.propertiesVariations->GetBeginValues());
    const auto& derivatives = data.propertiesVariations->GetDerivatives(DSP::FilterProperties::kParams);
    // The declarations belong to a load in flight until it has finished.
    if (!loadPending_.load(std::memory_order_acquire))
      for (int i = 0; i < orders; ++i) MapToInternals(derivatives.Item(i), i + 1);
  }
  const bool transportChanged = data_.transportCache.Update(hostTransport_);
  if (transportChanged_ != transportChanged) transportChanged_ = transportChanged;
  if (DoInitScriptParamsIfRequired() && scriptEnabled_.load(std::memory_order_acquire) && backEnd_) {
    DoProcessImpl(data);
  } else {
    PassThrough(data, false);
  }
  if (metersEnabled_ && outputMeter_) {
    DSP::FilterProcessData outputs = copy;
    outputs.inputs = data.outputs;
    outputMeter_->Process(outputs);
  }
  if (data.propertiesVariations != nullptr) SetInputProperties(data.propertiesVariations->GetEndValues());
  // The answers the host asks for between blocks, while the script thread
  // is here anyway.
  // A script without the callbacks behind them answers constants: once
  // cached they stay until the cache is dropped (a load, a reset, new input
  // properties between blocks).
  if (!loadPending_.load(std::memory_order_acquire) && backEnd_ && !deferredLoad_) {
    if (!answersValid_ || answersVary_) {
      auto keep = [](auto& cached, auto answer) {
        if (cached != answer) cached = answer;
      };
      keep(cachedTail_, AskTailSize());
      keep(cachedLatency_, AskLatency());
      keep(cachedWantSilence_, AskWantSilence());
      keep(answersVary_, backEnd_->HasGetTailSizeScript() || backEnd_->HasGetLatencyScript() ||
                             backEnd_->HasWantMIDIScript());
      keep(answersValid_, true);
    }
  } else {
    answersValid_ = false;
  }
  if (hostTransport_ != nullptr) hostTransport_ = nullptr;
}

void CQuillonFilter::PassThrough(const DSP::FilterProcessData& data, bool zeroExtra) {
  if (data.inputs != nullptr && data.outputs != nullptr) {
    if (zeroExtra)
      DSP::AudioStreamsServices::CopyOrEmptyStreams(*data.inputs, *data.outputs, data.samplesCount);
    else
      DSP::AudioStreamsServices::CopyStreams(*data.inputs, *data.outputs, data.samplesCount);
  }
  if (data.midiInput != nullptr && data.midiOutput != nullptr) data.midiOutput->WriteEvents(*data.midiInput);
}

void CQuillonFilter::DoProcessImpl(const DSP::FilterProcessData& data) {
  const int orders = DerivativeOrders(data);
  // A disabled script passes the input through from its first block on, the
  // block in which it failed included: never a block of silence or of half
  // processed audio.
  if (!scriptEnabled_.load(std::memory_order_acquire)) {
    PassThrough(data, true);
    return;
  }
  if (transportChanged_ && backEnd_) {
    if (backEnd_->HasUpdateInputParamsBlockScript()) AndEnabled(backEnd_->DoUpdateInputParamsForBlock());
  }
  if (transportChanged_) transportChanged_ = false;
  if (backEnd_ && backEnd_->HasProcessSampleScript() && data.inputs != nullptr && data.outputs != nullptr) {
    DoProcessEachSample(*data.inputs, *data.outputs, data.samplesCount, orders);
  } else if (backEnd_ && backEnd_->HasProcessBlockScript()) {
    AndEnabled(backEnd_->DoProcessBlock(data));
  } else {
    PassThrough(data, true);
  }
  if (!scriptEnabled_.load(std::memory_order_acquire)) {
    if (data.inputs != nullptr && data.outputs != nullptr)
      DSP::AudioStreamsServices::CopyOrEmptyStreams(*data.inputs, *data.outputs, data.samplesCount);
    log_.LogMessage(IMessageLog::kError, "Error: processing script failed", 0);
  }
}

// The per-sample path: the channel pointers, steps and positions are laid out
// once per block in tables sized at initialisation. Without derivatives the
// back-end runs the whole block in one call; with them, every frame first
// adds each derivative order into the one below (the ramps of the
// parameters), then lets the script recompute what depends on them.
void CQuillonFilter::DoProcessEachSample(const Omber::Containers::IVector<DSP::IAudioStream>& inputs,
                                         Omber::Containers::IVector<DSP::IAudioStream>& outputs,
                                         int samplesCount, int derivativeOrders) {
  AndEnabled(backEnd_->DoCacheInputParamsCount());
  const int values = data_.inputParamsCount;
  const int inputCount = std::min(inputPointers_.GetCount(), inputs.GetCount());
  const int outputCount = std::min(outputPointers_.GetCount(), outputs.GetCount());
  for (int c = 0; c < inputCount; ++c) {
    inputPointers_[c] = inputs.Item(c).GetSamples();
    inputSteps_[c] = inputs.Item(c).GetIncrement();
    inputPositions_[c] = 0;
  }
  for (int c = 0; c < outputCount; ++c) {
    outputPointers_[c] = outputs.Item(c).GetSamples();
    outputSteps_[c] = outputs.Item(c).GetIncrement();
    outputPositions_[c] = 0;
  }
  ProcessSampleData frame;
  frame.inputs = inputPointers_.GetData();
  frame.inputsCount = inputCount;
  frame.inputSteps = inputSteps_.GetData();
  frame.inputPositions = inputPositions_.GetData();
  frame.outputs = outputPointers_.GetData();
  frame.outputsCount = outputCount;
  frame.outputSteps = outputSteps_.GetData();
  frame.outputPositions = outputPositions_.GetData();
  AndEnabled(backEnd_->DoPrepareProcessSample());
  if (!scriptEnabled_.load(std::memory_order_acquire) || samplesCount <= 0) return;
  if (derivativeOrders == 0) {
    AndEnabled(backEnd_->DoProcessSamples(frame, samplesCount));
    return;
  }
  bool ok = true;
  for (int n = 0; n < samplesCount; ++n) {
    backEnd_->DoProcessSample(frame);
    for (int c = 0; c < frame.inputsCount; ++c) frame.inputPositions[c] += frame.inputSteps[c];
    for (int c = 0; c < frame.outputsCount; ++c) frame.outputPositions[c] += frame.outputSteps[c];
    for (int k = derivativeOrders; k >= 1; --k) {
      double* lower = changeValues_[k - 1].GetData();
      const double* higher = changeValues_[k].GetData();
      for (int j = 0; j < values; ++j) lower[j] += higher[j];
    }
    ok = backEnd_->DoComputeParams() && ok;
  }
  AndEnabled(ok);
}

// ---------------------------------------------------------------------------
// Output data

void CQuillonFilter::ComputeOutputData() {
  if (loadPending_.load(std::memory_order_acquire)) {
    privateValues_.SetValue(0, 3.0);
  } else {
    if ((backEnd_ && (backEnd_->HasComputeOutputDataScript() || backEnd_->HasOutputParams())) ||
        outputInfosChanged_)
      RunScriptCall([this] { DoComputeOutputData(); });
    if (!scriptEnabled_.load(std::memory_order_acquire))
      privateValues_.SetValue(0, 2.0);
    else
      privateValues_.SetValue(0, log_.HasMessages(IMessageLog::kWarning) ? 1.0 : 0.0);
    privateValues_.SetValue(sourceTypeIndex_, static_cast<double>(data_.scriptSourceType));
  }
  if (inputMeter_ && outputMeter_) {
    auto copyLevels = [this](DSP::Filters::CPeakMeter& meter, int first, int channels) {
      meter.ComputeOutputData();
      const auto& values = meter.GetOutputParamsValues();
      const int measured = meter.GetCurrentIOConfiguration().GetInputsInfo().GetCount();
      for (int c = 0; c < channels; ++c) {
        const bool has = c < measured;
        privateValues_.SetValue(first + 2 * c, has ? values.GetValue(4 * c) : -60.0);
        privateValues_.SetValue(first + 2 * c + 1, has ? values.GetValue(4 * c + 1) : -60.0);
      }
    };
    copyLevels(*inputMeter_, firstInputLevelIndex_, meterInputChannels_);
    copyLevels(*outputMeter_, firstOutputLevelIndex_, meterOutputChannels_);
  }
}

// On the script thread: the script's own output computation first; after a
// load, the descriptions of its parameters are published once (ranges,
// defaults, steps) in the private outputs; then each output parameter is
// mapped from the script's range into the published one and clamped, and
// the outputs a script does not have read 0.
void CQuillonFilter::DoComputeOutputData() {
  if (backEnd_ && backEnd_->HasComputeOutputDataScript() && paramsPushed_)
    AndEnabled(backEnd_->DoComputeOutputData());
  const int nIn = data_.inputParams.GetCount();
  const int nOut = data_.outputParams.GetCount();
  if (outputInfosChanged_) {
    outputInfosChanged_ = false;
    for (int j = 0; j < outputValues_.GetCount(); ++j) outputValues_.SetValue(j, 0.0);
    privateValues_.SetValue(1, backEnd_ ? backEnd_->GetInputParamsCount() : 0.0);
    privateValues_.SetValue(2, backEnd_ ? backEnd_->GetOutputParamsCount() : 0.0);
    privateValues_.SetValue(inStringsCountIndex_, backEnd_ ? backEnd_->GetInputStringsCount() : 0.0);
    privateValues_.SetValue(outStringsCountIndex_, backEnd_ ? backEnd_->GetOutputStringsCount() : 0.0);
    for (int i = 0; i < nIn; ++i) {
      const FilterData::ParamData& d = data_.inputParams[i];
      privateValues_.SetValue(3 + 4 * i, d.hasRange ? d.min : 0.0);
      privateValues_.SetValue(4 + 4 * i, d.hasRange ? d.max : 100.0);
      privateValues_.SetValue(5 + 4 * i, d.hasRange ? d.defaultValue : d.defaultValue * 100.0);
      privateValues_.SetValue(6 + 4 * i, d.steps == 0 ? 101.0 : d.steps);
    }
    for (int j = 0; j < nOut; ++j) {
      const FilterData::ParamData& d = data_.outputParams[j];
      privateValues_.SetValue(3 + 4 * nIn + 3 * j, d.hasRange ? d.min : 0.0);
      privateValues_.SetValue(4 + 4 * nIn + 3 * j, d.hasRange ? d.max : 100.0);
      privateValues_.SetValue(5 + 4 * nIn + 3 * j, d.hasRange ? d.defaultValue : d.defaultValue * 100.0);
    }
  }
  int n = 0;
  if (backEnd_ && backEnd_->HasOutputParams()) {
    n = std::min({backEnd_->GetOutputParamsCount(), nOut, outputValues_.GetCount()});
    for (int j = 0; j < n; ++j) {
      double v = 0.0;
      if (!backEnd_->GetOutputParamValue(j, v)) continue;
      const double lo = outputParams_[j].GetMin();
      const double hi = outputParams_[j].GetMax();
      if (lo == hi) continue;
      const FilterData::ParamData& d = data_.outputParams[j];
      const double slope = (d.max - d.min) / (hi - lo);
      const double t = slope == 0.0 ? 0.0 : (v - d.min) / slope;
      outputValues_.SetValue(j, std::clamp(lo + t, std::min(lo, hi), std::max(lo, hi)));
    }
  }
  for (int j = n; j < outputValues_.GetCount(); ++j) outputValues_.SetValue(j, 0.0);
}

// The published strings change only where the text differs, and each change
// marks its dirty flag, so that the instance refers only to what changed.
// After a load, the script's names and descriptions are published once and
// its output strings get the room it asked for; then the script's own output
// strings are copied (a text longer than its room allocates, which the log
// warns about, since this runs after an audio block).
void CQuillonFilter::CopyOutputData() {
  auto update = [this](int index, const char* text) {
    if (index < 0 || index >= outputStringValues_.GetCount()) return;
    if (std::strcmp(outputStringValues_.GetValue(index), text ? text : "") == 0) return;
    outputStringValues_.SetValue(index, text ? text : "");
    outputStringsDirty_[index].SetDirty();
  };
  if (loadPending_.load(std::memory_order_acquire)) {
    update(0, kLoadingText);
    return;
  }
  char last[QuillonFilter::CScriptLog::kTextCapacity];
  if (log_.ReadLastMessage(last)) update(0, last);
  const int nIn = data_.inputParams.GetCount();
  const int nOut = data_.outputParams.GetCount();
  if (outputStringInfosChanged_) {
    outputStringInfosChanged_ = false;
    update(1, data_.name);
    update(2, data_.description);
    update(3, data_.author);
    update(4, pendingScriptPath_);
    update(6, docFilePath_);
    update(7, guiFilePath_);
    for (int i = 0; i < nIn; ++i) {
      const FilterData::ParamData& d = data_.inputParams[i];
      update(8 + 4 * i, d.name);
      update(9 + 4 * i, d.unit);
      update(10 + 4 * i, d.enumValues);
      update(11 + 4 * i, d.valueFormat);
    }
    for (int j = 0; j < nOut; ++j) {
      const FilterData::ParamData& d = data_.outputParams[j];
      update(8 + 4 * nIn + 4 * j, d.name);
      update(9 + 4 * nIn + 4 * j, d.unit);
      update(10 + 4 * nIn + 4 * j, d.enumValues);
      update(11 + 4 * nIn + 4 * j, d.valueFormat);
    }
    const int names = 8 + 4 * nIn + 4 * nOut;
    for (int s = 0; s < kScriptStringsCount; ++s) {
      update(names + s, s < data_.inputStringsNames.GetCount() ? data_.inputStringsNames[s].GetChar() : "");
      update(names + 16 + s,
             s < data_.outputStringsNames.GetCount() ? data_.outputStringsNames[s].GetChar() : "");
      // The new script's strings start empty with the room it asked for.
      const int index = firstScriptOutputStringIndex_ + s;
      if (index < outputStringValues_.GetCount()) {
        update(index, "");
        CCharString& text = outputStringValues_.Item(index);
        if (text.GetCapacity() < scriptStringCapacities_[s]) text.SetLength(scriptStringCapacities_[s]);
      }
    }
  }
  if (backEnd_ && backEnd_->HasOutputStrings()) {
    const int n = std::min(backEnd_->GetOutputStringsCount(), kScriptStringsCount);
    for (int s = 0; s < n; ++s) {
      const char* text = nullptr;
      const int index = firstScriptOutputStringIndex_ + s;
      if (index >= outputStringValues_.GetCount() || !backEnd_->GetOutputStringValue(s, text)) continue;
      if (std::strcmp(outputStringValues_.GetValue(index), text ? text : "") == 0) continue;
      CCharString& value = outputStringValues_.Item(index);
      const int capacity = value.GetCapacity();
      value.Copy(text ? text : "");
      if (value.GetLength() > capacity) {
        char warning[200];
        std::snprintf(
            warning, sizeof(warning),
            "Warning: output string #%d larger than max length. Increase outputStringsMaxLengths[%d] "
            "to avoid allocations in the DSP",
            s, s);
        log_.LogMessage(IMessageLog::kWarning, warning, 0);
      }
      outputStringsDirty_[index].SetDirty();
    }
  }
}

}  // namespace PluginsFilters
