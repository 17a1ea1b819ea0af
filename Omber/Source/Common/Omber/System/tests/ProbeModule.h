#pragma once
// A copy of the probe module at a path of the test's choosing, loaded on its
// own (RTLD_LOCAL) and unloaded when the object goes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <dlfcn.h>

namespace Omber::System::Testing {

class CProbeModule {
 public:
  // Copies the probe module to `path` (creating its folders) and loads it.
  explicit CProbeModule(const std::string& path) : path_(path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file(OMBER_SYSTEM_PROBE_MODULE, path,
                               std::filesystem::copy_options::overwrite_existing);
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) ADD_FAILURE() << dlerror();
  }
  ~CProbeModule() { Unload(); }
  CProbeModule(const CProbeModule&) = delete;
  CProbeModule& operator=(const CProbeModule&) = delete;

  void Unload() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
  }
  bool IsLoaded() const { return handle_ != nullptr; }
  const std::string& Path() const { return path_; }

  template <class F>
  F Entry(const char* name) const {
    auto entry = handle_ ? reinterpret_cast<F>(dlsym(handle_, name)) : nullptr;
    if (!entry) ADD_FAILURE() << "missing entry point " << name;
    return entry;
  }
  std::string DllDataPath() const { return Entry<const char* (*)()>("ProbeModule_DllDataPath")(); }
  std::string RegisterClass() const {
    const char* name = Entry<const char* (*)()>("ProbeModule_RegisterClass")();
    return name ? name : "";
  }

 private:
  std::string path_;
  void* handle_ = nullptr;
};

}  // namespace Omber::System::Testing
