/*
 * Stores a typed object's null flag, type id and content; writer and reader share
 * BuildTypedContentKey, so both derive the same content key.
 */
#include <Omber/Serialization/TypeSerializer.h>

#include <Omber/CoreUtilities/TextEncode.h>

#include <cstring>

namespace Omber::Serialization {

void BuildTypedContentKey(char const* typeId, Core::CCharString& key) {
  key = "content";
  if (!typeId || !*typeId) return;
  char* encoded = CoreUtilities::TextEncode::AttributeEncode(typeId, std::strlen(typeId));
  key.Append(encoded);
  delete[] encoded;
}

bool CTypeSerializer::SerializeTo(IWriteDataStream& stream) const {
  if (!stream.WriteAttribute("isNull", object_ == nullptr)) return false;
  if (!object_) return true;
  char const* type = object_->GetType();
  // Without a type id only "isNull" = false is stored, yet this succeeds; TRuntimeDeSerializer
  // then finds no "type" and fails on a full stream.
  if (!type) return true;
  if (!stream.WriteAttribute("type", type)) return false;
  Core::CCharString key;
  BuildTypedContentKey(type, key);
  return stream.WriteAttribute(key, static_cast<ISerialize const&>(*object_));
}

namespace Detail {

bool ReadTypedContent(IReadDataStream const& stream, IDeSerialize& object, char const* typeId) {
  Core::CCharString key;
  BuildTypedContentKey(typeId, key);
  // Any failure under the typed key, not just its absence, leads to the second read.
  if (stream.ReadAttribute(key, object)) return true;
  return stream.ReadAttribute("content", object);
}

}  // namespace Detail

}  // namespace Omber::Serialization
