#pragma once
// A curve that follows another curve: each change of the source curve is
// copied into the destination, which keeps its own clone of the function.
// Gestures, enabling and pausing follow TBaseCaptureObjectLink.
//
// Thread safety: none; the thread of the source's events (see
// CaptureObjectLink.h). Life cycle: deleted or disconnected before its curves.

#include <Omber/DataModel/CaptureObjectLink.h>
#include <Omber/DataModel/Objects/CurveInfo.h>

namespace Omber::DataModel::Objects {

class CCaptureCurveLink
    : public TCaptureObjectLink<TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>,
                                TICaptureObject<const Math::IFunction&, IConstCurveInfo>> {
 public:
  // Either may be null; the link starts disabled.
  CCaptureCurveLink(TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>* source,
                    TICaptureObject<const Math::IFunction&, IConstCurveInfo>* destination)
      : TCaptureObjectLink(source, destination) {}
  ~CCaptureCurveLink() override = default;
};

}  // namespace Omber::DataModel::Objects
