/*
 * Exposes a filter's persistent state as a property value backed by an XML document. A read of the
 * property lets the filter write its state into the held value's document, and a set lets the
 * filter read the given value's document before the base class takes the value. Both directions go
 * through a stream obtained with CastTo, so a value without that stream leaves the filter
 * untouched.
 */
#include <Omber/Audio/Plugin/DSPStateProperty.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/SerializationTypeInfo.h>

#include <memory>

OMBER_DEFINE_TYPE_INFO(Omber::Audio::Plugin::CDSPStatePropertyValue, "CDSPStatePropertyValue",
                       "{05F50BE1-02C8-48A6-9340-CF3D48BBF570}");
OMBER_REGISTER_FACTORY(Omber::Audio::Plugin::CDSPStatePropertyValue,
                       Omber::DataModel::Objects::IDynamicPropertyValue);

namespace Omber::Audio::Plugin {

using DataModel::Objects::IDynamicPropertyValue;

CDSPStatePropertyValue::CDSPStatePropertyValue()
    : document_("Root", Serialization::CXmlBaseDataObject::kXmlAttributes) {}

CDSPStatePropertyValue::CDSPStatePropertyValue(const CDSPStatePropertyValue& other)
    : IDynamicPropertyValue(), document_(other.document_) {}

// Constness selects the direction: a non-const value offers only its write stream and a const one
// only its read stream. Asking for the other one gives null.
void* CDSPStatePropertyValue::CastTo(const char* id) {
  if (id != nullptr &&
      CoreUtilities::CharUtils::Equals(id, Runtime::TTypeInfo<Serialization::IWriteDataStream>::id))
    return static_cast<Serialization::IWriteDataStream*>(&document_);
  return nullptr;
}

const void* CDSPStatePropertyValue::CastTo(const char* id) const {
  if (id != nullptr &&
      CoreUtilities::CharUtils::Equals(id, Runtime::TTypeInfo<Serialization::IReadDataStream>::id))
    return static_cast<const Serialization::IReadDataStream*>(&document_);
  return nullptr;
}

const char* CDSPStatePropertyValue::GetType() const {
  return Runtime::TTypeInfo<CDSPStatePropertyValue>::id;
}

bool CDSPStatePropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const {
  char* text = nullptr;
  document_.SaveToString(text);
  // The buffer becomes the caller's and is released as an array, after WriteAttribute has used it.
  std::unique_ptr<char[]> owned(text);
  return stream.WriteAttribute("data", text != nullptr ? text : "");
}

bool CDSPStatePropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  char* text = nullptr;
  if (stream.ReadAttribute("data", text)) {
    std::unique_ptr<char[]> owned(text);
    // The old content goes before the parse, so a failed parse does not bring the former document
    // back.
    document_.Reset("Root");
    return document_.LoadFromString(text != nullptr ? text : "");
  }
  if (!stream.IsIncremental()) document_.Reset("Root");
  return stream.IsIncremental();
}

CDSPStateProperty::CDSPStateProperty(DSP::IFilter& filter, Core::ILock* lock) : filter_(filter), lock_(lock) {
  // The filter and lock members are set by now, which matters because this set already uses both.
  const CDSPStatePropertyValue initial;
  SetValue(initial);
}

const IDynamicPropertyValue& CDSPStateProperty::_DoGetValue() const {
  Core::CLockGuard guard(lock_);
  const IDynamicPropertyValue& held = CCaptureCustomProperty::_DoGetValue();
  if (Serialization::ISerializable* state = filter_.GetPersistentState()) {
    // The getter is const but refreshes the held value in place. The cast is needed because only
    // the non-const CastTo gives the write stream.
    auto* stream =
        static_cast<Serialization::IWriteDataStream*>(const_cast<IDynamicPropertyValue&>(held).CastTo(
            Runtime::TTypeInfo<Serialization::IWriteDataStream>::id));
    if (stream != nullptr) state->SerializeTo(*stream);
  }
  return held;
}

void CDSPStateProperty::_DoSetValue(const IDynamicPropertyValue& value) {
  {
    // The inner scope releases the lock before the base class call below, so the base class's work
    // on a set does not run under the filter-state lock.
    Core::CLockGuard guard(lock_);
    if (Serialization::ISerializable* state = filter_.GetPersistentState()) {
      const auto* stream = static_cast<const Serialization::IReadDataStream*>(
          value.CastTo(Runtime::TTypeInfo<Serialization::IReadDataStream>::id));
      if (stream != nullptr) state->DeSerializeFrom(*stream);
    }
  }
  CCaptureCustomProperty::_DoSetValue(value);
}

}  // namespace Omber::Audio::Plugin
