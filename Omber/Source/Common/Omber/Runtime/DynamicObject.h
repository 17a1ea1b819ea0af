#pragma once
// Dynamic objects: a set of interfaces keyed by interface type id, queried with CastTo instead of
// language casts, so that an object reached by name (from a skin or a script) exposes exactly the
// interfaces it offers:
//
//   auto* object = new CDynamicObject;
//   object->AddObject(new Core::TOwnership<IMyInterface>(impl, Core::kOwned),
//                     TTypeInfo<IMyInterface>::id);
//   auto* my = static_cast<IMyInterface*>(object->CastTo(TTypeInfo<IMyInterface>::id));
//
// Ids are compared byte for byte, letter case included. A dynamic object's interfaces are built by
// its creator right after construction and normally not changed afterwards.
//
// Thread safety: none; a dynamic object belongs to the thread of the model that holds it.

#include <Omber/Core/Ownership.h>
#include <Omber/CoreUtilities/CharHashMap.h>
#include <Omber/Runtime/BaseTypeInfo.h>

#include <cstddef>

namespace Omber::Runtime {

class IDynamicObject {
 public:
  // The interface registered under the interface type id `id`, to be cast to that interface, or
  // null when the id is null or not offered.
  virtual void* CastTo(char const* id) = 0;
  virtual void const* CastTo(char const* id) const = 0;
  virtual ~IDynamicObject() = default;
};

class CDynamicObject : public virtual IDynamicObject {
 public:
  CDynamicObject() = default;
  // A dynamic object whose table starts with at least `bucketCount` buckets.
  explicit CDynamicObject(std::size_t bucketCount);
  CDynamicObject(CDynamicObject const&) = delete;
  CDynamicObject& operator=(CDynamicObject const&) = delete;
  // Deletes every holder (and with each, the interface object when the holder owns it).
  ~CDynamicObject() override;

  // Takes `holder` (usually a Core::TOwnership<I>) and offers its object under the interface id
  // `id`. When the holder is null, or the id null, empty or already taken, the holder is deleted
  // at once (with what it owns) and the result is false.
  bool AddObject(Core::IVoid* holder, char const* id);
  // Deletes the holder offered under `id`; a null or absent id does nothing.
  void RemoveObject(char const* id);

  void* CastTo(char const* id) override;
  void const* CastTo(char const* id) const override;

 private:
  CoreUtilities::CharHashMap<Core::IVoid*> interfaces_;
};

}  // namespace Omber::Runtime
