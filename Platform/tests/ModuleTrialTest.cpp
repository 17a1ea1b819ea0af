// The trial load in the helper's child before a module is loaded: what the
// loader, an initialiser or a finaliser does with a file that the check
// passes (a crash, an abort, a loop or a wait, a damaged library it needs, a
// library that asks for an executable stack) refuses it with its reason, the
// process untouched; the child binds the module against the process's global
// scope and loads the very file the process opened; the verdict is kept per
// file and the libraries its load brought in, until one of them changes.

#include <Platform/HelperProcess.h>
#include <Platform/LinuxSpecifics.h>
#include <Platform/tests/support/DamagedModuleFile.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kTrialModules = PF_TRIAL_MODULES;

// A copy of the trial module `name` in `folder`, with the library it needs
// beside it when it needs one (made by `needed` from the built library).
std::string CopyTrialModule(const pf::testing::CTempFolder& folder, const std::string& name,
                            const std::string& library = {},
                            const std::function<void(const std::string&, const std::string&)>& needed = {}) {
  const std::string copy = folder / name;
  fs::copy_file(kTrialModules + "/" + name, copy);
  if (!library.empty()) {
    const std::string from = kTrialModules + "/" + library;
    const std::string to = folder / library;
    if (needed)
      needed(from, to);
    else
      fs::copy_file(from, to);
  }
  return copy;
}

pf::testing::SModuleDamage WholeSizeDamage(const std::string& name) {
  for (const auto& damage : pf::testing::WholeSizeModuleDamages())
    if (damage.name == name) return damage;
  ADD_FAILURE() << "no damage " << name;
  return {};
}

std::string Refusal(const std::string& path) {
  std::string damage;
  void* handle = LinuxSpecifics::OpenModuleFile(path.c_str(), RTLD_NOW | RTLD_LOCAL, damage);
  EXPECT_EQ(handle, nullptr) << path;
  if (handle) LinuxSpecifics::CloseModuleFile(handle);
  EXPECT_EQ(LinuxSpecifics::DescribeModuleFileDamage(path.c_str()), "") << "the check passes " << path;
  return damage;
}

TEST(ModuleTrial, WhatEndsTheLoadInTheChildRefusesTheModule) {
  pf::testing::CTempFolder folder;
  const std::string needing = "PfTrialNeededUser.so";
  const std::string needed = "libPfTrialNeeded.so";
  const struct {
    const char* name;
    std::string module;
    std::string says;
  } cases[] = {
      {"crash", CopyTrialModule(folder, "PfTrial_crash.so"),
       "the module stopped its loading process by signal 11 (SIGSEGV)"},
      {"abort", CopyTrialModule(folder, "PfTrial_abort.so"),
       "the module stopped its loading process by signal 6 (SIGABRT)"},
      // The child unloads the module: its finalisers run there.
      {"finaliser", CopyTrialModule(folder, "PfTrial_finaliser.so"),
       "the module stopped its loading process by signal 11 (SIGSEGV)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refusal(c.module), c.says);
  }
  // The libraries a module needs are loaded in the child too: a damaged
  // one ends it, the module's own check passing.
  for (const char* damage : {"InitialiserGivenTwice", "ProcedureLinkageOfNeitherKind"}) {
    SCOPED_TRACE(damage);
    pf::testing::CTempFolder beside;
    const std::string module = CopyTrialModule(beside, needing, needed, WholeSizeDamage(damage).make);
    EXPECT_EQ(Refusal(module).rfind("the module stopped its loading process ", 0), 0u) << Refusal(module);
  }
  {
    pf::testing::CTempFolder beside;
    const std::string module = CopyTrialModule(beside, needing);
    EXPECT_EQ(Refusal(module),
              "ld.so: libPfTrialNeeded.so: cannot open shared object file: No such file or directory");
  }
  {
    pf::testing::CTempFolder beside;
    const std::string module =
        CopyTrialModule(beside, "PfTrialExecStackUser.so", "libPfTrialNeededExecStack.so");
    EXPECT_EQ(Refusal(module), "a library it needs asks for an executable stack (" +
                                   (beside / "libPfTrialNeededExecStack.so") + ")");
  }
  // A whole library beside it: loaded.
  pf::testing::CTempFolder beside;
  const std::string module = CopyTrialModule(beside, needing, needed);
  std::string damage;
  void* handle = LinuxSpecifics::OpenModuleFile(module.c_str(), RTLD_NOW | RTLD_LOCAL, damage);
  ASSERT_NE(handle, nullptr) << damage;
  auto call = reinterpret_cast<int (*)()>(dlsym(handle, "TrialNeedsLibrary"));
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call(), 2);
  LinuxSpecifics::CloseModuleFile(handle);
}

// A library the module needs that ends the load in its initialiser (in its
// own code or in the C library's, called from it) or in its finaliser is
// named in the refusal, as the process knows it; a module's own crash names
// no library.
TEST(ModuleTrial, ALibraryThatStopsTheLoadIsNamed) {
  const struct {
    const char* library;  // put beside the module as libPfTrialNeeded.so
    std::string says;
  } cases[] = {
      {"libPfTrialNeededCrash.so", "by signal 11 (SIGSEGV) while loading"},
      {"libPfTrialNeededAbort.so", "by signal 6 (SIGABRT) while loading"},
      {"libPfTrialNeededFinaliser.so", "by signal 11 (SIGSEGV) while unloading"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    pf::testing::CTempFolder folder;
    const std::string module = CopyTrialModule(folder, "PfTrialNeededUser.so");
    fs::copy_file(kTrialModules + "/" + c.library, folder / "libPfTrialNeeded.so");
    EXPECT_EQ(Refusal(module), "the module stopped its loading process " + c.says +
                                   " its needed library libPfTrialNeeded.so (" +
                                   (folder / "libPfTrialNeeded.so") + ")");
  }
}

// A needed library the loader found through a relative folder of
// LD_LIBRARY_PATH (which it names relative to the working folder) is named,
// and known to the verdict, by its whole path.
TEST(ModuleTrial, ALibraryFoundThroughARelativeLibraryPathIsNamedByItsPath) {
  pf::testing::CTempFolder folder;
  const std::string module = CopyTrialModule(folder, "PfTrialNeededUser.so");
  fs::create_directories(folder / "libs");
  fs::copy_file(kTrialModules + "/libPfTrialNeededCrash.so", folder / "libs/libPfTrialNeeded.so");
  const char* const previous = std::getenv("LD_LIBRARY_PATH");
  const std::string kept = previous != nullptr ? previous : "";
  const fs::path working = fs::current_path();
  // The helper starts from the process's environment and working folder: the
  // next one started sees the relative folder.
  const auto restartHelper = [] {
    if (const pid_t helper = LinuxSpecifics::GetHelperProcessId(); helper > 0) kill(helper, SIGKILL);
  };
  fs::current_path(folder.Path());
  setenv("LD_LIBRARY_PATH", "libs", 1);
  restartHelper();
  const std::string refusal = Refusal(module);
  fs::current_path(working);
  if (previous != nullptr)
    setenv("LD_LIBRARY_PATH", kept.c_str(), 1);
  else
    unsetenv("LD_LIBRARY_PATH");
  restartHelper();
  EXPECT_EQ(refusal,
            "the module stopped its loading process by signal 11 (SIGSEGV) while loading its needed "
            "library libPfTrialNeeded.so (" +
                (folder / "libs/libPfTrialNeeded.so") + ")");
}

// A trial of the module at `path` with the given limits, as OpenModuleFile
// asks for it (loaded through its descriptor), without loading it here.
std::string TryLoad(const std::string& path, const LinuxSpecifics::SModuleTrialLimits& limits = {}) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << path;
  const std::string refusal = LinuxSpecifics::TryModuleLoad(fd, path, "", "", RTLD_NOW, nullptr, limits);
  close(fd);
  return refusal;
}

// The module's code runs in the trial in the process's environment and working folder of the
// moment, not those the helper started with: a module that crashes only where a variable is set
// or a file lies in the working folder is refused once the process has either, and a verdict
// reached in one context is not taken for another.
TEST(ModuleTrial, TheTrialRunsInTheProcesssEnvironmentAndWorkingFolderOfTheMoment) {
  pf::testing::CTempFolder folder;
  const std::string module = CopyTrialModule(folder, "PfTrial_context.so");
  fs::create_directories(folder / "marked");
  std::ofstream(folder / "marked/pf-trial-crash-here") << "";
  const fs::path working = fs::current_path();
  // The helper is running before either changes.
  ASSERT_EQ(TryLoad(module), "");
  struct CCase {
    const char* name;
    std::function<void()> enter;
    std::function<void()> leave;
  };
  const CCase cases[] = {
      {"a variable set since", [] { setenv("PF_TRIAL_CRASH_IF_SET", "1", 1); },
       [] { unsetenv("PF_TRIAL_CRASH_IF_SET"); }},
      {"another working folder", [&] { fs::current_path(folder / "marked"); },
       [&] { fs::current_path(working); }},
  };
  const std::string crashed = "the module stopped its loading process by signal 11 (SIGSEGV)";
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.enter();
    const std::string refusal = TryLoad(module);
    c.leave();
    EXPECT_EQ(refusal.rfind(crashed, 0), 0u) << refusal;
    EXPECT_EQ(TryLoad(module), "") << "back in the first context, the first verdict holds";
  }
  // A module named by its file name in the working folder (as export-player names the one it is
  // given) is that file there, not a name for the loader to search for.
  fs::current_path(folder.Path());
  const int fd = open("PfTrial_context.so", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::string refusal = LinuxSpecifics::TryModuleLoad(fd, "PfTrial_context.so", "PfTrial_context.so",
                                                            ".", RTLD_NOW, nullptr, {});
  close(fd);
  fs::current_path(working);
  EXPECT_EQ(refusal, "");
}

// The processes a trial module noted ("<module>.pids").
std::vector<pid_t> NotedProcesses(const std::string& module) {
  std::vector<pid_t> pids;
  std::ifstream list(module + ".pids");
  for (long pid = 0; list >> pid;) pids.push_back(static_cast<pid_t>(pid));
  return pids;
}

// Whether the process has ended within `bound` (looked at every 10 ms).
bool EndsWithin(pid_t pid, std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (kill(pid, 0) == 0 || errno != ESRCH) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A module's own code cannot give itself a pass: an exit with the status a
// pass once had, from its initialiser or a crash handler, or a text that
// looks like a refusal, is refused in the helper's words, the module's
// output quoted as its own.
TEST(ModuleTrial, AModuleCannotSayItsOwnVerdict) {
  pf::testing::CTempFolder folder;
  const struct {
    const char* name;
    std::string says;
  } cases[] = {
      {"PfTrial_exit70.so", "the module stopped its loading process with exit status 70"},
      {"PfTrial_handler70.so", "the module stopped its loading process with exit status 70"},
      {"PfTrial_says.so",
       std::string("the module stopped its loading process with exit status 71 (its output: ") +
           "\"?it passed\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refusal(CopyTrialModule(folder, c.name)), c.says);
  }
}

// What a trial's module starts ends with the trial, whether the module
// passed or not: a daemon out of its session and its parent gone, or a
// process that keeps the module's streams. The trial ends when the module's
// load returned, not when the streams close.
TEST(ModuleTrial, WhatATrialStartsEndsWithIt) {
  for (const char* name : {"PfTrial_daemon.so", "PfTrial_background.so"}) {
    SCOPED_TRACE(name);
    pf::testing::CTempFolder folder;
    const std::string module = CopyTrialModule(folder, name);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TryLoad(module), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(2) * LinuxSpecifics::kBuildSlowdown);
    const std::vector<pid_t> started = NotedProcesses(module);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(EndsWithin(started[0], std::chrono::seconds(3))) << "process " << started[0] << " is left";
  }
}

// One job's end holds no other: a module that ends its trial's parent, or
// closes its descriptors and waits, is refused for its own reason within
// its wall limit and a little more, and a whole module tried meanwhile from
// another thread passes at once.
TEST(ModuleTrial, AHostileTrialHoldsNoOther) {
  const LinuxSpecifics::SModuleTrialLimits limits{std::chrono::seconds(20), std::chrono::seconds(2)};
  const struct {
    const char* name;
    std::string says;
  } cases[] = {
      {"PfTrial_killparent.so", "the module stopped its loading process by signal 9 (SIGKILL)"},
      {"PfTrial_closesleep.so", "it did not finish loading within 2000 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pf::testing::CTempFolder folder;
    const std::string module = CopyTrialModule(folder, c.name);
    const auto start = std::chrono::steady_clock::now();
    auto hostile = std::async(std::launch::async, [&] { return TryLoad(module, limits); });
    // The hostile module's code runs (it noted itself) before the whole one
    // is tried.
    while (NotedProcesses(module).empty() &&
           hostile.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    }
    const std::string whole = folder / "whole.so";
    fs::copy_file(PF_TEST_BUNDLE_EXECUTABLE, whole);
    const auto wholeStart = std::chrono::steady_clock::now();
    EXPECT_EQ(TryLoad(whole), "");
    EXPECT_LT(std::chrono::steady_clock::now() - wholeStart,
              std::chrono::seconds(1) * LinuxSpecifics::kBuildSlowdown);
    EXPECT_EQ(hostile.get(), c.says);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              limits.wall + std::chrono::seconds(1) * LinuxSpecifics::kBuildSlowdown);
    for (const pid_t pid : NotedProcesses(module))
      EXPECT_TRUE(EndsWithin(pid, std::chrono::seconds(3))) << "process " << pid << " is left";
  }
}

// A module that ends the helper itself is refused (the trial could not
// finish), what it started ends with the helper's jobs, and the next trial
// has a helper again.
TEST(ModuleTrial, AModuleThatEndsTheHelperLeavesNothing) {
  pf::testing::CTempFolder folder;
  const std::string module = CopyTrialModule(folder, "PfTrial_killhelper.so");
  EXPECT_NE(TryLoad(module), "");
  const std::vector<pid_t> started = NotedProcesses(module);
  ASSERT_FALSE(started.empty());
  for (const pid_t pid : started) EXPECT_TRUE(EndsWithin(pid, std::chrono::seconds(3))) << "process " << pid;
  const std::string whole = folder / "whole.so";
  fs::copy_file(PF_TEST_BUNDLE_EXECUTABLE, whole);
  EXPECT_EQ(TryLoad(whole), "");
}

// An initialiser that loops is stopped at the processor allowance, one that
// waits at the wall deadline.
TEST(ModuleTrial, ALoadThatDoesNotFinishIsStoppedAtItsLimits) {
  pf::testing::CTempFolder folder;
  const struct {
    const char* name;
    LinuxSpecifics::SModuleTrialLimits limits;
    std::string says;
  } cases[] = {
      {"PfTrial_loop.so",
       {std::chrono::milliseconds(200), std::chrono::seconds(20)},
       "it did not finish loading within 200 ms of processor time"},
      {"PfTrial_hang.so",
       {std::chrono::seconds(20), std::chrono::milliseconds(300)},
       "it did not finish loading within 300 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string module = CopyTrialModule(folder, c.name);
    const int fd = open(module.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LinuxSpecifics::TryModuleLoad(fd, module, "", "", RTLD_NOW, nullptr, c.limits), c.says);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    close(fd);
  }
}

// The trials of one restore share one allowance through the door every
// load takes (OpenModuleFile): a trial waits at most what is left of it,
// and once it is spent the trials that remain are refused at once, naming
// the file; a verdict kept from before (a pass, a slow module's own wall
// limit) is given whatever is left. A trial cut short by the allowance says
// nothing of its file and is tried again by a later restore.
TEST(ModuleTrial, TheTrialsOfOneRestoreShareOneAllowance) {
  using std::chrono::milliseconds;
  const int slowdown = LinuxSpecifics::kBuildSlowdown;
  // Each trial's wall limit, and the restore's allowance: the second slow
  // module is cut short by what is left.
  const LinuxSpecifics::SModuleTrialLimits limits{std::chrono::seconds(20), milliseconds(800) * slowdown};
  const milliseconds allowance = milliseconds(1000) * slowdown;
  const std::string own = "it did not finish loading within " + std::to_string(800 * slowdown) + " ms";
  const std::string cut =
      " left of the " + std::to_string(1000 * slowdown) + " ms that the module trials of one restore share";
  const std::string spent = "it was not tried before its load: the module trials of this restore spent the " +
                            std::to_string(1000 * slowdown) + " ms they share before its turn (";
  // A step loads a module: "slowN" a copy of a module that never finishes
  // loading, "goodN" a copy of a whole one, "kept" a whole one loaded before
  // the restore; `says` is what its refusal holds ("" when it loads),
  // `tried` whether the helper was asked, `elsewhere` whether it loads on
  // another thread that joins the restore.
  struct SStep {
    const char* module;
    std::string says;
    bool tried;
    bool elsewhere = false;
  };
  const struct {
    const char* name;
    std::vector<SStep> steps;
  } cases[] = {
      {"five different slow modules",
       {{"slow1", own, true},
        {"slow2", cut, true},
        {"slow3", spent, false},
        {"slow4", spent, false, true},
        {"slow5", spent, false}}},
      {"slow and whole modules mixed",
       {{"good1", "", true},
        {"slow1", own, true},
        {"kept", "", false},
        {"slow2", cut, true, true},
        {"good2", spent, false},
        {"kept", "", false, true},
        {"good1", "", false},
        {"slow1", own, false}}},
      {"the same slow module five times",
       {{"slow1", own, true},
        {"slow1", own, false},
        {"slow1", own, false, true},
        {"slow1", own, false},
        {"slow1", own, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pf::testing::CTempFolder folder;
    const auto file = [&](const std::string& name) {
      const std::string path = folder / (name + ".so");
      if (!fs::exists(path))
        fs::copy_file(name.rfind("slow", 0) == 0 ? kTrialModules + "/PfTrial_hang.so"
                                                 : std::string(PF_TEST_BUNDLE_EXECUTABLE),
                      path);
      return path;
    };
    const auto load = [](const std::string& path) {
      std::string damage;
      void* handle = LinuxSpecifics::OpenModuleFile(path.c_str(), RTLD_NOW | RTLD_LOCAL, damage);
      if (handle) LinuxSpecifics::CloseModuleFile(handle);
      return handle ? std::string() : damage.empty() ? std::string("the loader refused it") : damage;
    };
    ASSERT_EQ(load(file("kept")), "");
    const auto start = std::chrono::steady_clock::now();
    {
      const LinuxSpecifics::CModuleTrialRestore restore(allowance, limits);
      const LinuxSpecifics::TModuleTrialRestore handle = LinuxSpecifics::GetModuleTrialRestore();
      ASSERT_NE(handle, nullptr);
      {
        // A restore begun within it joins it.
        const LinuxSpecifics::CModuleTrialRestore inner;
        EXPECT_EQ(LinuxSpecifics::GetModuleTrialRestore(), handle);
      }
      for (const SStep& step : c.steps) {
        SCOPED_TRACE(step.module);
        const std::string path = file(step.module);
        const std::uint64_t before = LinuxSpecifics::GetModuleTrialCount();
        const std::string refusal =
            step.elsewhere ? std::async(std::launch::async,
                                        [&] {
                                          const LinuxSpecifics::CModuleTrialRestore joined(handle);
                                          return load(path);
                                        })
                                 .get()
                           : load(path);
        if (step.says.empty()) {
          EXPECT_EQ(refusal, "");
        } else {
          EXPECT_NE(refusal.find(step.says), std::string::npos) << refusal;
        }
        if (step.says == spent) {
          EXPECT_EQ(refusal, spent + path + ")");
        }
        EXPECT_EQ(LinuxSpecifics::GetModuleTrialCount() - before, step.tried ? 1u : 0u) << refusal;
      }
    }
    // The restore's waits end within its allowance (what the slow modules'
    // own limits would have cost is a multiple of it).
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              allowance + 2 * LinuxSpecifics::kHelperWaitSlack + std::chrono::seconds(1) * slowdown);
    EXPECT_EQ(LinuxSpecifics::GetModuleTrialRestore(), nullptr);
    if (c.steps[1].says == cut) {
      // Cut short, it is tried again by the next restore.
      const LinuxSpecifics::CModuleTrialRestore next(allowance, limits);
      const std::uint64_t before = LinuxSpecifics::GetModuleTrialCount();
      EXPECT_EQ(load(file(c.steps[1].module)), own);
      EXPECT_EQ(LinuxSpecifics::GetModuleTrialCount() - before, 1u);
    }
  }
}

// The verdict holds for the file until it changes: a crash is refused again
// and a whole module loaded again without asking the helper; a changed file
// is tried again.
TEST(ModuleTrial, AVerdictIsKeptUntilTheFileChanges) {
  pf::testing::CTempFolder folder;
  const std::string crash = CopyTrialModule(folder, "PfTrial_crash.so");
  const std::uint64_t before = LinuxSpecifics::GetModuleTrialCount();
  const std::string refusal = Refusal(crash);
  EXPECT_EQ(refusal, "the module stopped its loading process by signal 11 (SIGSEGV)");
  EXPECT_EQ(LinuxSpecifics::GetModuleTrialCount(), before + 1);
  EXPECT_EQ(Refusal(crash), refusal);
  EXPECT_EQ(LinuxSpecifics::GetModuleTrialCount(), before + 1) << "the helper was asked again";
  // A new modification time (one no earlier run gave a file that may have
  // had this inode): a new file for the verdict.
  struct stat status {};
  ASSERT_EQ(stat(crash.c_str(), &status), 0);
  const timespec times[2] = {{0, UTIME_OMIT}, {status.st_mtim.tv_sec + 1000, status.st_mtim.tv_nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, crash.c_str(), times, 0), 0);
  EXPECT_EQ(Refusal(crash), refusal);
  EXPECT_EQ(LinuxSpecifics::GetModuleTrialCount(), before + 2);

  const std::string whole = folder / "whole.so";
  fs::copy_file(PF_TEST_BUNDLE_EXECUTABLE, whole);
  for (int load = 0; load < 2; ++load) {
    std::string damage;
    void* handle = LinuxSpecifics::OpenModuleFile(whole.c_str(), RTLD_NOW | RTLD_LOCAL, damage);
    ASSERT_NE(handle, nullptr) << damage;
    EXPECT_EQ(LinuxSpecifics::CloseModuleFile(handle), 0);
    EXPECT_EQ(LinuxSpecifics::GetModuleTrialCount(), before + 3);
  }
}

// The bytes of `from` at `to`, both made as long as the longer of the two
// (bytes after an ELF file's end are never read by the loader), so that one
// can be written over the other in place.
void SameSizeCopies(const std::string& first, const std::string& second) {
  const auto size = std::max(fs::file_size(first), fs::file_size(second));
  for (const std::string& file : {first, second}) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << std::string(size - fs::file_size(file), '\xa5');
  }
}

// Writes `from`'s bytes over `to` in place (the same inode), then sets its
// access and modification times back to what they were (`touch -r`).
void RewriteInPlaceKeepingItsTimes(const std::string& from, const std::string& to) {
  struct stat before {};
  ASSERT_EQ(stat(to.c_str(), &before), 0);
  std::ifstream in(from, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::fstream out(to, std::ios::binary | std::ios::in | std::ios::out);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, to.c_str(), times, 0), 0);
  struct stat after {};
  ASSERT_EQ(stat(to.c_str(), &after), 0);
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// Loads `module` and calls its `entry` (which returns `gives`), or returns
// its refusal.
std::string LoadAndCall(const std::string& module, const char* entry, int gives, int mode = RTLD_NOW) {
  std::string damage;
  void* handle = LinuxSpecifics::OpenModuleFile(module.c_str(), mode | RTLD_LOCAL, damage);
  if (handle == nullptr) return damage.empty() ? std::string("the loader: ") + dlerror() : damage;
  auto call = reinterpret_cast<int (*)()>(dlsym(handle, entry));
  EXPECT_NE(call, nullptr) << entry;
  if (call) {
    EXPECT_EQ(call(), gives);
  }
  LinuxSpecifics::CloseModuleFile(handle);
  return "";
}

constexpr const char* kCrashed = "the module stopped its loading process by signal 11 (SIGSEGV)";

// A kept verdict holds for the library the module needs as it was: one
// replaced (a new file renamed over it) or rewritten in place with its
// times set back is tried again and refused; one mended after a refusal
// loads. The module itself never changes.
TEST(ModuleTrial, AVerdictHoldsForTheLibrariesItsLoadBroughtIn) {
  const struct {
    const char* name;
    const char* first;  // the library beside the module first
    bool firstCrashes;
    const char* then;  // then
    bool inPlace;
    bool thenCrashes;
  } cases[] = {
      {"replaced after a pass", "libPfTrialNeeded.so", false, "libPfTrialNeededCrash.so", false, true},
      {"rewritten in place after a pass", "libPfTrialNeeded.so", false, "libPfTrialNeededCrash.so", true,
       true},
      {"mended after a refusal", "libPfTrialNeededCrash.so", true, "libPfTrialNeeded.so", false, false},
      {"mended in place after a refusal", "libPfTrialNeededCrash.so", true, "libPfTrialNeeded.so", true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pf::testing::CTempFolder folder;
    const std::string module = CopyTrialModule(folder, "PfTrialNeededUser.so");
    const std::string library = folder / "libPfTrialNeeded.so";
    const auto gives = [&](bool crashes) {
      return crashes ? std::string(kCrashed) + " while loading its needed library libPfTrialNeeded.so (" +
                           library + ")"
                     : std::string();
    };
    const std::string next = folder / "next.so";
    fs::copy_file(kTrialModules + "/" + c.first, library);
    fs::copy_file(kTrialModules + "/" + c.then, next);
    if (c.inPlace) SameSizeCopies(library, next);
    EXPECT_EQ(LoadAndCall(module, "TrialNeedsLibrary", 2), gives(c.firstCrashes));
    const std::uint64_t trials = LinuxSpecifics::GetModuleTrialCount();
    EXPECT_EQ(LoadAndCall(module, "TrialNeedsLibrary", 2), gives(c.firstCrashes)) << "kept";
    EXPECT_EQ(LinuxSpecifics::GetModuleTrialCount(), trials) << "the unchanged library was tried again";
    if (c.inPlace)
      RewriteInPlaceKeepingItsTimes(next, library);
    else
      fs::rename(next, library);
    EXPECT_EQ(LoadAndCall(module, "TrialNeedsLibrary", 2), gives(c.thenCrashes));
    EXPECT_EQ(LinuxSpecifics::GetModuleTrialCount(), trials + 1);
  }
}

// The module file itself rewritten in place with its times set back is a
// new file for its verdict.
TEST(ModuleTrial, AModuleRewrittenInPlaceWithItsTimesSetBackIsTriedAgain) {
  pf::testing::CTempFolder folder;
  const std::string module = CopyTrialModule(folder, "PfTrial_crash.so");
  EXPECT_EQ(Refusal(module), kCrashed);
  const std::uint64_t trials = LinuxSpecifics::GetModuleTrialCount();
  const std::string same = folder / "same.so";
  fs::copy_file(module, same);
  RewriteInPlaceKeepingItsTimes(same, module);
  EXPECT_EQ(Refusal(module), kCrashed);
  EXPECT_EQ(LinuxSpecifics::GetModuleTrialCount(), trials + 1);
}

// The child binds the module against the process's global scope, loaded
// first: a module that uses a function of the process's own libraries
// without naming them loads; one that exports its own copy of such a
// function binds to the process's in the child as in the process, and is
// refused when that ends its load; one that ships a newer copy of a library
// the process has loaded already gets the process's copy there too.
TEST(ModuleTrial, TheTrialBindsTheModuleAsTheProcessWill) {
  pf::testing::CTempFolder folder;
  EXPECT_EQ(LoadAndCall(CopyTrialModule(folder, "PfTrialProcessUser.so"), "TrialUsesProcess", 4), "");
  EXPECT_EQ(Refusal(CopyTrialModule(folder, "PfTrialOwnCopy.so"))
                .rfind("the module stopped its loading process", 0),
            0u);

  // The older copy of the library, in the process's global scope.
  pf::testing::CTempFolder older;
  const std::string olderLibrary = older / "libPfTrialNeeded.so";
  fs::copy_file(kTrialModules + "/libPfTrialNeeded.so", olderLibrary);
  void* global = dlopen(olderLibrary.c_str(), RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(global, nullptr) << dlerror();
  pf::testing::CTempFolder beside;
  const std::string module = CopyTrialModule(beside, "PfTrialNewerUser.so");
  fs::copy_file(kTrialModules + "/libPfTrialNeededNewer.so", beside / "libPfTrialNeeded.so");
  for (const int mode : {RTLD_NOW, RTLD_LAZY}) {
    SCOPED_TRACE(mode == RTLD_NOW ? "bound at once" : "bound lazily");
    const std::string refusal = LoadAndCall(module, "TrialNeedsLibrary", 3, mode);
    EXPECT_TRUE(refusal.find("TrialNeededNewer") != std::string::npos) << refusal;
  }
  dlclose(global);
}

// A module is named by a descriptor: it loads as its file would.
TEST(ModuleTrial, ADescriptorsNameLoadsAsItsFile) {
  pf::testing::CTempFolder folder;
  const std::string module = CopyTrialModule(folder, "PfTrial_abort.so");
  const std::string whole = folder / "whole.so";
  fs::copy_file(PF_TEST_BUNDLE_EXECUTABLE, whole);
  const int fd = open(whole.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const int crashing = open(module.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(crashing, 0);
  for (const std::string prefix : {"/proc/self/fd/", "/dev/fd/"}) {
    SCOPED_TRACE(prefix);
    std::string damage;
    void* handle = LinuxSpecifics::OpenModuleFile((prefix + std::to_string(fd)).c_str(), RTLD_NOW, damage);
    EXPECT_NE(handle, nullptr) << damage;
    if (handle) LinuxSpecifics::CloseModuleFile(handle);
    EXPECT_EQ(Refusal(prefix + std::to_string(crashing)),
              "the module stopped its loading process by signal 6 (SIGABRT)");
  }
  close(fd);
  close(crashing);
}

// The trial's address limit is on what the module touches: a zero-filled
// segment of 6 GiB is reserved, never touched, and the module loads.
TEST(ModuleTrial, AModuleWithAHugeZeroFilledSegmentLoads) {
  pf::testing::CTempFolder folder;
  const std::string module = folder / "huge.so";
  pf::testing::CopyModuleFileChanged(PF_TEST_BUNDLE_EXECUTABLE, module, [](const std::string& path) {
    pf::testing::SModuleHeaders headers = pf::testing::SModuleHeaders::Read(path);
    headers.segments[headers.LastLoadSegment()].p_memsz += std::uint64_t{6} << 30;
    headers.Write(path, headers.header.e_phoff);
  });
  std::string damage;
  void* handle = LinuxSpecifics::OpenModuleFile(module.c_str(), RTLD_NOW | RTLD_LOCAL, damage);
  EXPECT_NE(handle, nullptr) << damage;
  if (handle) LinuxSpecifics::CloseModuleFile(handle);
}

// Renames at the module's path and of its folder while it is opened,
// checked, tried and loaded: what loads is what was checked and tried, with
// the libraries of its own folder; a crashing module or library put in its
// place is refused or never reached.
TEST(ModuleTrial, ARenameBetweenItsCheckAndItsLoadNeverLoadsAnotherFile) {
  pf::testing::CTempFolder top;
  const fs::path good = top / "good";
  const fs::path bad = top / "bad";
  for (const fs::path& folder : {good, bad}) fs::create_directories(folder);
  // The module beside its library, and a crashing module of that name beside
  // a crashing library; in the good folder, the crashing module beside it.
  fs::copy_file(kTrialModules + "/PfTrialNeededUser.so", good / "module.so");
  fs::copy_file(kTrialModules + "/libPfTrialNeeded.so", good / "libPfTrialNeeded.so");
  fs::copy_file(kTrialModules + "/PfTrial_crash.so", good / "other.so");
  fs::copy_file(kTrialModules + "/PfTrialNeededUser.so", bad / "module.so");
  fs::copy_file(kTrialModules + "/libPfTrialNeededCrash.so", bad / "libPfTrialNeeded.so");
  const std::string path = good / "module.so";
  for (const bool folders : {false, true}) {
    SCOPED_TRACE(folders ? "folders exchanged" : "files exchanged");
    std::atomic<bool> stop{false};
    std::atomic<unsigned> exchanges{0};
    std::thread renamer([&] {
      const std::string one = folders ? good.string() : path;
      const std::string other = folders ? bad.string() : (good / "other.so").string();
      while (!stop.load()) {
        renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
        exchanges.fetch_add(1);
        // Paced, so that loads also fall between exchanges.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    for (int run = 0; run < 20; ++run) {
      // Loaded and called, or refused: never another file loaded.
      const std::string refusal = LoadAndCall(path, "TrialNeedsLibrary", 2, RTLD_LAZY);
      if (!refusal.empty()) {
        EXPECT_TRUE(refusal.rfind(kCrashed, 0) == 0 || refusal.find("ld.so: ") == 0 ||
                    refusal.find("changed") != std::string::npos || refusal.find("the loader: ") == 0)
            << refusal;
      }
    }
    stop = true;
    renamer.join();
    EXPECT_GT(exchanges.load(), 0u);
    // Put back in order for the next round.
    if (!fs::exists(good / "libPfTrialNeeded.so"))
      renameat2(AT_FDCWD, good.c_str(), AT_FDCWD, bad.c_str(), RENAME_EXCHANGE);
    if (fs::file_size(path) != fs::file_size(kTrialModules + "/PfTrialNeededUser.so"))
      renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, (good / "other.so").c_str(), RENAME_EXCHANGE);
  }
}

}  // namespace
