#pragma once
// A string that follows another string: each change of the source text is
// copied into the destination, which keeps its own copy. Gestures, enabling
// and pausing follow TBaseCaptureObjectLink.
//
// Thread safety: none; the thread of the source's events (see
// CaptureObjectLink.h). Life cycle: deleted or disconnected before its strings.

#include <Omber/DataModel/CaptureObjectLink.h>
#include <Omber/DataModel/Objects/StringInfo.h>

namespace Omber::DataModel::Objects {

class CCaptureStringLink : public TCaptureObjectLink<TIConstCaptureObject<const char*, IConstStringInfo>,
                                                     TICaptureObject<const char*, IConstStringInfo>> {
 public:
  // Either may be null; the link starts disabled.
  CCaptureStringLink(TIConstCaptureObject<const char*, IConstStringInfo>* source,
                     TICaptureObject<const char*, IConstStringInfo>* destination)
      : TCaptureObjectLink(source, destination) {}
  ~CCaptureStringLink() override = default;
};

}  // namespace Omber::DataModel::Objects
