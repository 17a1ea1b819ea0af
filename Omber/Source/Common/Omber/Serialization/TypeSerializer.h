// The stored form of a polymorphic object and its readers.
//
// CTypeSerializer writes an object of a registered class as a typed object:
//   "isNull" (bool), then, for an object, "type" (its type id) and its content
//   as the nested attribute "content" + the type id in attribute Base64.
// TRuntimeDeSerializer rebuilds it through the object factory registry from
// "type" and the interface id of T, or reads it into the object the caller
// holds when that has the same type. TOwnershipWithCloneTypeDeSerializer does
// the same for an ownership holder that may point to a shared object, and
// TSerializableNamedTypedPointer keeps a named typed object in a
// reference-counted item.
//
// T is an interface with a type record (Runtime::TTypeInfo<T>) whose objects
// are ITypeSerializable. The adapters refer to the caller's objects without
// owning them unless stated. One thread at a time; not real-time safe.
#pragma once

#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>
#include <Omber/Core/RefCountItem.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Runtime/TypeInfo.h>
#include <Omber/Serialization/DataStream.h>

namespace Omber::Serialization {

// The nested key of a typed object's content: "content" followed by the type
// id in attribute Base64 (an XML name whatever the id holds).
void BuildTypedContentKey(char const* typeId, Core::CCharString& key);

class CTypeSerializer : public virtual ISerialize {
 public:
  // The object may be null; it is not owned.
  explicit CTypeSerializer(ITypeSerializable const* object) : object_(object) {}

  // "isNull"; for an object with a type id also "type" and the content. The
  // result is false as soon as one of the writes fails.
  bool SerializeTo(IWriteDataStream& stream) const override;

 private:
  ITypeSerializable const* object_;
};

namespace Detail {
// Reads an object's content under the typed key, falling back to the plain
// key "content".
bool ReadTypedContent(IReadDataStream const& stream, IDeSerialize& object, char const* typeId);
}  // namespace Detail

template <class T>
class TRuntimeDeSerializer : public virtual IDeSerialize {
 public:
  // target: the caller's T pointer. The command, when given, runs on each newly
  // built object before its content is read; it is not owned.
  explicit TRuntimeDeSerializer(T** target, Core::TIArgCommand<T&>* newObjectCommand = nullptr)
      : target_(target), newObjectCommand_(newObjectCommand) {}

  // "isNull" = true sets the target to null. A "type" equal to the held
  // object's type reads into the held object; another type builds a new object
  // (destroyed again when its content fails to read, leaving the target null).
  // The previous object is never destroyed here: the caller owns it.
  bool DeSerializeFrom(IReadDataStream const& stream) override {
    if (!target_) return false;
    bool const incremental = stream.IsIncremental();
    bool isNull = false;
    bool const hasIsNull = stream.ReadAttribute("isNull", isNull);
    if (hasIsNull && isNull) {
      *target_ = nullptr;
      return true;
    }
    if (!hasIsNull && !incremental) return false;

    char* type = nullptr;
    if (stream.ReadAttribute("type", type)) {
      Core::CCharString typeId;
      typeId.Attach(type);
      T* const current = *target_;
      if (current && CoreUtilities::CharUtils::Equals(current->GetType(), typeId))
        return Detail::ReadTypedContent(stream, *current, typeId);
      T* const built =
          static_cast<T*>(Runtime::Utils::BuildObjectWithType(typeId, Runtime::TTypeInfo<T>::id));
      if (!built) {
        *target_ = nullptr;
        return false;
      }
      if (newObjectCommand_) newObjectCommand_->Execute(*built);
      if (!Detail::ReadTypedContent(stream, *built, typeId)) {
        delete built;
        *target_ = nullptr;
        return false;
      }
      *target_ = built;
      return true;
    }
    if (!incremental || !*target_) return false;
    return Detail::ReadTypedContent(stream, **target_, (*target_)->GetType());
  }

 private:
  T** target_;
  Core::TIArgCommand<T&>* newObjectCommand_;
};

// Reads into an ownership holder. An incremental update never changes an
// object the holder does not own: it works on a clone of it.
template <class T>
class TOwnershipWithCloneTypeDeSerializer : public virtual IDeSerialize {
 public:
  explicit TOwnershipWithCloneTypeDeSerializer(Core::TOwnershipWithClone<T>& holder) : holder_(holder) {}

  bool DeSerializeFrom(IReadDataStream const& stream) override {
    bool const incremental = stream.IsIncremental();
    bool const owned = holder_.ownership == Core::kOwned;
    T* start = nullptr;
    if (owned) {
      start = holder_.pointer;
    } else if (incremental) {
      char* type = nullptr;
      bool const hasType = stream.ReadAttribute("type", type);
      delete[] type;
      if (!hasType && holder_.pointer) start = holder_.pointer->Clone();
    }

    T* result = start;
    TRuntimeDeSerializer<T> reader(&result);
    if (reader.DeSerializeFrom(stream)) {
      if (owned && holder_.pointer && holder_.pointer != result) delete holder_.pointer;
      holder_.pointer = result;
      holder_.ownership = Core::kOwned;
      return true;
    }
    if (start != holder_.pointer) delete start;
    return incremental;
  }

 private:
  Core::TOwnershipWithClone<T>& holder_;
};

// A name and a typed object shared through a reference-counted item (which
// owns the object and may hold null), stored as "name" and "value" (the
// typed-object form). Copies share the item; its count is atomic, so copies
// may be handed to and dropped on other threads. A read never changes an
// object that another copy shares: it reads into a clone, or builds a new one.
template <class T>
class TSerializableNamedTypedPointer : public virtual ISerializable {
 public:
  using Item = Core::MTRefCountItem<T*, Core::OwnedPtr<T>>;
  using Command = Core::TIArgCommand<T&>;
  using CommandItem = Core::MTRefCountItem<Command*, Core::OwnedPtr<Command>>;

  TSerializableNamedTypedPointer() { SetObject(nullptr); }
  // Takes the object over (may be null).
  TSerializableNamedTypedPointer(char const* name, T* object) : name_(name) { SetObject(object); }

  char const* GetName() const { return name_; }
  void SetName(char const* name) { name_ = name; }
  T* GetObject() const { return item_ ? item_->Item() : nullptr; }
  // Replaces the shared item by a new one that owns the object.
  void SetObject(T* object) {
    auto* item = new Item(object);
    item_ = item;
    item->Release();
  }
  // Takes the command over; it runs on each object built by a read.
  void SetNewObjectCommand(Command* command) {
    auto* item = new CommandItem(command);
    command_ = item;
    item->Release();
  }

  bool SerializeTo(IWriteDataStream& stream) const override {
    bool const name = stream.WriteAttribute("name", name_.GetChar());
    CTypeSerializer serializer(GetObject());
    bool const value = stream.WriteAttribute("value", serializer);
    return name && value;
  }

  // Reads "name" and the typed object under "value". A value that fails to
  // read leaves the held object in place. True when both were read, else the
  // stream's IsIncremental.
  bool DeSerializeFrom(IReadDataStream const& stream) override {
    char* name = nullptr;
    bool const nameRead = stream.ReadAttribute("name", name);
    if (nameRead) name_.Attach(name);
    T* const held = GetObject();
    // A shared object is read into a private clone (or replaced), never in place.
    T* start = held;
    if (held && item_->GetRefCount() > 1) {
      if constexpr (requires { held->Clone(); }) {
        start = held->Clone();
      } else {
        start = nullptr;
      }
    }
    T* result = start;
    TRuntimeDeSerializer<T> reader(&result, command_ ? command_->Item() : nullptr);
    bool const valueRead = stream.ReadAttribute("value", reader);
    if (valueRead && result != held) SetObject(result);
    if (start != held && start != result) delete start;
    if (!valueRead && result != start && result != held) delete result;
    return (nameRead && valueRead) || stream.IsIncremental();
  }

 private:
  Core::CCharString name_;
  Core::RefCountItemPtr<T*> item_;
  Core::RefCountItemPtr<Command*> command_;
};

}  // namespace Omber::Serialization
