#pragma once
// A custom property value that holds a curve (IFunction) or a surface
// (IBinaryFunction) shared by reference count: clones share the function
// instead of copying it, and two wrappers are equal only when they share
// the very same item. The held function is never changed in place: reading
// a wrapper from a stream gives it a new item, so that the other wrappers of
// the old item keep the old function.
//
// Thread safety: the count is atomic, so wrappers sharing one function may
// live and be released on different threads, as long as nobody changes the
// function itself.

#include <Omber/Core/RefCountItem.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/Math/Function.h>

namespace Omber::DataModel::Objects {

template <class T>
class GenericPropertyValueWrapper : public virtual IDynamicPropertyValue {
 public:
  using SharedItem = Core::IRefCountItem<T&>;

  // Empty: no function.
  GenericPropertyValueWrapper() = default;
  // Adopts one reference of the item (may be null).
  explicit GenericPropertyValueWrapper(SharedItem* item) : item_(item) {}
  // Shares the other's item.
  GenericPropertyValueWrapper(const GenericPropertyValueWrapper& other);
  GenericPropertyValueWrapper& operator=(const GenericPropertyValueWrapper&) = delete;
  // Releases the held reference.
  ~GenericPropertyValueWrapper() override;

  // A new shared item owning `function`, count 1, for the wrapper constructor.
  static SharedItem* BuildSharedItem(T* function);

  // Null for null; itself for its own type id; the held function (or null
  // when empty) for the function interface's id; null otherwise.
  void* CastTo(const char* id) override;
  const void* CastTo(const char* id) const override;
  IDynamicPropertyValue* Clone() const override { return new GenericPropertyValueWrapper(*this); }
  // Same wrapper type and the very same item (two empty wrappers are equal).
  bool Equals(const IDynamicPropertyValue& other) const override;
  const char* GetType() const override;
  // One nested attribute "object": the typed function, or a null marker.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // From a complete stream without a readable "object": empty and false;
  // from an incremental stream that only changes the content: the content is
  // read into a copy of the current function.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  SharedItem* GetSharedItem() const { return item_; }
  T* GetFunction() const;

 private:
  SharedItem* item_ = nullptr;
};

using CFunctionPropertyValue = GenericPropertyValueWrapper<Math::IFunction>;
using CBinaryFunctionPropertyValue = GenericPropertyValueWrapper<Math::IBinaryFunction>;

}  // namespace Omber::DataModel::Objects

OMBER_DECLARE_TYPE_INFO(Omber::DataModel::Objects::CFunctionPropertyValue);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::Objects::CBinaryFunctionPropertyValue);
