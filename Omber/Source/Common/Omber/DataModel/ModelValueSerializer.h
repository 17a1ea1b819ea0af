#pragma once
// The value writers and readers of model objects: each writes one object's current value into one
// value holder (a single unnamed value that the caller places, usually one named attribute of a
// stream) and reads it back. The dynamic objects factory attaches them to every value object it
// wraps; DataModelUtils finds them by type id.
//
// Stored forms:
//   parameters                               a double
//   strings                                  a text
//   curves, surfaces, custom properties      a nested typed object: "isNull", "type" (the value's
//                                            type id) and the content (CTypeSerializer)
//   objects groups                           a nested object holding the members' values
//                                            (CObjectsGroupContentSerializer)
//
// Reading follows the rules of incremental streams: a value missing from a complete stream resets
// the object to its info's default and the read reports false; missing from an incremental stream
// it leaves the object as it was and the read reports true. A typed value is read into a clone of
// the current one when an incremental stream carries content without a type (a partial update),
// or when the object's info is marked "is_reference"; otherwise it is rebuilt from its stored type
// through the process-wide factory registry. A typed value that is present but cannot be read (a
// type the registry cannot build, content that fails) resets the object only in a complete stream,
// and the read reports false in both kinds of stream.
//
// The writers and readers hold raw pointers to their model object, which must outlive them; they
// own only a custom property's initialiser.
//
// Thread safety: no lock of their own; the object's SetValue takes the object's lock when it has
// one. They run on the thread that loads or saves the model. Not real-time safe.

#include <Omber/Core/Command.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/DataModelUtils.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/DataModel/ObjectsGroup.h>
#include <Omber/Math/Function.h>
#include <Omber/Serialization/DataHolder.h>
#include <Omber/Serialization/TypeDeSerializerTester.h>
#include <Omber/Serialization/TypeSerializer.h>

#include <type_traits>
#include <utility>

namespace Omber::DataModel {

namespace ModelValueDetail {

// The value interface of a typed kind (IFunction, IBinaryFunction, IDynamicPropertyValue).
template <class T>
using TypedValue = std::remove_cvref_t<decltype(std::declval<const T&>().GetValue())>;

// True, with the object named in the diagnostic log, when the value would store deeper than
// Serialization::kMaxStoredValueDepth and so could not be read back.
bool IsTooDeepToStore(const Serialization::ISerialize& value, const char* name);

// Hands each value that a typed read builds to a custom property's initialiser.
class CInitCommandAdapter : public virtual Core::TIArgCommand<Objects::IDynamicPropertyValue&> {
 public:
  explicit CInitCommandAdapter(Core::TIArgCommand<Objects::IDynamicPropertyValue*>& command)
      : command_(command) {}
  void Execute(Objects::IDynamicPropertyValue& value) override { command_.Execute(&value); }

 private:
  Core::TIArgCommand<Objects::IDynamicPropertyValue*>& command_;
};

}  // namespace ModelValueDetail

// Parameters (a double) and strings (a text).
template <class T>
class ModelValueSerializer : public virtual Serialization::IValueSerialize {
 public:
  explicit ModelValueSerializer(const T& object) : object_(&object) {}
  // The holder's result.
  bool SerializeValueTo(Serialization::IWriteDataHolder& holder) const override {
    return holder.SetValue(object_->GetValue());
  }

 protected:
  const T* object_;
};

template <class T>
class ModelValueDeSerializer : public ModelValueSerializer<T>,
                               public virtual Serialization::IValueSerializable {
 public:
  explicit ModelValueDeSerializer(T& object) : ModelValueSerializer<T>(object), writable_(&object) {}

  bool DeSerializeValueFrom(const Serialization::IReadDataHolder& holder) override {
    using Value = std::remove_cvref_t<decltype(writable_->GetValue())>;
    if constexpr (std::is_same_v<Value, double>) {
      double value = 0.0;
      if (holder.GetValue(value)) {
        writable_->SetValue(value);
        return true;
      }
    } else {
      char* text = nullptr;
      if (holder.GetValue(text)) {
        // Streams may give an empty text back as null; the string was stored as text, so it stays
        // a text.
        writable_->SetValue(text != nullptr ? text : "");
        delete[] text;
        return true;
      }
    }
    if (!holder.IsIncremental()) writable_->SetValue(writable_->GetInfo().GetDefault());
    return holder.IsIncremental();
  }

 private:
  T* writable_;
};

// Curves, surfaces and custom properties (a nested typed object). A curve's or surface's value
// (a formula's function objects, which nest as deep as the formula) that would store deeper than
// Serialization::kMaxStoredValueDepth is not written: the write fails, the diagnostic log names
// the object and the depth, and the stream's other values are written as usual. Read back, the
// object then follows the rules of a missing value.
template <class T>
class ModelTypedValueSerializer : public virtual Serialization::IValueSerialize {
 public:
  explicit ModelTypedValueSerializer(const T& object) : object_(&object) {}
  bool SerializeValueTo(Serialization::IWriteDataHolder& holder) const override {
    const Serialization::ITypeSerializable& value = object_->GetValue();
    Serialization::CTypeSerializer serializer(&value);
    if constexpr (!std::is_same_v<ModelValueDetail::TypedValue<T>, Objects::IDynamicPropertyValue>) {
      if (ModelValueDetail::IsTooDeepToStore(serializer, object_->GetInfo().GetName())) return false;
    }
    return holder.SetValue(static_cast<const Serialization::ISerialize&>(serializer));
  }

 protected:
  const T* object_;
};

template <class T>
class ModelTypedValueDeSerializer : public ModelTypedValueSerializer<T>,
                                    public virtual Serialization::IValueSerializable {
 public:
  using Value = ModelValueDetail::TypedValue<T>;
  static constexpr bool kCustomProperty = std::is_same_v<Value, Objects::IDynamicPropertyValue>;

  // `init` (custom properties only; may be null) is owned: it is connected to the object's info
  // before each read and receives every value that a read builds, before its content is read.
  explicit ModelTypedValueDeSerializer(T& object, Objects::ICustomPropertyInit* init = nullptr)
      : ModelTypedValueSerializer<T>(object), writable_(&object), init_(init) {
    static_assert(kCustomProperty || std::is_same_v<Value, Math::IFunction> ||
                  std::is_same_v<Value, Math::IBinaryFunction>);
  }
  ModelTypedValueDeSerializer(const ModelTypedValueDeSerializer&) = delete;
  ModelTypedValueDeSerializer& operator=(const ModelTypedValueDeSerializer&) = delete;
  ~ModelTypedValueDeSerializer() override { delete init_; }

  bool DeSerializeValueFrom(const Serialization::IReadDataHolder& holder) override {
    Serialization::CTypeDeSerializerTester probe;
    holder.GetValue(probe);
    const bool partialUpdate = probe.HasRun() && probe.WasIncremental() &&
                               !(probe.HasIsNull() && probe.GetIsNull()) && !probe.HasType();
    Value* start = nullptr;
    if (partialUpdate || DataModelUtils::IsReference(writable_->GetInfo()))
      start = writable_->GetValue().Clone();

    Value* result = start;
    bool read = false;
    if constexpr (kCustomProperty) {
      if (init_ != nullptr) init_->ConnectTo(writable_->GetInfo());
      if (init_ != nullptr) {
        ModelValueDetail::CInitCommandAdapter command(*init_);
        Serialization::TRuntimeDeSerializer<Value> reader(&result, &command);
        read = holder.GetValue(reader);
      } else {
        Serialization::TRuntimeDeSerializer<Value> reader(&result);
        read = holder.GetValue(reader);
      }
    } else {
      Serialization::TRuntimeDeSerializer<Value> reader(&result);
      read = holder.GetValue(reader);
    }

    if (read && result != nullptr) {
      writable_->SetValue(*result);
    } else if (!holder.IsIncremental()) {
      writable_->SetValue(writable_->GetInfo().GetDefault());
    }
    // The object keeps its own clone of what it was given.
    if (start != result) delete start;
    delete result;
    // A stored value that could not be read is a failure in any stream; only a missing one is
    // "unchanged" in an incremental stream.
    return read || (!probe.HasRun() && holder.IsIncremental());
  }

 private:
  T* writable_;
  Objects::ICustomPropertyInit* init_;
};

// An objects group's content as one nested object. Neither the group nor the policy (may be null)
// is owned.
class CObjectsGroupContentValueSerializer : public virtual Serialization::IValueSerialize {
 public:
  CObjectsGroupContentValueSerializer(const IConstObjectsGroup& group,
                                      const IDataModelPersistencyPolicy* policy)
      : group_(&group), policy_(policy) {}
  bool SerializeValueTo(Serialization::IWriteDataHolder& holder) const override;

 protected:
  const IConstObjectsGroup* group_;
  const IDataModelPersistencyPolicy* policy_;
};

class CObjectsGroupContentValueDeSerializer : public CObjectsGroupContentValueSerializer,
                                              public virtual Serialization::IValueSerializable {
 public:
  CObjectsGroupContentValueDeSerializer(IObjectsGroup& group, const IDataModelPersistencyPolicy* policy)
      : CObjectsGroupContentValueSerializer(group, policy), writable_(&group) {}
  // The members' reads. Without a nested object in the holder, the members read themselves from an
  // empty stream with the holder's incremental flag and context: in a complete stream they go back
  // to their defaults and the read reports false, in an incremental one they stay as they are.
  bool DeSerializeValueFrom(const Serialization::IReadDataHolder& holder) override;

 private:
  IObjectsGroup* writable_;
};

}  // namespace Omber::DataModel
