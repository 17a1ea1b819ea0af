#pragma once
// The interfaces shared by timer proxies and thread proxies: objects that
// stand for a capture object (or an action) living on another thread and
// keep a copy of its state up to date on their own thread.
//
//   IProxyValueUpdate                  UpdateProxyValue(), EnableProxyUpdate(bool)
//   TIConstCaptureObjectProxy<C>       read-only capture object + IProxyValueUpdate
//   TICaptureObjectProxy<C, W>         ... + the writable capture object W
//   TIConstCaptureObjectTimerProxy<C>  TIConstCaptureObjectProxy + IRefreshTime
//   TICaptureObjectTimerProxy<C, W>    both of the above, writable
//
// Thread safety: stated by each implementation.

#include <Omber/Core/RefreshTime.h>

namespace Omber::DataModel {

class IProxyValueUpdate {
 public:
  // Brings the proxy's copy and its events up to date now.
  virtual void UpdateProxyValue() = 0;
  // With false, suspends every update until called with true.
  virtual void EnableProxyUpdate(bool enable) = 0;
  virtual ~IProxyValueUpdate() = default;
};

template <class IConstCaptureObject>
class TIConstCaptureObjectProxy : public virtual IConstCaptureObject, public virtual IProxyValueUpdate {};

template <class IConstCaptureObject, class ICaptureObject>
class TICaptureObjectProxy : public virtual TIConstCaptureObjectProxy<IConstCaptureObject>,
                             public virtual ICaptureObject {};

template <class IConstCaptureObject>
class TIConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectProxy<IConstCaptureObject>,
                                       public virtual Core::IRefreshTime {};

template <class IConstCaptureObject, class ICaptureObject>
class TICaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<IConstCaptureObject>,
                                  public virtual TICaptureObjectProxy<IConstCaptureObject, ICaptureObject> {};

}  // namespace Omber::DataModel
