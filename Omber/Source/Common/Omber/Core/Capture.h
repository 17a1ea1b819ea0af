#pragma once
// A capture brackets a user gesture (a drag on a knob, an edit of a curve):
// listeners learn when it begins and when it ends. Captures do not nest: a
// second BeginCapture before EndCapture is ignored, and one EndCapture ends
// the capture.
//
// Thread safety: CCapture is used by one thread at a time. Real-time safety:
// no allocation of its own; listeners run on the calling thread.

#include <Omber/Core/EventProvider.h>

namespace Omber::Core {

class IConstCapture {
 public:
  virtual IEventProvider& GetBeginCaptureEvent() = 0;
  virtual IEventProvider& GetEndCaptureEvent() = 0;
  virtual bool IsCapturing() const = 0;
  virtual ~IConstCapture() = default;
};

class ICapture : public virtual IConstCapture {
 public:
  virtual void BeginCapture() = 0;
  virtual void EndCapture() = 0;
};

class CCapture : public virtual ICapture {
 public:
  IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  bool IsCapturing() const override { return capturing_; }
  // Notifies the begin event unless a capture runs already.
  void BeginCapture() override;
  // Notifies the end event when a capture runs.
  void EndCapture() override;

 private:
  CEventProvider beginCaptureEvent_;
  CEventProvider endCaptureEvent_;
  bool capturing_ = false;
};

}  // namespace Omber::Core
