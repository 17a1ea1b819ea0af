// export-player: writes a player plug-in bundle from a project's data folder
// (its "Resources/plugin.dat", DSP script and Skins folder) and a player
// executable, with the bundle exporter. The script is compiled first, never
// run: one that does not compile is refused with the compiler's messages.
// Every path of the command line is checked before anything is written: a
// target whose folder does not exist is refused (no folder is created for
// it), as are a skins or presets folder that is not one. The bundle gets the
// permissions of an installed one (folders and the executable 0755, other
// files 0644, less the umask). Exit codes as the stand-in hosts use them.

#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/System/ApplicationUtils.h>
#include <Platform/HelperProcess.h>
#include <Platform/Hosts/Common/Args.h>
#include <Platform/Hosts/Common/FileWrite.h>
#include <Platform/Hosts/Common/ScriptStatus.h>
#include <Platform/LinuxSpecifics.h>
#include <Plugins/Filters/ASImpl.h>
#include <Plugins/Filters/FilterData.h>
#include <Plugins/Filters/ScriptFiles.h>
#include <Plugins/Player/QlnPlayerBuilder.h>
#include <Plugins/Player/QlnPlayerProject.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "export-player: error: %s\n", message.c_str());
  return HostCommon::kExitFailure;
}

int Usage(const std::string& message) {
  std::fprintf(stderr, "export-player: error: %s\n", message.c_str());
  return HostCommon::kExitUsage;
}

bool Exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// What a file that is neither a regular file, a folder nor a link is.
const char* SpecialKind(mode_t mode) {
  return S_ISFIFO(mode)   ? "a FIFO (named pipe)"
         : S_ISSOCK(mode) ? "a socket"
         : S_ISCHR(mode)  ? "a character device"
         : S_ISBLK(mode)  ? "a block device"
                          : "not a regular file";
}

// The file `path` (--`option`) can be read as a regular file: false with
// `error` naming it, what is wrong and the system's reason.
bool CheckInputFile(const std::string& path, const char* option, std::string& error) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    error = path + ": cannot read the file (" + std::strerror(errno) + ") (--" + option + ")";
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = path + ": " + (S_ISDIR(status.st_mode) ? "a folder" : SpecialKind(status.st_mode)) +
            ", not a file (--" + option + ")";
    return false;
  }
  if (::access(path.c_str(), R_OK) != 0) {
    error = path + ": cannot read the file (" + std::strerror(errno) + ") (--" + option + ")";
    return false;
  }
  return true;
}

// Whether the file begins as an ELF file does.
bool IsElfFile(const std::string& path) {
  char magic[4] = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool elf = ::read(fd, magic, sizeof magic) == sizeof magic && std::memcmp(magic, "\177ELF", 4) == 0;
  ::close(fd);
  return elf;
}

// The platforms whose bundles hold an executable that the hosts here load.
bool IsLinuxPlatform(const std::string& platform) {
  return platform.size() > 4 && platform.compare(platform.size() - 4, 4, ".mac") == 0;
}

// The module at `path` (--`option`) is one the hosts will load: an ELF
// shared object, whole as the hosts' check sees it and, with `tried`, loaded
// by the helper's trial as the hosts' load will be (dlopen `mode`), its
// initialisers run in the helper's child, never here. False with `error`
// naming the file and the reason.
bool CheckModule(const std::string& path, const char* option, int mode, bool tried, std::string& error) {
  const std::string refused = path + ": ";
  const std::string tail = std::string(" (--") + option + "); nothing was exported";
  if (!IsElfFile(path)) {
    error = refused + "not an ELF shared object, the only kind of module the hosts load here" + tail;
    return false;
  }
  if (const std::string damage = LinuxSpecifics::DescribeModuleFileDamage(path.c_str()); !damage.empty()) {
    error = refused + damage + tail;
    return false;
  }
  if (!tried) return true;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = refused + "cannot read the file (" + std::strerror(errno) + ")" + tail;
    return false;
  }
  // Loaded by its path in the trial, so that a library found beside it ($ORIGIN) is found there.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string refusal =
      LinuxSpecifics::TryModuleLoad(fd, path, path, folder, mode, reinterpret_cast<const void*>(&IsElfFile));
  ::close(fd);
  if (!refusal.empty()) {
    error = refused + "its trial load refused it: " + refusal + tail;
    return false;
  }
  return true;
}

// A folder to copy holds only what a copy takes (files, folders, links), in
// folders at most CQlnPlayerBuilder::kDeepestFolder deep: false with `error`
// naming the first entry that is something else or too deep, or the
// system's reason for one that cannot be read. Each folder is opened through
// its parent's descriptor, so the walk takes one lookup a folder whatever
// the depth, and links are not followed.
bool CheckFolderAt(int fd, const std::string& path, int depth, const char* option, std::string& error) {
  const int copy = ::dup(fd);
  DIR* folder = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (folder == nullptr) {
    error = path + ": cannot read the folder (" + std::strerror(errno) + ") (--" + option + ")";
    if (copy >= 0) ::close(copy);
    return false;
  }
  bool ok = true;
  errno = 0;
  while (const dirent* entry = ok ? ::readdir(folder) : nullptr) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string entryPath = path + "/" + name;
    struct stat status {};
    if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      error = entryPath + ": cannot read it (" + std::strerror(errno) + ") (--" + option + ")";
      ok = false;
    } else if (S_ISDIR(status.st_mode)) {
      if (depth + 1 > PluginsFilters::CQlnPlayerBuilder::kDeepestFolder) {
        error = entryPath + ": folders nested more than " +
                std::to_string(PluginsFilters::CQlnPlayerBuilder::kDeepestFolder) +
                " deep are not exported (--" + option + ")";
        ok = false;
        break;
      }
      const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (inner < 0) {
        error = entryPath + ": cannot read the folder (" + std::strerror(errno) + ") (--" + option + ")";
        ok = false;
      } else {
        ok = CheckFolderAt(inner, entryPath, depth + 1, option, error);
        ::close(inner);
      }
    } else if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
      error = entryPath + ": " + SpecialKind(status.st_mode) + ", which is not copied (--" + option + ")";
      ok = false;
    }
    errno = 0;
  }
  if (ok && errno != 0) {
    error = path + ": cannot read the folder (" + std::strerror(errno) + ") (--" + option + ")";
    ok = false;
  }
  ::closedir(folder);
  return ok;
}

bool CheckCopiedFolder(const std::string& folder, const char* option, std::string& error) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = folder + ": cannot read the folder (" + std::strerror(errno) + ") (--" + option + ")";
    return false;
  }
  const bool ok = CheckFolderAt(fd, folder, 0, option, error);
  ::close(fd);
  return ok;
}

// The platforms the exporter writes (--platform), with what each one is.
struct SPlatform {
  const char* name;
  const char* what;
};
constexpr SPlatform kPlatforms[] = {
    {"au.mac", "an Audio Unit bundle, NAME.component (au-host loads it)"},
    {"aax.mac", "an AAX plug-in bundle, NAME.aaxplugin (aax-host loads it)"},
    {"vst.mac", "a plain plug-in bundle, NAME.vst"},
    {"aax.win.x64", "an AAX bundle with a 64-bit Windows executable in Contents/x64"},
    {"aax.win.x86", "an AAX bundle with a 32-bit Windows executable in Contents/Win32"},
    {"vst.win", "a Windows plug-in file NAME.dll with its data folder beside it"},
};

std::string DescribePlatforms() {
  std::string text = "platforms (--platform):\n";
  for (const SPlatform& platform : kPlatforms) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-12s %s\n", platform.name, platform.what);
    text += line;
  }
  return text;
}

bool IsPlatform(const std::string& name) {
  for (const SPlatform& platform : kPlatforms)
    if (name == platform.name) return true;
  return false;
}

// The folder that will hold the target: the target's path without its last
// name ("." for a bare name); empty when the target has no name of its own.
std::string TargetFolder(std::string target) {
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  const size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || name == "/") return {};
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : target.substr(0, slash);
}

// Compiles the script as the player would, running none of it (a script
// that loops while it loads ends the check as it would end the player's
// load, within the load's time budget); false with the compiler's messages
// in `log`. A native script is a library whose loading runs its code: it is
// not checked here.
bool CompileScript(const std::string& path, Omber::CoreUtilities::CMemMessageLog& log) {
  if (PluginsFilters::QuillonFilter::IsNativeScriptPath(path.c_str())) return true;
  PluginsFilters::QuillonFilter::FilterData data;
  PluginsFilters::QuillonFilter::CASImpl script(data);
  return script.Compile(path.c_str(), &log);
}

// Keeps the export's staging folder known, so that an interrupt or a failure
// removes it and says so. The interrupt runs on the interrupt thread with the
// main thread stopped outside the renames that put the export in place.
class CStaging : public PluginsFilters::CQlnPlayerBuilder::IStagingListener {
 public:
  CStaging(std::string target, std::string name) : target_(std::move(target)), name_(std::move(name)) {}

  // Known from the moment its name is chosen: an interrupt before it is made
  // finds nothing there, one after removes it.
  void Staging(const std::string& folder, bool made) override {
    {
      HostCommon::CInterruptHold hold;
      folder_ = folder;
      if (made) created_ = folder;
    }
    if (!folder.empty()) HostCommon::PauseForTest(made ? "staging" : "staging-named");
  }
  void Placed() override { HostCommon::PauseForTest("placed"); }
  void Placing(bool begins) override {
    if (begins) {
      placing_ = std::make_unique<HostCommon::CInterruptHold>();
      placed_ = true;
    } else {
      placing_.reset();
    }
  }
  void SetExported() {
    HostCommon::CInterruptHold hold;
    exported_ = true;
  }

  // What an interrupt leaves: "nothing was exported, ...; the staging folder ... was removed".
  // What an interrupt removes and says; called while the main thread's state is steady.
  HostCommon::SInterruptCleanup OnInterrupt() const {
    // Once the renames have run, a new bundle still in the staging folder was not put in place.
    const bool inPlace = exported_ || (placed_ && !folder_.empty() && !Exists(folder_ + "/" + name_));
    const std::string text =
        inPlace ? "the export is in place at " + target_
                : "nothing was exported to " + target_ + " (an earlier export stays as it was)";
    HostCommon::SInterruptCleanup cleanup;
    // A folder named but not made yet may be made before the main thread stops: it is looked for then.
    cleanup.folder = folder_;
    cleanup.absent = text + (!created_.empty() ? "; its staging folder " + created_ + " was removed" : "");
    cleanup.removed = text + "; its staging folder " + folder_ + " was removed";
    cleanup.notRemoved = text + "; its staging folder " + folder_ + " could not be removed (";
    return cleanup;
  }
  // After a failed export: "; its staging folder ... was removed" (or why it was not), or "".
  std::string AfterFailure() { return !created_.empty() ? RemoveFolder() : std::string(); }

 private:
  std::string RemoveFolder() {
    if (folder_.empty() || (folder_ != created_ && !Exists(folder_)))
      return !created_.empty() ? "; its staging folder " + created_ + " was removed" : "";
    std::error_code code;
    std::filesystem::remove_all(folder_, code);
    if (code || Exists(folder_))
      return "; its staging folder " + folder_ + " could not be removed (" +
             (code ? code.message() : std::string("it is not empty")) + ")";
    const std::string text = "; its staging folder " + folder_ + " was removed";
    folder_.clear();
    return text;
  }

  std::string target_;
  std::string name_;
  std::string folder_;
  std::string created_;  // the staging folder, once there was one
  bool exported_ = false;
  bool placed_ = false;  // the renames that put the export in place have run
  std::unique_ptr<HostCommon::CInterruptHold> placing_;
};

// The bundle's name in its folder ("NAME.component" of "a/NAME.component/").
std::string TargetName(std::string target) {
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  const size_t slash = target.rfind('/');
  return slash == std::string::npos ? target : target.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  HostCommon::CArgParser args(
      "export-player", "--project FOLDER --executable FILE [options] TARGET",
      "Exports a player plug-in bundle (for example NAME.component) from a project's data "
      "folder\n(with Resources/plugin.dat) and a player executable. The folder that holds TARGET must\n"
      "exist; an earlier export at TARGET is replaced whole when this one succeeds.",
      DescribePlatforms() + "\n" +
          "exit status:\n"
          "  0  exported\n"
          "  1  failure (a file or folder that does not read, a script that does not compile, a bundle\n"
          "     that cannot be written); nothing is exported, an earlier export stays\n"
          "  2  a command line that does not parse or names what cannot be (an unknown platform, a\n"
          "     target whose folder does not exist)\n");
  args.AddOption("project", 0, "FOLDER", "the project's data folder (holding Resources/plugin.dat)");
  args.AddOption("script", 0, "FILE",
                 "the DSP script (default: the project's Resources/dsp-scripts/default.cxx)");
  args.AddOption("executable", 0, "FILE", "the player executable copied into the bundle");
  args.AddOption("platform", 0, "NAME", "target platform (default au.mac: an Audio Unit bundle; see below)");
  args.AddOption("skins", 0, "FOLDER",
                 "copied as the data folder's Skins (default: the project's Skins folder, when it has one)");
  args.AddOption("presets", 0, "FOLDER", "copied as the data folder's Presets");
  std::string error;
  if (!args.Parse(argc, argv, error)) return Usage(error);
  if (args.WantsHelp()) {
    args.PrintHelp(stdout);
    return 0;
  }
  if (args.GetPositionals().size() != 1) return Usage("give exactly one target bundle path (see --help)");
  HostCommon::InstallInterruptCleanup("export-player");
  if (!args.Has("project") || !args.Has("executable")) return Usage("--project and --executable are needed");
  const std::string platform = args.Get("platform", "au.mac");
  if (!IsPlatform(platform)) return Usage("--platform: '" + platform + "' is not a platform (see --help)");
  const std::string target = args.GetPositionals()[0];
  const std::string targetFolder = TargetFolder(target);
  if (targetFolder.empty()) return Usage("'" + target + "' names no bundle to export");
  {
    struct stat status {};
    if (::stat(targetFolder.c_str(), &status) != 0)
      return Usage(target + ": the folder " + targetFolder +
                   (errno == ENOENT ? std::string(" does not exist (it is not created)")
                                    : " cannot be used (" + std::string(std::strerror(errno)) + ")"));
    if (!S_ISDIR(status.st_mode)) return Usage(target + ": " + targetFolder + " is not a folder");
  }
  if (!CheckInputFile(args.Get("executable"), "executable", error)) return Fail(error);
  for (const char* option : {"skins", "presets"}) {
    if (!args.Has(option)) continue;
    const std::string folder = args.Get(option);
    if (folder.empty()) return Usage(std::string("--") + option + ": an empty folder name");
    if (!IsFolder(folder))
      return Fail(folder + (Exists(folder) ? ": not a folder" : ": no such folder") + " (--" + option + ")");
  }
  const std::string folder = args.Get("project");
  if (!Exists(folder + "/Resources/plugin.dat"))
    return Fail(folder + "/Resources/plugin.dat: no project file");
  const std::string skins = args.Has("skins")             ? args.Get("skins")
                            : IsFolder(folder + "/Skins") ? folder + "/Skins"
                                                          : std::string();
  if (!skins.empty() && !CheckCopiedFolder(skins, "skins", error)) return Fail(error);
  if (args.Has("presets") && !CheckCopiedFolder(args.Get("presets"), "presets", error)) return Fail(error);
  PluginsFilters::CQlnPlayerProject project;
  project.SetDataFolderPath(folder.c_str());
  if (!project.AutoLoadProjectFile())
    return Fail(folder + "/Resources/plugin.dat: the project does not read");
  const std::string script = args.Get("script", folder + "/Resources/dsp-scripts/default.cxx");
  if (!CheckInputFile(script, "script", error)) return Fail(error);
  // The helper tries the player's scripts in the bundle, and here the modules the hosts will load.
  const std::string helper = LinuxSpecifics::FindHelperExecutable(reinterpret_cast<const void*>(&Usage));
  if (helper.empty())
    std::fprintf(
        stderr,
        "export-player: warning: the helper %s is not beside export-player: the bundle gets none, its "
        "scripts are refused wherever the player finds none, and its modules are not tried here\n",
        LinuxSpecifics::kHelperName);
  // What the hosts here load (the executable of a bundle for this platform, a native script) is
  // checked as they will check it, so that nothing is exported that each load would refuse.
  if (IsLinuxPlatform(platform) &&
      !CheckModule(args.Get("executable"), "executable",
                   platform == "aax.mac" ? RTLD_NOW | RTLD_LOCAL : LinuxSpecifics::kModuleOpenMode,
                   !helper.empty(), error))
    return Fail(error);
  if (PluginsFilters::QuillonFilter::IsNativeScriptPath(script.c_str()) && IsLinuxPlatform(platform) &&
      !CheckModule(script, "script", LinuxSpecifics::kModuleOpenMode, !helper.empty(), error))
    return Fail(error);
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
  builder.helperExecutablePath = helper.c_str();
  builder.targetPlatform = platform.c_str();
  builder.skinsFolderPath = skins.c_str();
  builder.presetsFolderPath = args.Get("presets").c_str();
  builder.exportedProject = &project;
  // Kept to the process's end: an interrupt may come while it exits.
  CStaging& staging = *new CStaging(target, TargetName(target));
  builder.stagingListener = &staging;
  HostCommon::SetInterruptCleanup([&staging](int) { return staging.OnInterrupt(); });
  Omber::CoreUtilities::CMemMessageLog log;
  if (!builder.CreatePlugin(target.c_str(), &log)) {
    // Each of the builder's lines says whose it is, as every other line of this tool does.
    for (const auto& message : log.GetMessages())
      std::fprintf(stderr, "export-player: %s: %s\n",
                   message.type == Omber::Core::IMessageLog::kError     ? "error"
                   : message.type == Omber::Core::IMessageLog::kWarning ? "warning"
                                                                        : "note",
                   message.text.GetChar());
    HostCommon::CInterruptHold hold;
    return Fail("the export to " + target + " failed; nothing was exported" + staging.AfterFailure());
  }
  staging.SetExported();
  std::fprintf(stdout, "exported %s (%s)\n", target.c_str(),
               skins.empty() ? "no skins: the plug-in has no editor" : ("skins from " + skins).c_str());
  // A line that did not reach standard output (closed, a full device) fails the run, as in the hosts.
  return HostCommon::FinishStandardOutput("export-player", 0);
}
