#pragma once
// Object factories and the factory registry. Stored objects are rebuilt from their type id: every
// source file that defines a storable class T, seen through an interface I, registers a static
// factory for it while the module loads:
//
//   OMBER_DEFINE_TYPE_INFO(CMyClass, "CMyClass", "{...}");
//   OMBER_REGISTER_FACTORY(CMyClass, IMyInterface);
//
// and readers build objects with Utils::BuildObjectWithType(type id, interface id).
//
// The registry (CObjectsFactory) is one per loaded module: a plug-in module built with hidden
// visibility, -fno-gnu-unique and -Bsymbolic and loaded RTLD_LOCAL keeps its own registry, so two
// modules built on the framework never see each other's factories. Area libraries are linked whole
// into executables and modules (see cmake/OmberArea.cmake), so a registration that nothing else in
// its source file references is never dropped by the linker.
//
// Thread safety: the registry has no lock. It is written while the module loads (static
// initialisers run on one thread) and only read afterwards, from any thread. Register and
// Unregister must not run while another thread reads it. Lookups allocate (they build a key) and
// are not real-time safe.

#include <Omber/CoreUtilities/CharHashMap.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/Runtime/TypeInfo.h>

namespace Omber::Core {
class CCharString;
}

namespace Omber::Runtime {

class IObjectFactory {
 public:
  // A new object of the type `typeId`, seen through the interface `interfaceId` and converted to
  // an untyped pointer (to be cast to that interface), or null when this factory does not build
  // that pair. The caller owns the object.
  virtual void* BuildObjectWithType(char const* typeId, char const* interfaceId) const = 0;
  virtual ~IObjectFactory() = default;
};

// Builds value-initialised T objects seen through I (basic types come out as zero).
template <class T, class I>
class TObjectFactory : public IObjectFactory {
 public:
  void* BuildObjectWithType(char const* typeId, char const* interfaceId) const override {
    if (!CoreUtilities::CharUtils::Equals(typeId, TTypeInfo<T>::id) ||
        !CoreUtilities::CharUtils::Equals(interfaceId, TTypeInfo<I>::id)) {
      return nullptr;
    }
    return static_cast<void*>(static_cast<I*>(new T()));
  }

  // Deletes `object` (seen through I) when `interfaceId` is I's id, and returns true (also for a
  // null object); with any other id returns false and leaves the object alone.
  virtual bool DestroyObjectWithType(char const* interfaceId, void* object) const {
    if (!CoreUtilities::CharUtils::Equals(interfaceId, TTypeInfo<I>::id)) return false;
    delete static_cast<I*>(object);
    return true;
  }
};

// The static factory of (T, I) and the result of its registration. `registered` is defined, and
// the registration run, by OMBER_REGISTER_FACTORY in the source file that defines T.
template <class T, class I>
class TStaticFactory {
 public:
  static TObjectFactory<T, I> const& GetInstance() {
    static TObjectFactory<T, I> const instance;
    return instance;
  }
  static bool const registered;
};

// The registry: factories keyed by type id, "-", interface id. It refers to the factories without
// owning them (they are static objects).
class CObjectsFactory : public IObjectFactory {
 public:
  // The module's registry, created on first use (thread-safe) and destroyed at module unload.
  static CObjectsFactory& GetInstance();

  // Registers `factory` under (typeId, interfaceId) and returns true; returns false and changes
  // nothing when that pair already has a factory, or when either id is null or empty.
  bool Register(char const* typeId, char const* interfaceId, IObjectFactory const& factory);
  // Removes the factory of the pair; an absent pair is ignored.
  void Unregister(char const* typeId, char const* interfaceId);
  IObjectFactory const* FindFactory(char const* typeId, char const* interfaceId) const;
  bool CanBuildObjectWithType(char const* typeId, char const* interfaceId) const;
  // The registered factory's object for the pair, or null when the pair has no factory.
  void* BuildObjectWithType(char const* typeId, char const* interfaceId) const override;

  CObjectsFactory() = default;
  CObjectsFactory(CObjectsFactory const&) = delete;
  CObjectsFactory& operator=(CObjectsFactory const&) = delete;

 private:
  CoreUtilities::CharHashMap<IObjectFactory const*> factories_;
};

// The registry operations of the module's registry, and the key builder.
namespace Utils {
bool RegisterFactory(char const* typeId, char const* interfaceId, IObjectFactory const& factory);
void UnregisterFactory(char const* typeId, char const* interfaceId);
IObjectFactory const* FindFactory(char const* typeId, char const* interfaceId);
bool CanBuildObjectWithType(char const* typeId, char const* interfaceId);
void* BuildObjectWithType(char const* typeId, char const* interfaceId);

// Sets `result` to `first`, "-", `second` (a null text reads as "").
void BuildHashString(Core::CCharString& result, char const* first, char const* second);
}  // namespace Utils

}  // namespace Omber::Runtime

// Registers the static factory of TYPE seen through INTERFACE in the module's registry while the
// module loads (at global scope, in the source file that defines TYPE, after its type record).
#define OMBER_REGISTER_FACTORY(TYPE, INTERFACE)                                              \
  template <>                                                                                \
  bool const ::Omber::Runtime::TStaticFactory<TYPE, INTERFACE>::registered =                 \
      ::Omber::Runtime::Utils::RegisterFactory(                                              \
          ::Omber::Runtime::TTypeInfo<TYPE>::id, ::Omber::Runtime::TTypeInfo<INTERFACE>::id, \
          ::Omber::Runtime::TStaticFactory<TYPE, INTERFACE>::GetInstance())
