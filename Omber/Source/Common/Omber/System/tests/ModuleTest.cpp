/*
 * Checks how code is found and loaded: which image holds a given address, how a plain library or a
 * bundle is opened, and how each refuses bad input. Most tests copy the probe module or a damaged
 * form of it into a temporary folder, load it, look up symbols through the returned handle and
 * unload it. Bundle loads are counted, so each successful load needs its own unload. The loader's
 * last error is shared state that a read hands over and clears, so it is read straight after the
 * load that failed.
 */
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
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace Omber::System {
namespace {

using Testing::CTempFolder;

// readlink adds no terminating zero, so the string is built from the returned count. A failed call
// gives an empty string.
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
  // dladdr gives the load address independently of CCodeModule, so the two answers can be checked
  // against each other.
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
  // Starting from a null address means the file name can only come from the call that fills the
  // object.
  CCodeModule out(nullptr);
  CCodeModule::GetCurrentApplication(out);
  EXPECT_STREQ(out.GetFileName(), "SystemTests");
}

TEST(Module, LoadsALibraryAndFindsItsSymbol) {
  CTempFolder temp;
  std::string path = temp / "probe.so";
  // The copy is a file of its own, so the loader maps it as a separate image, apart from a probe
  // loaded from elsewhere.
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
  // Drains an error that an earlier test may have left. The caller owns the returned array and
  // frees it with delete[]; a null result needs no check, since delete[] accepts null.
  char* error = nullptr;
  Module::GetLastModuleError(error);
  delete[] error;
  EXPECT_EQ(Module::LoadModule("/no/such/library.so"), nullptr);
  Module::GetLastModuleError(error);
  ASSERT_NE(error, nullptr);
  EXPECT_NE(std::string(error).find("/no/such/library.so"), std::string::npos) << error;
  delete[] error;
  // The variable still holds the address just freed, so this also requires the call to store null
  // when there is no error, not merely to leave the argument alone.
  Module::GetLastModuleError(error);
  EXPECT_EQ(error, nullptr) << "reading the error clears it";

  // dlopen itself takes a null path as the main program, and a null handle can make dlsym search
  // globally, so both cases have to be stopped before they reach the loader.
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
  // A trailing slash must lead to the same bundle. The flag is still true from the first load, so
  // reading false here proves that the call wrote it.
  CFBundleRef second = Module::LoadBundle((bundle + "/").c_str(), &firstLoad);
  EXPECT_EQ(second, first);
  EXPECT_FALSE(firstLoad) << "already loaded";
  EXPECT_EQ(Module::GetBundleLoadCount(first), 2);
  // The flag pointer is optional. This load counts too and brings the total to 3.
  EXPECT_EQ(Module::LoadBundle(bundle.c_str(), nullptr), first);

  auto answer = reinterpret_cast<int (*)()>(Module::LoadBundleSymbol(first, "ProbeModule_Answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(Module::LoadBundleSymbol(first, "Missing"), nullptr);
  EXPECT_EQ(Module::LoadBundleSymbol(first, nullptr), nullptr);
  EXPECT_EQ(Module::LoadBundleSymbol(nullptr, "ProbeModule_Answer"), nullptr);

  // The handles are equal, so either name lowers the same count: 3 falls to 2, then to 1, and the
  // next unload of first takes it to 0.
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
  // Four ways to fail: a bundle folder without an executable, an executable that is plain text, a
  // path that does not exist and an empty path. The flag starts as true so that a failed load is
  // seen to reset it.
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

// Damaged (cut short, a segment said to lie past its end, or any of the
// whole-size damages), a library would end the process inside the loader:
// both loads, which hosted plug-ins and native scripts go through, refuse
// it, and the error names the file and the damage.
std::vector<pf::testing::SModuleDamage> Damages() {
  // The lambda fixes the third argument of the cut, because a damage's make function takes only
  // the source and the target path.
  std::vector<pf::testing::SModuleDamage> damages = {
      {"Cut",
       [](const std::string& from, const std::string& to) { pf::testing::CopyModuleFileCut(from, to, 1000); },
       "the file is damaged"},
      {"SegmentPastTheEnd", &pf::testing::CopyModuleFileWithSegmentPastTheEnd, "the file is damaged"}};
  const std::vector<pf::testing::SModuleDamage>& whole = pf::testing::WholeSizeModuleDamages();
  damages.insert(damages.end(), whole.begin(), whole.end());
  return damages;
}

class DamagedModule : public ::testing::TestWithParam<pf::testing::SModuleDamage> {};

TEST_P(DamagedModule, IsRefusedWithoutLoadingAsALibraryOrABundle) {
  CTempFolder temp;
  const std::string library = temp / "Damaged.so";
  GetParam().make(OMBER_SYSTEM_PROBE_MODULE, library);
  EXPECT_EQ(Module::LoadModule(library.c_str()), nullptr) << library;
  char* error = nullptr;
  Module::GetLastModuleError(error);
  ASSERT_NE(error, nullptr);
  // The path, a colon and the damage's opening words must stand together in the message, while the
  // text in says may come anywhere in it.
  EXPECT_NE(std::string(error).find(library + ": " + GetParam().starts), std::string::npos) << error;
  EXPECT_NE(std::string(error).find(GetParam().says), std::string::npos) << error;
  delete[] error;

  const std::string bundle = temp / "Damaged.vst3";
  GetParam().make(OMBER_SYSTEM_PROBE_MODULE, bundle + "/Contents/MacOS/Damaged");
  bool firstLoad = true;
  EXPECT_EQ(Module::LoadBundle(bundle.c_str(), &firstLoad), nullptr) << bundle;
  EXPECT_FALSE(firstLoad);
}

// The damage's name becomes the last part of the test's name, as in
// EachDamage/DamagedModule.IsRefusedWithoutLoadingAsALibraryOrABundle/Cut. googletest needs these
// names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EachDamage, DamagedModule, ::testing::ValuesIn(Damages()),
                         [](const ::testing::TestParamInfo<pf::testing::SModuleDamage>& info) {
                           return info.param.name;
                         });

// A FIFO where a library or a bundle's executable should be is refused at
// once: nothing waits for a writer.
TEST(Module, AFifoInPlaceOfALibraryIsRefusedWithoutWaiting) {
  CTempFolder temp;
  const std::string library = temp / "Fifo.so";
  // An ordinary open of a FIFO for reading blocks until a writer appears, so a loader that opened
  // it that way would hang this test instead of failing an expectation.
  pf::testing::MakeFifoInPlaceOfAModule(library);
  EXPECT_EQ(Module::LoadModule(library.c_str()), nullptr);
  char* error = nullptr;
  Module::GetLastModuleError(error);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(std::string(error), library + ": it is a FIFO, not a regular file; it was not loaded");
  delete[] error;

  const std::string bundle = temp / "Fifo.vst3";
  pf::testing::MakeFifoInPlaceOfAModule(bundle + "/Contents/MacOS/Fifo");
  bool firstLoad = true;
  EXPECT_EQ(Module::LoadBundle(bundle.c_str(), &firstLoad), nullptr);
  EXPECT_FALSE(firstLoad);
}

}  // namespace
}  // namespace Omber::System
