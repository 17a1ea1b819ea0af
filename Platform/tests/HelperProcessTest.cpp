// The helper's client: what each event of the helper's life costs a module
// load that asks for it (a helper missing, foreign, silent, stopped, killed
// in the middle of a load, failing to start once), where the helper is found
// and what it inherits, and a process forked after its helper started.
//
// Each case tries the load of a fresh copy of a module (a verdict is kept per
// file), with a helper beside it (an exported bundle's own): a small script
// that records its start and then does what the case needs, most often
// running the build's own helper.

#include <Platform/HelperMessage.h>
#include <Platform/HelperProcess.h>
#include <Platform/LinuxSpecifics.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kTrialModules = PF_TRIAL_MODULES;
constexpr auto kSlow = LinuxSpecifics::kBuildSlowdown;

std::string BuildHelper() {
  return LinuxSpecifics::FindHelperExecutable(nullptr);
}

// printf's text of the helper's greeting frame, or of another one.
std::string GreetingFrame(const std::string& greeting) {
  std::string text;
  const auto size = static_cast<std::uint32_t>(greeting.size());
  for (int i = 0; i < 4; ++i) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", (size >> (8 * i)) & 0xffu);
    text += octal;
  }
  return text + greeting;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int CountLines(const std::string& path) {
  const std::string text = ReadAll(path);
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// A folder with a helper script beside copies of modules.
class CHelperFolder {
 public:
  // `body` is the script after its start is recorded in "starts".
  explicit CHelperFolder(const std::string& body) { Write(body); }

  void Write(const std::string& body) {
    const std::string helper = Helper();
    const std::string temporary = helper + ".new";
    {
      std::ofstream out(temporary);
      out << "#!/bin/sh\necho started >> '" << Starts() << "'\n" << body << "\n";
    }
    ::chmod(temporary.c_str(), 0755);
    fs::rename(temporary, helper);
  }

  std::string Helper() const { return folder_ / LinuxSpecifics::kHelperName; }
  std::string Starts() const { return folder_ / "starts"; }
  std::string Path(const std::string& name) const { return folder_ / name; }

  // A new copy of a module: `source` a path.
  std::string CopyModule(const std::string& source) {
    const std::string copy = folder_ / ("module" + std::to_string(++copies_) + ".so");
    fs::copy_file(source, copy);
    return copy;
  }

 private:
  pf::testing::CTempFolder folder_;
  int copies_ = 0;
};

std::string GoodModule() {
  return PF_TEST_BUNDLE_EXECUTABLE;
}

std::string TrialModule(const std::string& name) {
  return kTrialModules + "/" + name;
}

struct STrial {
  std::string refusal;
  std::chrono::nanoseconds wall{0};
};

STrial Try(const std::string& module, const LinuxSpecifics::SModuleTrialLimits& limits = {}) {
  const int fd = ::open(module.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << module;
  const auto start = Clock::now();
  STrial trial;
  trial.refusal = LinuxSpecifics::TryModuleLoad(fd, module, "", "", RTLD_NOW | RTLD_LOCAL, nullptr, limits);
  trial.wall = Clock::now() - start;
  ::close(fd);
  return trial;
}

std::string RunsBuildHelper() {
  return "exec '" + BuildHelper() + "' \"$@\"";
}

// Kills (or stops) the helper last asked once it has a child (a job under
// way), `times` helpers one after another.
std::thread SignalHelperInJob(int signal, int times, std::atomic<bool>& done) {
  return std::thread([signal, times, &done] {
    pid_t last = 0;
    for (int left = times; left > 0 && !done.load();) {
      const pid_t helper = LinuxSpecifics::GetHelperProcessId();
      if (helper <= 0 || helper == last) {
        std::this_thread::yield();
        continue;
      }
      const std::string children =
          "/proc/" + std::to_string(helper) + "/task/" + std::to_string(helper) + "/children";
      std::FILE* file = std::fopen(children.c_str(), "r");
      int child = 0;
      const bool found = file != nullptr && std::fscanf(file, "%d", &child) == 1 && child > 0;
      if (file) std::fclose(file);
      if (found) {
        ::kill(helper, signal);
        last = helper;
        --left;
      }
      std::this_thread::yield();
    }
  });
}

// A module load through each event of the helper's life: what it says and
// what it costs.
struct SHelperEvent {
  const char* name;
  // The helper script's body after its start is recorded.
  std::function<std::string(const CHelperFolder&)> helper;
  // Done before the trial (and undone after it).
  std::function<void()> before = [] {};
  // The module tried and the trial's wall limit.
  std::string module = GoodModule();
  std::chrono::nanoseconds wall = LinuxSpecifics::kModuleTrialWall * kSlow;
  // Helpers killed in the middle of the trial.
  int killed = 0;
  // The refusal's start ("" : the module passes) and the starts of the
  // helper script.
  std::string says;
  int starts;
  // The most the trial may take.
  std::chrono::nanoseconds within;
};

class HelperEvents : public ::testing::TestWithParam<SHelperEvent> {};

TEST_P(HelperEvents, CostTheLoadWhatTheyShould) {
  const SHelperEvent& event = GetParam();
  CHelperFolder folder("");
  folder.Write(event.helper(folder));
  const std::string module = folder.CopyModule(event.module);
  event.before();
  std::atomic<bool> done{false};
  std::thread killer;
  if (event.killed > 0) killer = SignalHelperInJob(SIGKILL, event.killed, done);
  LinuxSpecifics::SModuleTrialLimits limits;
  limits.wall = event.wall;
  const STrial trial = Try(module, limits);
  done = true;
  if (killer.joinable()) killer.join();
  LinuxSpecifics::FailHelperStarts(0);
  if (event.says.empty())
    EXPECT_EQ(trial.refusal, "");
  else
    EXPECT_EQ(trial.refusal.substr(0, event.says.size()), event.says) << trial.refusal;
  EXPECT_EQ(CountLines(folder.Starts()), event.starts);
  EXPECT_LT(trial.wall, event.within)
      << std::chrono::duration_cast<std::chrono::milliseconds>(trial.wall).count() << " ms";
}

const std::string kNotTried = "it could not be tried before its load (";

INSTANTIATE_TEST_SUITE_P(
    Helper, HelperEvents,
    ::testing::Values(SHelperEvent{.name = "Sound",
                                   .helper = [](const CHelperFolder&) { return RunsBuildHelper(); },
                                   .says = "",
                                   .starts = 1,
                                   .within = 2s * kSlow},
                      // Another build's helper: refused without waiting.
                      SHelperEvent{.name = "Foreign",
                                   .helper =
                                       [](const CHelperFolder&) {
                                         return "printf '" + GreetingFrame("omber-helper 0") +
                                                "' >&3\nexec sleep 5";
                                       },
                                   .says = kNotTried + "the helper ",
                                   .starts = 1,
                                   .within = 1s * kSlow},
                      // Greets and never answers: the trial's wall limit and the slack.
                      SHelperEvent{.name = "Silent",
                                   .helper =
                                       [](const CHelperFolder&) {
                                         return "printf '" + GreetingFrame(LinuxSpecifics::kHelperGreeting) +
                                                "' >&3\nexec sleep 5";
                                       },
                                   .wall = 300ms,
                                   .says = kNotTried + "the helper did not answer within ",
                                   .starts = 1,
                                   .within = 300ms + LinuxSpecifics::kHelperWaitSlack + 250ms * kSlow},
                      // Never greets: its start is given up at the trial's deadline.
                      SHelperEvent{.name = "Mute",
                                   .helper = [](const CHelperFolder&) { return std::string("exec sleep 5"); },
                                   .wall = 300ms,
                                   .says = kNotTried + "the helper ",
                                   .starts = 1,
                                   .within = 300ms + LinuxSpecifics::kHelperWaitSlack + 250ms * kSlow},
                      // Ends at its first start only: started again after a backoff.
                      SHelperEvent{.name = "EndsAtFirstStart",
                                   .helper =
                                       [](const CHelperFolder& folder) {
                                         return "if [ ! -e '" + folder.Path("once") + "' ]; then touch '" +
                                                folder.Path("once") + "'; exit 1; fi\n" + RunsBuildHelper();
                                       },
                                   .says = "",
                                   .starts = 2,
                                   .within = 2s * kSlow},
                      // A process limit reached once: the next start passes.
                      SHelperEvent{.name = "NoProcessOnce",
                                   .helper = [](const CHelperFolder&) { return RunsBuildHelper(); },
                                   .before = [] { LinuxSpecifics::FailHelperStarts(1); },
                                   .says = "",
                                   .starts = 1,
                                   .within = 2s * kSlow},
                      // Reached at every start the request makes: refused with the reason.
                      SHelperEvent{.name = "NoProcess",
                                   .helper = [](const CHelperFolder&) { return RunsBuildHelper(); },
                                   .before = [] { LinuxSpecifics::FailHelperStarts(1000); },
                                   .says = kNotTried + "the helper ",
                                   .starts = 0,
                                   .within = 2s * kSlow},
                      // Killed once in the middle of the load: the load is tried again.
                      SHelperEvent{.name = "KilledInTheLoad",
                                   .helper = [](const CHelperFolder&) { return RunsBuildHelper(); },
                                   .module = TrialModule("PfTrial_slow.so"),
                                   .killed = 1,
                                   .says = "",
                                   .starts = 2,
                                   .within = 3s * kSlow},
                      // Killed twice: refused, not loaded unchecked.
                      SHelperEvent{.name = "KilledTwiceInTheLoad",
                                   .helper = [](const CHelperFolder&) { return RunsBuildHelper(); },
                                   .module = TrialModule("PfTrial_slow.so"),
                                   .killed = 2,
                                   .says = kNotTried + "the helper ended before it answered",
                                   .starts = 2,
                                   .within = 3s * kSlow},
                      // A crashing module is refused through the bundle's own helper.
                      SHelperEvent{.name = "CrashingModule",
                                   .helper = [](const CHelperFolder&) { return RunsBuildHelper(); },
                                   .module = TrialModule("PfTrial_crash.so"),
                                   .says = "the module stopped its loading process by signal 11 (SIGSEGV)",
                                   .starts = 1,
                                   .within = 2s * kSlow}),
    [](const ::testing::TestParamInfo<SHelperEvent>& info) { return std::string(info.param.name); });

// A foreign helper is refused until its file changes: later loads are
// refused without starting it, and the mended file is started.
TEST(HelperProcess, AForeignHelperIsRefusedUntilItsFileChanges) {
  CHelperFolder folder("printf '" + GreetingFrame("omber-helper 0") + "' >&3\nexec sleep 5");
  const STrial first = Try(folder.CopyModule(GoodModule()));
  EXPECT_NE(first.refusal.find("it is not this build's helper"), std::string::npos) << first.refusal;
  const STrial second = Try(folder.CopyModule(GoodModule()));
  EXPECT_EQ(second.refusal, first.refusal);
  EXPECT_EQ(CountLines(folder.Starts()), 1);
  folder.Write(RunsBuildHelper());
  EXPECT_EQ(Try(folder.CopyModule(GoodModule())).refusal, "");
  EXPECT_EQ(CountLines(folder.Starts()), 2);
}

// A helper that is not executable is refused without a start; once it is
// executable again (a chmod, which leaves its size and modification time) it
// is started, not refused for what it was.
TEST(HelperProcess, AHelperMadeExecutableAgainIsStarted) {
  CHelperFolder folder(RunsBuildHelper());
  ASSERT_EQ(::chmod(folder.Helper().c_str(), 0644), 0);
  const LinuxSpecifics::SHelperAnswer refused = LinuxSpecifics::AskHelperAt(folder.Helper(), "", 1s);
  EXPECT_FALSE(refused.answered);
  EXPECT_EQ(refused.failure, "the helper " + folder.Helper() + " is not an executable file");
  EXPECT_EQ(CountLines(folder.Starts()), 0);
  ASSERT_EQ(::chmod(folder.Helper().c_str(), 0755), 0);
  const LinuxSpecifics::SHelperAnswer started = LinuxSpecifics::AskHelperAt(folder.Helper(), "", 1s);
  EXPECT_TRUE(started.answered) << started.failure;
  EXPECT_EQ(CountLines(folder.Starts()), 1);
}

// A helper that is not there is said with its path.
TEST(HelperProcess, AMissingHelperIsSaidWithItsPath) {
  pf::testing::CTempFolder folder;
  const std::string missing = folder / LinuxSpecifics::kHelperName;
  const LinuxSpecifics::SHelperAnswer answer = LinuxSpecifics::AskHelperAt(missing, "", 1s);
  EXPECT_FALSE(answer.answered);
  EXPECT_EQ(answer.failure, "the helper " + missing + " is missing");
}

// A helper stopped (SIGSTOP) under a load answers nobody: it is replaced and
// the load tried once more, at once; stopped there too, the load is refused
// well before its wall limit.
TEST(HelperProcess, AStoppedHelperIsReplaced) {
  for (const int stops : {1, 2}) {
    SCOPED_TRACE(stops);
    CHelperFolder folder(RunsBuildHelper());
    ASSERT_EQ(Try(folder.CopyModule(GoodModule())).refusal, "");
    const pid_t first = LinuxSpecifics::GetHelperProcessId();
    ASSERT_GT(first, 0);
    std::atomic<bool> done{false};
    std::thread stopper = SignalHelperInJob(SIGSTOP, stops, done);
    const STrial trial = Try(folder.CopyModule(TrialModule("PfTrial_slow.so")));
    done = true;
    stopper.join();
    if (stops == 1)
      EXPECT_EQ(trial.refusal, "");
    else
      EXPECT_EQ(trial.refusal, kNotTried + "the helper was stopped before it answered)");
    EXPECT_LT(trial.wall, 2s * kSlow);
    EXPECT_NE(LinuxSpecifics::GetHelperProcessId(), first);
    EXPECT_EQ(CountLines(folder.Starts()), 2);
  }
}

// A helper that greets and never answers is stalled once an answer is past
// its due time: it is stopped, and the next load starts another.
TEST(HelperProcess, AHelperPastAnAnswersDueTimeIsReplaced) {
  CHelperFolder folder("printf '" + GreetingFrame(LinuxSpecifics::kHelperGreeting) + "' >&3\nexec sleep 5");
  LinuxSpecifics::SModuleTrialLimits limits;
  limits.wall = 200ms;
  const STrial first = Try(folder.CopyModule(GoodModule()), limits);
  EXPECT_EQ(first.refusal.find(kNotTried + "the helper did not answer within "), 0u) << first.refusal;
  EXPECT_EQ(first.refusal.find("what its caller had left"), std::string::npos) << first.refusal;
  EXPECT_EQ(LinuxSpecifics::GetHelperProcessId(), 0);
  Try(folder.CopyModule(GoodModule()), limits);
  EXPECT_EQ(CountLines(folder.Starts()), 2);
}

// A helper's start and greeting hold no other asker: one whose own time is
// shorter than the greeting gives up at its time, and the first asker's
// load passes once the helper has greeted.
TEST(HelperProcess, AStartingHelperHoldsNoOtherAsker) {
  CHelperFolder folder("sleep 1\n" + RunsBuildHelper());
  const std::string first = folder.CopyModule(GoodModule()), second = folder.CopyModule(GoodModule());
  STrial slow;
  std::thread starter([&] { slow = Try(first); });
  // The second asks once the helper is being started.
  while (CountLines(folder.Starts()) == 0) std::this_thread::yield();
  LinuxSpecifics::SModuleTrialLimits limits;
  limits.wall = 100ms;
  const STrial quick = Try(second, limits);
  starter.join();
  EXPECT_EQ(quick.refusal,
            kNotTried + "the helper " + folder.Helper() + " did not start within what its caller had left)");
  EXPECT_LT(quick.wall, 100ms + LinuxSpecifics::kHelperWaitSlack + 250ms * kSlow);
  EXPECT_EQ(slow.refusal, "");
  EXPECT_GE(slow.wall, 1s);
  EXPECT_EQ(CountLines(folder.Starts()), 1);
}

// The helper starts from the process's environment less what would run code
// in it; the library path stays.
TEST(HelperProcess, TheHelperDoesNotInheritPreloads) {
  CHelperFolder folder("");
  folder.Write("env > '" + folder.Path("environment") + "'\n" + RunsBuildHelper());
  const auto keep = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto preload = keep("LD_PRELOAD"), audit = keep("LD_AUDIT"), path = keep("LD_LIBRARY_PATH");
  // Libraries that do not exist: the loader only warns of them.
  ::setenv("LD_PRELOAD", "/nonexistent/libpreload.so", 1);
  ::setenv("LD_AUDIT", "/nonexistent/libaudit.so", 1);
  ::setenv("LD_LIBRARY_PATH", "/nonexistent/lib", 1);
  const STrial trial = Try(folder.CopyModule(GoodModule()));
  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  };
  restore("LD_PRELOAD", preload);
  restore("LD_AUDIT", audit);
  restore("LD_LIBRARY_PATH", path);
  EXPECT_EQ(trial.refusal, "");
  const std::string environment = "\n" + ReadAll(folder.Path("environment"));
  EXPECT_EQ(environment.find("\nLD_PRELOAD="), std::string::npos) << environment;
  EXPECT_EQ(environment.find("\nLD_AUDIT="), std::string::npos) << environment;
  EXPECT_NE(environment.find("\nLD_LIBRARY_PATH=/nonexistent/lib\n"), std::string::npos) << environment;
}

// The helper is looked for beside the code that asks, then beside the
// program; this test program runs from the build tree, so the build's helper
// comes last.
TEST(HelperProcess, TheHelperIsFoundBesideTheCodeThatAsks) {
  const std::string program = fs::canonical("/proc/self/exe").parent_path() / LinuxSpecifics::kHelperName;
  ASSERT_NE(BuildHelper(), "");
  EXPECT_EQ(LinuxSpecifics::DescribeHelperPlaces(nullptr), program + ", " + BuildHelper());
  // A file of the helper's name that cannot be run is named as such, not as missing.
  pf::testing::CTempFolder places;
  const std::string unusable = places / LinuxSpecifics::kHelperName;
  std::ofstream(unusable) << "#!/bin/sh\n";
  fs::permissions(unusable, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(LinuxSpecifics::DescribeHelperPlace(unusable), unusable + " (there, but not an executable file)");
  EXPECT_EQ(LinuxSpecifics::DescribeHelperPlace(places / "absent"), places / "absent");
  // A module's trial uses the helper beside it.
  CHelperFolder folder(RunsBuildHelper());
  EXPECT_EQ(Try(folder.CopyModule(GoodModule())).refusal, "");
  EXPECT_EQ(CountLines(folder.Starts()), 1);
}

// A process forked after its helper started (a host's sandbox or scanner)
// gets a helper of its own: neither process reads the other's answers, so a
// crashing module never passes in either.
TEST(HelperProcess, AForkedProcessGetsItsOwnHelper) {
  CHelperFolder folder(RunsBuildHelper());
  ASSERT_EQ(Try(folder.CopyModule(GoodModule())).refusal, "");
  const pid_t parentsHelper = LinuxSpecifics::GetHelperProcessId();
  ASSERT_GT(parentsHelper, 0);
  // The copies are made before the fork: the two processes try the same
  // files at once.
  std::vector<std::string> crashing, good;
  for (int i = 0; i < 3; ++i) {
    crashing.push_back(folder.CopyModule(TrialModule("PfTrial_crash.so")));
    good.push_back(folder.CopyModule(GoodModule()));
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  const auto work = [&](bool childSide) {
    int faults = 0;
    for (int i = 0; i < 3; ++i) {
      // Each side tries its own order, so that their requests interleave.
      const std::size_t at = childSide ? static_cast<std::size_t>(2 - i) : static_cast<std::size_t>(i);
      if (Try(crashing[at]).refusal.find("SIGSEGV") == std::string::npos) ++faults;
      if (!Try(good[at]).refusal.empty()) ++faults;
    }
    return faults;
  };
  if (child == 0) {
    int faults = work(true);
    const pid_t own = LinuxSpecifics::GetHelperProcessId();
    if (own <= 0 || own == parentsHelper) faults += 10;
    ::_exit(faults);
  }
  EXPECT_EQ(work(false), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "faults in the child (10: it used its parent's helper)";
  EXPECT_EQ(LinuxSpecifics::GetHelperProcessId(), parentsHelper);
}

}  // namespace
