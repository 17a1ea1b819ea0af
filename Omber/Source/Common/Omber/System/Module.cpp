#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/System/Module.h>

#include <Platform/HelperProcess.h>
#include <Platform/LinuxSpecifics.h>

#include <cstring>
#include <string>

#include <dlfcn.h>

namespace Omber::System::Module {
namespace {

// The calling thread's last refusal of a damaged file, which the loader never
// saw; reported in place of the loader's own error.
thread_local std::string lastRefusal;

}  // namespace

void* LoadModule(const char* path) {
  lastRefusal.clear();
  // dlopen of null would hand out the main program itself.
  if (CoreUtilities::CharUtils::IsEmpty(path)) return nullptr;
  // A damaged file would end the process inside the loader: refused, and
  // the file checked is the one loaded.
  std::string damage;
  void* module = LinuxSpecifics::OpenModuleFile(path, LinuxSpecifics::kModuleOpenMode, damage);
  if (!damage.empty()) lastRefusal = std::string(path) + ": " + damage + "; it was not loaded";
  return module;
}

void* LoadSymbol(void* module, const char* name) {
  // dlsym of a null handle would search every loaded library.
  if (!module || !name) return nullptr;
  return dlsym(module, name);
}

int UnLoadModule(void* module) {
  return LinuxSpecifics::CloseModuleFile(module);
}

void GetLastModuleError(char*& text) {
  if (!lastRefusal.empty()) {
    text = CoreUtilities::CharUtils::Duplicate(lastRefusal.c_str());
    lastRefusal.clear();
    return;
  }
  text = CoreUtilities::CharUtils::Duplicate(dlerror());
}

CFBundleRef LoadBundle(const char* path, bool* firstLoad) {
  if (firstLoad) *firstLoad = false;
  if (CoreUtilities::CharUtils::IsEmpty(path)) return nullptr;
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                         static_cast<CFIndex>(std::strlen(path)), true);
  CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
  if (url) CFRelease(url);
  if (!bundle) return nullptr;
  bool wasLoaded = CFBundleIsExecutableLoaded(bundle);
  if (!wasLoaded && !CFBundleLoadExecutable(bundle)) {
    CFRelease(bundle);
    return nullptr;
  }
  if (firstLoad) *firstLoad = !wasLoaded;
  return bundle;
}

void* LoadBundleSymbol(CFBundleRef bundle, const char* name) {
  if (!bundle || !name) return nullptr;
  CFStringRef symbol = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
  if (!symbol) return nullptr;
  void* function = CFBundleGetFunctionPointerForName(bundle, symbol);
  CFRelease(symbol);
  return function;
}

void UnLoadBundle(CFBundleRef bundle) {
  if (bundle) CFRelease(bundle);
}

int GetBundleLoadCount(CFBundleRef bundle) {
  return bundle ? static_cast<int>(CFGetRetainCount(bundle)) : 0;
}

void* GetBundleModuleHandle(CFBundleRef bundle) {
  if (!bundle || !CFBundleIsExecutableLoaded(bundle)) return nullptr;
  CFURLRef url = CFBundleCopyExecutableURL(bundle);
  if (!url) return nullptr;
  char path[4096];
  bool named = CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof(path));
  CFRelease(url);
  if (!named) return nullptr;
  // The executable was opened by its bundle and is never closed, so the handle
  // that the loader gives for it again stays valid after this reference is
  // given back.
  void* handle = dlopen(path, LinuxSpecifics::kModuleOpenMode | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle;
}

CRestoreScope::CRestoreScope() : restore_(std::make_unique<LinuxSpecifics::CModuleTrialRestore>()) {}

CRestoreScope::CRestoreScope(const Handle& restore)
    : restore_(std::make_unique<LinuxSpecifics::CModuleTrialRestore>(restore)) {}

CRestoreScope::~CRestoreScope() = default;

CRestoreScope::Handle CRestoreScope::GetCurrent() {
  return LinuxSpecifics::GetModuleTrialRestore();
}

}  // namespace Omber::System::Module
