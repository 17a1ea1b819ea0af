#pragma once
// A custom property that follows another custom property: each change of the
// source is copied into the target, which keeps its own clone of the value,
// and the source's gestures are forwarded to the target. Enabling, pausing,
// modify-only, capture forwarding and the gestures the link opens and closes
// follow TBaseCaptureObjectLink.
//
// A thread-safe source (CMTCaptureCustomProperty) frees its previous value
// when another thread replaces it, so the link never copies the value it
// reads through GetValue: it takes the stored value through AcquireValue,
// which keeps it alive until the target holds its clone.
//
// Thread safety: no lock of its own; the link's operations and the source's
// events come on one thread at a time (see CaptureObjectLink.h).
// Life cycle: deleted or disconnected before its properties.

#include <Omber/DataModel/CaptureObjectLink.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>

namespace Omber::DataModel::Objects {

class CCaptureCustomPropertyLink
    : public TCaptureObjectLink<TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>,
                                TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>> {
 public:
  // Either may be null; the link starts disabled.
  CCaptureCustomPropertyLink(Source* source, Destination* destination);
  ~CCaptureCustomPropertyLink() override;

 protected:
  // Copies the source's value into the target; a shared source's value is
  // kept alive for the copy.
  void OnValueChanged() override;
};

}  // namespace Omber::DataModel::Objects
