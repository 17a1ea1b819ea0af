// The trial load in the helper's child before a module is loaded: what the
// loader or an initialiser does with a file that the check passes (a crash,
// an abort, a loop or a wait in an initialiser, a damaged library it needs,
// a library that asks for an executable stack) refuses it with its reason,
// the process untouched; the verdict is kept per file until the file
// changes.

#include <Platform/HelperProcess.h>
#include <Platform/LinuxSpecifics.h>
#include <Platform/tests/support/DamagedModuleFile.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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

// A trial of the module at `path` with the given limits, as OpenModuleFile
// asks for it (loaded through its descriptor), without loading it here.
std::string TryLoad(const std::string& path, const LinuxSpecifics::SModuleTrialLimits& limits = {}) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << path;
  const std::string refusal = LinuxSpecifics::TryModuleLoad(fd, path, RTLD_NOW, false, nullptr, limits);
  close(fd);
  return refusal;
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
    EXPECT_EQ(LinuxSpecifics::TryModuleLoad(fd, module, RTLD_NOW, false, nullptr, c.limits), c.says);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    close(fd);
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

}  // namespace
