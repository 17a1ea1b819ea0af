// export-player: writes a player plug-in bundle from a project's data folder
// (its "Resources/plugin.dat" and DSP script) and a player executable, with
// the bundle exporter. The script is compiled first: one that does not
// compile is refused with the compiler's messages. The bundle gets the
// permissions of an installed one (folders and the executable 0755, other
// files 0644, less the umask).

#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Platform/Hosts/Common/Args.h>
#include <Plugins/Filters/DSPScriptImpl.h>
#include <Plugins/Filters/FilterData.h>
#include <Plugins/Filters/ScriptFiles.h>
#include <Plugins/Player/QlnPlayerBuilder.h>
#include <Plugins/Player/QlnPlayerProject.h>

#include <sys/stat.h>
#include <cstdio>
#include <filesystem>
#include <memory>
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

// Loads and compiles the script as the player would (its initialisation
// runs too); false with the compiler's messages in `log`.
bool CompileScript(const std::string& path, Omber::CoreUtilities::CMemMessageLog& log) {
  if (!Exists(path)) {
    log.LogMessage(Omber::Core::IMessageLog::kError, (path + ": no such script file").c_str(), 0);
    return false;
  }
  PluginsFilters::QuillonFilter::FilterData data;
  std::unique_ptr<PluginsFilters::QuillonFilter::IDSPScriptImpl> backEnd(
      PluginsFilters::QuillonFilter::CreateBackEnd(data, path.c_str()));
  return backEnd != nullptr && backEnd->Initialize(path.c_str(), &log);
}

// Folders and the executables under Contents/MacOS 0755, other files 0644,
// both less the umask. False with `error` naming the path.
bool SetInstalledPermissions(const std::string& bundle, std::string& error) {
  namespace fs = std::filesystem;
  const mode_t mask = umask(0);
  umask(mask);
  const auto apply = [&](const fs::path& path, fs::perms perms) {
    std::error_code code;
    fs::permissions(path, perms & ~static_cast<fs::perms>(mask), fs::perm_options::replace, code);
    if (code) error = path.string() + ": " + code.message();
    return !code;
  };
  constexpr auto kFolder = static_cast<fs::perms>(0755);
  constexpr auto kFile = static_cast<fs::perms>(0644);
  if (!apply(bundle, kFolder)) return false;
  std::error_code code;
  for (fs::recursive_directory_iterator it(bundle, code), end; !code && it != end; it.increment(code)) {
    if (it->is_symlink()) continue;
    const bool executable = it->path().parent_path().filename() == "MacOS";
    if (!apply(it->path(), it->is_directory() || executable ? kFolder : kFile)) return false;
  }
  if (code) error = bundle + ": " + code.message();
  return !code;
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
  {
    Omber::CoreUtilities::CMemMessageLog compileLog;
    if (!CompileScript(script, compileLog)) {
      for (const auto& message : compileLog.GetMessages())
        std::fprintf(stderr, "export-player: %s\n", message.text.GetChar());
      return Fail(script + ": the script does not compile; nothing was exported");
    }
  }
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
  if (!SetInstalledPermissions(args.GetPositionals()[0], error)) return Fail(error);
  std::fprintf(stdout, "exported %s\n", args.GetPositionals()[0].c_str());
  return 0;
}
