/*
 * Answers which bundle a class belongs to by asking the dynamic loader which file holds its code.
 * BundleForClass takes one method implementation of the class, maps its address to a module file,
 * cuts that path down to a bundle folder and hands it to BundleForPath, which keeps one object per
 * path. The path string sits in an instance variable whose offset RegisterNSBundle records, so
 * that function must run before a bundle is made or read.
 */
#include <Platform/Foundation/FoundationClasses.h>
#include <Platform/Foundation/NSBundle.h>

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace {

Class gBundleClass = nullptr;
ptrdiff_t gPathOffset = 0;

// The first method implementation of the class, else of its metaclass.
void* AnyImplementation(Class cls) {
  for (Class c : {cls, object_getClass(reinterpret_cast<id>(cls))}) {
    unsigned int count = 0;
    Method* methods = class_copyMethodList(c, &count);
    // An address from the list stays valid after the list is freed; an empty list gives null, and
    // the loop goes on to the metaclass, so a class with class methods only is still found.
    void* imp = count > 0 ? reinterpret_cast<void*>(method_getImplementation(methods[0])) : nullptr;
    std::free(methods);
    if (imp) return imp;
  }
  return nullptr;
}

// Strips the inner folders only at the end of the path: "/a/X.component/Contents/MacOS/X" gives
// "/a/X.component", "/a/lib/Y.so" gives "/a/lib", and a bare "Y" gives ".".
std::string BundlePathOfModule(const std::string& module) {
  const std::string::size_type slash = module.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : module.substr(0, slash);
  static const std::string kInside = "/Contents/MacOS";
  if (folder.size() > kInside.size() &&
      folder.compare(folder.size() - kInside.size(), kInside.size(), kInside) == 0)
    return folder.substr(0, folder.size() - kInside.size());
  return folder;
}

id BundleForPath(const std::string& path) {
  static std::mutex mutex;
  static auto* bundles = new std::map<std::string, id>;  // kept for the life of the process
  // Held across look-up and insertion, so two threads asking for the same new path get the same
  // object.
  std::lock_guard<std::mutex> lock(mutex);
  auto found = bundles->find(path);
  if (found != bundles->end()) return found->second;
  id bundle = class_createInstance(gBundleClass, 0);
  *reinterpret_cast<CFStringRef*>(reinterpret_cast<char*>(bundle) + gPathOffset) =
      CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
  bundles->emplace(path, bundle);
  return bundle;
}

id BundleForClass(id, SEL, Class cls) {
  void* code = cls ? AnyImplementation(cls) : nullptr;
  Dl_info info{};
  if (!code || dladdr(code, &info) == 0 || !info.dli_fname) return nullptr;
  // The main program's file comes as it was started (maybe relative).
  char* real = realpath(info.dli_fname, nullptr);
  // Copied into a string before the buffer from realpath is freed.
  const std::string module = real ? real : info.dli_fname;
  std::free(real);
  return BundleForPath(BundlePathOfModule(module));
}

CFStringRef BundlePath(id self, SEL) {
  return *reinterpret_cast<CFStringRef*>(reinterpret_cast<char*>(self) + gPathOffset);
}

// Balanced or unbalanced, retain and release leave a bundle alone, because the map hands out the
// same pointer again later.
id KeepRetain(id self, SEL) {
  return self;
}
void KeepRelease(id, SEL) {}

}  // namespace

namespace pf::foundation {

Class RegisterNSBundle(Class nsObject) {
  Class cls = objc_allocateClassPair(nsObject, "NSBundle", 0);
  // Instance variables can be added only between allocating and registering the class pair.
  class_addIvar(cls, "pf_path", sizeof(CFStringRef), 3, "^v");  // alignment 2^3
  gPathOffset = ivar_getOffset(class_getInstanceVariable(cls, "pf_path"));
  Add(cls, "bundlePath", BundlePath, "@@:");
  Add(cls, "retain", KeepRetain, "@@:");
  Add(cls, "release", KeepRelease, "v@:");
  Class meta = object_getClass(reinterpret_cast<id>(cls));
  Add(meta, "bundleForClass:", BundleForClass, "@@:#");
  objc_registerClassPair(cls);
  gBundleClass = cls;
  return cls;
}

}  // namespace pf::foundation
