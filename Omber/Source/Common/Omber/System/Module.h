#pragma once
// Module: dynamic libraries and bundles, and their symbols.
//
// Libraries are opened with lazy binding and kept local to themselves
// (LinuxSpecifics::kModuleOpenMode), so that two modules built on the
// framework keep separate registries. A library stays loaded until the caller
// unloads it; a bundle's executable stays loaded for the life of the process,
// while the bundle object is counted by reference.
//
// Thread safety: any thread. GetLastModuleError reports the calling thread's
// last loader error. Loading runs the module's initialisers: never on the
// audio thread.

#include <Platform/CoreFoundation/CFBundle.h>

#include <memory>

namespace LinuxSpecifics {
class CModuleTrialAllowance;
class CModuleTrialRestore;
}  // namespace LinuxSpecifics

namespace Omber::System::Module {

// The module loads of one restore (a state's or a preset's hosted plug-ins,
// a skin's slots loaded together) as a scope on the thread that restores:
// the checks that come before each load share one allowance of time, so
// that a restore of many slow-loading modules ends within a bound whatever
// their number (LinuxSpecifics::CModuleTrialRestore says the rule). A
// restore begun within another on the same thread joins it; work of a
// restore posted to another thread joins it there with GetCurrent's handle.
class CRestoreScope {
 public:
  using Handle = std::shared_ptr<LinuxSpecifics::CModuleTrialAllowance>;

  CRestoreScope();
  // Joins `restore` (null: begins a restore of its own).
  explicit CRestoreScope(const Handle& restore);
  ~CRestoreScope();
  CRestoreScope(const CRestoreScope&) = delete;
  CRestoreScope& operator=(const CRestoreScope&) = delete;

  // The restore the calling thread is in, null when none.
  static Handle GetCurrent();

 private:
  std::unique_ptr<LinuxSpecifics::CModuleTrialRestore> restore_;
};

// The library's handle, or null (also for a null or empty path, and for a
// damaged file, which is never handed to the loader: a file cut short or
// whose segments lie past its end; GetLastModuleError then says what is
// damaged).
void* LoadModule(const char* path);
// The address of the symbol exported under exactly `name`, or null (also for a
// null handle or name).
void* LoadSymbol(void* module, const char* name);
// Closes the library; 0 on success (-1 for a null handle).
int UnLoadModule(void* module);
// The last error of LoadModule or the loader on the calling thread as a new[]
// text (the caller frees it), or null when there is none. Reading it clears it.
void GetLastModuleError(char*& text);

// Opens the bundle at `path` with one more reference and loads its executable
// when it is not loaded yet. `firstLoad`, when given, tells whether this call
// loaded it (false also on failure). Null for a null or empty path, a folder
// that is no bundle, or an executable that does not load or is damaged.
CFBundleRef LoadBundle(const char* path, bool* firstLoad);
// The function the bundle exports under `name`, or null (also for a null bundle or name).
void* LoadBundleSymbol(CFBundleRef bundle, const char* name);
// Gives back one reference; the executable stays loaded. Null does nothing.
void UnLoadBundle(CFBundleRef bundle);
// The bundle's current reference count (0 for null): whether other users remain.
int GetBundleLoadCount(CFBundleRef bundle);
// The dynamic loader's handle of the bundle's loaded executable (what a Linux
// module entry point such as VST3's "ModuleEntry" receives), or null when the
// bundle is null or its executable is not loaded. The handle stays valid for
// the life of the process.
void* GetBundleModuleHandle(CFBundleRef bundle);

}  // namespace Omber::System::Module
