// Two plug-in modules built alike, each linking the framework and the same static registration,
// loaded RTLD_LOCAL into one process: each must keep its own registry.

#include <Omber/Runtime/ObjectFactory.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

constexpr char const* kProbeInterfaceId = "{334AC844-CE52-4F92-B295-C2EA237F57E2}";
constexpr char const* kProbeTypeId = "{F1B5A19A-66A2-4467-AF35-9FCE836D9437}";
constexpr char const* kFloatId = "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}";

class CProbeModule {
 public:
  explicit CProbeModule(char const* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
      ADD_FAILURE() << dlerror();
      return;
    }
    registry_ = Resolve<void const* (*)()>("RegistryProbe_Registry");
    findFactory_ = Resolve<void const* (*)(char const*, char const*)>("RegistryProbe_FindFactory");
    buildValue_ = Resolve<int (*)(char const*, char const*)>("RegistryProbe_BuildValue");
    unregister_ = Resolve<void (*)(char const*, char const*)>("RegistryProbe_Unregister");
  }
  ~CProbeModule() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  CProbeModule(CProbeModule const&) = delete;
  CProbeModule& operator=(CProbeModule const&) = delete;

  bool IsLoaded() const { return registry_ && findFactory_ && buildValue_ && unregister_; }
  void const* Registry() const { return registry_(); }
  void const* FindFactory(char const* type, char const* interface) const {
    return findFactory_(type, interface);
  }
  int BuildValue(char const* type, char const* interface) const { return buildValue_(type, interface); }
  void Unregister(char const* type, char const* interface) const { unregister_(type, interface); }

 private:
  template <class F>
  F Resolve(char const* name) {
    auto const function = reinterpret_cast<F>(dlsym(handle_, name));
    if (function == nullptr) ADD_FAILURE() << "missing entry point " << name;
    return function;
  }

  void* handle_ = nullptr;
  void const* (*registry_)() = nullptr;
  void const* (*findFactory_)(char const*, char const*) = nullptr;
  int (*buildValue_)(char const*, char const*) = nullptr;
  void (*unregister_)(char const*, char const*) = nullptr;
};

TEST(ModuleRegistry, TwoModulesWithTheSameRegistrationKeepSeparateRegistries) {
  CProbeModule const a(OMBER_REGISTRY_PROBE_MODULE_A);
  CProbeModule const b(OMBER_REGISTRY_PROBE_MODULE_B);
  ASSERT_TRUE(a.IsLoaded());
  ASSERT_TRUE(b.IsLoaded());

  // Registrations that nothing in the modules refers to were linked in and ran in both modules;
  // had the modules shared one registry, the second registration would have been refused.
  void const* const factoryA = a.FindFactory(kProbeTypeId, kProbeInterfaceId);
  void const* const factoryB = b.FindFactory(kProbeTypeId, kProbeInterfaceId);
  ASSERT_NE(factoryA, nullptr);
  ASSERT_NE(factoryB, nullptr);
  EXPECT_NE(factoryA, factoryB);
  EXPECT_NE(a.Registry(), b.Registry());
  EXPECT_NE(a.Registry(), &Omber::Runtime::CObjectsFactory::GetInstance());
  EXPECT_NE(a.FindFactory(kFloatId, kFloatId), nullptr);
  EXPECT_NE(b.FindFactory(kFloatId, kFloatId), nullptr);

  EXPECT_EQ(a.BuildValue(kProbeTypeId, kProbeInterfaceId), 42);
  EXPECT_EQ(b.BuildValue(kProbeTypeId, kProbeInterfaceId), 42);

  // The host never linked the probe: its registry does not know it.
  EXPECT_FALSE(Omber::Runtime::Utils::CanBuildObjectWithType(kProbeTypeId, kProbeInterfaceId));

  // What one module does to its registry stays in that module.
  a.Unregister(kProbeTypeId, kProbeInterfaceId);
  EXPECT_EQ(a.BuildValue(kProbeTypeId, kProbeInterfaceId), -1);
  EXPECT_EQ(b.BuildValue(kProbeTypeId, kProbeInterfaceId), 42);
}

}  // namespace
