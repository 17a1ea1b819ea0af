#include <Omber/DataModel/Collection.h>
#include <Omber/DataModel/ModelValueSerializer.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/CustomPropertyFileLoader.h>
#include <Omber/DataModel/Objects/DynamicObjectsFactory.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>
#include <Omber/DataModel/ObjectsGroup.h>
#include <Omber/Serialization/SerializationTypeInfo.h>

#include <cstddef>

namespace Omber::DataModel::Objects {

namespace {

using Core::EOwnership;
using Core::kNotOwned;
using Core::kOwned;
using Runtime::CDynamicObject;
using Serialization::IValueDeSerialize;
using Serialization::IValueSerializable;
using Serialization::IValueSerialize;

// Entries added by the factory for each kind, on top of the caller's extra ones.
constexpr int kConstEntries = 5;
constexpr int kWritableEntries = kConstEntries + 4;

CDynamicObject* NewObject(int extra, int entries) {
  const int count = extra + entries;
  return new CDynamicObject(static_cast<std::size_t>(count > 0 ? count : 0));
}

template <class I>
void Add(CDynamicObject& dynamicObject, I* object, EOwnership ownership) {
  dynamicObject.AddObject(new Core::TOwnership<I>(object, ownership), Runtime::TTypeInfo<I>::id);
}

// Entries 1 to 5 of a constant value object (or of an objects group): the object under its
// constant key with the caller's ownership, its event, capture and info views, and its writer.
template <class IConst>
void AddConstEntries(CDynamicObject& dynamicObject, IConst& object, EOwnership ownership,
                     IValueSerialize* serializer) {
  Add<IConst>(dynamicObject, &object, ownership);
  Add<Core::IValueChangedEventProvider>(dynamicObject, &object, kNotOwned);
  Add<Core::IConstCapture>(dynamicObject, &object, kNotOwned);
  Add<IConstObjectInfo>(dynamicObject, &object.GetInfo(), kNotOwned);
  Add<IValueSerialize>(dynamicObject, serializer, kOwned);
}

// The writable entries that follow the constant ones. The reader is owned through its
// IValueSerializable entry only.
template <class IWritable>
void AddWritableEntries(CDynamicObject& dynamicObject, IWritable& object, IValueSerializable* reader) {
  Add<IWritable>(dynamicObject, &object, kNotOwned);
  Add<Core::ICapture>(dynamicObject, &object, kNotOwned);
  Add<IValueSerializable>(dynamicObject, reader, kOwned);
  Add<IValueDeSerialize>(dynamicObject, reader, kNotOwned);
}

template <class IConst>
CDynamicObject* BuildConstValue(IConst& object, EOwnership ownership, int extra) {
  CDynamicObject* dynamicObject = NewObject(extra, kConstEntries);
  AddConstEntries<IConst>(*dynamicObject, object, ownership, new ModelValueSerializer<IConst>(object));
  return dynamicObject;
}

template <class IConst>
CDynamicObject* BuildConstTypedValue(IConst& object, EOwnership ownership, int extra, int moreEntries = 0) {
  CDynamicObject* dynamicObject = NewObject(extra, kConstEntries + moreEntries);
  AddConstEntries<IConst>(*dynamicObject, object, ownership, new ModelTypedValueSerializer<IConst>(object));
  return dynamicObject;
}

template <class IConst, class IWritable>
CDynamicObject* BuildValue(IWritable& object, EOwnership ownership, int extra) {
  auto* reader = new ModelValueDeSerializer<IWritable>(object);
  CDynamicObject* dynamicObject = NewObject(extra, kWritableEntries);
  AddConstEntries<IConst>(*dynamicObject, object, ownership, new ModelValueSerializer<IConst>(object));
  AddWritableEntries<IWritable>(*dynamicObject, object, reader);
  return dynamicObject;
}

template <class IConst, class IWritable>
CDynamicObject* BuildTypedValue(IWritable& object, EOwnership ownership, int extra) {
  auto* reader = new ModelTypedValueDeSerializer<IWritable>(object);
  CDynamicObject* dynamicObject = NewObject(extra, kWritableEntries);
  AddConstEntries<IConst>(*dynamicObject, object, ownership, new ModelTypedValueSerializer<IConst>(object));
  AddWritableEntries<IWritable>(*dynamicObject, object, reader);
  return dynamicObject;
}

}  // namespace

#define OMBER_FORWARD_TO_IMPL(TYPE)                                                                       \
  Runtime::IDynamicObject* CDynamicObjectsFactory::BuildDynamicObject(TYPE& object, EOwnership ownership, \
                                                                      int extra) {                        \
    return BuildDynamicObjectImpl(object, ownership, extra);                                              \
  }

OMBER_FORWARD_TO_IMPL(IConstCaptureParam)
OMBER_FORWARD_TO_IMPL(ICaptureParam)
OMBER_FORWARD_TO_IMPL(IConstCaptureCurve)
OMBER_FORWARD_TO_IMPL(ICaptureCurve)
OMBER_FORWARD_TO_IMPL(IConstCaptureSurface)
OMBER_FORWARD_TO_IMPL(ICaptureSurface)
OMBER_FORWARD_TO_IMPL(IConstCaptureString)
OMBER_FORWARD_TO_IMPL(ICaptureString)
OMBER_FORWARD_TO_IMPL(IConstCaptureCustomProperty)
OMBER_FORWARD_TO_IMPL(ICaptureCustomProperty)
OMBER_FORWARD_TO_IMPL(IConstAction)
OMBER_FORWARD_TO_IMPL(IConstCollection)
OMBER_FORWARD_TO_IMPL(ICollection)
OMBER_FORWARD_TO_IMPL(IConstObjectsGroup)
OMBER_FORWARD_TO_IMPL(IObjectsGroup)

#undef OMBER_FORWARD_TO_IMPL

CDynamicObject* CDynamicObjectsFactory::BuildDynamicObjectImpl(IConstCaptureParam& object,
                                                               EOwnership ownership, int extra) {
  return BuildConstValue<IConstCaptureParam>(object, ownership, extra);
}

CDynamicObject* CDynamicObjectsFactory::BuildDynamicObjectImpl(ICaptureParam& object, EOwnership ownership,
                                                               int extra) {
  return BuildValue<IConstCaptureParam, ICaptureParam>(object, ownership, extra);
}

CDynamicObject* CDynamicObjectsFactory::BuildDynamicObjectImpl(IConstCaptureString& object,
                                                               EOwnership ownership, int extra) {
  return BuildConstValue<IConstCaptureString>(object, ownership, extra);
}

CDynamicObject* CDynamicObjectsFactory::BuildDynamicObjectImpl(ICaptureString& object, EOwnership ownership,
                                                               int extra) {
  return BuildValue<IConstCaptureString, ICaptureString>(object, ownership, extra);
}

CDynamicObject* CDynamicObjectsFactory::BuildDynamicObjectImpl(IConstCaptureCurve& object,
                                                               EOwnership ownership, int extra) {
  return BuildConstTypedValue<IConstCaptureCurve>(object, ownership, extra);
}

CDynamicObject* CDynamicObjectsFactory::BuildDynamicObjectImpl(ICaptureCurve& object, EOwnership ownership,
                                                               int extra) {
  return BuildTypedValue<IConstCaptureCurve, ICaptureCurve>(object, ownership, extra);
}

CDynamicObject* CDynamicObjectsFactory::BuildDynamicObjectImpl(IConstCaptureSurface& object,
                                                               EOwnership ownership, int extra) {
  return BuildConstTypedValue<IConstCaptureSurface>(object, ownership, extra);
}

CDynamicObject* CDynamicObjectsFactory::BuildDynamicObjectImpl(ICaptureSurface& object, EOwnership ownership,
                                                               int extra) {
  return BuildTypedValue<IConstCaptureSurface, ICaptureSurface>(object, ownership, extra);
}

CDynamicObject* CDynamicObjectsFactory::BuildDynamicObjectImpl(IConstCaptureCustomProperty& object,
                                                               EOwnership ownership, int extra) {
  CDynamicObject* dynamicObject =
      BuildConstTypedValue<IConstCaptureCustomProperty>(object, ownership, extra, 1);
  Add<IFileSaver>(*dynamicObject, new CCustomPropertyFileSaver(object), kOwned);
  return dynamicObject;
}

CDynamicObject* CDynamicObjectsFactory::BuildDynamicObjectImpl(ICaptureCustomProperty& object,
                                                               EOwnership ownership, int extra) {
  // Loader and reader each get an initialiser of their own.
  auto* loader = new CCustomPropertyFileLoader(
      object, initFactory_ != nullptr ? initFactory_->BuildPropertyInit() : nullptr);
  auto* reader = new ModelTypedValueDeSerializer<ICaptureCustomProperty>(
      object, initFactory_ != nullptr ? initFactory_->BuildPropertyInit() : nullptr);
  CDynamicObject* dynamicObject = NewObject(extra, kWritableEntries + 1);
  AddConstEntries<IConstCaptureCustomProperty>(
      *dynamicObject, object, ownership, new ModelTypedValueSerializer<IConstCaptureCustomProperty>(object));
  Add<ICaptureCustomProperty>(*dynamicObject, &object, kNotOwned);
  Add<Core::ICapture>(*dynamicObject, &object, kNotOwned);
  Add<IFileLoader>(*dynamicObject, loader, kOwned);
  Add<IValueSerializable>(*dynamicObject, reader, kOwned);
  Add<IValueDeSerialize>(*dynamicObject, reader, kNotOwned);
  return dynamicObject;
}

CDynamicObject* CDynamicObjectsFactory::BuildDynamicObjectImpl(IConstAction& object, EOwnership ownership,
                                                               int extra) {
  CDynamicObject* dynamicObject = NewObject(extra, 1);
  Add<IConstAction>(*dynamicObject, &object, ownership);
  return dynamicObject;
}

CDynamicObject* CDynamicObjectsFactory::BuildDynamicObjectImpl(IConstCollection& object, EOwnership ownership,
                                                               int extra) {
  CDynamicObject* dynamicObject = NewObject(extra, 1);
  Add<IConstCollection>(*dynamicObject, &object, ownership);
  return dynamicObject;
}

CDynamicObject* CDynamicObjectsFactory::BuildDynamicObjectImpl(ICollection& object, EOwnership ownership,
                                                               int extra) {
  // For collections the writable entry carries the ownership.
  CDynamicObject* dynamicObject = NewObject(extra, 2);
  Add<IConstCollection>(*dynamicObject, &object, kNotOwned);
  Add<ICollection>(*dynamicObject, &object, ownership);
  return dynamicObject;
}

CDynamicObject* CDynamicObjectsFactory::BuildDynamicObjectImpl(IConstObjectsGroup& object,
                                                               EOwnership ownership, int extra) {
  CDynamicObject* dynamicObject = NewObject(extra, kConstEntries);
  AddConstEntries<IConstObjectsGroup>(*dynamicObject, object, ownership,
                                      new CObjectsGroupContentValueSerializer(object, policy_));
  return dynamicObject;
}

CDynamicObject* CDynamicObjectsFactory::BuildDynamicObjectImpl(IObjectsGroup& object, EOwnership ownership,
                                                               int extra) {
  auto* reader = new CObjectsGroupContentValueDeSerializer(object, policy_);
  CDynamicObject* dynamicObject = NewObject(extra, kWritableEntries);
  AddConstEntries<IConstObjectsGroup>(*dynamicObject, object, ownership,
                                      new CObjectsGroupContentValueSerializer(object, policy_));
  AddWritableEntries<IObjectsGroup>(*dynamicObject, object, reader);
  return dynamicObject;
}

}  // namespace Omber::DataModel::Objects
