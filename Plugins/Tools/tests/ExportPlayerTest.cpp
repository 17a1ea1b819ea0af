// export-player as a user meets it: the project's skins go with it unless
// others are named, every path of the command line is checked before
// anything is written, the exit codes are the stand-in hosts', and the
// script is compiled without being run, so a script that loops while it
// loads never holds the export.

#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class ExportPlayer : public ::testing::Test {
 protected:
  void SetUp() override { setenv("PF_BACKEND", "null", 1); }

  // Runs export-player with `arguments`; its exit status (-1 when it did not
  // exit: killed after a minute, so that a hang fails here).
  int Export(const std::string& arguments) {
    const std::string command = "timeout -s KILL 60 " + std::string(EXPORT_PLAYER_TOOL) + " " + arguments +
                                " > " + (dir_ / "log.txt") + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) != 137 ? WEXITSTATUS(status) : -1;
  }
  std::string Log() const { return ReadText(dir_ / "log.txt"); }

  // Starts export-player with `arguments` (the tool first), its output in the log, stopped by
  // itself at the moment `pause` names; the stopped child, or -1 when it did not stop there.
  pid_t StartPaused(const std::vector<std::string>& arguments, const char* pause) {
    const std::string log = dir_ / "log.txt";
    const pid_t child = ::fork();
    if (child == 0) {
      for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(number, SIG_DFL);
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
      ::setenv("OMBER_TEST_OUTPUT_PAUSE", pause, 1);
      std::vector<char*> argv;
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    if (child < 0) return -1;
    int status = 0;
    while (::waitpid(child, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    return WIFSTOPPED(status) ? child : -1;
  }
  // Lets a stopped child go on, `signal` first when given; its exit status (-1 when it did not
  // exit).
  static int Resume(pid_t child, int signal = 0) {
    if (signal != 0) ::kill(child, signal);
    ::kill(child, SIGCONT);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The example project, copied without its Skins folder.
  std::string ProjectWithoutSkins() const {
    const std::string project = dir_ / "NoSkins";
    fs::create_directories(project);
    fs::copy(std::string(PLAYER_PROJECT) + "/Resources", project + "/Resources", fs::copy_options::recursive);
    return project;
  }

  pf::testing::CTempFolder dir_;
};

TEST_F(ExportPlayer, TheProjectsSkinsGoWithItUnlessOthersAreNamed) {
  const std::string bundle = dir_ / "Skinned.component";
  ASSERT_EQ(
      Export(std::string("--project ") + PLAYER_PROJECT + " --executable " + AU_PLAYER_MODULE + " " + bundle),
      0)
      << Log();
  EXPECT_NE(Log().find(std::string("skins from ") + PLAYER_PROJECT + "/Skins"), std::string::npos) << Log();
  const std::string skins = bundle + "/Contents/Resources/Skinned data/Skins";
  EXPECT_EQ(ReadText(skins + "/default.xml"), ReadText(std::string(PLAYER_PROJECT) + "/Skins/default.xml"));
  // The plug-in has an editor: the host draws it.
  const std::string picture = dir_ / "editor.png";
  const std::string draw = std::string(AU_HOST_TOOL) + " " + bundle + " --quiet --snapshot " + picture +
                           " > " + (dir_ / "host.txt") + " 2>&1";
  EXPECT_EQ(std::system(draw.c_str()), 0) << ReadText(dir_ / "host.txt");
  EXPECT_GT(fs::file_size(picture), 1000u);

  // Skins named on the command line take the project's place.
  const std::string other = dir_ / "OtherSkins";
  fs::create_directories(other);
  std::ofstream(other + "/other.xml") << "<SKIN/>";
  const std::string named = dir_ / "Named.component";
  ASSERT_EQ(Export(std::string("--project ") + PLAYER_PROJECT + " --executable " + AU_PLAYER_MODULE +
                   " --skins " + other + " " + named),
            0)
      << Log();
  const std::string namedSkins = named + "/Contents/Resources/Named data/Skins";
  EXPECT_TRUE(fs::exists(namedSkins + "/other.xml"));
  EXPECT_FALSE(fs::exists(namedSkins + "/default.xml"));

  // A project without skins exports a plug-in without an editor, and says so.
  const std::string bare = dir_ / "Bare.component";
  ASSERT_EQ(Export("--project " + ProjectWithoutSkins() + " --executable " + AU_PLAYER_MODULE + " " + bare),
            0)
      << Log();
  EXPECT_NE(Log().find("no skins"), std::string::npos) << Log();
  EXPECT_TRUE(fs::is_empty(bare + "/Contents/Resources/Bare data/Skins"));
}

// A command line that is refused, and how.
struct SRefusal {
  const char* name;
  // The arguments; "$P" is the project, "$X" a text file given as the player
  // executable, "$M" the build's player module, "$D" the test's folder, "$T"
  // the target ($D/Refused.component).
  const char* arguments;
  int code;
  const char* says;
  const char* setup = "";  // a shell command run in $D first
};

void PrintTo(const SRefusal& refusal, std::ostream* out) {
  *out << refusal.name;
}

const SRefusal kRefusals[] = {
    {"MissingSkinsFolder", "--project $P --executable $X --skins $D/nosuch $T", 1,
     "$D/nosuch: no such folder"},
    {"SkinsFolderIsAFile", "--project $P --executable $X --skins $X $T", 1, "$X: not a folder"},
    {"EmptySkinsName", "--project $P --executable $X --skins '' $T", 2, "--skins: an empty folder name"},
    {"MissingPresetsFolder", "--project $P --executable $X --presets $D/nosuch $T", 1,
     "$D/nosuch: no such folder"},
    {"TargetFolderMissing", "--project $P --executable $X $D/no/such/Refused.component", 2,
     "the folder $D/no/such does not exist"},
    {"TargetWithoutName", "--project $P --executable $X $D/..", 2, "names no bundle"},
    {"UnknownOption", "--project $P --executable $X --skin $P/Skins $T", 2, "unknown option --skin"},
    {"MissingValue", "--project $P --executable $X $T --platform", 2, "--platform"},
    {"NoExecutable", "--project $P $T", 2, "--project and --executable are needed"},
    {"TwoTargets", "--project $P --executable $X $T $D/Second.component", 2, "exactly one target"},
    {"UnknownPlatform", "--project $P --executable $X --platform linux $T", 2, "'linux' is not a platform"},
    {"NoProjectFile", "--project $D --executable $X $T", 1, "$D/Resources/plugin.dat: no project file"},
    // Each fault is named with the system's reason.
    {"MissingExecutable", "--project $P --executable $D/nosuch.so $T", 1,
     "$D/nosuch.so: cannot read the file (No such file or directory) (--executable)"},
    {"ExecutableIsAFolder", "--project $P --executable $D $T", 1, "$D: a folder, not a file (--executable)"},
    // The first kilobyte of the build's player: refused with the hosts' own check, never exported.
    {"ExecutableCut", "--project $P --executable $D/cut.so $T", 1,
     "$D/cut.so: the file is damaged: it ends at byte 1024", "head -c 1024 " AU_PLAYER_MODULE " > cut.so"},
    {"MissingScript", "--project $P --script $D/nosuch.cxx --executable $X $T", 1,
     "$D/nosuch.cxx: cannot read the file (No such file or directory) (--script)"},
    {"TargetFolderIsAFile", "--project $P --executable $X $X/Refused.component", 2, "$X is not a folder"},
    {"TargetFolderBelowAFile", "--project $P --executable $X $X/sub/Refused.component", 2,
     "the folder $X/sub cannot be used (Not a directory)"},
    {"FIFOInTheSkins", "--project $P --executable $X --skins $D/skins $T", 1,
     "$D/skins/pipe: a FIFO (named pipe), which is not copied (--skins)", "mkdir skins && mkfifo skins/pipe"},
    // What the hosts would refuse at each load is not exported: a text file as the executable,
    // a damaged native script, and a module or native script whose trial load crashes.
    {"ExecutableIsText", "--project $P --executable $X $T", 1,
     "$X: not an ELF shared object, the only kind of module the hosts load here (--executable); nothing "
     "was exported"},
    {"NativeScriptCut", "--project $P --script $D/cut.bin --executable $M $T", 1,
     "$D/cut.bin: the file is damaged: it ends at byte 1024", "head -c 1024 " AU_PLAYER_MODULE " > cut.bin"},
    {"NativeScriptIsText", "--project $P --script $D/text.bin --executable $M $T", 1,
     "$D/text.bin: not an ELF shared object", "echo 'void processBlock() {}' > text.bin"},
    {"ExecutableCrashesInItsTrial", "--project $P --executable $D/crash.so $T", 1,
     "$D/crash.so: its trial load refused it: the module stopped its loading process by signal 11 (SIGSEGV)",
     "cp " TRIAL_MODULES "/PfTrial_crash.so crash.so"},
    {"NativeScriptCrashesInItsTrial", "--project $P --script $D/crash.bin --executable $M $T", 1,
     "$D/crash.bin: its trial load refused it: the module stopped its loading process by signal 11 (SIGSEGV) "
     "(--script)",
     "cp " TRIAL_MODULES "/PfTrial_crash.so crash.bin"},
};

std::string Expand(std::string text, const std::string& dir, const std::string& executable) {
  const std::pair<std::string, std::string> names[] = {{"$T", dir + "/Refused.component"},
                                                       {"$P", PLAYER_PROJECT},
                                                       {"$X", executable},
                                                       {"$M", AU_PLAYER_MODULE},
                                                       {"$D", dir}};
  for (const auto& [name, value] : names)
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
      text.replace(at, name.size(), value);
  return text;
}

class ExportPlayerRefusals : public ExportPlayer, public ::testing::WithParamInterface<SRefusal> {};

TEST_P(ExportPlayerRefusals, AreMadeBeforeAnythingIsWrittenWithTheHostsExitCodes) {
  const SRefusal& c = GetParam();
  const std::string executable = dir_.File("player.so", "a player executable");
  if (*c.setup != '\0') {
    ASSERT_EQ(std::system(("cd " + dir_.Path() + " && " + c.setup).c_str()), 0);
  }
  const auto listing = [this] {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.Path()))
      if (entry.path().filename() != "log.txt") names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = listing();
  EXPECT_EQ(Export(Expand(c.arguments, dir_.Path(), executable)), c.code) << Log();
  EXPECT_NE(Log().find(Expand(c.says, dir_.Path(), executable)), std::string::npos) << Log();
  EXPECT_EQ(listing(), before) << "the refused export wrote something";
}

INSTANTIATE_TEST_SUITE_P(EachRefusal, ExportPlayerRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<SRefusal>& info) { return info.param.name; });

// A copy that fails says the system's reason. A skins folder holding a folder whose path is
// just short enough to read has a copy in the bundle too long to write ("File name too long",
// also for root); the export fails and leaves nothing at the target.
TEST_F(ExportPlayer, AFailedCopySaysWhy) {
  const std::string skins = dir_ / "Deep";
  fs::create_directories(skins);
  std::ofstream(skins + "/default.xml") << "<SKIN/>";
  std::string deep = skins;
  while (deep.size() < 4080) deep += "/" + std::string(std::min<size_t>(200, 4080 - deep.size()), 'd');
  fs::create_directories(deep);
  std::ofstream(deep + "/x.xml") << "<SKIN/>";
  const std::string bundle = dir_ / "Deep.component";
  EXPECT_EQ(Export(std::string("--project ") + PLAYER_PROJECT + " --skins " + skins + " --executable " +
                   AU_PLAYER_MODULE + " " + bundle),
            1)
      << Log();
  EXPECT_NE(Log().find(skins + " : cannot copy directory to "), std::string::npos) << Log();
  EXPECT_NE(Log().find("(File name too long)"), std::string::npos) << Log();
  EXPECT_FALSE(fs::exists(bundle));
}

TEST_F(ExportPlayer, EveryPlatformTheHelpNamesIsExported) {
  ASSERT_EQ(Export("--help"), 0);
  const std::string help = Log();
  const size_t section = help.find("platforms (--platform):\n");
  ASSERT_NE(section, std::string::npos) << help;
  const std::string executable = dir_.File("player.so", "a player executable");
  int platforms = 0;
  for (size_t line = help.find('\n', section) + 1; help.compare(line, 2, "  ") == 0;
       line = help.find('\n', line) + 1) {
    const std::string platform = help.substr(line + 2, help.find(' ', line + 2) - line - 2);
    SCOPED_TRACE(platform);
    ++platforms;
    const std::string target = dir_ / (platform + "-export");
    // The platforms whose executable the hosts here load take a real one; the others any file.
    const bool loaded = platform.size() > 4 && platform.compare(platform.size() - 4, 4, ".mac") == 0;
    const std::string player = !loaded                 ? executable
                               : platform == "aax.mac" ? AAX_PLAYER_PLUGIN
                                                       : AU_PLAYER_MODULE;
    EXPECT_EQ(Export(std::string("--project ") + PLAYER_PROJECT + " --executable " + player + " --platform " +
                     platform + " " + target),
              0)
        << Log();
    EXPECT_TRUE(fs::exists(target));
  }
  EXPECT_GE(platforms, 2) << help;
  EXPECT_NE(help.find("au.mac"), std::string::npos);
  EXPECT_NE(help.find("aax.mac"), std::string::npos);
}

// Script text that would overflow the compiler's stack, or cost it more than
// the check's time, is refused by the check, which says why and exports nothing.
TEST_F(ExportPlayer, RefusesAScriptTooDeepOrTooCostlyToCompile) {
  std::string locals;
  for (int i = 0; i < 50000; ++i) locals += "int a" + std::to_string(i) + " = 1;\n";
  const struct {
    const char* name;
    std::string script;
    const char* reason;
  } cases[] = {
      {"nested", "double x = " + std::string(10000, '(') + "1" + std::string(10000, ')') + ";\n",
       "deeper than 128 levels"},
      {"locals", "void processBlock(BlockData& data) {\n" + locals + "}\n",
       "larger than the limit of 128 KiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = dir_.File(std::string(c.name) + ".cxx", c.script);
    const std::string target = dir_ / (std::string(c.name) + ".component");
    EXPECT_EQ(Export(std::string("--project ") + PLAYER_PROJECT + " --script " + script + " --executable " +
                     AU_PLAYER_MODULE + " " + target),
              1)
        << Log();
    EXPECT_NE(Log().find(c.reason), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(target));
  }
}

// A project whose script runs forever while it loads.
struct SLoopingScript {
  const char* name;
  const char* script;
};

void PrintTo(const SLoopingScript& script, std::ostream* out) {
  *out << script.name;
}

const SLoopingScript kLoopingScripts[] = {
    {"InInitialize", "void initialize() { while (true) {} }\nvoid processBlock(BlockData& data) {}\n"},
    {"InAGlobalInitialiser",
     "int spin() { while (true) {} return 0; }\nint spun = spin();\nvoid processBlock(BlockData& data) {}\n"},
};

class ExportPlayerLoopingScripts : public ExportPlayer,
                                   public ::testing::WithParamInterface<SLoopingScript> {};

// The exporter never calls the script. The engine wrapper may initialise
// global variables after the build under the load's time budget (here 100 ms);
// the check then refuses such a script within it, naming the budget.
TEST_P(ExportPlayerLoopingScripts, NeverHoldTheExport) {
  setenv("OMBER_SCRIPT_TIME_BUDGET_MS", "100", 1);
  const std::string script = dir_.File("loop.cxx", GetParam().script);
  const std::string target = dir_ / "Loop.component";
  const int code = Export(std::string("--project ") + PLAYER_PROJECT + " --script " + script +
                          " --executable " + AU_PLAYER_MODULE + " " + target);
  unsetenv("OMBER_SCRIPT_TIME_BUDGET_MS");
  if (std::string(GetParam().name) == "InInitialize" || code == 0) {
    EXPECT_EQ(code, 0) << Log();
    EXPECT_TRUE(fs::exists(target + "/Contents/Resources/Loop data/Resources/dsp-scripts/default.cxx"));
  } else {
    EXPECT_EQ(code, 1) << Log();
    EXPECT_NE(Log().find("time budget"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(target));
  }
}

INSTANTIATE_TEST_SUITE_P(EachLoop, ExportPlayerLoopingScripts, ::testing::ValuesIn(kLoopingScripts),
                         [](const ::testing::TestParamInfo<SLoopingScript>& info) {
                           return info.param.name;
                         });

// The hidden entries an export may leave beside its target (its staging folders).
std::vector<std::string> HiddenEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind('.', 0) == 0) names.push_back(entry.path().string());
  return names;
}

// Ctrl-C, SIGTERM, SIGHUP or SIGQUIT while the bundle is staged: the staging
// folder goes, the message says so, and an earlier export stays whole. The
// exporter stops itself once its staging folder's name is chosen (before the
// folder is made: nothing is left, nothing to say) or once it exists, for
// the test to signal it there.
TEST_F(ExportPlayer, AnInterruptedExportRemovesItsStagingFolderAndSaysSo) {
  const std::string target = dir_ / "Kept.component";
  const std::string arguments[] = {EXPORT_PLAYER_TOOL, "--project",      PLAYER_PROJECT,
                                   "--executable",     AU_PLAYER_MODULE, target};
  ASSERT_EQ(
      Export(arguments[1] + " " + arguments[2] + " " + arguments[3] + " " + arguments[4] + " " + target), 0)
      << Log();
  const std::string project = target + "/Contents/Resources/Kept data/Resources/plugin.dat";
  const std::string earlier = ReadText(project);
  ASSERT_FALSE(earlier.empty());
  const struct {
    int number;
    const char* name;
  } signals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
  // Stopped once its name is chosen (known, not made yet) or once it is made.
  const struct {
    const char* pause;
    bool made;
  } moments[] = {{"staging-named", false}, {"staging", true}};
  for (const auto& moment : moments)
    for (const auto& signal : signals) {
      SCOPED_TRACE(std::string(signal.name) + " at " + moment.pause);
      const pid_t child = StartPaused({std::begin(arguments), std::end(arguments)}, moment.pause);
      ASSERT_GT(child, 0) << Log();
      EXPECT_EQ(HiddenEntries(dir_.Path()).size(), moment.made ? 1u : 0u);  // the staging folder
      EXPECT_EQ(Resume(child, signal.number), 128 + signal.number) << Log();
      EXPECT_NE(Log().find(std::string("export-player: interrupted (") + signal.name +
                           "): nothing was exported to " + target),
                std::string::npos)
          << Log();
      // Stopped before it was made, the export may make it as the signal is taken: then it is
      // said to be removed, as it is.
      if (moment.made || Log().find("its staging folder") != std::string::npos) {
        EXPECT_NE(Log().find("its staging folder " + dir_.Path() + "/.Kept.component.export-"),
                  std::string::npos)
            << Log();
        EXPECT_NE(Log().find(" was removed"), std::string::npos) << Log();
      }
      EXPECT_EQ(HiddenEntries(dir_.Path()), std::vector<std::string>());
      EXPECT_EQ(ReadText(project), earlier);
    }
}

// An export that fails once its bundle is staged (its target is a folder of
// another kind) removes the staging folder and says so.
// The line that says what was exported is the run's result: when standard output does not take it
// (a full device), the run fails and says so, the export in place all the same.
TEST_F(ExportPlayer, AResultThatStandardOutputDoesNotTakeFailsTheRun) {
  const std::string target = dir_ / "Full.component";
  const std::string command = std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT +
                              " --executable " + AU_PLAYER_MODULE + " " + target + " > /dev/full 2> " +
                              (dir_ / "log.txt");
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << Log();
  EXPECT_NE(
      Log().find("export-player: error: standard output: what the run printed there was not all written"),
      std::string::npos)
      << Log();
  EXPECT_TRUE(fs::exists(target + "/Contents/Info.plist"));
}

TEST_F(ExportPlayer, AFailedExportRemovesItsStagingFolderAndSaysSo) {
  const std::string target = dir_.Folder("Other.component");
  dir_.File("Other.component/notes.txt", "not an export");
  EXPECT_EQ(
      Export(std::string("--project ") + PLAYER_PROJECT + " --executable " + AU_PLAYER_MODULE + " " + target),
      1)
      << Log();
  EXPECT_NE(
      Log().find("export-player: error: " + target + " : already exists and is not an exported plug-in\n"),
      std::string::npos)
      << Log();
  EXPECT_NE(Log().find("the export to " + target + " failed; nothing was exported; its staging folder " +
                       dir_.Path() + "/.Other.component.export-"),
            std::string::npos)
      << Log();
  EXPECT_EQ(HiddenEntries(dir_.Path()), std::vector<std::string>());
  EXPECT_EQ(ReadText(target + "/notes.txt"), "not an export");
}

// The staging folder renamed away while the export runs and a link to another folder put in its
// place (by a process of the same user, or of anyone who may rename in the target's folder), a
// folder that holds a bundle of its own maker: the export goes on in the folder it made, through
// the descriptor it holds, and puts its own whole bundle in place. Nothing is written into the
// link's folder, nothing of it comes into the export, and neither the link nor the folder it names
// is removed.
TEST_F(ExportPlayer, AStagingFolderRenamedAwayAndReplacedByALinkRedirectsNothing) {
  const std::string target = dir_ / "Swapped.component";
  const std::string elsewhere = dir_.Folder("elsewhere");
  dir_.File("elsewhere/Swapped.component/planted.txt", "planted");
  const pid_t child = StartPaused(
      {EXPORT_PLAYER_TOOL, "--project", PLAYER_PROJECT, "--executable", AU_PLAYER_MODULE, target}, "staging");
  ASSERT_GT(child, 0) << Log();
  const std::vector<std::string> staging = HiddenEntries(dir_.Path());
  ASSERT_EQ(staging.size(), 1u);
  const std::string moved = dir_ / ".moved-away";
  ASSERT_EQ(::rename(staging[0].c_str(), moved.c_str()), 0);
  fs::create_directory_symlink(elsewhere, staging[0]);
  EXPECT_EQ(Resume(child), 0) << Log();
  for (const char* part : {"/Contents/Info.plist", "/Contents/MacOS/Swapped",
                           "/Contents/Resources/Swapped data/Resources/plugin.dat"})
    EXPECT_TRUE(fs::is_regular_file(target + part)) << part << "\n" << Log();
  EXPECT_FALSE(fs::exists(target + "/planted.txt")) << "the link's folder went into the export";
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(elsewhere))
    left.push_back(entry.path().lexically_relative(elsewhere).string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Swapped.component", "Swapped.component/planted.txt"}));
  EXPECT_TRUE(fs::is_symlink(staging[0]));
  EXPECT_TRUE(fs::is_empty(moved)) << "the folder it made still holds the export's files";
}

// Once in place, the export is checked whole: one that lost its Info.plist there (removed while
// the export was stopped right after its renames) is taken back, the export fails saying what is
// missing, and the earlier export is in place again.
TEST_F(ExportPlayer, AnExportThatIsNotWholeOnceInPlaceFailsAndSaysWhy) {
  const std::string target = dir_ / "Checked.component";
  const std::vector<std::string> arguments = {EXPORT_PLAYER_TOOL, "--project",      PLAYER_PROJECT,
                                              "--executable",     AU_PLAYER_MODULE, target};
  ASSERT_EQ(
      Export("--project " + std::string(PLAYER_PROJECT) + " --executable " + AU_PLAYER_MODULE + " " + target),
      0)
      << Log();
  const std::string plist = target + "/Contents/Info.plist";
  const std::string earlier = ReadText(plist);
  ASSERT_FALSE(earlier.empty());
  const pid_t child = StartPaused(arguments, "placed");
  ASSERT_GT(child, 0) << Log();
  ASSERT_EQ(::unlink(plist.c_str()), 0);
  EXPECT_EQ(Resume(child), 1) << Log();
  EXPECT_NE(Log().find(target + " : the exported bundle is not whole once in place (" + plist +
                       " is missing); nothing was exported"),
            std::string::npos)
      << Log();
  EXPECT_EQ(ReadText(plist), earlier);
  EXPECT_TRUE(fs::is_regular_file(target + "/Contents/MacOS/Checked"));
  EXPECT_EQ(HiddenEntries(dir_.Path()), std::vector<std::string>());
}

// A sparse file in the skins (8 GiB, nearly all of it a hole) is exported as
// a sparse file: its length kept, a few blocks of disk spent.
TEST_F(ExportPlayer, KeepsTheHolesOfASparseFile) {
  const std::string skins = dir_.Folder("Sparse");
  dir_.File("Sparse/default.xml", "<SKIN/>");
  constexpr std::uintmax_t kLength = std::uintmax_t{8} << 30;
  {
    const int fd = ::open((skins + "/huge.bin").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "data", 4, 1 << 20), 4);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kLength)), 0);
    ::close(fd);
  }
  const std::string bundle = dir_ / "Sparse.component";
  ASSERT_EQ(Export(std::string("--project ") + PLAYER_PROJECT + " --skins " + skins + " --executable " +
                   AU_PLAYER_MODULE + " " + bundle),
            0)
      << Log();
  const std::string copy = bundle + "/Contents/Resources/Sparse data/Skins/huge.bin";
  struct stat status {};
  ASSERT_EQ(::stat(copy.c_str(), &status), 0);
  EXPECT_EQ(static_cast<std::uintmax_t>(status.st_size), kLength);
  EXPECT_LT(static_cast<std::uintmax_t>(status.st_blocks) * 512, std::uintmax_t{100} << 20);
  char bytes[4] = {};
  const int fd = ::open(copy.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::pread(fd, bytes, 4, 1 << 20), 4);
  ::close(fd);
  EXPECT_EQ(std::string(bytes, 4), "data");
}

// Makes `levels` folders "d", each in the one before, below `folder` (through descriptors: the
// path of the deepest is longer than the system names).
void MakeNestedFolders(const std::string& folder, int levels) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < levels && fd >= 0; ++i) {
    ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
    const int inner = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = inner;
  }
  ASSERT_GE(fd, 0);
  ::close(fd);
}

// Removes what MakeNestedFolders made, deepest first.
void RemoveNestedFolders(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  int depth = 0;
  for (int inner; fd >= 0 && (inner = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW)) >= 0; ++depth) {
    ::close(fd);
    fd = inner;
  }
  for (; fd >= 0 && depth > 0; --depth) {
    const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = parent;
    if (fd >= 0) ::unlinkat(fd, "d", AT_REMOVEDIR);
  }
  if (fd >= 0) ::close(fd);
}

// Folders nested to the stated depth are exported, deeper ones refused with the reason before
// anything is written; either within seconds, however deep they go (2,000 levels).
struct SNesting {
  const char* name;
  int levels;
  int code;
};

void PrintTo(const SNesting& nesting, std::ostream* out) {
  *out << nesting.name;
}

class ExportPlayerNesting : public ExportPlayer, public ::testing::WithParamInterface<SNesting> {};

TEST_P(ExportPlayerNesting, ExportsFoldersToItsDepthAndRefusesDeeperOnesAtOnce) {
  const SNesting& c = GetParam();
  const std::string skins = dir_.Folder(c.name);
  dir_.File(std::string(c.name) + "/default.xml", "<SKIN/>");
  MakeNestedFolders(skins, c.levels);
  const std::string bundle = dir_ / (std::string(c.name) + ".component");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Export(std::string("--project ") + PLAYER_PROJECT + " --skins " + skins + " --executable " +
                   AU_PLAYER_MODULE + " " + bundle),
            c.code)
      << Log();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  if (c.code == 0) {
    EXPECT_TRUE(fs::is_directory(bundle + "/Contents/Resources/" + c.name + " data/Skins/d/d/d"));
    RemoveNestedFolders(bundle + "/Contents/Resources/" + c.name + " data/Skins");
  } else {
    EXPECT_NE(Log().find(": folders nested more than 128 deep are not exported (--skins)"), std::string::npos)
        << Log();
    EXPECT_FALSE(fs::exists(bundle));
  }
  RemoveNestedFolders(skins);
}

INSTANTIATE_TEST_SUITE_P(EachNesting, ExportPlayerNesting,
                         ::testing::Values(SNesting{"AtTheDepth", 127, 0}, SNesting{"TwoThousand", 2000, 1}),
                         [](const ::testing::TestParamInfo<SNesting>& info) { return info.param.name; });

// The export is in place with an installed bundle's permissions from the first moment: an
// interrupt right after it was placed leaves folders and the executable 0755 and other files
// 0644 (less the umask), never the staging folder's private 0700.
TEST_F(ExportPlayer, AnExportIsPlacedWithItsPermissions) {
  const std::string target = dir_ / "Modes.component";
  const mode_t mask = ::umask(027);
  const pid_t child = StartPaused(
      {EXPORT_PLAYER_TOOL, "--project", PLAYER_PROJECT, "--executable", AU_PLAYER_MODULE, target}, "placed");
  ::umask(mask);
  ASSERT_GT(child, 0) << Log();
  const auto mode = [](const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
  };
  const struct {
    const char* part;
    mode_t mode;
  } parts[] = {{"", 0750},
               {"/Contents", 0750},
               {"/Contents/MacOS/Modes", 0750},
               {"/Contents/Info.plist", 0640},
               {"/Contents/Resources/Modes data/Skins", 0750},
               {"/Contents/Resources/Modes data/Skins/default.xml", 0640},
               {"/Contents/Resources/Modes data/Resources/plugin.dat", 0640}};
  for (const auto& part : parts) EXPECT_EQ(mode(target + part.part), part.mode) << part.part;
  EXPECT_EQ(Resume(child, SIGINT), 128 + SIGINT) << Log();
  EXPECT_NE(Log().find("the export is in place at " + target), std::string::npos) << Log();
  for (const auto& part : parts) EXPECT_EQ(mode(target + part.part), part.mode) << part.part;
}

// The target's folder renamed while the export runs: the export is not put into the renamed
// folder, the earlier export there stays whole, and the message says why.
TEST_F(ExportPlayer, ATargetFolderRenamedDuringTheExportKeepsTheEarlierExport) {
  const std::string place = dir_.Folder("place");
  const std::string target = place + "/Kept.component";
  const std::string arguments =
      std::string("--project ") + PLAYER_PROJECT + " --executable " + AU_PLAYER_MODULE;
  ASSERT_EQ(Export(arguments + " " + target), 0) << Log();
  const std::string project = "/Kept.component/Contents/Resources/Kept data/Resources/plugin.dat";
  const std::string earlier = ReadText(place + project);
  ASSERT_FALSE(earlier.empty());
  const std::string earlierPlist = ReadText(place + "/Kept.component/Contents/Info.plist");
  const pid_t child = StartPaused(
      {EXPORT_PLAYER_TOOL, "--project", PLAYER_PROJECT, "--executable", AU_PLAYER_MODULE, target}, "staging");
  ASSERT_GT(child, 0) << Log();
  const std::string moved = dir_ / "moved";
  ASSERT_EQ(::rename(place.c_str(), moved.c_str()), 0);
  EXPECT_EQ(Resume(child), 1) << Log();
  EXPECT_NE(
      Log().find("the folder " + place + " was moved or replaced during the export; nothing was exported"),
      std::string::npos)
      << Log();
  EXPECT_FALSE(fs::exists(place));
  EXPECT_EQ(ReadText(moved + project), earlier);
  EXPECT_EQ(ReadText(moved + "/Kept.component/Contents/Info.plist"), earlierPlist);
  EXPECT_EQ(HiddenEntries(moved), std::vector<std::string>());
}

}  // namespace
