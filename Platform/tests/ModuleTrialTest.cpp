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

#include <chrono>
#include <filesystem>
#include <string>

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
    EXPECT_EQ(LinuxSpecifics::TryModuleLoad(fd, -1, module, RTLD_NOW, nullptr, c.limits), c.says);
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
