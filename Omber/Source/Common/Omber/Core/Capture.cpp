/*
 * Turns begin and end calls into one notification each; the flag changes before listeners run.
 */
#include <Omber/Core/Capture.h>

namespace Omber::Core {

void CCapture::BeginCapture() {
  if (capturing_) return;
  capturing_ = true;
  beginCaptureEvent_.Notify();
}

void CCapture::EndCapture() {
  if (!capturing_) return;
  capturing_ = false;
  endCaptureEvent_.Notify();
}

}  // namespace Omber::Core
