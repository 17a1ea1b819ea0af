#pragma once
// Publishes data-model objects as dynamic objects: a table from interface type id to one
// interface, which skin models, metadata and scripts query with CastTo. The overload called picks
// the kind of object; each kind offers its own interfaces, its event, capture and info interfaces,
// and the objects that store its value (ModelValueSerializer.h) and, for custom properties, load
// or save it from files (CustomPropertyFileLoader.h):
//
//   constant value object   its constant key (IConstCaptureParam...), IValueChangedEventProvider,
//                           IConstCapture, IConstObjectInfo (its info), IValueSerialize;
//                           a constant custom property also IFileSaver
//   writable value object   the constant entries, then its writable key (ICaptureParam...),
//                           ICapture, IValueSerializable and IValueDeSerialize (one reader);
//                           a writable custom property also IFileLoader (and no IFileSaver)
//   action                  IConstAction only
//   collection              IConstCollection; a writable one also ICollection
//   objects group           like a value object, with the group's content serializer (and
//                           deserializer) and IConstObjectsGroup (IObjectsGroup)
//
// The dynamic object owns the serializers, deserializers, loaders and savers it was given, and
// the model object itself when the caller hands it over with kOwned (through one entry only, so
// the object is deleted once). Otherwise the model object must outlive the dynamic object.
//
// Thread safety: none; the factory is used on the thread that builds the model. The policy and
// the init factory (both may be null) are not owned and must outlive the factory and the
// serializers it builds.

#include <Omber/Core/Ownership.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/Runtime/DynamicObject.h>

namespace Omber::DataModel {
class IDataModelPersistencyPolicy;
}  // namespace Omber::DataModel

namespace Omber::DataModel::Objects {

class ICustomPropertyInitFactory;

class CDynamicObjectsFactory {
 public:
  // The policy goes to the serializers of objects groups; the init factory gives writable custom
  // properties the initialisers of their file loader and value reader.
  explicit CDynamicObjectsFactory(const IDataModelPersistencyPolicy* policy = nullptr,
                                  const ICustomPropertyInitFactory* initFactory = nullptr)
      : policy_(policy), initFactory_(initFactory) {}

  void SetCustomPropertiesInitFactory(const ICustomPropertyInitFactory* initFactory) {
    initFactory_ = initFactory;
  }

  // A new dynamic object owned by the caller. `ownership` says whether it deletes `object` when it
  // is destroyed; `extra` is the number of entries the caller will add (a capacity hint only).
  Runtime::IDynamicObject* BuildDynamicObject(IConstCaptureParam& object, Core::EOwnership ownership,
                                              int extra = 0);
  Runtime::IDynamicObject* BuildDynamicObject(ICaptureParam& object, Core::EOwnership ownership,
                                              int extra = 0);
  Runtime::IDynamicObject* BuildDynamicObject(IConstCaptureCurve& object, Core::EOwnership ownership,
                                              int extra = 0);
  Runtime::IDynamicObject* BuildDynamicObject(ICaptureCurve& object, Core::EOwnership ownership,
                                              int extra = 0);
  Runtime::IDynamicObject* BuildDynamicObject(IConstCaptureSurface& object, Core::EOwnership ownership,
                                              int extra = 0);
  Runtime::IDynamicObject* BuildDynamicObject(ICaptureSurface& object, Core::EOwnership ownership,
                                              int extra = 0);
  Runtime::IDynamicObject* BuildDynamicObject(IConstCaptureString& object, Core::EOwnership ownership,
                                              int extra = 0);
  Runtime::IDynamicObject* BuildDynamicObject(ICaptureString& object, Core::EOwnership ownership,
                                              int extra = 0);
  Runtime::IDynamicObject* BuildDynamicObject(IConstCaptureCustomProperty& object, Core::EOwnership ownership,
                                              int extra = 0);
  Runtime::IDynamicObject* BuildDynamicObject(ICaptureCustomProperty& object, Core::EOwnership ownership,
                                              int extra = 0);
  Runtime::IDynamicObject* BuildDynamicObject(IConstAction& object, Core::EOwnership ownership,
                                              int extra = 0);
  Runtime::IDynamicObject* BuildDynamicObject(IConstCollection& object, Core::EOwnership ownership,
                                              int extra = 0);
  Runtime::IDynamicObject* BuildDynamicObject(ICollection& object, Core::EOwnership ownership, int extra = 0);
  Runtime::IDynamicObject* BuildDynamicObject(IConstObjectsGroup& object, Core::EOwnership ownership,
                                              int extra = 0);
  Runtime::IDynamicObject* BuildDynamicObject(IObjectsGroup& object, Core::EOwnership ownership,
                                              int extra = 0);

  // The same, returning the dynamic object itself so that the caller can add entries of its own.
  Runtime::CDynamicObject* BuildDynamicObjectImpl(IConstCaptureParam& object, Core::EOwnership ownership,
                                                  int extra = 0);
  Runtime::CDynamicObject* BuildDynamicObjectImpl(ICaptureParam& object, Core::EOwnership ownership,
                                                  int extra = 0);
  Runtime::CDynamicObject* BuildDynamicObjectImpl(IConstCaptureCurve& object, Core::EOwnership ownership,
                                                  int extra = 0);
  Runtime::CDynamicObject* BuildDynamicObjectImpl(ICaptureCurve& object, Core::EOwnership ownership,
                                                  int extra = 0);
  Runtime::CDynamicObject* BuildDynamicObjectImpl(IConstCaptureSurface& object, Core::EOwnership ownership,
                                                  int extra = 0);
  Runtime::CDynamicObject* BuildDynamicObjectImpl(ICaptureSurface& object, Core::EOwnership ownership,
                                                  int extra = 0);
  Runtime::CDynamicObject* BuildDynamicObjectImpl(IConstCaptureString& object, Core::EOwnership ownership,
                                                  int extra = 0);
  Runtime::CDynamicObject* BuildDynamicObjectImpl(ICaptureString& object, Core::EOwnership ownership,
                                                  int extra = 0);
  Runtime::CDynamicObject* BuildDynamicObjectImpl(IConstCaptureCustomProperty& object,
                                                  Core::EOwnership ownership, int extra = 0);
  Runtime::CDynamicObject* BuildDynamicObjectImpl(ICaptureCustomProperty& object, Core::EOwnership ownership,
                                                  int extra = 0);
  Runtime::CDynamicObject* BuildDynamicObjectImpl(IConstAction& object, Core::EOwnership ownership,
                                                  int extra = 0);
  Runtime::CDynamicObject* BuildDynamicObjectImpl(IConstCollection& object, Core::EOwnership ownership,
                                                  int extra = 0);
  Runtime::CDynamicObject* BuildDynamicObjectImpl(ICollection& object, Core::EOwnership ownership,
                                                  int extra = 0);
  Runtime::CDynamicObject* BuildDynamicObjectImpl(IConstObjectsGroup& object, Core::EOwnership ownership,
                                                  int extra = 0);
  Runtime::CDynamicObject* BuildDynamicObjectImpl(IObjectsGroup& object, Core::EOwnership ownership,
                                                  int extra = 0);

 private:
  const IDataModelPersistencyPolicy* policy_;
  const ICustomPropertyInitFactory* initFactory_;
};

}  // namespace Omber::DataModel::Objects
