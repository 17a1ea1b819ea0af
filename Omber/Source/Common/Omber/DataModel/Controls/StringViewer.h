#pragma once
// The string viewer and control that text widgets hold to follow a string
// object of the model.
//
// CBaseStringViewer is itself a read-only string capture object: it shows
// the value and info of the object it is connected to and relays the
// object's value changes on its own value-changed event (whose listeners
// stay across reconnections). Connecting to an object whose text differs
// from the old one's notifies once; disconnecting notifies nothing and
// leaves a null value with an empty fallback info. It does not relay the
// object's gestures.
//
// CStringControl adds editing: SetValue goes to the connected object, and
// the control's gestures go to it too (own begin event before the object's
// BeginCapture; the object's EndCapture before the own end event).
//
// Thread safety: no lock; the thread of the widget that owns it, which is
// the thread that raises the connected object's events.
// Lifetime: the object is not owned; disconnect before it dies.

#include <Omber/Core/Command.h>
#include <Omber/Core/Connect.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/Objects/StringInfo.h>

namespace Omber::DataModel::Controls {

using IConstCaptureString = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;
using ICaptureString = TICaptureObject<const char*, Objects::IConstStringInfo>;

class CBaseStringViewer : public virtual IConstCaptureString {
 public:
  explicit CBaseStringViewer(IConstCaptureString* string = nullptr);
  CBaseStringViewer(const CBaseStringViewer&) = delete;
  CBaseStringViewer& operator=(const CBaseStringViewer&) = delete;
  ~CBaseStringViewer() override;

  // Follows another object (or none).
  void ConnectConstCaptureString(IConstCaptureString* string);

  Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  // The object's text, or null when disconnected.
  const char* GetValue() const override;
  // The object's info, or the fallback info when disconnected.
  const Objects::IConstStringInfo& GetInfo() const override;
  Objects::IConstStringInfo& GetInfo() override;
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  // Set only by a control's gestures; a plain viewer answers false.
  bool IsCapturing() const override { return capturing_; }

  IConstCaptureString* GetConstCaptureString() const { return string_; }

 protected:
  bool capturing_ = false;
  Core::CEventProvider beginCaptureEvent_;
  Core::CEventProvider endCaptureEvent_;

 private:
  void OnValueChanged() { valueChangedEvent_.Notify(); }

  Core::CEventProvider valueChangedEvent_;
  IConstCaptureString* string_ = nullptr;
  Core::TCommand<CBaseStringViewer> valueListener_;
  Objects::CStringInfo fallbackInfo_;
};

class CStringControl : public CBaseStringViewer,
                       public virtual ICaptureString,
                       public virtual Core::TIConnect<ICaptureString>,
                       public virtual Core::IDisconnect {
 public:
  explicit CStringControl(ICaptureString* string = nullptr);
  ~CStringControl() override = default;

  // Ignored while disconnected. The change comes back through the object's
  // value-changed event.
  void SetValue(const char* text) override;
  void BeginCapture() override;
  void EndCapture() override;
  void ConnectTo(ICaptureString& string) override;
  void Disconnect() override;

  ICaptureString* GetCaptureString() const { return writable_; }

 private:
  ICaptureString* writable_ = nullptr;
};

// The read-only string viewer of the display widgets.
class CStringViewer : public CBaseStringViewer,
                      public virtual Core::TIConnect<IConstCaptureString>,
                      public virtual Core::IDisconnect {
 public:
  explicit CStringViewer(IConstCaptureString* string = nullptr) : CBaseStringViewer(string) {}
  void ConnectTo(IConstCaptureString& string) override { ConnectConstCaptureString(&string); }
  void Disconnect() override { ConnectConstCaptureString(nullptr); }
};

}  // namespace Omber::DataModel::Controls
