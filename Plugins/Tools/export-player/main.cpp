// export-player: writes a player plug-in bundle from a project's data folder
// (its "Resources/plugin.dat" and DSP script) and a player executable, with
// the bundle exporter.

#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Platform/Hosts/Common/Args.h>
#include <Plugins/Player/QlnPlayerBuilder.h>
#include <Plugins/Player/QlnPlayerProject.h>

#include <sys/stat.h>
#include <cstdio>
#include <string>

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "export-player: error: %s\n", message.c_str());
  return 1;
}

bool Exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  HostCommon::CArgParser args(
      "export-player", "--project FOLDER --executable FILE [options] TARGET",
      "Exports a player plug-in bundle (for example NAME.component) from a project's data "
      "folder\n(with Resources/plugin.dat) and a player executable.");
  args.AddOption("project", 0, "FOLDER", "the project's data folder (holding Resources/plugin.dat)");
  args.AddOption("script", 0, "FILE",
                 "the DSP script (default: the project's Resources/dsp-scripts/default.cxx)");
  args.AddOption("executable", 0, "FILE", "the player executable copied into the bundle");
  args.AddOption("platform", 0, "NAME", "target platform (default au.mac: an Audio Unit bundle)");
  args.AddOption("skins", 0, "FOLDER", "copied as the data folder's Skins");
  args.AddOption("presets", 0, "FOLDER", "copied as the data folder's Presets");
  std::string error;
  if (!args.Parse(argc, argv, error)) return Fail(error);
  if (args.WantsHelp()) {
    args.PrintHelp(stdout);
    return 0;
  }
  if (args.GetPositionals().size() != 1) return Fail("give exactly one target bundle path (see --help)");
  if (!args.Has("project") || !args.Has("executable")) return Fail("--project and --executable are needed");
  const std::string folder = args.Get("project");
  if (!Exists(folder + "/Resources/plugin.dat"))
    return Fail(folder + "/Resources/plugin.dat: no project file");
  PluginsFilters::CQlnPlayerProject project;
  project.SetDataFolderPath(folder.c_str());
  if (!project.AutoLoadProjectFile())
    return Fail(folder + "/Resources/plugin.dat: the project does not read");
  const std::string script = args.Get("script", folder + "/Resources/dsp-scripts/default.cxx");
  PluginsFilters::CQlnPlayerBuilder builder;
  builder.sourceScriptPath = script.c_str();
  builder.playerExecutablePath = args.Get("executable").c_str();
  builder.targetPlatform = args.Get("platform", "au.mac").c_str();
  builder.skinsFolderPath = args.Get("skins").c_str();
  builder.presetsFolderPath = args.Get("presets").c_str();
  builder.exportedProject = &project;
  Omber::CoreUtilities::CMemMessageLog log;
  if (!builder.CreatePlugin(args.GetPositionals()[0].c_str(), &log)) {
    log.Dump(stderr);
    return Fail("the export to " + args.GetPositionals()[0] + " failed");
  }
  std::fprintf(stdout, "exported %s\n", args.GetPositionals()[0].c_str());
  return 0;
}
