#include <Omber/Audio/PluginGUI/AudioPluginSkinGUI.h>
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>
#include <Plugins/Player/QlnPlayerProject.h>
#include <Plugins/Player/QuillonPlayer.h>
#include <Plugins/PluginFactory/PlayerEditor.h>
#include <Plugins/PluginFactory/PluginFactory.h>

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

namespace OmberExt::PluginFactory {
namespace {

// The module's project and what the start-up found. Built on first use, which
// the start-up below makes the module's load.
struct CModuleState {
  PluginsFilters::CQlnPlayerProject project;
  bool dataOk = false;
  bool hasSkin = false;
  // What the last player built for an instance took from its script, and
  // the script's text then: an editor for the same text reuses the counts
  // instead of loading the script in a player of its own.
  std::mutex countsMutex;
  std::optional<PublishedScriptCounts> counts;
  std::string countsScript;
};

CModuleState& State() {
  static CModuleState state;
  return state;
}

// The text of the project's script, or nothing when it does not read or is
// longer than any script the engine compiles (such a script is not worth
// remembering counts for: it fails to load anyway).
std::optional<std::string> ReadScriptText(const PluginsFilters::CQlnPlayerProject& project) {
  constexpr std::size_t kMaxBytes = 4u << 20;
  std::string text;
  std::string reason;
  if (!Omber::System::FileUtils::ReadRegularFile(project.GenerateDSPFilePath().GetChar(), kMaxBytes, text,
                                                 reason))
    return std::nullopt;
  return text;
}

bool CheckHasSkin(const PluginsFilters::CQlnPlayerProject& project) {
  Omber::System::CFilePath skin(project.GetDataFolderPath());
  skin.Down("Skins");
  skin.CleanSeparators();
  skin.EndWithSeparator();
  skin.Down("default.xml");
  return Omber::System::FileUtils::FileExists(skin);
}

// Reads the project when the module loads.
[[maybe_unused]] const bool kStartedUp = [] {
  _StartUpModule(nullptr);
  return true;
}();

}  // namespace

void _StartUpModule(const char* dataFolderPath) {
  CModuleState& state = State();
  {
    const std::lock_guard<std::mutex> lock(state.countsMutex);
    state.counts.reset();
    state.countsScript.clear();
  }
  state.project = PluginsFilters::CQlnPlayerProject();
  if (dataFolderPath) state.project.SetDataFolderPath(dataFolderPath);
  state.dataOk = state.project.AutoLoadProjectFile();
  state.hasSkin = CheckHasSkin(state.project);
}

bool CheckCanCreatePlugin() {
  if (State().dataOk) return true;
  const char* message = "Failed to load plug-in: detected corrupted plug-in data.";
  // With the file and the reason on standard error, where a host started
  // from a terminal (and the stand-in hosts' users) see it.
  std::fprintf(stderr, "%s\n%s\n", message, State().project.GetLoadError().GetChar());
  Omber::GUI::Private::OSUtilsImpl::DisplayInfoMessageBox(nullptr, message, "Load Plugin Error");
  return false;
}

Omber::Audio::DSP::IFilter* BuildFilter() {
  if (!State().dataOk) return nullptr;
  CModuleState& state = State();
  std::optional<std::string> script = ReadScriptText(state.project);
  auto* player = new PluginsFilters::CQuillonPlayer(state.project);
  const std::lock_guard<std::mutex> lock(state.countsMutex);
  state.counts.reset();
  if (script) {
    state.counts = PublishedScriptCounts{
        player->GetPublishedScriptInputParamsCount(), player->GetPublishedScriptOutputParamsCount(),
        player->GetPublishedScriptInputStringsCount(), player->GetPublishedScriptOutputStringsCount()};
    state.countsScript = std::move(*script);
  }
  return player;
}

Omber::Audio::Plugin::IPluginGUI* BuildGUI() {
  if (!State().dataOk || !State().hasSkin) return nullptr;
  CModuleState& state = State();
  std::optional<PublishedScriptCounts> counts;
  if (std::optional<std::string> script = ReadScriptText(state.project)) {
    const std::lock_guard<std::mutex> lock(state.countsMutex);
    if (state.counts && *script == state.countsScript) counts = state.counts;
  }
  return BuildQuillonPlayerPluginUI(state.project, counts ? &*counts : nullptr);
}

const Omber::Audio::DSP::IConstFilterProductInfo* GetProductInfo() {
  return &State().project.GetMetadata().GetProductInfo();
}

const Omber::Audio::Plugin::IPackageInfo* GetPackageInfo() {
  return &State().project.GetMetadata().GetPackageInfo();
}

bool CanMono() {
  return false;
}

std::uint32_t GetIdentifier() {
  return State().project.GetMetadata().GetIdentification().identifier;
}

std::uint32_t GetAppleManufacturerId() {
  return State().project.GetMetadata().GetIdentification().manufacturerAppleId;
}

std::uint32_t GetAvidManufacturerId() {
  return State().project.GetMetadata().GetIdentification().manufacturerAvidId;
}

const char* GetManufacturerReverseId() {
  return State().project.GetMetadata().GetIdentification().manufacturerReverseId.GetChar();
}

std::array<std::uint8_t, 16> GetVST3Identifier() {
  static constexpr int kTextOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  const auto& guid = State().project.GetMetadata().GetIdentification().guid;
  std::array<std::uint8_t, 16> bytes{};
  for (int i = 0; i < 16; ++i) bytes[i] = guid.bytes[kTextOrder[i]];
  return bytes;
}

double GetOutputDataSampleRate() {
  return State().project.GetConfig().GetDefaultOutputDataRate();
}

Omber::Audio::Plugin::CAudioPluginFeatures GetFeatures() {
  Omber::Audio::Plugin::CAudioPluginFeatures features;
  features.savingEnabled = true;
  features.undoHistoryLimit = 128;
  features.hostDescriptionFlag1 = false;
  features.factoryPresetsSubfolderMode = 2;
  features.cpuLoadMeasuring = true;
  features.hostDescriptionFlag2 = true;
  features.timerOutputUpdate = true;
  features.hostDescriptionFlag3 = true;
  features.hostDescriptionFlag4 = false;
  features.hostDescriptionFlag5 = false;
  features.customPropertiesOnEditorThread = false;
  features.midiWorkOnEditorIdle = false;
  return features;
}

void RegisterModelFactories(Omber::AppEngine::ICustomAppModel&, const char*) {}

}  // namespace OmberExt::PluginFactory
