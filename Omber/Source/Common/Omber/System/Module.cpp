#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/System/Module.h>

#include <Platform/LinuxSpecifics.h>

#include <cstring>

#include <dlfcn.h>

namespace Omber::System::Module {

void* LoadModule(const char* path) {
  // dlopen of null would hand out the main program itself.
  if (CoreUtilities::CharUtils::IsEmpty(path)) return nullptr;
  return dlopen(path, LinuxSpecifics::kModuleOpenMode);
}

void* LoadSymbol(void* module, const char* name) {
  // dlsym of a null handle would search every loaded library.
  if (!module || !name) return nullptr;
  return dlsym(module, name);
}

int UnLoadModule(void* module) {
  return module ? dlclose(module) : -1;
}

void GetLastModuleError(char*& text) {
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

}  // namespace Omber::System::Module
