#include <Omber/DataModel/Objects/GenericPropertyValueWrapper.h>

#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/TypeDeSerializerTester.h>
#include <Omber/Serialization/TypeSerializer.h>

OMBER_DEFINE_TYPE_INFO(Omber::DataModel::Objects::CFunctionPropertyValue,
                       "GenericPropertyValueWrapper<Math::IFunction>",
                       "{60E838D9-DCCA-411A-ACB4-8467D45379C0}");
OMBER_DEFINE_TYPE_INFO(Omber::DataModel::Objects::CBinaryFunctionPropertyValue,
                       "GenericPropertyValueWrapper<Math::IBinaryFunction>",
                       "{07CCE9DC-E06A-43B9-B552-9D297CC5ED98}");
OMBER_REGISTER_FACTORY(Omber::DataModel::Objects::CFunctionPropertyValue,
                       Omber::DataModel::Objects::IDynamicPropertyValue);
OMBER_REGISTER_FACTORY(Omber::DataModel::Objects::CBinaryFunctionPropertyValue,
                       Omber::DataModel::Objects::IDynamicPropertyValue);

namespace Omber::DataModel::Objects {

namespace CharUtils = CoreUtilities::CharUtils;

template <class T>
GenericPropertyValueWrapper<T>::GenericPropertyValueWrapper(const GenericPropertyValueWrapper& other)
    : item_(other.item_) {
  if (item_ != nullptr) item_->Retain();
}

template <class T>
GenericPropertyValueWrapper<T>::~GenericPropertyValueWrapper() {
  if (item_ != nullptr) item_->Release();
}

template <class T>
typename GenericPropertyValueWrapper<T>::SharedItem* GenericPropertyValueWrapper<T>::BuildSharedItem(
    T* function) {
  return new Core::MTRefCountItem<T&, Core::OwnedPtr<T>>(function);
}

template <class T>
T* GenericPropertyValueWrapper<T>::GetFunction() const {
  return item_ != nullptr ? &item_->Item() : nullptr;
}

template <class T>
void* GenericPropertyValueWrapper<T>::CastTo(const char* id) {
  if (id == nullptr) return nullptr;
  if (CharUtils::Equals(id, Runtime::TTypeInfo<GenericPropertyValueWrapper>::id)) return this;
  if (CharUtils::Equals(id, Runtime::TTypeInfo<T>::id)) return GetFunction();
  return nullptr;
}

template <class T>
const void* GenericPropertyValueWrapper<T>::CastTo(const char* id) const {
  return const_cast<GenericPropertyValueWrapper*>(this)->CastTo(id);
}

template <class T>
bool GenericPropertyValueWrapper<T>::Equals(const IDynamicPropertyValue& other) const {
  const auto* wrapper = static_cast<const GenericPropertyValueWrapper*>(
      other.CastTo(Runtime::TTypeInfo<GenericPropertyValueWrapper>::id));
  return wrapper != nullptr && wrapper->item_ == item_;
}

template <class T>
const char* GenericPropertyValueWrapper<T>::GetType() const {
  return Runtime::TTypeInfo<GenericPropertyValueWrapper>::id;
}

template <class T>
bool GenericPropertyValueWrapper<T>::SerializeTo(Serialization::IWriteDataStream& stream) const {
  Serialization::CTypeSerializer serializer(GetFunction());
  return stream.WriteAttribute("object", serializer);
}

template <class T>
bool GenericPropertyValueWrapper<T>::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  Serialization::CTypeDeSerializerTester tester;
  stream.ReadAttribute("object", tester);
  // An incremental stream without "object" holds no change of this value:
  // the current function stays (emptying it would lose it).
  if (!tester.HasRun() && stream.IsIncremental()) return false;
  // Only an incremental change of the content starts from the current
  // function, and then from a copy of it: the shared function never changes.
  T* start = nullptr;
  if (tester.HasRun() && tester.WasIncremental() && !(tester.HasIsNull() && tester.GetIsNull()) &&
      !tester.HasType() && item_ != nullptr) {
    start = GetFunction()->Clone();
  }
  // On failure the reader leaves the target null or at the start object.
  T* result = start;
  Serialization::TRuntimeDeSerializer<T> reader(&result);
  const bool read = stream.ReadAttribute("object", reader);
  if (!read && !stream.IsIncremental()) result = nullptr;
  if (start != nullptr && result != start) delete start;
  if (item_ != nullptr) item_->Release();
  item_ = result != nullptr ? BuildSharedItem(result) : nullptr;
  return read;
}

template class GenericPropertyValueWrapper<Math::IFunction>;
template class GenericPropertyValueWrapper<Math::IBinaryFunction>;

}  // namespace Omber::DataModel::Objects
