/*
 * Attaches one value listener to whichever string object is being followed:
 * ConnectConstCaptureString does the attaching and detaching, and the constructors, the destructor
 * and the control's ConnectTo and Disconnect go through it. The control keeps a second, writable
 * pointer to the same object for its edits and gestures.
 */
#include <Omber/DataModel/Controls/StringViewer.h>

#include <Omber/Core/CharString.h>

namespace Omber::DataModel::Controls {

CBaseStringViewer::CBaseStringViewer(IConstCaptureString* string)
    : valueListener_(this, &CBaseStringViewer::OnValueChanged) {
  ConnectConstCaptureString(string);
}

CBaseStringViewer::~CBaseStringViewer() {
  // Takes the listener, a member of this viewer, off the object, which would otherwise go on
  // notifying a destroyed one.
  ConnectConstCaptureString(nullptr);
}

void CBaseStringViewer::ConnectConstCaptureString(IConstCaptureString* string) {
  Core::CCharString old;
  if (string_ != nullptr) {
    string_->GetValueChangedEvent().RemoveListener(valueListener_);
    old = string_->GetValue();
  }
  string_ = string;
  if (string_ == nullptr) return;
  string_->GetValueChangedEvent().AddListener(valueListener_);
  // A null text reads as "": switching between null and "" is no change.
  if (old != string_->GetValue()) valueChangedEvent_.Notify();
}

const char* CBaseStringViewer::GetValue() const {
  return string_ != nullptr ? string_->GetValue() : nullptr;
}

const Objects::IConstStringInfo& CBaseStringViewer::GetInfo() const {
  // string_ points to a non-const object even in this const method, so the cast is what selects
  // the const GetInfo.
  return string_ != nullptr ? static_cast<const IConstCaptureString*>(string_)->GetInfo() : fallbackInfo_;
}

Objects::IConstStringInfo& CBaseStringViewer::GetInfo() {
  return string_ != nullptr ? string_->GetInfo() : fallbackInfo_;
}

CStringControl::CStringControl(ICaptureString* string) : CBaseStringViewer(string), writable_(string) {}

void CStringControl::SetValue(const char* text) {
  if (writable_ != nullptr) writable_->SetValue(text);
}

void CStringControl::BeginCapture() {
  // A repeated begin is dropped, not counted, so one end closes the gesture however many begins
  // came.
  if (capturing_) return;
  capturing_ = true;
  beginCaptureEvent_.Notify();
  if (writable_ != nullptr) writable_->BeginCapture();
}

void CStringControl::EndCapture() {
  if (!capturing_) return;
  capturing_ = false;
  if (writable_ != nullptr) writable_->EndCapture();
  endCaptureEvent_.Notify();
}

void CStringControl::ConnectTo(ICaptureString& string) {
  // Set before connecting, because a listener notified during the connection may already call
  // SetValue, which must reach the new object.
  writable_ = &string;
  ConnectConstCaptureString(&string);
}

void CStringControl::Disconnect() {
  writable_ = nullptr;
  ConnectConstCaptureString(nullptr);
}

}  // namespace Omber::DataModel::Controls
