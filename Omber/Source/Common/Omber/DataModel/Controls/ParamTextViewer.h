#pragma once
// A parameter text viewer keeps the text of a capture parameter, written by
// its own data-to-text builder with the content "{text_value} {unit}" (the
// parameter info's own text, then its unit), and notifies the value-changed
// event when the text changes. The builder follows the parameter's info; a
// derived widget may change the builder's settings, which rewrites the text.
//
// CParamTextControl adds editing: typed text is read back into a value.
//
// Thread safety: no lock; the thread that draws the widgets.
// Lifetime: the parameter is not owned; disconnect before it dies.

#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Connect.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/Update.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/Objects/ParamDataToText.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

namespace Omber::DataModel::Controls {

class IParamTextViewer : public virtual TIConstCaptureValue<const char*>, public virtual Core::IDisconnect {
 public:
  virtual TIConstCaptureObject<double, Objects::IConstParamInfo>* GetConstParam() const = 0;
};

class CBaseParamTextViewer : public virtual IParamTextViewer, public virtual Core::IUpdate {
 public:
  using IConstCaptureParam = TIConstCaptureObject<double, Objects::IConstParamInfo>;

  // The builder writes "%.1f" numbers ("%.0f" for a boolean, integer or
  // trigger parameter given here) without unit prefixes.
  explicit CBaseParamTextViewer(IConstCaptureParam* param = nullptr);
  CBaseParamTextViewer(const CBaseParamTextViewer&) = delete;
  CBaseParamTextViewer& operator=(const CBaseParamTextViewer&) = delete;
  ~CBaseParamTextViewer() override;

  Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  // Never null.
  const char* GetValue() const override { return text_.GetChar(); }
  IConstCaptureParam* GetConstParam() const override { return param_; }
  // The parameter's own gestures are relayed on these events.
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  // The parameter's state; false without a parameter.
  bool IsCapturing() const override { return param_ != nullptr && param_->IsCapturing(); }
  // Writes the parameter's current value again.
  void Update() override { _UpdateValueText(); }
  // Stops following the parameter; the last text stays.
  void Disconnect() override { ConnectConstParam(nullptr); }
  // Follows another parameter (or none, keeping the text).
  virtual void ConnectConstParam(IConstCaptureParam* param);

  Objects::CParamDataToText& GetTextBuilder() { return builder_; }

 protected:
  // With a parameter: replaces the text when the parameter's text differs,
  // and notifies.
  void _UpdateValueText();

  Objects::CParamDataToText builder_;
  Core::CCharString text_;
  Core::CEventProvider valueChangedEvent_;

 private:
  void _RemoveParamListeners();
  void OnInfoChanged();
  void OnBeginCapture() { beginCaptureEvent_.Notify(); }
  void OnEndCapture() { endCaptureEvent_.Notify(); }

  IConstCaptureParam* param_ = nullptr;
  Core::CEventProvider beginCaptureEvent_;
  Core::CEventProvider endCaptureEvent_;
  Core::TCommand<CBaseParamTextViewer> valueListener_;
  Core::TCommand<CBaseParamTextViewer> builderListener_;
  Core::TCommand<CBaseParamTextViewer> beginListener_;
  Core::TCommand<CBaseParamTextViewer> endListener_;
  Core::TCommand<CBaseParamTextViewer> infoListener_;
};

// The read-only parameter text viewer of the display widgets.
class CParamTextViewer
    : public CBaseParamTextViewer,
      public virtual Core::TIConnect<TIConstCaptureObject<double, Objects::IConstParamInfo>> {
 public:
  explicit CParamTextViewer(IConstCaptureParam* param = nullptr) : CBaseParamTextViewer(param) {}
  void ConnectTo(IConstCaptureParam& param) override { ConnectConstParam(&param); }
};

}  // namespace Omber::DataModel::Controls
