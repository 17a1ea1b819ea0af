#pragma once
// Wrappers: capture objects that stand for something else (another object's
// property, a parameter's text list) and hold a connection to it, which their
// owner drops with Disconnect before the followed object goes away.
//
// Thread safety: as the capture objects they implement.

#include <Omber/Core/Disconnect.h>
#include <Omber/DataModel/CaptureObject.h>

namespace Omber::DataModel {

template <class T, class IConstInfo>
class TIConstCaptureObjectWrapper : public virtual Core::IDisconnect,
                                    public virtual TIConstCaptureObject<T, IConstInfo> {};

template <class T, class IConstInfo>
class TICaptureObjectWrapper : public virtual TIConstCaptureObjectWrapper<T, IConstInfo>,
                               public virtual TICaptureObject<T, IConstInfo> {};

}  // namespace Omber::DataModel
