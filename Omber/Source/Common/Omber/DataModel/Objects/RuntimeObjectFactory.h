#pragma once
// A named-objects factory with one entry: for its attribute name and the interface T, it builds a
// new object of a type named by its runtime type id, through the process-wide factory registry.
// Object metadata holds such factories so that an object can name auxiliary objects that others
// build for it later, such as the value loaders of a custom property's file types
// ("<ext>_file_loader", see CustomPropertyFileLoader.h):
//
//   Meta::AddRuntimeObjectAttribute<IDynamicPropertyValueLoader>(metadata, "wav_file_loader",
//                                                                 loaderTypeId);
//
// The factory lists no name, so the attribute is never stored with the object.
//
// Thread safety: immutable after construction; every operation may run on any thread.

#include <Omber/Core/CharString.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/Runtime/NamedObjectsFactory.h>
#include <Omber/Runtime/ObjectFactory.h>

namespace Omber::DataModel::Objects {

// T: the interface asked for; TBuild: the interface through which the registry builds the object
// (the same interface in every use).
template <class T, class TBuild = T>
class TRuntimeObjectFactory : public virtual Runtime::IClonableNamedObjectsFactory {
 public:
  // Copies both texts; null reads as "".
  TRuntimeObjectFactory(const char* attributeName, const char* objectType)
      : attributeName_(attributeName != nullptr ? attributeName : ""),
        objectType_(objectType != nullptr ? objectType : "") {}

  // A new object of the stored type, owned by the caller, for the attribute name (bytewise) and
  // T's type id only; null otherwise, and when the registry builds none.
  void* BuildObjectWithType(const char* objectId, const char* interfaceId,
                            System::IThreadInvoker*) const override {
    using CoreUtilities::CharUtils::Equals;
    if (objectId == nullptr || interfaceId == nullptr) return nullptr;
    if (!Equals(interfaceId, Runtime::TTypeInfo<T>::id) || !Equals(objectId, attributeName_.GetChar()))
      return nullptr;
    void* built = Runtime::Utils::BuildObjectWithType(objectType_.GetChar(), Runtime::TTypeInfo<TBuild>::id);
    return built == nullptr ? nullptr : static_cast<T*>(static_cast<TBuild*>(built));
  }
  // Deletes an object seen through T (true, also for null); false for any other type id.
  bool DestroyObjectWithType(void* object, const char* interfaceId) const override {
    if (!CoreUtilities::CharUtils::Equals(interfaceId, Runtime::TTypeInfo<T>::id)) return false;
    delete static_cast<T*>(object);
    return true;
  }
  Containers::IConstValueIterator<const char*>* BuildIdsConstIterator() const override { return nullptr; }
  IClonableNamedObjectsFactory* Clone() const override {
    return new TRuntimeObjectFactory(attributeName_.GetChar(), objectType_.GetChar());
  }

 private:
  Core::CCharString attributeName_;
  Core::CCharString objectType_;
};

}  // namespace Omber::DataModel::Objects
