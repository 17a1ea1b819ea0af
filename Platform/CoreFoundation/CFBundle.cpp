#include <Platform/CoreFoundation/CFBundle.h>
#include <Platform/CoreFoundation/CFObject.h>
#include <Platform/LinuxSpecifics.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// Process-wide state, never destroyed: bundle objects by folder, and the
// executables loaded so far by their real path.
struct Bundles {
  std::mutex lock;
  std::map<std::string, CFBundleRef> byFolder;
  std::map<std::string, void*> loadedExecutables;
};

Bundles& TheBundles() {
  static Bundles* bundles = new Bundles;
  return *bundles;
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

struct __CFBundle : pf::cf::Object {
  explicit __CFBundle(std::string folder) : Object(pf::cf::kBundleTypeID), path(std::move(folder)) {}

  // The last release and CFBundleCreate's look-up both run under the bundles'
  // lock, so a bundle that is being destroyed is never handed out again.
  bool Release() override {
    Bundles& bundles = TheBundles();
    std::lock_guard guard(bundles.lock);
    if (count_.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
    auto it = bundles.byFolder.find(path);
    if (it != bundles.byFolder.end() && it->second == this) bundles.byFolder.erase(it);
    return true;
  }

  // The executable's handle when it is loaded, else null; call under the lock.
  void* LoadedHandleLocked() const {
    std::string executable = RealPath(LinuxSpecifics::GetBundleExecutablePath(path.c_str()));
    if (executable.empty()) return nullptr;
    auto it = TheBundles().loadedExecutables.find(executable);
    return it == TheBundles().loadedExecutables.end() ? nullptr : it->second;
  }

  const std::string path;  // real path of the folder
};

namespace {

void* Symbol(CFBundleRef bundle, CFStringRef name) {
  const char* symbol = CFStringGetCStringPtr(name, kCFStringEncodingUTF8);
  if (!bundle || !symbol || !CFBundleLoadExecutable(bundle)) return nullptr;
  void* handle;
  {
    std::lock_guard guard(TheBundles().lock);
    handle = bundle->LoadedHandleLocked();
  }
  return handle ? dlsym(handle, symbol) : nullptr;
}

}  // namespace

extern "C" {

CFTypeID CFBundleGetTypeID(void) {
  return pf::cf::kBundleTypeID;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  char path[PATH_MAX];
  if (!CFURLGetFileSystemRepresentation(bundleURL, true, reinterpret_cast<UInt8*>(path), sizeof(path)))
    return nullptr;
  std::string folder = RealPath(path);
  struct stat st;
  if (folder.empty() || stat(folder.c_str(), &st) != 0) return nullptr;
  if (!S_ISDIR(st.st_mode) && !LinuxSpecifics::IsSharedObjectFile(folder.c_str())) return nullptr;

  Bundles& bundles = TheBundles();
  std::lock_guard guard(bundles.lock);
  auto it = bundles.byFolder.find(folder);
  if (it != bundles.byFolder.end()) {
    it->second->Retain();
    return it->second;
  }
  CFBundleRef bundle = new __CFBundle(folder);
  bundles.byFolder.emplace(folder, bundle);
  return bundle;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
  if (!bundle) return nullptr;
  return CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(bundle->path.c_str()),
      static_cast<CFIndex>(bundle->path.size()), !LinuxSpecifics::IsSharedObjectFile(bundle->path.c_str()));
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
  if (!bundle) return nullptr;
  std::string executable = LinuxSpecifics::GetBundleExecutablePath(bundle->path.c_str());
  if (executable.empty()) return nullptr;
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(executable.c_str()),
                                                 static_cast<CFIndex>(executable.size()), false);
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle) {
  if (!bundle) return false;
  std::lock_guard guard(TheBundles().lock);
  return bundle->LoadedHandleLocked() != nullptr;
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle) {
  if (!bundle) return false;
  std::string executable = RealPath(LinuxSpecifics::GetBundleExecutablePath(bundle->path.c_str()));
  if (executable.empty()) return false;
  Bundles& bundles = TheBundles();
  {
    std::lock_guard guard(bundles.lock);
    if (bundles.loadedExecutables.count(executable)) return true;
  }
  // A damaged file would end the process inside the loader (a segment past
  // the file's end is a page that cannot be read), and one whose trial load
  // in the helper's child fails would end it or hang in its initialisers:
  // it is refused instead, and the file checked is the one loaded. Opened
  // outside the lock: the executable's initialisers may use bundles
  // themselves.
  std::string damage;
  void* handle = LinuxSpecifics::OpenModuleFile(executable.c_str(), LinuxSpecifics::kModuleOpenMode, damage);
  if (!handle) return false;
  std::lock_guard guard(bundles.lock);
  bundles.loadedExecutables.emplace(executable, handle);  // a concurrent load got the same handle
  return true;
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) {
  return Symbol(bundle, functionName);
}

void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName) {
  return Symbol(bundle, symbolName);
}
}
