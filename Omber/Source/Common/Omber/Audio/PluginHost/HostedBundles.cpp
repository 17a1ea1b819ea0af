/*
 * Counts hosting's loads of each bundle on top of System::Module and runs the caller's hooks at
 * the edges of that count. Load and Unload hold one recursive lock across the module call, the
 * count and the hook, so no other thread sees a count whose hook is still running. The refusal
 * text is per thread and needs no lock.
 */
#include <Omber/Audio/PluginHost/HostedBundles.h>
#include <Omber/System/Module.h>

#include <Platform/LinuxSpecifics.h>

#include <map>
#include <mutex>

namespace Omber::Audio::PluginHost::HostedBundles {
namespace {

// Never destroyed: plug-ins may be released by static destructors of other
// modules at exit.
struct Counts {
  std::recursive_mutex lock;
  std::map<CFBundleRef, int> byBundle;
};

Counts& TheCounts() {
  static Counts* counts = new Counts;
  return *counts;
}

// Why the calling thread's last load was refused.
thread_local std::string lastRefusal;

}  // namespace

std::string GetLastRefusal() {
  return lastRefusal;
}

CFBundleRef Load(const char* path, const FirstLoadHook& onFirstLoad) {
  Counts& counts = TheCounts();
  std::lock_guard guard(counts.lock);
  // Drops a refusal left from before, so that the text taken after LoadBundle belongs to this
  // load.
  LinuxSpecifics::TakeLastModuleFileRefusal();
  CFBundleRef bundle = System::Module::LoadBundle(path, nullptr);
  lastRefusal = LinuxSpecifics::TakeLastModuleFileRefusal();
  if (!bundle) return nullptr;
  int& count = counts.byBundle[bundle];
  // The count goes up before the hook runs: a nested Load of this bundle inside the hook counts 2
  // and does not run a hook again.
  if (++count == 1 && onFirstLoad && !onFirstLoad(bundle)) {
    counts.byBundle.erase(bundle);
    System::Module::UnLoadBundle(bundle);
    return nullptr;
  }
  return bundle;
}

void Unload(CFBundleRef bundle, const LastUnloadHook& onLastUnload) {
  if (!bundle) return;
  Counts& counts = TheCounts();
  std::lock_guard guard(counts.lock);
  auto it = counts.byBundle.find(bundle);
  if (it == counts.byBundle.end()) return;
  // The hook runs while the count is still 1, so a Load and Unload inside it go 1, 2, 1 and do not
  // start the exit again.
  if (it->second == 1) {
    if (onLastUnload) onLastUnload(bundle);
    // The hook may have loaded and unloaded the bundle again: look it up anew.
    it = counts.byBundle.find(bundle);
  }
  if (it != counts.byBundle.end() && --it->second == 0) counts.byBundle.erase(it);
  System::Module::UnLoadBundle(bundle);
}

int GetLoadCount(CFBundleRef bundle) {
  Counts& counts = TheCounts();
  std::lock_guard guard(counts.lock);
  auto it = counts.byBundle.find(bundle);
  // Looked up with find, since operator[] would add an entry for a bundle that was only asked
  // about.
  return it == counts.byBundle.end() ? 0 : it->second;
}

std::string GetBundleName(const char* path) {
  std::string name = path ? path : "";
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.rfind('.');
  // Only the last extension goes, and a leading dot is no extension: "a.b.so" gives "a.b", ".so"
  // stays ".so".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace Omber::Audio::PluginHost::HostedBundles
