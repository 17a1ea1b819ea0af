#pragma once
// A small observable text with a capture state and no info, for widgets
// whose text a skin may or may not bind to a model string (a tooltip, the
// text of a text widget, dialog fields).
//
// SetValue always notifies, even when the text did not change; assignment
// replaces the text silently.
//
// Thread safety: no lock; one thread. Real-time safety: SetValue allocates.

#include <Omber/Core/CharString.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/CaptureObject.h>

namespace Omber::DataModel {

class CCaptureText : public virtual TICaptureValue<const char*> {
 public:
  // Null gives "".
  explicit CCaptureText(const char* text = nullptr) : text_(text) {}
  // Copies the text only: fresh events, not capturing.
  CCaptureText(const CCaptureText& other);
  // Replaces the text without any notification.
  CCaptureText& operator=(const char* text);
  CCaptureText& operator=(const CCaptureText& other) {
    return this == &other ? *this : *this = other.GetValue();
  }
  ~CCaptureText() override = default;

  Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  // Never null.
  const char* GetValue() const override { return text_.GetChar(); }
  // Copies the text (null gives "") and notifies in every case.
  void SetValue(const char* text) override;
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  bool IsCapturing() const override { return capturing_; }
  void BeginCapture() override;
  void EndCapture() override;

 private:
  Core::CCharString text_;
  Core::CEventProvider valueChangedEvent_;
  Core::CEventProvider beginCaptureEvent_;
  Core::CEventProvider endCaptureEvent_;
  bool capturing_ = false;
};

}  // namespace Omber::DataModel
