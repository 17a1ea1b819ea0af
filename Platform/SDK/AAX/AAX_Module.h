#pragma once
// The module entries of an AAX plug-in built on the library stand-in, and
// how the host reaches a plug-in's description.
//
// A plug-in defines GetEffectDescriptions and expands AAX_DEFINE_MODULE_ENTRIES
// in exactly one of its own source files (entries defined inside a static
// library would not be exported from the module). The host looks the entries
// up by name:
//   ACFStartup(host)                      -> 0
//   ACFRegisterPlugin(host, &definition)  -> the plug-in's result; definition
//       points to the collection record, valid until ACFShutdown
//   ACFCanUnloadNow()                     -> 0 when no instance lives
//   ACFGetSDKVersion(&version)            -> 0
//   ACFRegisterComponent, ACFGetClassFactory -> AAX_ERROR_UNIMPLEMENTED
//   ACFShutdown(host)                     -> 0, forgets the description
// Threads: the host's main thread.

#include <Platform/SDK/AAX/AAX_Description.h>

// Defined by the plug-in: fills the collection when the host scans.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);

// The library's side of the entries.
AAX_Result AAXRegisterPlugin(const AAX_SCollectionRecord** definition);
void AAXShutdownPlugin();
AAX_Result AAXCanUnloadNow();
constexpr std::uint64_t kAAX_LibraryVersion = 0x0002000000000001ull;

using AAX_ACFStartupProc = AAX_Result (*)(void* host);
using AAX_ACFRegisterPluginProc = AAX_Result (*)(void* host, const AAX_SCollectionRecord** definition);
using AAX_ACFCanUnloadNowProc = AAX_Result (*)();
using AAX_ACFGetSDKVersionProc = AAX_Result (*)(std::uint64_t* version);
using AAX_ACFShutdownProc = AAX_Result (*)(void* host);

#define AAX_DEFINE_MODULE_ENTRIES()                                                                       \
  extern "C" __attribute__((visibility("default"))) AAX_Result ACFStartup(void*) {                        \
    return AAX_SUCCESS;                                                                                   \
  }                                                                                                       \
  extern "C" __attribute__((visibility("default"))) AAX_Result ACFRegisterPlugin(                         \
      void*, const AAX_SCollectionRecord** definition) {                                                  \
    return AAXRegisterPlugin(definition);                                                                 \
  }                                                                                                       \
  extern "C" __attribute__((visibility("default"))) AAX_Result ACFRegisterComponent(void*, void*) {       \
    return AAX_ERROR_UNIMPLEMENTED;                                                                       \
  }                                                                                                       \
  extern "C" __attribute__((visibility("default"))) AAX_Result ACFGetClassFactory(void*, void*) {         \
    return AAX_ERROR_UNIMPLEMENTED;                                                                       \
  }                                                                                                       \
  extern "C" __attribute__((visibility("default"))) AAX_Result ACFCanUnloadNow() {                        \
    return AAXCanUnloadNow();                                                                             \
  }                                                                                                       \
  extern "C" __attribute__((visibility("default"))) AAX_Result ACFGetSDKVersion(std::uint64_t* version) { \
    if (version == nullptr) return AAX_ERROR_NULL_OBJECT;                                                 \
    *version = kAAX_LibraryVersion;                                                                       \
    return AAX_SUCCESS;                                                                                   \
  }                                                                                                       \
  extern "C" __attribute__((visibility("default"))) AAX_Result ACFShutdown(void*) {                       \
    AAXShutdownPlugin();                                                                                  \
    return AAX_SUCCESS;                                                                                   \
  }
