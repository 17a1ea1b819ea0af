#pragma once
// A parameter text control: a text viewer whose typed text sets the
// parameter. The typed text is shown at once; when it reads as a value (the
// info's own text builder first, then the plain reading of its type; or, for
// a control that reads typed values, ParamValueTextUtils::ReadValueWithUnit),
// the value is limited to the info's range and set on the parameter. The text
// is then rewritten from the parameter, so that text that could not be read,
// or that the builder writes differently ("12.50" for "12.5"), is replaced
// at once.
//
// Thread safety: no lock; the thread that draws the widgets.
// Lifetime: the parameter is not owned; disconnect before it dies.

#include <Omber/DataModel/Controls/ParamTextViewer.h>

namespace Omber::DataModel::Controls {

class IParamTextControl : public virtual IParamTextViewer, public virtual TICaptureValue<const char*> {
 public:
  virtual TICaptureObject<double, Objects::IConstParamInfo>* GetParam() const = 0;
};

class CParamTextControl : public CBaseParamTextViewer,
                          public virtual IParamTextControl,
                          public virtual Core::TIConnect<TICaptureObject<double, Objects::IConstParamInfo>> {
 public:
  using ICaptureParam = TICaptureObject<double, Objects::IConstParamInfo>;

  explicit CParamTextControl(ICaptureParam* param = nullptr);
  ~CParamTextControl() override = default;

  void ConnectTo(ICaptureParam& param) override;
  // Stops following the parameter and leaves it alone from then on.
  void Disconnect() override;
  void BeginCapture() override;
  void SetValue(const char* text) override;
  void EndCapture() override;
  ICaptureParam* GetParam() const override { return param_; }
  // Whether the text is read as a value typed in the parameter's unit (its
  // prefixes taken, another unit refused: "6 kHz", "6kHz" and "6k" for
  // hertz, never "6 dB"), as the value-entry window reads it; off (the
  // default), as a skin's text control reads it, through the builder. A
  // typed value that is refused is said on the diagnostic log with its reason.
  void SetReadsTypedValues(bool typed) { readsTypedValues_ = typed; }

 private:
  ICaptureParam* param_ = nullptr;
  bool readsTypedValues_ = false;
};

}  // namespace Omber::DataModel::Controls
