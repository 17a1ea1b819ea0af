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
//
// Lock order: the object's lock before an event's lock. Listeners run with
// both held and must not wait for a thread that may wait for either.
// Listener lists may be changed from any thread; a change waits for a
// notification of that event in progress.
//
// Reads take no lock. A parameter's value is atomic and may be read from any
// thread. A reader of a text, curve or surface on another thread takes the
// object's lock around the read and its use of the result, since a change
// frees the previous copy. A copy of an object has no object lock.
//
// Real-time safety: a parameter's SetValue does not allocate (listeners
// may); storing a text or a function allocates a copy.

#include <Omber/Core/Command.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>
#include <Omber/System/MTEventProvider.h>

namespace Omber::DataModel::Objects {

class CMTCaptureParam : public TCaptureObject<IConstParamInfo, CParamInfo, System::CMTEventProvider> {
 public:
  // A real info over 0 to 0, value 0.
  explicit CMTCaptureParam(Core::ILock* lock = nullptr);
  CMTCaptureParam(const CMTCaptureParam& other);
  CMTCaptureParam& operator=(const CMTCaptureParam&) = delete;
  ~CMTCaptureParam() override;

  // Copies the info; the value is moved into the new range.
  void SetInfo(const IConstParamInfo& info) { GetWritableInfo().SetInfo(info); }

 protected:
  // Clamped into the range as a capture parameter is; a NaN is dropped.
  void _DoSetValue(double value) override;

 private:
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

}  // namespace Omber::DataModel::Objects
