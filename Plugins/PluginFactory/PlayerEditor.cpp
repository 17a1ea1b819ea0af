/*
 * Creates the skin editor and gives it the action names and build-time variables that a skin can
 * refer to. The script counts are taken from the caller or, failing that, read from a temporary
 * player that exists only for that purpose. They are passed on as decimal text, and the data path
 * is derived from the project's script path.
 */
#include <Omber/Audio/PluginGUI/AudioPluginSkinGUI.h>
#include <Omber/CoreUtilities/StdCharStringUtils.h>
#include <Plugins/Player/QlnPlayerProject.h>
#include <Plugins/Player/QuillonPlayer.h>
#include <Plugins/PluginFactory/PlayerEditor.h>

#include <string>

namespace OmberExt::PluginFactory {
namespace {

std::string DecimalText(int value) {
  Omber::Core::CCharString text;
  Omber::CoreUtilities::StdCharStringUtils::ConvertToString(value, text, true, 0);
  return text.GetChar();
}

}  // namespace

Omber::Audio::Plugin::ICustomPluginGUI* BuildQuillonPlayerPluginUI(
    const PluginsFilters::CQlnPlayerProject& project, const PublishedScriptCounts* known) {
  Omber::Audio::Plugin::ICustomPluginGUI* editor = Omber::Audio::Plugin::BuildCustomAudioPluginSkinGUI();
  // A separate factory for each name, since every registration hands over ownership; a shared one
  // would end up with three owners.
  for (const char* name : {"DisplayQuillonMenu", "ExportQuillonPlugin", "GenerateQuillonGUID"})
    editor->RegisterCustomActionFactory(name, *new CQuillonDummyActionFactory, Omber::Core::kOwned);
  editor->DefineBuildTimeVariable("SCRIPT_EDIT_MODE", "false");
  PublishedScriptCounts counts;
  if (known) {
    counts = *known;
  } else {
    // A second engine for the script: it runs the script's initialisation
    // beside the instance's own, so its memory comes on top of theirs.
    PluginsFilters::CQuillonPlayer player(project);
    // Copied as plain numbers, because the temporary player is destroyed at the end of this block.
    counts = {player.GetPublishedScriptInputParamsCount(), player.GetPublishedScriptOutputParamsCount(),
              player.GetPublishedScriptInputStringsCount(), player.GetPublishedScriptOutputStringsCount()};
  }
  editor->DefineBuildTimeVariable("SCRIPT_PARAMS_COUNT", DecimalText(counts.inputParams).c_str());
  editor->DefineBuildTimeVariable("SCRIPT_OUT_PARAMS_COUNT", DecimalText(counts.outputParams).c_str());
  editor->DefineBuildTimeVariable("SCRIPT_STRINGS_COUNT", DecimalText(counts.inputStrings).c_str());
  editor->DefineBuildTimeVariable("SCRIPT_OUT_STRINGS_COUNT", DecimalText(counts.outputStrings).c_str());
  std::string dataPath = project.GenerateDSPFilePath().GetChar();
  const std::string::size_type slash = dataPath.find_last_of('/');
  const std::string::size_type dot = dataPath.find_last_of('.');
  // Cuts the extension only if the last dot comes after the last slash, so a dot in a folder name
  // is left alone: "a/default.cxx" gives "a/default-data", while "a.b/default" gives
  // "a.b/default-data".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) dataPath.erase(dot);
  editor->DefineBuildTimeVariable("SCRIPT_DATA_PATH", (dataPath + "-data").c_str());
  return editor;
}

}  // namespace OmberExt::PluginFactory
