#pragma once
// Thread-safe capture objects: values that one thread writes and others
// watch. They are the capture objects of CaptureObject.h over
// System::CMTEventProvider, so that every event (the value-changed event
// included) has a lock of its own, and they take the object's lock (not
// owned, may be null, kept alive by the creator longer than the object) at
// construction, which SetValue, BeginCapture and EndCapture hold.
//
//   CMTCaptureParam    a double kept inside its info's range
//   CMTCaptureString   a text; null until set
//   CMTCaptureCurve    a curve; the identity curve at first
//   CMTCaptureSurface  a surface; the info's default surface at first
//   CMTCaptureCustomProperty  a custom property value; the info's default
//                             (an empty value) at first
//
// Lock order: the object's lock before an event's lock. Listeners run with
// both held and must not wait for a thread that may wait for either.
// Listener lists may be changed from any thread; a change waits for a
// notification of that event in progress.
//
// Reads take no lock. A parameter's value is atomic and may be read from any
// thread. A reader of a text, curve or surface on another thread takes the
// object's lock around the read and its use of the result, since a change
// frees the previous copy. A custom property's value is read from another
// thread through AcquireValue, which keeps it alive for the reader, or
// through a thread proxy. A copy of an object has no object lock.
//
// Real-time safety: a parameter's SetValue does not allocate (listeners
// may); storing a text or a function allocates a copy.

#include <Omber/Core/Command.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>
#include <Omber/System/MTEventProvider.h>

#include <memory>

namespace Omber::DataModel::Objects {

class CMTCaptureParam : public TCaptureObject<IConstParamInfo, CParamInfo, System::CMTEventProvider> {
 public:
  // A real info over 0 to 0, value 0.
  explicit CMTCaptureParam(Core::ILock* lock = nullptr);
  CMTCaptureParam(const CMTCaptureParam& other);
  CMTCaptureParam& operator=(const CMTCaptureParam&) = delete;
  ~CMTCaptureParam() override;

  // Copies the info (owner thread, before sharing or under the owner's
  // rules). The stored value is kept as it is, even outside a narrowed
  // range: the next SetValue clamps to the new range.
  void SetInfo(const IConstParamInfo& info) { GetWritableInfo().SetInfo(info); }

 protected:
  // Clamped into the range as a capture parameter is; a NaN is dropped and
  // the stored value kept.
  void _DoSetValue(double value) override;

 private:
  // Re-applies the current value without the range: nothing is stored or
  // notified.
  void OnInfoChanged();

  Core::TCommand<CMTCaptureParam> infoListener_;
};

class CMTCaptureString
    : public virtual TCaptureObject<IConstStringInfo, CStringInfo, System::CMTEventProvider> {
 public:
  // No name, comment or default; the value is null until set.
  explicit CMTCaptureString(Core::ILock* lock = nullptr);
  CMTCaptureString(const CMTCaptureString& other);
  CMTCaptureString& operator=(const CMTCaptureString&) = delete;
  ~CMTCaptureString() override = default;

 protected:
  // An equal text (both null, or the same bytes) does nothing; a changed one
  // goes to _DoSetValueWhenChanged.
  void _DoSetValue(const char* text) override;
  // Stores a copy and notifies.
  virtual void _DoSetValueWhenChanged(const char* text);
};

class CMTCaptureCurve : public virtual TCaptureObject<IConstCurveInfo, CCurveInfo, System::CMTEventProvider> {
 public:
  // Holds an owned clone of the identity curve (notified, to nobody yet).
  explicit CMTCaptureCurve(Core::ILock* lock = nullptr);
  CMTCaptureCurve(const CMTCaptureCurve& other);
  CMTCaptureCurve& operator=(const CMTCaptureCurve&) = delete;
  ~CMTCaptureCurve() override = default;
};

class CMTCaptureSurface
    : public virtual TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, System::CMTEventProvider> {
 public:
  // Holds a clone of the info's default surface.
  explicit CMTCaptureSurface(Core::ILock* lock = nullptr);
  CMTCaptureSurface(const CMTCaptureSurface& other);
  CMTCaptureSurface& operator=(const CMTCaptureSurface&) = delete;
  ~CMTCaptureSurface() override = default;
};

// A custom property shared between threads. Like CCaptureCustomProperty it
// may be given a factory of initialisers: from the first write on, every new
// value is a clone completed by the initialiser, stored even when it equals
// the stored value (only the change notification is skipped then).
//
// The stored value is held by a shared reference, so that AcquireValue can
// hand it to a reader on another thread that keeps it after the next write
// has replaced it. GetValue returns the stored value itself: valid on the
// writing thread, or under the object's lock, until the next write.
class CMTCaptureCustomProperty
    : public virtual TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, System::CMTEventProvider> {
 public:
  // An empty name and comment; the value is a clone of the info's default.
  explicit CMTCaptureCustomProperty(Core::ILock* lock = nullptr);
  // The info and value copied; no lock, no listeners, the same init factory
  // and an initialiser of its own built on its first write.
  CMTCaptureCustomProperty(const CMTCaptureCustomProperty& other);
  CMTCaptureCustomProperty& operator=(const CMTCaptureCustomProperty&) = delete;
  ~CMTCaptureCustomProperty() override;

  // Copies the info (owner thread, before the object is shared).
  void SetInfo(const IConstCustomPropertyInfo& info) { GetWritableInfo().SetInfo(info); }
  // Forgets (deletes) the current initialiser; the factory (not owned, may
  // be null, outlives the object) builds the next one on the next write.
  // Owner thread, before the object is shared: takes no lock.
  void SetInitFactory(const ICustomPropertyInitFactory* factory);
  const ICustomPropertyInitFactory* GetInitFactory() const { return initFactory_; }

  // The stored value, kept alive as long as the caller holds the result.
  // Any thread; takes the object's lock for the copy of the reference, so it
  // blocks while a write is in progress (not for the audio thread).
  std::shared_ptr<const IDynamicPropertyValue> AcquireValue() const;

 protected:
  void _DoSetValue(const IDynamicPropertyValue& value) override;
  // Stores a plain clone (no initialiser) when the value differs.
  void _SetValueNoNotifyValueSet(const IDynamicPropertyValue& value) override;

 private:
  // Makes the value the stored one; the previous one is released after the
  // listeners have run. Called under the object's lock.
  void Store(IDynamicPropertyValue* value, bool notify);

  const ICustomPropertyInitFactory* initFactory_ = nullptr;
  ICustomPropertyInit* init_ = nullptr;
  std::shared_ptr<const IDynamicPropertyValue> stored_;
};

}  // namespace Omber::DataModel::Objects
