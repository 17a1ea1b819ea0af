#pragma once
// A surface that follows another surface: each change of the source is
// copied into the target, which keeps its own clone of the function, and the
// source's gestures are forwarded to the target. Enabling, pausing,
// modify-only, capture forwarding and the gestures the link opens and closes
// follow TBaseCaptureObjectLink.
//
// A thread-safe source (CMTCaptureSurface) frees its previous surface when
// another thread replaces it, so the link reads it under the source's own
// lock, for the time of the copy into the target (the target's SetValue
// takes the target's lock inside it: the source's lock comes first, as on
// the path of the source's change events).
//
// Thread safety: no lock of its own; the link's operations and the source's
// events come on one thread at a time (see CaptureObjectLink.h).
// Life cycle: deleted or disconnected before its surfaces.

#include <Omber/DataModel/CaptureObjectLink.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>

namespace Omber::DataModel::Objects {

class CCaptureSurfaceLink
    : public TCaptureObjectLink<TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>,
                                TICaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>> {
 public:
  // Either may be null; the link starts disabled.
  CCaptureSurfaceLink(Source* source, Destination* destination);
  ~CCaptureSurfaceLink() override;

 protected:
  // Copies the source's surface into the target, under the source's lock
  // when it has one.
  void OnValueChanged() override;
};

}  // namespace Omber::DataModel::Objects
