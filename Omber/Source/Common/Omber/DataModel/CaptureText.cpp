/*
 * Holds a text and a capture flag, each updated before its event is raised, so listeners read the
 * new state.
 */
#include <Omber/DataModel/CaptureText.h>

namespace Omber::DataModel {

CCaptureText::CCaptureText(const CCaptureText& other) : text_(other.text_) {}

CCaptureText& CCaptureText::operator=(const char* text) {
  text_ = text;
  return *this;
}

void CCaptureText::SetValue(const char* text) {
  text_ = text;
  valueChangedEvent_.Notify();
}

void CCaptureText::BeginCapture() {
  if (capturing_) return;
  capturing_ = true;
  beginCaptureEvent_.Notify();
}

void CCaptureText::EndCapture() {
  // Captures are not counted: after two begins, the first end already finishes the capture.
  if (!capturing_) return;
  capturing_ = false;
  endCaptureEvent_.Notify();
}

}  // namespace Omber::DataModel
