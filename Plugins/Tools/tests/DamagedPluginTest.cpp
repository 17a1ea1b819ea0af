// A plug-in whose executable is damaged (cut short as by a broken download,
// zero-filled past where a copy made at its full size stopped, with a
// segment said to lie past the file's end, with its dynamic section or its
// tables moved out of its segments, or any of the other whole-size damages
// of the module check), or that is a FIFO or a sparse file of a terabyte,
// is refused by both stand-in hosts before it is loaded: exit 1 with a
// message that names the file and says what is wrong, no signal, no output
// written.

#include <Platform/tests/support/DamagedModuleFile.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using pf::testing::SModuleDamage;

SModuleDamage Cut(const char* name, std::uint64_t at) {
  return {
      name,
      [at](const std::string& from, const std::string& to) { pf::testing::CopyModuleFileCut(from, to, at); },
      "the file is damaged: "};
}

// Copies cut short, a segment past the end, and the whole-size damages that
// the loader would follow into memory that is not there.
std::vector<SModuleDamage> Damages() {
  std::vector<SModuleDamage> damages = {
      Cut("Empty", 0),
      Cut("Cut100", 100),
      Cut("Cut1000", 1000),
      Cut("Cut100000", 100000),
      {"SegmentPastTheEnd", &pf::testing::CopyModuleFileWithSegmentPastTheEnd, "the file is damaged: "}};
  const std::vector<SModuleDamage>& whole = pf::testing::WholeSizeModuleDamages();
  damages.insert(damages.end(), whole.begin(), whole.end());
  return damages;
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class DamagedPlugin : public ::testing::TestWithParam<SModuleDamage> {
 protected:
  // One exported bundle for every case: each takes its property list.
  static void SetUpTestSuite() {
    setenv("PF_BACKEND", "null", 1);
    exported_ = new pf::testing::CTempFolder;
    const std::string command = std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT +
                                " --executable " + AU_PLAYER_MODULE + " " +
                                (*exported_ / "Damaged.component") + " > " + (*exported_ / "log.txt") +
                                " 2>&1";
    exportStatus_ = std::system(command.c_str());
  }
  static void TearDownTestSuite() {
    delete exported_;
    exported_ = nullptr;
  }

  // How the command ended, with its output in `log`.
  struct SEnd {
    bool exited = false;
    int code = -1;
    std::string log;
  };
  static SEnd Run(const pf::testing::CTempFolder& dir, const std::string& command) {
    const std::string log = dir / "log.txt";
    const int status = std::system((command + " > " + log + " 2>&1").c_str());
    SEnd end;
    end.exited = WIFEXITED(status);
    end.code = end.exited ? WEXITSTATUS(status) : -1;
    end.log = ReadText(log);
    if (WIFSIGNALED(status)) end.log += "(ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return end;
  }

  // Both hosts, given the player module made by `make` (from the built
  // module to the copy's path), end with exit status 1 and a message that
  // names the file followed by `starts` and holds `says`, without a signal
  // and without output.
  void ExpectBothHostsRefuse(const std::function<void(const std::string& from, const std::string& to)>& make,
                             const std::string& starts, const std::string& says) const {
    ASSERT_EQ(exportStatus_, 0) << ReadText(*exported_ / "log.txt");
    pf::testing::CTempFolder dir;
    const std::string bundle = dir / "Damaged.component";
    const std::string auExecutable = bundle + "/Contents/MacOS/Damaged";
    fs::create_directories(bundle + "/Contents");
    fs::copy_file(*exported_ / "Damaged.component/Contents/Info.plist", bundle + "/Contents/Info.plist");
    make(AU_PLAYER_MODULE, auExecutable);
    const std::string aaxModule = dir / "Damaged.so";
    make(AAX_PLAYER_PLUGIN, aaxModule);

    const std::string out = dir / "out.wav";
    // A host that waits is ended after a minute, as a failure.
    const std::string limit = "timeout -s KILL 60 ";
    const struct {
      std::string command;
      std::string file;
    } runs[] = {
        {limit + AU_HOST_TOOL + " " + bundle + " --quiet --input test:0.1 --output " + out, auExecutable},
        {limit + AU_HOST_TOOL + " " + bundle + " --validate --validate-rates 48000", auExecutable},
        {limit + AAX_HOST_TOOL + " " + aaxModule + " render --quiet --input test:0.1 --output " + out,
         aaxModule},
        {limit + AAX_HOST_TOOL + " " + aaxModule + " describe", aaxModule},
    };
    for (const auto& run : runs) {
      SCOPED_TRACE(run.command);
      const SEnd end = Run(dir, run.command);
      EXPECT_TRUE(end.exited) << end.log;
      EXPECT_EQ(end.code, 1) << end.log;
      EXPECT_NE(end.log.find(run.file + ": " + starts), std::string::npos) << end.log;
      EXPECT_NE(end.log.find(says), std::string::npos) << end.log;
      EXPECT_FALSE(fs::exists(out));
    }
  }

  static pf::testing::CTempFolder* exported_;
  static int exportStatus_;
};

pf::testing::CTempFolder* DamagedPlugin::exported_ = nullptr;
int DamagedPlugin::exportStatus_ = -1;

TEST_P(DamagedPlugin, BothHostsRefuseItBeforeLoadingAndNameTheFile) {
  ExpectBothHostsRefuse(GetParam().make, GetParam().starts, GetParam().says);
}

// What a module's path may name in place of a module: a FIFO, on which the
// loader would wait for a writer, and a sparse file of a terabyte whose
// hole would take the check minutes to read. Both hosts refuse each at once.
class ModuleInPlace : public DamagedPlugin {};

TEST_F(ModuleInPlace, AFifoOrATerabyteSparseFileIsRefusedAtOnceByBothHosts) {
  ExpectBothHostsRefuse(
      [](const std::string&, const std::string& to) { pf::testing::MakeFifoInPlaceOfAModule(to); },
      "it is a FIFO, not a regular file", "; it was not loaded");
  ExpectBothHostsRefuse(
      [](const std::string& from, const std::string& to) {
        pf::testing::CopyModuleFileSparse(from, to, std::uint64_t{1} << 40);
      },
      "the file is damaged: it holds only zeros from byte ", "; a copy that did not finish?");
}

// What the module check cannot see, seen by the trial load in the helper's
// child: an initialiser that crashes, aborts or loops, a damaged library
// the module needs (found beside it), a library that asks for an executable
// stack. Both hosts refuse the module with the trial's reason and exit 1.
class TrialLoad : public DamagedPlugin {
 protected:
  // Makes the executable a copy of the trial module `name`, with the
  // library it needs beside it (changed by `damage` when given).
  static std::function<void(const std::string&, const std::string&)> Module(const std::string& name,
                                                                            const std::string& library = {},
                                                                            const std::string& damage = {}) {
    return [=](const std::string&, const std::string& to) {
      fs::create_directories(fs::path(to).parent_path());
      fs::copy_file(std::string(TRIAL_MODULES) + "/" + name, to);
      if (library.empty()) return;
      const std::string from = std::string(TRIAL_MODULES) + "/" + library;
      const std::string beside = fs::path(to).parent_path() / library;
      if (damage.empty()) {
        fs::copy_file(from, beside);
        return;
      }
      for (const SModuleDamage& each : pf::testing::WholeSizeModuleDamages())
        if (each.name == damage) each.make(from, beside);
    };
  }
};

TEST_F(TrialLoad, WhatEndsTheLoadInTheHelpersChildRefusesTheModuleInBothHosts) {
  const std::string stopped = "the module stopped its loading process ";
  ExpectBothHostsRefuse(Module("PfTrial_crash.so"), stopped + "by signal 11 (SIGSEGV)",
                        "; it was not loaded");
  ExpectBothHostsRefuse(Module("PfTrial_abort.so"), stopped + "by signal 6 (SIGABRT)", "; it was not loaded");
  ExpectBothHostsRefuse(Module("PfTrialNeededUser.so", "libPfTrialNeeded.so", "InitialiserGivenTwice"),
                        stopped + "by signal 11 (SIGSEGV)", "; it was not loaded");
  ExpectBothHostsRefuse(
      Module("PfTrialNeededUser.so", "libPfTrialNeeded.so", "ProcedureLinkageOfNeitherKind"),
      stopped + "with exit status 127 (its output: \"Inconsistency detected by ld.so: ",
      "; it was not loaded");
  // A module's own exit with the status a pass once had, and a handler
  // that exits so on a crash, are refused.
  ExpectBothHostsRefuse(Module("PfTrial_exit70.so"), stopped + "with exit status 70", "; it was not loaded");
  ExpectBothHostsRefuse(Module("PfTrial_handler70.so"), stopped + "with exit status 70",
                        "; it was not loaded");
  ExpectBothHostsRefuse(Module("PfTrialExecStackUser.so", "libPfTrialNeededExecStack.so"),
                        "a library it needs asks for an executable stack (", "libPfTrialNeededExecStack.so)");
}

TEST_F(TrialLoad, AnInitialiserThatLoopsIsStoppedAtItsProcessorAllowance) {
  ASSERT_EQ(exportStatus_, 0) << ReadText(*exported_ / "log.txt");
  pf::testing::CTempFolder dir;
  const std::string module = dir / "Loop.so";
  Module("PfTrial_loop.so")("", module);
  const SEnd end = Run(dir, std::string("timeout -s KILL 60 ") + AAX_HOST_TOOL + " " + module + " describe");
  EXPECT_TRUE(end.exited) << end.log;
  EXPECT_EQ(end.code, 1) << end.log;
  EXPECT_NE(end.log.find(module + ": it did not finish loading within "), std::string::npos) << end.log;
  EXPECT_NE(end.log.find(" ms of processor time; it was not loaded"), std::string::npos) << end.log;
}

// A helper that cannot be started (here the bundle's own, which ends at
// once) refuses the player module, which is never loaded unchecked; without
// it the same module loads with the helper beside the host.
TEST_F(TrialLoad, AHelperThatCannotStartRefusesTheModuleWithItsReason) {
  ASSERT_EQ(exportStatus_, 0) << ReadText(*exported_ / "log.txt");
  pf::testing::CTempFolder dir;
  const std::string bundle = dir / "Player.component";
  fs::copy(*exported_ / "Damaged.component", bundle, fs::copy_options::recursive);
  const std::string executable = bundle + "/Contents/MacOS/Damaged";
  const std::string helper = bundle + "/Contents/MacOS/omber-helper";
  fs::remove(helper);
  std::ofstream(helper) << "#!/bin/sh\nexit 3\n";
  fs::permissions(helper, fs::perms::owner_all);
  const std::string out = dir / "out.wav";
  const std::string render =
      std::string(AU_HOST_TOOL) + " " + bundle + " --quiet --input test:0.1 --output " + out;
  const SEnd refused = Run(dir, "timeout -s KILL 60 " + render);
  EXPECT_TRUE(refused.exited) << refused.log;
  EXPECT_EQ(refused.code, 1) << refused.log;
  EXPECT_NE(refused.log.find(executable + ": it could not be tried before its load (the helper " + helper +
                             " could not be started (it ended at its start)); it was not loaded"),
            std::string::npos)
      << refused.log;
  EXPECT_FALSE(fs::exists(out));
  fs::remove(helper);
  const SEnd loaded = Run(dir, "timeout -s KILL 60 " + render);
  EXPECT_EQ(loaded.code, 0) << loaded.log;
  EXPECT_TRUE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(EachDamage, DamagedPlugin, ::testing::ValuesIn(Damages()),
                         [](const ::testing::TestParamInfo<SModuleDamage>& info) { return info.param.name; });

}  // namespace
