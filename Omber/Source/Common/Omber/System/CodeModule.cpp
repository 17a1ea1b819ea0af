#include <Omber/System/CodeModule.h>

#include <Platform/Darwin/Darwin.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <link.h>

namespace Omber::System {
namespace {

Core::CCharString ExecutablePath() {
  char path[PATH_MAX];
  uint32_t size = sizeof(path);
  return _NSGetExecutablePath(path, &size) == 0 ? Core::CCharString(path) : Core::CCharString();
}

// Marks this code's own image for GetCurrentModule.
void ThisModuleMarker() {}

}  // namespace

CCodeModule::CCodeModule(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (address && dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) && info.dli_fbase) {
    module_ = info.dli_fbase;
    // The loader names the main program "" and a library by the path it was
    // opened with, which may be relative.
    if (!map || !map->l_name || !map->l_name[0]) {
      path_ = ExecutablePath();
    } else {
      char resolved[PATH_MAX];
      path_ = realpath(map->l_name, resolved) ? resolved : map->l_name;
    }
    return;
  }
  path_ = ExecutablePath();
}

CCodeModule CCodeModule::GetCurrentModule(const void* address) {
  return CCodeModule(address ? address : reinterpret_cast<const void*>(&ThisModuleMarker));
}

CCodeModule CCodeModule::GetCurrentApplication() {
  return CCodeModule(nullptr);
}

const char* CCodeModule::GetFileName() const {
  const char* slash = std::strrchr(path_.GetChar(), '/');
  return slash ? slash + 1 : path_.GetChar();
}

}  // namespace Omber::System
