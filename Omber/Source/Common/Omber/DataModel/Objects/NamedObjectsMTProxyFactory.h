#pragma once
// A named-objects factory over a dictionary whose objects belong to another
// thread (the object thread, served by the object invoker). Asked for an
// object by name and an interface by type id, it builds a proxy that offers
// that interface on the asking thread and reaches the object only on the
// object thread:
//
//   capture objects of the five kinds, writable or read-only, plain or as
//     their proxy interfaces          -> the thread proxies of CaptureObjectMTProxy.h
//   IConstAction                      -> CConstActionMTProxy
//   IValueSerialize, IValueDeSerialize,
//     IValueSerializable              -> every call runs on the object thread
//   IConstObjectInfo                  -> a copy refreshed when read after a change
//   IValueChangedEventProvider        -> the object's event raised again on
//                                        the asking thread
//
// The proxies are owned by the caller of BuildObjectWithType, which ends
// each with DestroyObjectWithType and the same type id (or deletes it
// through the interface it was given). A proxy refers to the named object
// and to both invokers, which must outlive it, not to the factory. Proxies
// that listen to the object register and unregister on the object thread,
// and the calling thread waits for that.
//
// The proxy invoker passed to BuildObjectWithType is where announcements are
// posted; null makes the proxies poll (capture objects) or raise their
// events on the object thread (infos, events).
//
// Thread safety: BuildObjectWithType and DestroyObjectWithType run on the
// asking thread; the dictionary lookup and CastTo take no lock, so the
// dictionary must not change while a factory is used (its owner keeps it
// fixed, or builds the factory on the dictionary's own thread). The table of
// proxy builders is built once per process, safely against concurrent first
// use, and only read afterwards. The dictionary must outlive the factory.

#include <Omber/Runtime/DynamicObjectsDictionary.h>
#include <Omber/Runtime/NamedObjectsFactory.h>
#include <Omber/System/ThreadInvoker.h>

namespace Omber::DataModel::Objects {

class CNamedObjectsMTProxyFactory : public virtual Runtime::INamedObjectsFactory {
 public:
  CNamedObjectsMTProxyFactory(const Runtime::IConstDynamicObjectsDictionary& dictionary,
                              System::IThreadInvoker& objectInvoker);
  ~CNamedObjectsMTProxyFactory() override = default;
  CNamedObjectsMTProxyFactory(const CNamedObjectsMTProxyFactory&) = delete;
  CNamedObjectsMTProxyFactory& operator=(const CNamedObjectsMTProxyFactory&) = delete;

  // A new proxy of the named object seen through the interface `typeId`,
  // owned by the caller; null for an unknown name or type id, or an object
  // that does not offer the interface the type id needs (a writable kind
  // asked of an object that is only readable, for instance).
  void* BuildObjectWithType(const char* name, const char* typeId,
                            System::IThreadInvoker* proxyInvoker) const override;
  // Deletes a proxy through the interface of `typeId`: true when the type id
  // is one of the factory's (a null object is accepted), false otherwise
  // (nothing deleted).
  bool DestroyObjectWithType(void* object, const char* typeId) const override;
  // The dictionary's names; owned by the caller.
  Containers::IConstValueIterator<const char*>* BuildIdsConstIterator() const override;

  // The type ids the factory serves, in the order of its table (for tests
  // and diagnostics); `count` receives their number.
  static const char* const* GetServedTypeIds(int& count);

 private:
  const Runtime::IConstDynamicObjectsDictionary& dictionary_;
  System::IThreadInvoker& objectInvoker_;
};

}  // namespace Omber::DataModel::Objects
