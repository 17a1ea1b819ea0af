#pragma once
// CObjCClassManager: the Cocoa classes that this module registered, by name.
// One manager exists per loaded module, from first use to the module's unload;
// its destruction disposes of every class it registered, so that no class of
// an unloaded module stays in the process's run time.
//
// Thread safety: every operation takes the manager's lock.

#include <Omber/CoreUtilities/CharHashMap.h>
#include <Omber/System/CriticalSection.h>

#include <Platform/objc/runtime.h>

namespace Omber::System {

class CObjCClassManager {
 public:
  // This module's manager, created on first use.
  static CObjCClassManager& GetInstance();

  ~CObjCClassManager();
  CObjCClassManager(const CObjCClassManager&) = delete;
  CObjCClassManager& operator=(const CObjCClassManager&) = delete;

  // Registers the class with the run time and keeps it. A class of the same
  // name already kept stays, and the result is true; false for null.
  bool RegisterClass(objc_class* cls);
  // The kept class of that name, or null.
  objc_class* GetRegisteredClass(const char* name);
  // Disposes of the kept class of that name; unknown and null names do nothing.
  void UnRegisterClass(const char* name);
  // Disposes of every kept class.
  void UnRegisterAll();

 private:
  CObjCClassManager() = default;

  CoreUtilities::CharHashMap<objc_class*> classes_;
  CCriticalSection lock_;
};

}  // namespace Omber::System
