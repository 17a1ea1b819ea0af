// Entry points of the probe module: a plug-in-like shared object that links the
// framework. The tests load copies of it from several paths.

#include <Omber/Core/CharString.h>
#include <Omber/System/ApplicationUtils.h>
#include <Omber/System/ObjCRuntime.h>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

objc_object* Describe(objc_object*, objc_selector*) {
  return nullptr;
}

}  // namespace

// An initialiser alone on its page, which no exported function shares whatever the build's
// instrumentation adds: the damaged-module tests zero that page.
asm(".pushsection .text.probe_alone,\"ax\",@progbits\n"
    ".p2align 12\n"
    "ProbeModule_AloneInitialiser:\n"
    "  ret\n"
    ".p2align 12\n"
    ".popsection\n"
    ".pushsection .init_array,\"aw\"\n"
    ".p2align 3\n"
    ".quad ProbeModule_AloneInitialiser\n"
    ".popsection\n");

PROBE_EXPORT int ProbeModule_Answer() {
  return 42;
}

// The data folder of this module, as the framework computes it from inside.
PROBE_EXPORT const char* ProbeModule_DllDataPath() {
  static Omber::Core::CCharString path;
  char* text = nullptr;
  Omber::System::ApplicationUtils::GetDllApplicationDataPath(text);
  path.Attach(text);
  return path.GetChar();
}

// Builds this module's class the way every framework user does, and returns
// its unique name.
PROBE_EXPORT const char* ProbeModule_RegisterClass() {
  namespace ObjCRuntime = Omber::System::ObjCRuntime;
  static Omber::Core::CCharString name;
  name.Attach(ObjCRuntime::BuildUniqueClassName("ProbeModuleClass"));
  if (!ObjCRuntime::GetClassFromName(name)) {
    objc_class* cls = ObjCRuntime::AllocateClass(name, nullptr);
    if (!cls) return nullptr;
    ObjCRuntime::AddMethod(cls, sel_registerName("describe"), Describe);
    ObjCRuntime::RegisterClass(cls);
  }
  return name.GetChar();
}
