#include <Omber/System/tests/support/TempFolder.h>
#include "ProbeModule.h"

#include <Omber/System/CodeModule.h>
#include <Omber/System/Module.h>

#include <Platform/objc/runtime.h>
#include <Platform/tests/support/DamagedModuleFile.h>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace Omber::System {
namespace {

using Testing::CTempFolder;
using TModuleCopyMaker = void (*)(const std::string& to);

std::string ExecutablePath() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

TEST(CodeModule, NamesTheImageThatHoldsAnAddress) {
  CCodeModule self = CCodeModule::GetCurrentModule();
  EXPECT_EQ(std::string(self.GetFileFullPath()), ExecutablePath()) << "the framework is linked into the test";
  EXPECT_STREQ(self.GetFileName(), "SystemTests");
  EXPECT_NE(self.GetSystemModule(), nullptr);

  CCodeModule system(reinterpret_cast<const void*>(&objc_getClass));
  EXPECT_STREQ(system.GetFileName(), "libpfsystem.so");
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<const void*>(&objc_getClass), &info), 0);
  EXPECT_EQ(system.GetSystemModule(), info.dli_fbase);

  CCodeModule copy = system;
  EXPECT_STREQ(copy.GetFileFullPath(), system.GetFileFullPath());
}

TEST(CodeModule, TheApplicationIsKnownByPathOnly) {
  CCodeModule application = CCodeModule::GetCurrentApplication();
  EXPECT_EQ(std::string(application.GetFileFullPath()), ExecutablePath());
  EXPECT_EQ(application.GetSystemModule(), nullptr);
  CCodeModule out(nullptr);
  CCodeModule::GetCurrentApplication(out);
  EXPECT_STREQ(out.GetFileName(), "SystemTests");
}

TEST(Module, LoadsALibraryAndFindsItsSymbol) {
  CTempFolder temp;
  std::string path = temp / "probe.so";
  std::filesystem::copy_file(OMBER_SYSTEM_PROBE_MODULE, path);
  void* module = Module::LoadModule(path.c_str());
  ASSERT_NE(module, nullptr);
  auto answer = reinterpret_cast<int (*)()>(Module::LoadSymbol(module, "ProbeModule_Answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(Module::LoadSymbol(module, "probemodule_answer"), nullptr) << "names are exact";
  EXPECT_EQ(Module::LoadSymbol(module, "_ZN5Omber6System10FileUtils10FileExistsEPKc"), nullptr)
      << "the framework inside stays private to the module";
  EXPECT_EQ(Module::UnLoadModule(module), 0);
}

TEST(Module, ReportsTheLoadersError) {
  char* error = nullptr;
  Module::GetLastModuleError(error);
  delete[] error;
  EXPECT_EQ(Module::LoadModule("/no/such/library.so"), nullptr);
  Module::GetLastModuleError(error);
  ASSERT_NE(error, nullptr);
  EXPECT_NE(std::string(error).find("/no/such/library.so"), std::string::npos) << error;
  delete[] error;
  Module::GetLastModuleError(error);
  EXPECT_EQ(error, nullptr) << "reading the error clears it";

  EXPECT_EQ(Module::LoadModule(nullptr), nullptr) << "not the main program";
  EXPECT_EQ(Module::LoadModule(""), nullptr);
  EXPECT_EQ(Module::LoadSymbol(nullptr, "objc_getClass"), nullptr) << "not a search of every library";
  EXPECT_EQ(Module::UnLoadModule(nullptr), -1);
}

TEST(Module, BundlesAreCountedAndTheirExecutableLoadedOnce) {
  CTempFolder temp;
  std::string bundle = temp / "Probe.vst3";
  std::filesystem::create_directories(bundle + "/Contents/MacOS");
  std::filesystem::copy_file(OMBER_SYSTEM_PROBE_MODULE, bundle + "/Contents/MacOS/Probe");

  bool firstLoad = false;
  CFBundleRef first = Module::LoadBundle(bundle.c_str(), &firstLoad);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(firstLoad);
  EXPECT_EQ(Module::GetBundleLoadCount(first), 1);
  CFBundleRef second = Module::LoadBundle((bundle + "/").c_str(), &firstLoad);
  EXPECT_EQ(second, first);
  EXPECT_FALSE(firstLoad) << "already loaded";
  EXPECT_EQ(Module::GetBundleLoadCount(first), 2);
  EXPECT_EQ(Module::LoadBundle(bundle.c_str(), nullptr), first);

  auto answer = reinterpret_cast<int (*)()>(Module::LoadBundleSymbol(first, "ProbeModule_Answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(Module::LoadBundleSymbol(first, "Missing"), nullptr);
  EXPECT_EQ(Module::LoadBundleSymbol(first, nullptr), nullptr);
  EXPECT_EQ(Module::LoadBundleSymbol(nullptr, "ProbeModule_Answer"), nullptr);

  Module::UnLoadBundle(second);
  Module::UnLoadBundle(first);
  EXPECT_EQ(Module::GetBundleLoadCount(first), 1) << "one user remains";
  Module::UnLoadBundle(first);
  Module::UnLoadBundle(nullptr);
  EXPECT_EQ(Module::GetBundleLoadCount(nullptr), 0);

  CFBundleRef again = Module::LoadBundle(bundle.c_str(), &firstLoad);
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(firstLoad) << "the executable stayed loaded";
  Module::UnLoadBundle(again);
}

TEST(Module, BundleThatCannotLoadGivesNothing) {
  CTempFolder temp;
  temp.Folder("Empty.component/Contents/MacOS");
  temp.File("Broken.component/Contents/MacOS/Broken", "not a shared object");
  for (const std::string& path :
       {temp / "Empty.component", temp / "Broken.component", temp / "Missing.vst3", std::string()}) {
    bool firstLoad = true;
    EXPECT_EQ(Module::LoadBundle(path.c_str(), &firstLoad), nullptr) << path;
    EXPECT_FALSE(firstLoad) << path;
  }
  EXPECT_EQ(Module::LoadBundle(nullptr, nullptr), nullptr);
}

// Cut short, or with a segment said to lie past its end, a library would end
// the process inside the loader: both loads refuse it, and the error names
// the file.
TEST(Module, ADamagedLibraryOrBundleIsRefusedWithoutLoading) {
  CTempFolder temp;
  const TModuleCopyMaker damages[] = {
      [](const std::string& to) { pf::testing::CopyModuleFileCut(OMBER_SYSTEM_PROBE_MODULE, to, 1000); },
      [](const std::string& to) {
        pf::testing::CopyModuleFileWithSegmentPastTheEnd(OMBER_SYSTEM_PROBE_MODULE, to);
      },
  };
  int n = 0;
  for (const TModuleCopyMaker damage : damages) {
    const std::string name = "Damaged" + std::to_string(n++);
    const std::string library = temp / (name + ".so");
    damage(library);
    EXPECT_EQ(Module::LoadModule(library.c_str()), nullptr) << library;
    char* error = nullptr;
    Module::GetLastModuleError(error);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find(library + ": the file is damaged"), std::string::npos) << error;
    delete[] error;

    const std::string bundle = temp / (name + ".vst3");
    damage(bundle + "/Contents/MacOS/" + name);
    bool firstLoad = true;
    EXPECT_EQ(Module::LoadBundle(bundle.c_str(), &firstLoad), nullptr) << bundle;
    EXPECT_FALSE(firstLoad);
  }
}

}  // namespace
}  // namespace Omber::System
