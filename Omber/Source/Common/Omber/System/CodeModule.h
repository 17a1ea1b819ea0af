#pragma once
// CCodeModule: a loaded code image (the plug-in's own shared object, or the
// host application's executable) with its base address and file path.
//
// Thread safety: values; any thread may build and read them.

#include <Omber/Core/CharString.h>

namespace Omber::System {

class CCodeModule {
 public:
  // The image that contains `address`, as the dynamic loader reports it. When
  // no image contains it (a null address) the module is the process's main
  // executable, by path only (no handle).
  explicit CCodeModule(const void* address);

  // The module containing `address`, or for null the module containing this
  // code: the plug-in's executable that the framework is linked into.
  static CCodeModule GetCurrentModule(const void* address = nullptr);
  // The host application's executable.
  static CCodeModule GetCurrentApplication();
  static void GetCurrentApplication(CCodeModule& module) { module = GetCurrentApplication(); }

  // The image's full path; "" when there is none.
  const char* GetFileFullPath() const { return path_.GetChar(); }
  // The text after the path's last "/" (the whole path when there is none).
  const char* GetFileName() const;
  // The address at which the loader mapped the image; null for the
  // application found by path only.
  void* GetSystemModule() const { return module_; }

 private:
  void* module_ = nullptr;
  Core::CCharString path_;
};

}  // namespace Omber::System
