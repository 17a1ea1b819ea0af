/*
 * Fixes the scripted filter to one project. The constructor turns the project into the base
 * class's creation record, then stores the script path and its own copy of the project. From then
 * on GetScriptFilePath answers from the stored path, whatever the properties say. Clone goes
 * through the copy constructor, which takes path and project from the source player instead of
 * looking for the script file again.
 */
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Plugins/Player/QuillonPlayer.h>

namespace PluginsFilters {
namespace {

QuillonFilter::Create CreateRecord(const CQlnPlayerProject& project) {
  QuillonFilter::Create create;
  const auto& package = project.GetMetadata().GetPackageInfo();
  const auto& config = project.GetConfig();
  create.manufacturerName = package.GetManufacturerName();
  create.productName = package.GetPackageName();
  create.useCustomParameters = config.GetUseCustomParameters();
  create.hideUnusedParameters = config.GetHideUnusedParameters();
  create.enableMeters = config.GetEnableMeters();
  create.scriptFile = project.GenerateDSPFileName();
  create.factoryScriptsPath = project.GenerateDSPFactoryScriptsPath();
  // Points into the caller's project instead of copying, so the record must not outlive that
  // project.
  create.processInfo = &config.GetAudioConfig();
  return create;
}

}  // namespace

// The base class is built before project_ and scriptFilePath_ exist, so the record and channel
// counts are taken from the argument, not from the members.
CQuillonPlayer::CQuillonPlayer(const CQlnPlayerProject& project)
    : CQuillonFilter(CreateRecord(project), project.GetConfig().GetAudioConfig().GetInputsInfo().GetCount(),
                     project.GetConfig().GetAudioConfig().GetOutputsInfo().GetCount()),
      scriptFilePath_(project.GenerateDSPFilePath()),
      project_(project) {}

CQuillonPlayer::CQuillonPlayer(const CQuillonPlayer& other)
    : CQuillonFilter(other), scriptFilePath_(other.scriptFilePath_), project_(other.project_) {}

CQuillonPlayer::~CQuillonPlayer() {
  // No script call may run while the player's own members go away.
  CleanupScriptEngine();
}

Omber::Audio::DSP::IFilter* CQuillonPlayer::Clone() const {
  return new CQuillonPlayer(*this);
}

const Omber::Audio::DSP::IConstFilterProductInfo& CQuillonPlayer::GetFXInfo() const {
  static const Omber::Audio::DSP::CFilterProductInfo info(
      "Velmora Audio", "Velmora's Quillon Player", "1.0", "Copyright Velmora Audio",
      "Scripting DSP Filter Player", Omber::Audio::DSP::FilterCategory::kUndefined, "");
  return info;
}

const char* CQuillonPlayer::GetScriptFilePath(const Omber::Audio::DSP::IConstFilterProperties&) {
  // The buffer belongs to this player and is set only by its constructors, so the pointer is good
  // for the player's lifetime.
  return scriptFilePath_.GetChar();
}

int CQuillonPlayer::GetPublishedScriptInputParamsCount() const {
  return GetFilterData().inputParams.GetCount();
}

int CQuillonPlayer::GetPublishedScriptOutputParamsCount() const {
  return GetFilterData().outputParams.GetCount();
}

int CQuillonPlayer::GetPublishedScriptInputStringsCount() const {
  return GetFilterData().inputStringsNames.GetCount();
}

int CQuillonPlayer::GetPublishedScriptOutputStringsCount() const {
  return GetFilterData().outputStringsNames.GetCount();
}

}  // namespace PluginsFilters
