#include <Omber/DataModel/LinkTargetCapture.h>

namespace Omber::DataModel {

CLinkTargetCapture::CLinkTargetCapture(Core::ICapture& capture)
    : capture_(capture), endListener_(this, &CLinkTargetCapture::OnEndCapture) {
  capture_.GetEndCaptureEvent().AddListener(endListener_);
}

CLinkTargetCapture::~CLinkTargetCapture() {
  capture_.GetEndCaptureEvent().RemoveListener(endListener_);
}

void CLinkTargetCapture::Open() {
  if (capture_.IsCapturing()) return;
  // Owned before the begin notification: a begin listener that ends the
  // capture at once clears the ownership again through OnEndCapture, and one
  // that makes the link close its captures finds this one. Nothing here is
  // touched after the notification, which may destroy this object.
  open_.store(true, std::memory_order_release);
  capture_.BeginCapture();
}

void CLinkTargetCapture::Close() {
  if (!open_.exchange(false, std::memory_order_acq_rel)) return;
  if (capture_.IsCapturing()) capture_.EndCapture();
}

void CLinkTargetCapture::OnEndCapture() {
  open_.store(false, std::memory_order_release);
}

}  // namespace Omber::DataModel
