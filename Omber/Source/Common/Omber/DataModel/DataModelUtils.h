#pragma once
// Storing and restoring the values of data-model objects together with their metadata.
//
// Stored form, inside the object a caller writes:
//   "<name>.meta"  nested object, present when at least one metadata item is to be stored; for
//                  each stored item, in the metadata's id order: the item's own "<item>.meta"
//                  (same rule, recursively), then an attribute "<item>" holding its value;
//   "<name>"       the object's value, written by its value serializer; present only when the
//                  persistence policy lets the value be saved.
// The metadata attribute comes first and is written even when the value itself is not.
//
// Every function takes a persistence policy that may be null (null: store and load everything).
// Objects are reached through their interfaces by type id (CastTo); a missing info, metadata or
// item means "nothing to store" or "store everything", never a failure. An object without a value
// writer (reader) and a stream that refuses a write make the call report false; the dictionary
// functions go on with the other objects and report false at the end.
//
// Thread safety: no lock of its own. Metadata items are reached through proxies built by the
// metadata (which take its lock); value writers and readers take their objects' locks.

#include <Omber/DataModel/DataModelPersistencyPolicy.h>
#include <Omber/Runtime/DynamicObject.h>
#include <Omber/Runtime/DynamicObjectsDictionary.h>
#include <Omber/Serialization/DataStream.h>

namespace Omber::DataModel {

class IConstObjectInfo;

namespace DataModelUtils {

using Policy = IDataModelPersistencyPolicy;
using Metadata = Runtime::IClonableNamedObjectsFactory;

// Writes "<objectName>.meta" when the info has storable metadata; returns whether the object's
// value is to be written. `streamOk` (optional) receives false when the stream refused the
// metadata attribute.
bool WriteAndCheckObjectMetadata(Serialization::IWriteDataStream& stream, const char* objectName,
                                 const IConstObjectInfo* info, const Policy* policy,
                                 bool* streamOk = nullptr);
// Writes the metadata's storable items as a nested object named `attributeName`. Returns the
// stream's result (true when there was nothing to write).
bool WriteOptionalMetadataAttribute(Serialization::IWriteDataStream& stream, const char* attributeName,
                                    const Metadata* metadata, const Policy* policy);
// Reads "<objectName>.meta" into the info's metadata; returns whether the object's value is to
// be read.
bool ReadAndCheckObjectMetadata(const Serialization::IReadDataStream& stream, const char* objectName,
                                const IConstObjectInfo* info, const Policy* policy);
// Reads the metadata's loadable items from the nested object `attributeName`. When the attribute
// is absent from a complete (not incremental) stream, every loadable item reads its value as
// missing; an incremental stream without it leaves the items unchanged.
void ReadOptionalMetadataAttribute(const Serialization::IReadDataStream& stream, const char* attributeName,
                                   const Metadata* metadata, const Policy* policy);

// One object's metadata and value. False when the object has no value writer (reader) or the
// stream refused a write; true when the policy skips the value.
bool WriteModelObjectValueAttribute(Serialization::IWriteDataStream& stream, const char* objectName,
                                    const Runtime::IDynamicObject& object, const Policy* policy);
bool ReadModelObjectValueAttribute(const Serialization::IReadDataStream& stream, const char* objectName,
                                   Runtime::IDynamicObject& object, const Policy* policy);

// Every object of the dictionary in dictionary order; the AND of the outcomes.
bool SerializeModelObjectsValuesTo(Serialization::IWriteDataStream& stream,
                                   const Runtime::IConstDynamicObjectsDictionary& objects,
                                   const Policy* policy);
// Two passes in dictionary order: first the objects whose "persistence_priority" item is above
// 0, then all the others. The AND of the outcomes.
bool DeSerializeModelObjectsValuesFrom(const Serialization::IReadDataStream& stream,
                                       const Runtime::IConstDynamicObjectsDictionary& objects,
                                       const Policy* policy);

// The type id of the first read-only interface the object answers among parameter, string,
// curve, surface, custom property and objects group; null when none.
const char* GetModelObjectMainConstType(const Runtime::IDynamicObject& object);
// Parameters to their default, strings to "", custom properties to the empty value, groups
// member by member; curves and surfaces are left alone. True when something was emptied.
bool EmptyObjectValue(Runtime::IDynamicObject& object);
// Whether the "read_only" (respectively "is_reference") item is above 0.
bool IsObjectReadOnly(const IConstObjectInfo& info);
bool IsReference(const IConstObjectInfo& info);

// New proxies of the well-known metadata items, owned by the caller (null without metadata or
// item), to be cast to the interface named after each function.
void* BuildLockAttrAccess(const Metadata* metadata);              // "locked", ICaptureParam
void* BuildLockAttrConstAccess(const Metadata* metadata);         // "locked", IConstCaptureParam
void* BuildLockContextAttrAccess(const Metadata* metadata);       // "lock_context", ICaptureString
void* BuildLockContextAttrConstAccess(const Metadata* metadata);  // "lock_context", IConstCaptureString
void* BuildPersistentAttrAccess(const Metadata* metadata);        // "persistent", ICaptureParam
void* BuildPeristentAttrConstAccess(const Metadata* metadata);    // "persistent", IConstCaptureParam
void* BuildReadOnlyAttrConstAccess(const Metadata* metadata);     // "read_only", IConstCaptureParam
void* BuildIsReferenceAttrConstAccess(const Metadata* metadata);  // "is_reference", IConstCaptureParam

}  // namespace DataModelUtils
}  // namespace Omber::DataModel
