#pragma once
// Capture object factories: thread-safe holders that hand out a fresh copy
// of their value on request (BuildValue, owned by the caller: a new[] text,
// null for no text, or a clone) and announce changes and gestures through
// their events, on the thread that made the change. The timer proxies of
// CaptureObjectTimerProxy.h turn them into capture objects for the editor.
//
//   TIConstCaptureValueFactory<T>        value factory + capture state
//   TICaptureValueFactory<T>             ... writable, with gestures
//   TIConstCaptureObjectFactory<T, I>    ... + the holder's info
//   TICaptureObjectFactory<T, I>         writable
//
// Thread safety: implementations copy and store under their own lock and
// notify through thread-safe event providers.

#include <Omber/Core/Capture.h>
#include <Omber/Core/ValueFactory.h>

namespace Omber::DataModel {

template <class T>
class TIConstCaptureValueFactory : public virtual Core::TIConstValueFactory<T>,
                                   public virtual Core::IConstCapture {};

template <class T>
class TICaptureValueFactory : public virtual Core::TIValueFactory<T>,
                              public virtual TIConstCaptureValueFactory<T>,
                              public virtual Core::ICapture {};

template <class T, class IConstInfo>
class TIConstCaptureObjectFactory : public virtual TIConstCaptureValueFactory<T> {
 public:
  virtual const IConstInfo& GetInfo() const = 0;
  virtual IConstInfo& GetInfo() = 0;
};

template <class T, class IConstInfo>
class TICaptureObjectFactory : public virtual TIConstCaptureObjectFactory<T, IConstInfo>,
                               public virtual TICaptureValueFactory<T> {};

}  // namespace Omber::DataModel
