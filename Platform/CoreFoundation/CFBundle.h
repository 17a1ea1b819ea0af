#pragma once
// Bundles: folders with a Contents folder that holds an executable (an ELF
// shared object, see LinuxSpecifics::GetBundleExecutablePath). A shared object
// file on its own (a VST 2 plug-in) is a bundle of itself.
//
// CFBundleCreate gives the one bundle object of a folder: a second call for the
// same folder, while the first object lives, returns that object with one more
// reference. An executable, once loaded, stays loaded for the life of the
// process (also after its bundle object is released); it is opened with
// LinuxSpecifics::kModuleOpenMode.

#include <Platform/CoreFoundation/CFBase.h>
#include <Platform/CoreFoundation/CFString.h>
#include <Platform/CoreFoundation/CFURL.h>

typedef struct __CFBundle* CFBundleRef;

extern "C" {

CFTypeID CFBundleGetTypeID(void);
// NULL when the URL names neither an existing folder nor a shared object file.
CFBundleRef CFBundleCreate(CFAllocatorRef alloc, CFURLRef bundleURL);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
// NULL when the bundle has no executable.
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
// True when the executable is loaded (now or before); false also for an
// executable that is damaged or that its trial load in the helper refused
// (LinuxSpecifics::OpenModuleFile), which is never handed to the loader
// (LinuxSpecifics::TakeLastModuleFileRefusal then says why).
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
// The address of an exported symbol, loading the executable first when needed; NULL when none.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName);
}
